// The WAV reader through the read command: the layouts other programs
// write, read into the workspace; damaged and foreign files refused with
// their reason and the workspace untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSource.h"
#include "io/LittleEndian.h"
#include "io/WavBuilder.h"
#include "io/WavReader.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"
#include "view/WavWorkspace.h"

namespace {

using wavtest::Bytes;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::Fmt;
using wavtest::Riff;

struct WellFormedCase {
  const char* name;
  Bytes file;
  int channels;
  int sampleRate;
  int byteRate;  // as the workspace keeps it: 2^31 and above negative
  int blockAlign;
  int bits;
  int dataBytes;
  int frameCount;
  std::vector<double> left;   // every frame
  std::vector<double> right;  // every frame; zeros for mono
  // The message of a file whose data is shorter than it says; none if empty.
  std::string note = {};
};

std::ostream& operator<<(std::ostream& out, const WellFormedCase& c) { return out << c.name; }

std::vector<double> Zeros(int n) { return std::vector<double>(static_cast<std::size_t>(n), 0.0); }

// Every other value of `v` from `first` on, padded with zeros to `n`.
std::vector<double> Channel(const std::vector<int>& v, int first, int step, int n) {
  std::vector<double> out = Zeros(n);
  for (std::size_t i = static_cast<std::size_t>(first), j = 0; i < v.size() && j < out.size();
       i += static_cast<std::size_t>(step), ++j) {
    out[j] = v[i];
  }
  return out;
}

std::vector<WellFormedCase> WellFormedCases() {
  std::vector<WellFormedCase> cases;
  const std::vector<int> ramp = wavtest::Ramp16(2000);
  const Bytes stereo16 = wavtest::Samples16(ramp);
  cases.push_back({"Canonical16BitStereo44100", wavtest::Canonical(2, 44100, 16, stereo16), 2,
                   44100, 176400, 4, 16, 4000, 1000, Channel(ramp, 0, 2, 1000),
                   Channel(ramp, 1, 2, 1000)});

  const std::vector<int> mono8 = {0x80, 0x00, 0xFF, 0x01, 0x7F};
  cases.push_back({"Canonical8BitMono",
                   wavtest::Canonical(1, 8000, 8, wavtest::Samples8(mono8)),
                   1,
                   8000,
                   8000,
                   1,
                   8,
                   5,
                   5,
                   {0, -128, 127, -127, -1},
                   Zeros(5)});

  cases.push_back(
      {"Canonical16BitMonoExtremes",
       wavtest::Canonical(1, 22050, 16, Bytes{0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00, 0xFF, 0xFF}),
       1,
       22050,
       44100,
       2,
       16,
       8,
       4,
       {-32768, 32767, 1, -1},
       Zeros(4)});

  const std::vector<int> stereo8 = {0x00, 0xFF, 0x80, 0x81};
  cases.push_back({"Canonical8BitStereo",
                   wavtest::Canonical(2, 11025, 8, wavtest::Samples8(stereo8)),
                   2,
                   11025,
                   22050,
                   2,
                   8,
                   4,
                   2,
                   {-128, 0},
                   {127, 1}});

  const std::vector<int> six = {100, -100, 200, -200, 300, -300};
  const Bytes six16 = wavtest::Samples16(six);
  Bytes fact;
  wavtest::PutLE32(fact, 3);
  cases.push_back({"ExtensiblePcmWithFact",
                   Riff(Cat({Chunk("fmt ", wavtest::ExtensibleFmt(2, 48000, 16)),
                             Chunk("fact", fact), Chunk("data", six16)})),
                   2,
                   48000,
                   192000,
                   4,
                   16,
                   12,
                   3,
                   {100, 200, 300},
                   {-100, -200, -300}});

  const Bytes list =
      Cat({Bytes{'I', 'N', 'F', 'O'}, Chunk("INAM", Bytes{'a', 'b', 'c'}, {}, true), Bytes{'x'}});
  const Bytes m8 = wavtest::Samples8(mono8);
  const std::vector<double> m8Values = {0, -128, 127, -127, -1};
  cases.push_back({"OddListChunkWithPadByte",
                   Riff(Cat({Chunk("fmt ", Fmt(1, 11025, 8)), Chunk("LIST", list, {}, true),
                             Chunk("data", m8)})),
                   1, 11025, 11025, 1, 8, 5, 5, m8Values, Zeros(5)});
  cases.push_back({"OddListChunkWithoutPadByte",
                   Riff(Cat({Chunk("fmt ", Fmt(1, 11025, 8)), Chunk("LIST", list, {}, false),
                             Chunk("data", m8)})),
                   1, 11025, 11025, 1, 8, 5, 5, m8Values, Zeros(5)});
  cases.push_back({"JunkBeforeFmt",
                   Riff(Cat({Chunk("JUNK", Bytes(28, 0)), Chunk("fmt ", Fmt(2, 44100, 16)),
                             Chunk("data", six16)})),
                   2,
                   44100,
                   176400,
                   4,
                   16,
                   12,
                   3,
                   {100, 200, 300},
                   {-100, -200, -300}});
  cases.push_back({"BextAndFactBetweenFmtAndData",
                   Riff(Cat({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("bext", Bytes(64, 'b')),
                             Chunk("fact", fact), Chunk("data", six16)})),
                   2,
                   44100,
                   176400,
                   4,
                   16,
                   12,
                   3,
                   {100, 200, 300},
                   {-100, -200, -300}});
  cases.push_back({"Fmt18SkipsOneWord",
                   Riff(Cat({Chunk("fmt ", Fmt(1, 22050, 16, 1, Bytes{0, 0})),
                             Chunk("data", wavtest::Samples16({5, -6}))})),
                   1,
                   22050,
                   44100,
                   2,
                   16,
                   4,
                   2,
                   {5, -6},
                   Zeros(2)});
  // A size of 17 over the 16 field bytes: read as the size-17 rule says,
  // with the tag right behind the fields (nothing skipped).
  cases.push_back({"Fmt17WithTheDataTagBehindTheFields",
                   Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8), 17), Chunk("data", m8)})), 1, 8000,
                   8000, 1, 8, 5, 5, m8Values, Zeros(5)});
  cases.push_back(
      {"Fmt17WithoutPadByte",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8, 1, Bytes{0}), {}, false), Chunk("data", m8)})), 1,
       8000, 8000, 1, 8, 5, 5, m8Values, Zeros(5)});
  cases.push_back(
      {"Fmt17WithPadByte",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8, 1, Bytes{0}), {}, true), Chunk("data", m8)})), 1,
       8000, 8000, 1, 8, 5, 5, m8Values, Zeros(5)});
  cases.push_back({"StreamedSizesRunToTheEnd",
                   Riff(Cat({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("data", six16, 0xFFFFFFFFu)}),
                        "RIFF", "WAVE", 0xFFFFFFFFu),
                   2,
                   44100,
                   176400,
                   4,
                   16,
                   12,
                   3,
                   {100, 200, 300},
                   {-100, -200, -300}});
  cases.push_back({"DataSizeOf2To31RunsToTheEnd",
                   Riff(Cat({Chunk("fmt ", Fmt(1, 44100, 16)), Chunk("data", six16, 0x80000000u)})),
                   1,
                   44100,
                   88200,
                   2,
                   16,
                   12,
                   6,
                   {100, -100, 200, -200, 300, -300},
                   Zeros(6)});
  cases.push_back(
      {"ZeroFrames", wavtest::Canonical(1, 44100, 16, {}), 1, 44100, 88200, 2, 16, 0, 0, {}, {}});
  // Declared 4000 bytes, 12 present: the header's frame count, the rest 0.0.
  cases.push_back({"TruncatedDataChunk",
                   Riff(Cat({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("data", six16, 4000)})), 2,
                   44100, 176400, 4, 16, 4000, 1000, Channel({100, 200, 300}, 0, 1, 1000),
                   Channel({-100, -200, -300}, 0, 1, 1000),
                   "「in.wav」のデータがヘッダの長さより短くなっています（ヘッダでは 4000 "
                   "バイト、実際には 12 バイト）。足りない部分は無音として扱います。"});
  // 14 bytes of 16-bit stereo: three frames; the trailing sample is not read.
  cases.push_back({"PartialLastFrameIsDropped",
                   wavtest::Canonical(2, 8000, 16, wavtest::Samples16({1, 2, 3, 4, 5, 6, 7})),
                   2,
                   8000,
                   32000,
                   4,
                   16,
                   14,
                   3,
                   {1, 3, 5},
                   {2, 4, 6}});
  // Four frames declared, the file ends after the left sample of the last.
  cases.push_back({"FileEndsInsideAFrame",
                   Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 16)),
                             Chunk("data", wavtest::Samples16({1, 2, 3, 4, 5, 6, 7}), 16)})),
                   2,
                   8000,
                   32000,
                   4,
                   16,
                   16,
                   4,
                   {1, 3, 5, 7},
                   {2, 4, 6, 0},
                   "「in.wav」のデータがヘッダの長さより短くなっています（ヘッダでは 16 "
                   "バイト、実際には 14 バイト）。足りない部分は無音として扱います。"});
  // Writers spell "RIFF", "WAVE" and "fmt " in their own letter case; the
  // tag "data" is compared exactly, so a chunk tagged "DATA" is another
  // chunk, passed over like any other.
  cases.push_back({"UpperCaseDataChunkIsPassedOver",
                   Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("DATA", Bytes{1, 2, 3, 4}),
                             Chunk("data", m8)})),
                   1, 8000, 8000, 1, 8, 5, 5, m8Values, Zeros(5)});
  cases.push_back({"LowerCaseRiffAndWave",
                   Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", m8)}), "riff", "wave"),
                   1, 8000, 8000, 1, 8, 5, 5, m8Values, Zeros(5)});
  cases.push_back({"UpperCaseFmtAndMixedCaseRiffWave",
                   Riff(Cat({Chunk("FMT ", Fmt(1, 8000, 8)), Chunk("data", m8)}), "Riff", "WaVe"),
                   1, 8000, 8000, 1, 8, 5, 5, m8Values, Zeros(5)});
  // The 16-bit fields are unsigned in the file and short in the workspace.
  Bytes odd = Fmt(1, 8000, 8);
  odd[8] = odd[9] = odd[10] = odd[11] = 0xFF;  // byte rate 0xFFFFFFFF
  odd[12] = 0x00;
  odd[13] = 0x80;  // block align 32768
  // The highest rate the workspace's int holds.
  cases.push_back({"HighestRate",
                   Riff(Cat({Chunk("fmt ", Fmt(1, 0x7FFFFFFFu, 8)), Chunk("data", m8)})), 1,
                   0x7FFFFFFF, 0x7FFFFFFF, 1, 8, 5, 5, m8Values, Zeros(5)});
  cases.push_back({"UnsignedFieldsStoredSigned", Riff(Cat({Chunk("fmt ", odd), Chunk("data", m8)})),
                   1, 8000, -1, -32768, 8, 5, 5, m8Values, Zeros(5)});
  return cases;
}

