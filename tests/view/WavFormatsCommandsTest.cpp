// The read and write commands over the wider codings, end to end: files
// made by the program's own writer, by Python's wave module (the integer
// codings it writes) and by hand (float and WAVE_FORMAT_EXTENSIBLE), each
// read, filtered and written back, and compared byte for byte with the file
// that the filter's definition gives; and round trips through the filter
// `1` that give back every sample but the most negative integer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSink.h"
#include "io/SignalBuilder.h"
#include "io/WavBuilder.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"
#include "view/TapwrightView.h"

namespace {

using wavtest::Bytes;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::Doubles;
using wavtest::Floats;
using wavtest::Fmt;
using wavtest::Riff;

// Sends files of several integer and float codings through the read command, the filter and the
// write command, and checks the result in two ways. The first suite uses the taps 1.5 and -0.5 and
// compares the whole written file with bytes worked out beforehand; where Python is at hand, it
// also makes some inputs and reads back the plain integer files. The second uses a single tap of 1
// and compares the samples and format fields before and after. A last test reads different codings
// one after another into the same view, to show that each read replaces what the one before had
// set.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The command fails both when the interpreter is missing and when only the module is, so one exit
// status covers the two.
bool HavePythonWave() { return std::system("python3 -c 'import wave' >/dev/null 2>&1") == 0; }

// The standard output of `command`, or nothing when it fails.
std::optional<std::string> RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  // release() takes the pipe away from the smart pointer, so that it is closed once and here,
  // where the exit status can be seen; the deleter would drop it.
  if (::pclose(pipe.release()) != 0) return std::nullopt;
  return output;
}