class WellFormed : public ::testing::TestWithParam<WellFormedCase> {};

TEST_P(WellFormed, ReadsHeaderAndSamplesIntoTheWorkspace) {
  const WellFormedCase& c = GetParam();
  wavtest::TempDir dir;
  const std::string path = dir / "in.wav";
  wavtest::WriteBytes(path, c.file);

  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  v.m_fs = 12345.0;
  v.m_nyquist = v.m_fs / 2.0;
  v.m_waveStartPct = 7;
  v.m_filtered = 1;
  host.AnswerFile(path);
  v.OnWaveRead();

  if (c.note.empty()) {
    EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
  } else {
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.note);
    EXPECT_EQ(host.messages[0].type, fw::MB_ICONINFORMATION);
  }
  EXPECT_EQ(host.invalidations, std::vector<bool>{true});
  EXPECT_EQ(v.m_channels, c.channels);
  EXPECT_EQ(v.m_sampleRate, c.sampleRate);
  EXPECT_EQ(v.m_fs, static_cast<double>(c.sampleRate));
  EXPECT_EQ(v.m_nyquist, c.sampleRate / 2.0);
  EXPECT_EQ(v.m_byteRate, c.byteRate);
  EXPECT_EQ(v.m_blockAlign, c.blockAlign);
  EXPECT_EQ(v.m_bitsPerSample, c.bits);
  EXPECT_EQ(v.m_bytesPerSample, c.bits / 8);
  EXPECT_EQ(v.m_ampFullScale, c.bits == 16 ? 10000 : 100);
  EXPECT_EQ(v.m_waveStartPct, 0);
  EXPECT_EQ(v.m_dataBytes, c.dataBytes);
  EXPECT_EQ(v.m_frameCount, c.frameCount);
  EXPECT_EQ(v.m_waveLoaded, 1);
  EXPECT_EQ(v.m_filtered, 0);
  EXPECT_EQ(v.m_inAllocated, 1);
  ASSERT_NE(v.m_inL, nullptr);
  ASSERT_NE(v.m_inR, nullptr);
  EXPECT_EQ(std::vector<double>(v.m_inL.get(), v.m_inL.get() + v.m_frameCount), c.left);
  EXPECT_EQ(std::vector<double>(v.m_inR.get(), v.m_inR.get() + v.m_frameCount), c.right);
  EXPECT_EQ(host.waitCursorDepth, 0);
  EXPECT_GE(host.waitCursorMax, 1);

  // The parser over memory gives the same signal as the file.
  const io::WavReadResult parsed = io::ParseWav(c.file);
  ASSERT_TRUE(parsed.Ok()) << parsed.reason;
  EXPECT_EQ(parsed.audio.layout.frameCount, c.frameCount);
  EXPECT_EQ(std::vector<double>(parsed.audio.left.get(), parsed.audio.left.get() + c.frameCount),
            c.left);
  EXPECT_EQ(std::vector<double>(parsed.audio.right.get(), parsed.audio.right.get() + c.frameCount),
            c.right);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WellFormed, ::testing::ValuesIn(WellFormedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  Bytes file;
  io::Status status;
  const char* reason;  // a part of the message that names the fault
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

std::vector<RefusedCase> RefusedCases() {
  using S = io::Status;
  const Bytes data = wavtest::Samples16({1, 2, 3, 4});
  const auto withFmt = [&](const Bytes& fmt) {
    return Riff(Cat({Chunk("fmt ", fmt), Chunk("data", data)}));
  };
  const std::string text = "0.5 0.25 0.125\n";
  Bytes wave64 = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                  0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0,    0};
  wave64.resize(64, 0);
  Bytes floatFact;
  wavtest::PutLE32(floatFact, 2);
  return {
      {"Empty", {}, S::Malformed, "ファイルが空です"},
      {"AFewBytes", Bytes{'R', 'I', 'F'}, S::Malformed, "先頭が「RIFF」ではありません"},
      {"CutInsideTheRiffHeader", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W'}, S::Malformed,
       "RIFF ヘッダの途中で終わっています"},
      {"Text", Bytes(text.begin(), text.end()), S::Malformed, "WAV ファイルではありません"},
      {"Rifx", Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 16)), Chunk("data", data)}), "RIFX"),
       S::Unsupported, "RIFX"},
      {"Wave64", wave64, S::Unsupported, "Wave64"},
      {"NotWave", Riff(Cat({Chunk("avih", Bytes(56, 0))}), "RIFF", "AVI "), S::Malformed,
       "形式「AVI 」"},
      {"Float16",
       Riff(Cat({Chunk("fmt ", Fmt(1, 44100, 16, 3, Bytes{0, 0})), Chunk("fact", floatFact),
                 Chunk("data", Bytes(8, 0))})),
       S::Unsupported, "浮動小数点形式で読み込めるのは 32 ビットと 64 ビットだけです。"},
      {"Float24", withFmt(Fmt(1, 44100, 24, 3)), S::Unsupported, "量子化ビット数 24 の浮動小数点"},
      {"FloatThreeChannels", withFmt(Fmt(3, 44100, 32, 3)), S::Unsupported, "3 チャンネル"},
      {"Adpcm", withFmt(Fmt(1, 22050, 4, 2, Bytes(34, 0))), S::Unsupported, "ADPCM"},
      {"ExtensibleFloat16", withFmt(wavtest::ExtensibleFmt(2, 48000, 16, 3)), S::Unsupported,
       "量子化ビット数 16 の浮動小数点"},
      {"ExtensibleAdpcm", withFmt(wavtest::ExtensibleFmt(2, 48000, 4, 2)), S::Unsupported,
       "Microsoft ADPCM 形式（形式コード 0x0002）"},
      {"MuLaw", withFmt(Fmt(1, 8000, 8, 7)), S::Unsupported,
       "μ-law 形式（形式コード 0x0007）の WAV ファイルには対応していません。"
       "読み込めるのは PCM 形式と IEEE 浮動小数点形式だけです。"},
      {"GsmIsNamed", withFmt(Fmt(1, 8000, 0, 0x31, Bytes{2, 0, 0x40, 0x01})), S::Unsupported,
       "GSM 6.10 形式（形式コード 0x0031）の"},
      {"G721IsNamed", withFmt(Fmt(1, 8000, 4, 0x40)), S::Unsupported,
       "G.721 ADPCM 形式（形式コード 0x0040）の"},
      {"UnknownTagIsSaidUnknown", withFmt(Fmt(1, 8000, 16, 0x1234)), S::Unsupported,
       "不明な形式（形式コード 0x1234）の"},
      {"RateZero", withFmt(Fmt(1, 0, 16)), S::Malformed, "サンプリング周波数が 0 になっています。"},
      {"Rate2To31", withFmt(Fmt(1, 0x80000000u, 16)), S::Unsupported,
       "サンプリング周波数 2147483648 Hz の WAV ファイルには対応していません。"
       "読み込めるのは 2147483647 Hz までです。"},
      {"RateAllOnes", withFmt(Fmt(2, 0xFFFFFFFFu, 16)), S::Unsupported,
       "サンプリング周波数 4294967295 Hz の"},
      {"ExtensibleTooShort", withFmt(Fmt(2, 48000, 16, 0xFFFE, Bytes{0, 0})), S::Malformed,
       "WAVE_FORMAT_EXTENSIBLE"},
      {"ZeroChannels", withFmt(Fmt(0, 8000, 16)), S::Malformed, "チャンネル数が 0"},
      {"ThreeChannels", withFmt(Fmt(3, 8000, 16)), S::Unsupported, "3 チャンネル"},
      {"ZeroBits", withFmt(Fmt(1, 8000, 0)), S::Malformed, "量子化ビット数が 0"},
      {"TwelveBits", withFmt(Fmt(1, 8000, 12)), S::Unsupported, "量子化ビット数 12"},
      {"TwentyBits", withFmt(Fmt(2, 96000, 20)), S::Unsupported,
       "読み込めるのは 8、16、24、32 ビットだけです。"},
      {"SixtyFourBitPcm", withFmt(Fmt(1, 96000, 64)), S::Unsupported, "量子化ビット数 64"},
      {"TwentyFourBitsThreeChannels", withFmt(Fmt(3, 96000, 24)), S::Unsupported, "3 チャンネル"},
      {"ExtensibleTwentyBits", withFmt(wavtest::ExtensibleFmt(2, 48000, 20)), S::Unsupported,
       "量子化ビット数 20"},
      {"NoFmtChunk", Riff(Cat({Chunk("LIST", Bytes{'I', 'N', 'F', 'O'})})), S::Malformed,
       "「fmt 」チャンクがありません"},
      {"DataButNoFmtAnywhere", Riff(Cat({Chunk("data", data), Chunk("LIST", Bytes(4, 'x'))})),
       S::Malformed, "「fmt 」チャンクがありません"},
      {"CutInsideTheFmtChunkHeader", Cat({Riff({}), Bytes{'f', 'm', 't', ' ', 16, 0}}),
       S::Malformed, "「fmt 」チャンクの途中でファイルが終わっています"},
      {"CutInsideTheDataSizeField",
       Cat({Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8))})), Bytes{'d', 'a', 't', 'a', 0x10, 0}}),
       S::Malformed, "「data」チャンクの長さの途中でファイルが終わっています"},
      {"UpperCaseDataBeforeFmtIsAnotherChunk",
       Riff(Cat({Chunk("DATA", data), Chunk("Fmt ", Fmt(1, 8000, 16))})), S::Malformed,
       "「data」チャンクがありません"},
      {"MixedCaseDataIsNoDataChunk",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 16)), Chunk("DaTa", data)})), S::Malformed,
       "「data」チャンクがありません"},
      {"DataBeforeFmt", Riff(Cat({Chunk("data", data), Chunk("fmt ", Fmt(1, 8000, 16))})),
       S::Malformed, "「data」チャンクが「fmt 」チャンクより前にあります"},
      {"NoDataChunk",
       Riff(Cat({Chunk("fmt ", Fmt(1, 44100, 16)), Chunk("LIST", Bytes{'I', 'N', 'F', 'O'})})),
       S::Malformed, "「data」チャンクがありません"},
      {"HeaderOnly", Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8))})), S::Malformed,
       "「data」チャンクがありません"},
      {"HugeChunkSize",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("LIST", Bytes(8, 0), 0xFFFFFFF0u),
                 Chunk("data", data)})),
       S::Malformed, "「LIST」チャンクの長さ（4294967280 バイト）がファイルの終わりを越えています"},
      {"FmtOfFourBytes", Riff(Cat({Chunk("fmt ", Bytes{1, 0, 1, 0}), Chunk("data", data)})),
       S::Malformed, "短すぎます（4 バイト"},
      {"FmtCutByTheEndOfFile", Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8), 400)})), S::Malformed,
       "「fmt 」チャンクの途中でファイルが終わっています"},
      {"TooManyFrames",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", data, 0x7FFFFFFFu)})), S::TooLarge,
       "サンプル数が多すぎます"},
  };
}

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, OneMessageAndTheWorkspaceUnchanged) {
  const RefusedCase& c = GetParam();
  wavtest::TempDir dir;
  const std::string good = dir / "good.wav";
  const std::string bad = dir / "bad.wav";
  wavtest::WriteBytes(good, wavtest::Canonical(2, 8000, 16, wavtest::Samples16({7, -7, 9, -9})));
  wavtest::WriteBytes(bad, c.file);

  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.AnswerFile(good);
  v.OnWaveRead();
  ASSERT_EQ(v.m_waveLoaded, 1);
  // A sampling frequency set through the dialog after the read must survive.
  v.m_fs = 30000.0;
  v.m_nyquist = 15000.0;
  v.m_filtered = 1;
  const std::string before = wavtest::Describe(v);

  host.AnswerFile(bad);
  v.OnWaveRead();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(c.reason), std::string::npos) << host.messages[0].text;
  EXPECT_NE(host.messages[0].text.find("「bad.wav」を読み込めませんでした。"), std::string::npos);
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONEXCLAMATION);
  EXPECT_EQ(wavtest::Describe(v), before);
  EXPECT_EQ(host.invalidations.size(), 2u);
  EXPECT_EQ(host.waitCursorDepth, 0);

  const io::WavReadResult parsed = io::ParseWav(c.file);
  EXPECT_EQ(parsed.status, c.status);
  EXPECT_EQ(parsed.audio.left, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, Refused, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WavRead, RefusesASignalLargerThanTheMachinesMemory) {
  // 8-bit mono, 2^30 frames declared: 32 GiB of sample buffers.
  const Bytes file =
      Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", Bytes(16, 0x80), 0x40000000u)}));
  if (io::PhysicalMemoryBytes() >= io::WavBufferBytes(0x40000000)) {
    GTEST_SKIP() << "this machine has more than 32 GiB of memory, so the file would fit";
  }
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "big.wav", file);
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  // Held whole, as a signal from a pipe is.
  v.m_signal.wholeSignalBytes = UINT64_MAX;
  const std::string before = wavtest::Describe(v);
  host.AnswerFile(dir / "big.wav");
  v.OnWaveRead();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("のメモリが必要ですが"), std::string::npos)
      << host.messages[0].text;
  EXPECT_EQ(wavtest::Describe(v), before);
}

// The same file is read where it is shown, as every long one in a file
// is: the window holds the stretch drawn, not 32 GiB, and says that the
// file is shorter than it says.
TEST(WavRead, ReadsASignalLargerThanTheMemoryWhereItIsShown) {
  const Bytes file =
      Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", Bytes(16, 0x90), 0x40000000u)}));
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "big.wav", file);
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.AnswerFile(dir / "big.wav");
  v.OnWaveRead();
  EXPECT_EQ(v.m_waveLoaded, 1);
  EXPECT_EQ(v.m_frameCount, 0x40000000);
  EXPECT_LE(v.m_signal.held, 3 * v.m_waveSpan + 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("1073741824"), std::string::npos) << host.messages[0].text;
  EXPECT_EQ(v.m_inL[15], 16.0);
  EXPECT_EQ(v.m_inL[16], 0.0);
}

// The header alone decides the buffers: a file of a few bytes may ask for
// more than the physical memory minus what other programs use. It is
// refused before anything is allocated.
TEST(WavRead, RefusesASignalThatFitsThePhysicalButNotTheAvailableMemory) {
  const std::uint64_t physical = io::PhysicalMemoryBytes();
  const std::uint64_t perFrame = io::WavBufferBytes(2) - io::WavBufferBytes(1);
  // 16-bit mono: as many frames as the physical memory holds buffers for.
  const std::uint64_t frames = (physical - io::WavBufferBytes(0)) / perFrame;
  if (physical == UINT64_MAX || 2 * frames > 0x7FFFFFFFu) {
    GTEST_SKIP() << "the physical memory is unknown or too large for a 2 GB data chunk";
  }
  ASSERT_LE(io::WavBufferBytes(static_cast<int>(frames)), physical);
  ASSERT_LT(io::AvailableMemoryBytes(), physical) << "the kernel keeps some memory for itself";
  const Bytes file =
      Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 16)),
                Chunk("data", Bytes(16, 0), static_cast<std::uint32_t>(2 * frames))}));
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "claims.wav", file);
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.m_signal.wholeSignalBytes = UINT64_MAX;  // held whole, as from a pipe
  const std::string before = wavtest::Describe(v);
  host.AnswerFile(dir / "claims.wav");
  v.OnWaveRead();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("のメモリが必要ですが、このコンピュータで使えるメモリは"),
            std::string::npos)
      << host.messages[0].text;
  EXPECT_EQ(wavtest::Describe(v), before);
  EXPECT_EQ(io::ParseWav(file).status, io::Status::TooLarge);
}