std::string HexOf(const Bytes& bytes) {
  std::string hex;
  for (std::uint8_t b : bytes) {
    // Two hex digits and the terminating zero.
    char two[3];
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

io::WavSignal Signal(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                     std::uint16_t bits, const std::vector<double>& left,
                     const std::vector<double>& right) {
  // The builder has no argument for the format tag, so both tags are set here to the same value.
  // An extensible signal needs a subFormat that differs from its tag, which the caller sets
  // afterwards.
  io::WavSignal s = wavtest::Signal(channels, rate, bits, left, right);
  s.format.formatTag = tag;
  s.format.subFormat = tag;
  return s;
}

// A file of the program's own writer.
Bytes Ours(const io::WavSignal& s) {
  io::MemorySink sink;
  EXPECT_TRUE(io::WriteWav(sink, s).Ok());
  return sink.Bytes();
}

Bytes Le32(std::uint32_t v) {
  Bytes b;
  wavtest::PutLE32(b, v);
  return b;
}

// Python's wave module writes the file from its frames.
struct PythonFile {
  int channels = 0;
  // 3 stands for 24-bit samples and 4 for 32-bit ones.
  int sampleWidth = 0;  // [bytes]
  int rate = 0;
  const char* frames = "";  // hex
};

// The input comes either from `file` or from `python`; the test looks at `python` first.
struct FileCase {
  const char* name;
  Bytes file;                        // empty when Python makes it
  std::optional<PythonFile> python;  // what Python makes
  const char* written;               // the whole file written, hex
  // Integer samples beyond full scale are held at the limit; float samples are counted too but
  // written as they are.
  long long clipped;                 // values beyond full scale
  bool pythonReads;  // a canonical integer file, which Python's wave module reads back
};

// Lets the test framework print the name of a case rather than its raw bytes.
std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << c.name; }

std::vector<FileCase> FileCases() {
  const std::vector<float> fl = {0.5f, -1.0f, 0.1f}, fr = {0.25f, 0.8f, -0.3f};
  // The samples of one frame stand together, left before right.
  const Bytes stereoFloats = Floats({fl[0], fr[0], fl[1], fr[1], fl[2], fr[2]});
  const Bytes stereo24 =
      wavtest::Hex("ffff7f ffffff 000080 010000 030000 640000");  // (8388607, -1) ...
  const Bytes info = Cat({Bytes{'I', 'N', 'F', 'O'}, Chunk("ISFT", Bytes{'a', 'b', 'c', 0})});
  // Each output sample is 1.5 times the input minus half the sample before it. In the first case
  // the left channel starts with 12582910.5, held at 8388607 (ffff7f); its third sample is 4.5 +
  // 4194304 = 4194308.5, stored as 4194308 (040040). Fractions are cut off toward zero: on the
  // right 149.5 becomes 149 (950000) and -1.5 becomes -1 (ffffff). Floats keep the overshoot: -1.0
  // after 0.5 gives -1.75, which is written unchanged but counted.
  return {
      {"Ours24BitStereo", Ours(Signal(1, 2, 48000, 24, {8388607, -8388608, 3}, {-1, 1, 100})),
       std::nullopt,
       "52494646 36000000 57415645 666d7420 10000000 0100 0200 80bb0000 00650400 0600 1800"
       " 64617461 12000000 ffff7f ffffff 010080 020000 040040 950000",
       2, true},
      {"Ours32BitMono", Ours(Signal(1, 1, 96000, 32, {5, -5, 1 << 30}, {})), std::nullopt,
       "52494646 30000000 57415645 666d7420 10000000 0100 0100 00770100 00dc0500 0400 2000"
       " 64617461 0c000000 07000000 f6ffffff 02000060",
       0, true},
      {"Python24BitMono",
       {},
       PythonFile{1, 3, 44100, "e80300 18fcff ffff7f"},
       "52494646 2d000000 57415645 666d7420 10000000 0100 0100 44ac0000 cc040200 0300 1800"
       " 64617461 09000000 dc0500 30f8ff ffff7f",
       1,
       true},
      {"Python32BitStereo",
       {},
       PythonFile{2, 4, 48000, "ffffff7f fdffffff 00000080 00000100 07000000 003665c4"},
       "52494646 3c000000 57415645 666d7420 10000000 0100 0200 80bb0000 00dc0500 0800 2000"
       " 64617461 18000000 ffffff7f fcffffff 01000080 01800100 0a000040 005197a6",
       2,
       true},
      // Tag 3 with the plain 16-byte format chunk and no "fact" chunk, as
      // some writers leave it: written with its extension size and "fact".
      {"HandFloat32Stereo",
       Riff(Cat({Chunk("fmt ", Fmt(2, 44100, 32, 3)), Chunk("data", stereoFloats)})), std::nullopt,
       "52494646 4a000000 57415645 666d7420 12000000 0300 0200 44ac0000 20620500 0800 2000 0000"
       " 66616374 04000000 03000000 64617461 18000000"
       " 0000403f 0000c03e 0000e0bf 9a99893f 6666263f 9a9959bf",
       2, false},
      {"HandFloat64MonoWithListChunk",
       Riff(Cat({Chunk("fmt ", Fmt(1, 22050, 64, 3, Bytes{0, 0})), Chunk("fact", Le32(3)),
                 Chunk("LIST", info), Chunk("data", Doubles({0.1, -0.7, 1e300}))})),
       std::nullopt,
       "52494646 4a000000 57415645 666d7420 12000000 0300 0100 22560000 10b10200 0800 4000 0000"
       " 66616374 04000000 03000000 64617461 18000000"
       " 34333333 3333c33f 99999999 9999f1bf 35580066 2deb417e",
       2, false},
      {"HandExtensible24BitStereo",
       Riff(Cat({Chunk("fmt ", wavtest::ExtensibleFmt(2, 48000, 24)), Chunk("data", stereo24)})),
       std::nullopt,
       "52494646 4e000000 57415645 666d7420 28000000 feff 0200 80bb0000 00650400 0600 1800"
       " 1600 1800 03000000 01000000 00001000 800000aa 00389b71"
       " 64617461 12000000 ffff7f ffffff 010080 020000 040040 950000",
       2, false},
      {"HandExtensibleFloat32Mono",
       Riff(Cat({Chunk("fmt ", wavtest::ExtensibleFmt(1, 48000, 32, 3)), Chunk("fact", Le32(3)),
                 Chunk("data", Floats(fl))})),
       std::nullopt,
       "52494646 54000000 57415645 666d7420 28000000 feff 0100 80bb0000 00ee0200 0400 2000"
       " 1600 2000 04000000 03000000 00001000 800000aa 00389b71"
       " 66616374 04000000 03000000 64617461 0c000000 0000403f 0000e0bf 6666263f",
       1, false},
      // 16 bits keep today's canonical header.
      {"HandExtensible16BitStereo",
       Riff(Cat({Chunk("fmt ", wavtest::ExtensibleFmt(2, 8000, 16)),
                 Chunk("data", wavtest::Samples16({1000, -32768, -1000, 5, 32767, -7}))})),
       std::nullopt,
       "52494646 30000000 57415645 666d7420 10000000 0100 0200 401f0000 007d0000 0400 1000"
       " 64617461 0c000000 dc05 0180 30f8 0740 ff7f f3ff",
       2, true},
  };
}

// Each case gets a folder, a host and a view of its own, so no coding or filter state passes from
// one case to the next.
class WrittenBack : public ::testing::TestWithParam<FileCase> {
 protected:
  // Reads in.wav, filters it with h = 1.5, -0.5 and writes out.wav.
  void FilterAndWrite() {
    host.AnswerFile(dir / "in.wav");
    view.OnWaveRead();
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
    ASSERT_EQ(view.m_waveLoaded, 1);
    view.m_coeff.fill(0.0);
    view.m_coeff[0] = 1.5;
    view.m_coeff[1] = -0.5;
    view.m_tapCount = 2;
    view.m_coeffLoaded = 1;
    // Marks the output as not yet made, so the write command has to run the filter with the taps
    // just set.
    view.m_filtered = 0;
    host.AnswerFile(dir / "out.wav");
    view.OnWaveWrite();
    ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
    ASSERT_TRUE(host.dialogRuns.empty());
  }

  wavtest::TempDir dir;
  fw::scripted::ScriptedHost host;
  CTapwrightView view{host};
};

TEST_P(WrittenBack, ReadFilterWriteGivesTheFileOfTheDefinition) {
  const FileCase& c = GetParam();
  // A case that needs Python to make its input is skipped without it. The other cases still run
  // and lose only the reading back at the end.
  if (c.python) {
    if (!HavePythonWave()) GTEST_SKIP() << "python3 with its wave module is not installed";
    const PythonFile& p = *c.python;
    // The frames are quoted because they contain spaces, which bytes.fromhex skips. Python
    // receives the path, channels, width, rate and frames as arguments 1 to 5.
    const std::string command =
        "python3 -c 'import sys, wave\n"
        "w = wave.open(sys.argv[1], \"wb\")\n"
        "w.setnchannels(int(sys.argv[2])); w.setsampwidth(int(sys.argv[3]))\n"
        "w.setframerate(int(sys.argv[4])); w.writeframes(bytes.fromhex(sys.argv[5])); w.close()' " +
        (dir / "in.wav") + " " + std::to_string(p.channels) + " " + std::to_string(p.sampleWidth) +
        " " + std::to_string(p.rate) + " '" + p.frames + "'";
    ASSERT_TRUE(RunCommand(command)) << command;
  } else {
    wavtest::WriteBytes(dir / "in.wav", c.file);
  }
  FilterAndWrite();
  const Bytes written = wavtest::ReadBytes(dir / "out.wav");
  // Comparing hex text rather than byte vectors makes a failure readable next to the table.
  EXPECT_EQ(HexOf(written), HexOf(wavtest::Hex(c.written)));
  EXPECT_EQ(view.m_passFacts.clippedSamples, c.clipped);

  // The bytes have already been compared, so the test ends as passed and not as skipped.
  if (!c.pythonReads || !HavePythonWave()) return;
  // What Python's wave module makes of the written file.
  const std::optional<std::string> seen = RunCommand(
      "python3 -c 'import sys, wave\n"
      "w = wave.open(sys.argv[1], \"rb\")\n"
      "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(),"
      " w.readframes(w.getnframes()).hex())' " +
      (dir / "out.wav"));
  ASSERT_TRUE(seen);
  // The program's own reader supplies the format fields and the data length that Python's answer
  // is compared with.
  const io::WavReadResult back = io::ParseWav(written);
  ASSERT_TRUE(back.Ok());
  const io::WavFormat& f = back.audio.layout.format;
  // The data chunk comes last, so whatever stands before its bytes is header: 62 - 18 = 44 for the
  // 24-bit stereo case.
  const std::size_t header = written.size() - static_cast<std::size_t>(back.audio.layout.dataBytes);
  EXPECT_EQ(*seen,
            std::to_string(f.channels) + " " + std::to_string(f.bitsPerSample / 8) + " " +
                std::to_string(f.sampleRate) + " " + std::to_string(back.audio.layout.frameCount) +
                " " +
                HexOf(Bytes(written.begin() + static_cast<std::ptrdiff_t>(header), written.end())) +
                "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, WrittenBack, ::testing::ValuesIn(FileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds the format fields to write and the samples to send through. formatTag and subFormat differ
// only for the extensible cases.
struct FormatRoundTripCase {
  const char* name;
  std::uint16_t formatTag;
  std::uint16_t subFormat;
  std::uint16_t bits;
  std::uint16_t channels;
  std::vector<double> left;
  std::vector<double> right;  // empty for mono
  double mostNegative;        // held one step higher by the filter; NaN for floats
};

std::ostream& operator<<(std::ostream& out, const FormatRoundTripCase& c) { return out << c.name; }

// NaN is not equal to itself, so two NaNs are matched separately. 0.0 and -0.0 count as the same.
bool SameSample(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

class FormatRoundTrip : public ::testing::TestWithParam<FormatRoundTripCase> {};

// Read, filter with the single coefficient 1, write, read again: every
// sample and every format field as before, but for the most negative
// integer, which the symmetric limit holds at -(2^(bits-1) - 1).
TEST_P(FormatRoundTrip, TheFilterOneGivesBackEverySample) {
  const FormatRoundTripCase& c = GetParam();
  io::WavSignal s = Signal(c.formatTag, c.channels, 48000, c.bits, c.left, c.right);
  // Replaces the subFormat that Signal copied from the tag; for an extensible file it tells
  // integers from floats.
  s.format.subFormat = c.subFormat;
  // In the extensible format 4 is the front centre speaker and 3 is front left plus front right.
  // Plain formats have no mask field, so theirs is 0.
  s.format.channelMask =
      c.formatTag == io::kWaveFormatExtensible ? (c.channels == 1 ? 4u : 3u) : 0u;
  const Bytes in = Ours(s);
  // The expected samples come from parsing the input file and not from the case's own list, so
  // they are the values as stored in the coding.
  const io::WavReadResult first = io::ParseWav(in);
  ASSERT_TRUE(first.Ok()) << first.reason;

  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "in.wav", in);
  fw::scripted::ScriptedHost host;
  CTapwrightView view(host);
  host.AnswerFile(dir / "in.wav");
  view.OnWaveRead();
  ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
  view.m_coeff.fill(0.0);
  view.m_coeff[0] = 1.0;
  // One tap exactly: an infinity multiplied by a further coefficient of zero would turn into NaN.
  view.m_tapCount = 1;
  view.m_coeffLoaded = 1;
  view.m_filtered = 0;
  host.AnswerFile(dir / "out.wav");
  view.OnWaveWrite();
  ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;

  const Bytes out = wavtest::ReadBytes(dir / "out.wav");
  const io::WavReadResult again = io::ParseWav(out);
  ASSERT_TRUE(again.Ok()) << again.reason;
  const io::WavFormat& a = first.audio.layout.format;
  const io::WavFormat& b = again.audio.layout.format;
  EXPECT_EQ(b.formatTag, a.formatTag);
  EXPECT_EQ(b.subFormat, a.subFormat);
  EXPECT_EQ(b.channelMask, a.channelMask);
  EXPECT_EQ(b.channels, a.channels);
  EXPECT_EQ(b.sampleRate, a.sampleRate);
  EXPECT_EQ(b.byteRate, a.byteRate);
  EXPECT_EQ(b.blockAlign, a.blockAlign);
  EXPECT_EQ(b.bitsPerSample, a.bitsPerSample);
  // Fatal, because the loop below indexes both results with the frame count of the first.
  ASSERT_EQ(again.audio.layout.frameCount, first.audio.layout.frameCount);

  for (int j = 0; j < first.audio.layout.frameCount; ++j) {
    for (int ch = 0; ch < 2; ++ch) {
      const double was = ch == 0 ? first.audio.left[j] : first.audio.right[j];
      // At 16 bits -32768 is expected back as -32767. The float cases carry NaN as mostNegative,
      // which compares equal to nothing, so their samples must return unchanged.
      const double want = was == c.mostNegative ? c.mostNegative + 1.0 : was;
      const double got = ch == 0 ? again.audio.left[j] : again.audio.right[j];
      EXPECT_TRUE(SameSample(got, want))
          << "frame " << j << " channel " << ch << ": " << got << " for " << was;
    }
  }
}

std::vector<FormatRoundTripCase> FormatRoundTripCases() {
  // 4660 is 0x1234 and 305419896 is 0x12345678, so bytes stored in the wrong order would give
  // another number. The lists also hold both limits and the value next to the most negative one,
  // which must not be moved.
  const std::vector<double> i24 = {8388607, -8388608, -8388607, 0, 1, -1, 4660, -4660};
  const std::vector<double> i32 = {2147483647.0, -2147483648.0, -2147483647.0, 0, 1,
                                   -1,           305419896,     -305419896};
  // The values include a subnormal number for the width, numbers far beyond full scale, both
  // infinities and NaN, none of which may be clipped.
  const std::vector<double> f = {1.0, -1.0, 0.1f, -1e-40f, 1e30f, kInf, -kInf, kNaN, 3.5, -0.0};
  const std::vector<double> d = {1.0, -1.0, 0.1, 1e-310, 1e300, kInf, -kInf, kNaN, -123.456, 0.0};
  const std::vector<double> i16 = {32767, -32768, -32767, 0, 1, -1, 1234, -1234};
  const std::vector<double> i8 = {127, -128, -127, 0, 1, -1, 100, -100};
  // The right channel carries the left one backwards, so swapped channels are noticed and the most
  // negative value falls in different frames.
  const auto reversed = [](std::vector<double> v) {
    return std::vector<double>(v.rbegin(), v.rend());
  };
  constexpr std::uint16_t kPcm = io::kWaveFormatPcm, kFloat = io::kWaveFormatFloat,
                          kExt = io::kWaveFormatExtensible;
  return {
      {"Pcm8Stereo", kPcm, kPcm, 8, 2, i8, reversed(i8), -128},
      {"Pcm16Mono", kPcm, kPcm, 16, 1, i16, {}, -32768},
      {"Pcm24Mono", kPcm, kPcm, 24, 1, i24, {}, -8388608},
      {"Pcm24Stereo", kPcm, kPcm, 24, 2, i24, reversed(i24), -8388608},
      {"Pcm32Stereo", kPcm, kPcm, 32, 2, i32, reversed(i32), -2147483648.0},
      {"Float32Mono", kFloat, kFloat, 32, 1, f, {}, kNaN},
      {"Float64Stereo", kFloat, kFloat, 64, 2, d, reversed(d), kNaN},
      {"Extensible24Stereo", kExt, kPcm, 24, 2, i24, reversed(i24), -8388608},
      {"Extensible32Mono", kExt, kPcm, 32, 1, i32, {}, -2147483648.0},
      {"ExtensibleFloat32Stereo", kExt, kFloat, 32, 2, f, reversed(f), kNaN},
      {"ExtensibleFloat64Mono", kExt, kFloat, 64, 1, d, {}, kNaN},
  };
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatRoundTrip, ::testing::ValuesIn(FormatRoundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each read sets the whole coding, so that nothing of a float or extensible
// file stays behind when a plain one follows.
TEST(WavFormatsRead, EachFileSetsItsCodingAndFullScale) {
  struct Step {
    Bytes file;
    int formatTag, subFormat;
    unsigned channelMask;
    // Full scale for the integer codings; 0 when the samples are floats.
    int ampFullScale;
    // Full scale for the float codings; 0.0 when the samples are integers.
    double floatFullScale;
  };
  // The extensible float file comes first and a plain 16-bit file right after it, so a leftover
  // tag, mask or float scale would show. From 16 bits up the full scale is the same share of the
  // range: 10000 / 32768, 2560000 / 8388608 and 655360000 / 2147483648 are all about 0.305, the
  // figure the floats use directly. The 8-bit value is 100 out of 128.
  const std::vector<Step> steps = {
      {Riff(Cat({Chunk("fmt ", wavtest::ExtensibleFmt(2, 48000, 32, 3)),
                 Chunk("data", Floats({0.5f, -0.5f}))})),
       0xFFFE, 3, 3, 0, 10000.0 / 32768.0},
      {wavtest::Canonical(1, 8000, 16, wavtest::Samples16({1, 2})), 1, 1, 0, 10000, 0.0},
      {Riff(Cat({Chunk("fmt ", wavtest::ExtensibleFmt(1, 48000, 24)), Chunk("data", Bytes(6, 0))})),
       0xFFFE, 1, 4, 2560000, 0.0},
      {Riff(Cat({Chunk("fmt ", Fmt(1, 48000, 64, 3)), Chunk("data", Doubles({0.25}))})), 3, 3, 0, 0,
       10000.0 / 32768.0},
      {wavtest::Canonical(2, 8000, 32, Bytes(8, 0)), 1, 1, 0, 655360000, 0.0},
      {wavtest::Canonical(1, 8000, 8, Bytes{0x80}), 1, 1, 0, 100, 0.0},
  };
  wavtest::TempDir dir;
  fw::scripted::ScriptedHost host;
  CTapwrightView view(host);
  // Before any file is read the view already stands at plain integer coding.
  EXPECT_EQ(view.m_waveFacts.formatTag, 1);
  EXPECT_EQ(view.m_waveFacts.subFormat, 1);
  EXPECT_EQ(view.m_waveFacts.floatFullScale, 0.0);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    // Each step overwrites the same file and reads it into the same view, which is what lets old
    // state show.
    wavtest::WriteBytes(dir / "in.wav", s.file);
    host.AnswerFile(dir / "in.wav");
    view.OnWaveRead();
    ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
    EXPECT_EQ(view.m_waveFacts.formatTag, s.formatTag);
    EXPECT_EQ(view.m_waveFacts.subFormat, s.subFormat);
    EXPECT_EQ(view.m_waveFacts.channelMask, s.channelMask);
    EXPECT_EQ(view.m_ampFullScale, s.ampFullScale);
    EXPECT_EQ(view.m_waveFacts.floatFullScale, s.floatFullScale);
  }
}

}  // namespace