TEST(WavRead, CancelledChooserAndUnopenableFileChangeNothingAndSayNothing) {
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "good.wav", wavtest::Canonical(1, 8000, 8, Bytes{1, 2, 3}));
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.AnswerFile(dir / "good.wav");
  v.OnWaveRead();
  const std::string before = wavtest::Describe(v);

  host.CancelFile();
  v.OnWaveRead();
  host.AnswerFile(dir / "missing.wav");
  v.OnWaveRead();
  host.AnswerFile(dir.Path());
  v.OnWaveRead();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(wavtest::Describe(v), before);
  EXPECT_EQ(host.invalidations, (std::vector<bool>{true, true, true, true}));
}

TEST(WavRead, TheOpenChooserOffersWavFiles) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.CancelFile();
  v.OnWaveRead();
  ASSERT_EQ(host.fileRequests.size(), 1u);
  const fw::FileDialogRequest& r = host.fileRequests[0];
  EXPECT_TRUE(r.open);
  EXPECT_EQ(r.defaultExt, "wav");
  EXPECT_EQ(r.initialName, "*.wav");
  EXPECT_EQ(r.flags, 6u);
  EXPECT_EQ(r.filter, "WAVE ファイル (*.wav)|*.wav|すべてのファイル (*)|*||");
}

TEST(WavRead, ASecondFileReplacesTheSignalAndTheRate) {
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "a.wav",
                      wavtest::Canonical(2, 44100, 16, wavtest::Samples16({1, 2, 3, 4})));
  wavtest::WriteBytes(dir / "b.wav", wavtest::Canonical(1, 8000, 8, Bytes{0x90, 0x70, 0x80}));
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.AnswerFile(dir / "a.wav");
  v.OnWaveRead();
  const double* first = v.m_inL.get();
  v.m_fs = 22050.0;
  v.m_nyquist = 11025.0;
  v.m_filtered = 1;
  host.AnswerFile(dir / "b.wav");
  v.OnWaveRead();
  EXPECT_EQ(v.m_fs, 8000.0);
  EXPECT_EQ(v.m_nyquist, 4000.0);
  EXPECT_EQ(v.m_frameCount, 3);
  EXPECT_EQ(v.m_filtered, 0);
  EXPECT_NE(v.m_inL.get(), first);
  EXPECT_EQ(std::vector<double>(v.m_inL.get(), v.m_inL.get() + 3),
            (std::vector<double>{16, -16, 0}));
  EXPECT_EQ(std::vector<double>(v.m_inR.get(), v.m_inR.get() + 3), (std::vector<double>{0, 0, 0}));
}

}  // namespace
