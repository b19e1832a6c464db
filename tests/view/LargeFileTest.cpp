// Files of 2 GB of samples and more in the window: a header whose data
// size is 2^31 or more, open (0xFFFFFFFF, SoX's 0x7FFFF000) or in an RF64
// "ds64" chunk opens, is read where it is shown and shows its far end.
//
// Each file is sparse: a header, a few thousand real frames at the start
// and at the end of its signal, and a hole between them, which reads as
// silence and takes no disk. The frames at the end are also written into a
// small plain file of their own; the window at the far end of the large
// file draws the same trace, reads out the same values and plays the same
// bytes as the window at the start of the small one, filter output
// included (the hole in front of the last frames is silence, as is what
// lies before a signal's first frame).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fw/Format.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/PipeFeeder.h"
#include "io/WavBuilder.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"
#include "view/WavWorkspace.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using wavtest::Chunk;
using wavtest::Fmt;
using wavtest::PutLE32;

const std::string kExamples = std::string(TAPWRIGHT_SOURCE_DIR) + "/examples/";
constexpr std::uint32_t kRate = 44100;
constexpr std::uint64_t kEdgeFrames = 3000;  // real frames at each end

enum class Coding { S8, S16, S24, F32 };

struct LargeCase {
  const char* name;
  Coding coding;
  int channels;
  bool rf64;
  std::uint32_t declared;         // the size field of "data"
  std::uint64_t ds64Data;         // of an RF64 file: the data size of "ds64"
  std::uint64_t dataInFile;       // bytes of samples the file holds
  std::uint64_t frames;           // the frames the window shows
  std::uint64_t dataBytes;        // the data size the workspace keeps
  const char* refusal = nullptr;  // a part of the message of a file refused
};

std::ostream& operator<<(std::ostream& out, const LargeCase& c) { return out << c.name; }

int BytesPerSample(Coding coding) {
  switch (coding) {
    case Coding::S8:
      return 1;
    case Coding::S16:
      return 2;
    case Coding::S24:
      return 3;
    default:
      return 4;
  }
}

// The sample of channel `ch` of frame `f` of every file here, in the
// file's units: integers of each width, floats that are exact.
double Value(std::uint64_t f, int ch, Coding coding) {
  const double v = static_cast<double>(static_cast<long long>((f * 131 + ch * 17) % 2001) - 1000);
  switch (coding) {
    case Coding::S8:
      return std::floor(v / 8.0);
    case Coding::S24:
      return v * 256.0 + 3.0;
    case Coding::F32:
      return v / 1024.0;
    default:
      return v * 16.0 + 1.0;
  }
}

// Frames [first, first + count) of the pattern, stored as the file stores
// them.
Bytes Frames(std::uint64_t first, std::uint64_t count, const LargeCase& c) {
  Bytes b;
  for (std::uint64_t f = first; f < first + count; ++f) {
    for (int ch = 0; ch < c.channels; ++ch) {
      const double v = Value(f, ch, c.coding);
      switch (c.coding) {
        case Coding::S8:
          b.push_back(static_cast<std::uint8_t>(static_cast<int>(v) + 128));
          break;
        case Coding::S16:
          wavtest::PutLE16(b, static_cast<std::uint32_t>(static_cast<int>(v)) & 0xFFFF);
          break;
        case Coding::S24: {
          const auto u = static_cast<std::uint32_t>(static_cast<int>(v));
          b.push_back(static_cast<std::uint8_t>(u));
          b.push_back(static_cast<std::uint8_t>(u >> 8));
          b.push_back(static_cast<std::uint8_t>(u >> 16));
          break;
        }
        case Coding::F32: {
          const float x = static_cast<float>(v);
          std::uint32_t u = 0;
          std::memcpy(&u, &x, 4);
          PutLE32(b, u);
          break;
        }
      }
    }
  }
  return b;
}

Bytes FormatChunk(const LargeCase& c) {
  return Chunk("fmt ", Fmt(static_cast<std::uint16_t>(c.channels), kRate,
                           static_cast<std::uint16_t>(8 * BytesPerSample(c.coding)),
                           c.coding == Coding::F32 ? 3 : 1));
}

// Everything before the first sample.
Bytes Header(const LargeCase& c) {
  Bytes b;
  wavtest::PutText(b, c.rf64 ? "RF64" : "RIFF");
  PutLE32(b, 0xFFFFFFFFu);
  wavtest::PutText(b, "WAVE");
  if (c.rf64) {
    Bytes ds64;
    const auto put64 = [&](std::uint64_t v) {
      PutLE32(ds64, static_cast<std::uint32_t>(v));
      PutLE32(ds64, static_cast<std::uint32_t>(v >> 32));
    };
    put64(c.ds64Data + 72);  // the form's size
    put64(c.ds64Data);
    put64(c.ds64Data / (static_cast<std::uint64_t>(c.channels) * BytesPerSample(c.coding)));
    PutLE32(ds64, 0);
    const Bytes chunk = Chunk("ds64", ds64);
    b.insert(b.end(), chunk.begin(), chunk.end());
  }
  const Bytes fmt = FormatChunk(c);
  b.insert(b.end(), fmt.begin(), fmt.end());
  wavtest::PutText(b, "data");
  PutLE32(b, c.declared);
  return b;
}

// A file of `size` bytes holding each piece at its offset, holes between.
void WriteSparse(const std::string& path, std::uint64_t size,
                 const std::vector<std::pair<std::uint64_t, Bytes>>& pieces) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  for (const auto& [offset, bytes] : pieces) {
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
  }
  ::close(fd);
}

struct Side {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};

  void Load(const std::string& wave, bool coefficients) {
    if (coefficients) {
      host.AnswerFile(kExamples + "lowpass400.txt");
      view.OnFirLoad();
    }
    host.AnswerFile(wave);
    view.OnWaveRead();
    if (host.windowThread) {
      ASSERT_TRUE(host.tasks->RunUntil([&] { return !view.ReadsRunning(); }));
    }
    view.m_displayMode = 2;
  }
  fw::scripted::RecordingSurface Paint() { return wavtest::PaintOf(view); }
  Bytes Play(int id, long long start) { return wavtest::PlayFrom(view, host, id, start); }
};

// The read-out without its sample number and time, and the number.
struct Readout {
  long long n = -1;
  std::string values;
};

Readout Parse(const std::optional<std::string>& text) {
  static const std::regex pattern("n=(-?[0-9]+)  t=[^ ]+ s  (.*)");
  Readout r;
  std::smatch m;
  if (text && std::regex_search(*text, m, pattern)) {
    r.n = std::stoll(m[1]);
    r.values = m[2];
  }
  return r;
}

// The calls of a paint but its texts (the time labels differ).
std::vector<std::string> Drawn(const fw::scripted::RecordingSurface& s) {
  std::vector<std::string> drawn;
  for (const std::string& line : s.Log()) {
    if (line.rfind("text", 0) != 0) drawn.push_back(line);
  }
  return drawn;
}

std::vector<std::string> Texts(const fw::scripted::RecordingSurface& s) {
  std::vector<std::string> texts;
  for (const auto& t : s.Texts()) texts.push_back(t.text);
  return texts;
}

class LargeFile : public ::testing::TestWithParam<LargeCase> {
 protected:
  void SetUp() override {
    const LargeCase& c = GetParam();
    const Bytes header = Header(c);
    const std::uint64_t frameBytes =
        static_cast<std::uint64_t>(c.channels) * BytesPerSample(c.coding);
    const std::uint64_t inFile = c.dataInFile / frameBytes;
    const std::uint64_t tailFirst = inFile - kEdgeFrames;
    m_big = m_dir / "large.wav";
    WriteSparse(m_big, header.size() + c.dataInFile,
                {{0, header},
                 {header.size(), Frames(0, kEdgeFrames, c)},
                 {header.size() + tailFirst * frameBytes, Frames(tailFirst, kEdgeFrames, c)}});
    // The last frames alone, in a plain file.
    const Bytes tail = Frames(tailFirst, kEdgeFrames, c);
    m_tail = m_dir / "tail.wav";
    wavtest::WriteBytes(m_tail, wavtest::Riff(wavtest::Cat({FormatChunk(c), Chunk("data", tail)})));
    m_tailFirst = static_cast<long long>(tailFirst);
  }

  wavtest::TempDir m_dir;
  std::string m_big, m_tail;
  long long m_tailFirst = 0;
};

TEST_P(LargeFile, OpensAndShowsItsFarEnd) {
  const LargeCase& c = GetParam();
  Side big;
  // Read as the window reads it: on a thread of its own.
  big.host.windowThread = true;
  big.Load(m_big, true);
  if (c.refusal) {
    ASSERT_EQ(big.host.messages.size(), 1u);
    EXPECT_NE(big.host.messages[0].text.find(c.refusal), std::string::npos)
        << big.host.messages[0].text;
    EXPECT_EQ(big.view.m_waveLoaded, 0);
    return;
  }
  // Read to the end of the data: no padding, nothing to tell.
  EXPECT_TRUE(big.host.messages.empty()) << big.host.messages.front().text;
  ASSERT_EQ(big.view.m_waveLoaded, 1);
  ASSERT_TRUE(big.view.m_signal.reader != nullptr);
  EXPECT_EQ(big.view.m_frameCount, static_cast<long long>(c.frames));
  EXPECT_EQ(big.view.m_dataBytes, static_cast<std::int64_t>(c.dataBytes));
  const int frames = big.view.m_frameCount;

  // The start: the first frames' values.
  big.view.SetWaveStart(0);
  big.Paint();
  for (int x = 80; x <= 580; x += 50) {
    const Readout r = Parse(big.view.ReadoutAt(x, 120));
    ASSERT_GE(r.n, 0) << "x " << x;
    EXPECT_EQ(r.values.substr(0, r.values.find("  out=")),
              fw::Format("in=%.9g", Value(static_cast<std::uint64_t>(r.n), 0, c.coding)));
  }

  // The far end: the window moves no further than the last frame.
  big.view.SetWaveStart(1LL << 40);
  EXPECT_EQ(big.view.m_study.waveStart, frames - 500LL);
  const auto far = big.Paint();
  const std::vector<std::string> texts = Texts(far);
  const double fs = static_cast<double>(kRate);
  EXPECT_NE(
      std::find(texts.begin(), texts.end(), fw::Format("%7.4f", static_cast<double>(frames) / fs)),
      texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      fw::Format("%7.4f", static_cast<double>(frames - 250LL) / fs)),
            texts.end());

  // The same last frames held whole in a file of their own, at its end.
  Side tail;
  tail.Load(m_tail, true);
  ASSERT_EQ(tail.view.m_frameCount, static_cast<int>(kEdgeFrames));
  tail.view.SetWaveStart(1LL << 40);
  const auto tailPaint = tail.Paint();
  EXPECT_EQ(Drawn(far), Drawn(tailPaint));
  long long last = -1;
  std::vector<int> xs;
  for (int x = 60; x <= 600; x += 7) xs.push_back(x);
  xs.push_back(579);  // the last sample's column
  for (const int x : xs) {
    for (const int y : {120, 370}) {
      const Readout a = Parse(big.view.ReadoutAt(x, y));
      const Readout b = Parse(tail.view.ReadoutAt(x, y));
      ASSERT_EQ(a.n < 0, b.n < 0) << "x " << x << " y " << y;
      if (a.n < 0) continue;
      EXPECT_EQ(a.n, b.n + m_tailFirst) << "x " << x;
      EXPECT_EQ(a.values, b.values) << "x " << x << " y " << y;
      EXPECT_NE(a.values.find("out="), std::string::npos);
      last = std::max(last, a.n);
      if (y == 120) {
        const int ch = big.view.WaveChannelShown() - 1;
        EXPECT_EQ(a.values.substr(0, a.values.find("  out=")),
                  fw::Format("in=%.9g", Value(static_cast<std::uint64_t>(a.n), ch, c.coding)));
      }
    }
  }
  EXPECT_EQ(last, frames - 1LL);

  // Played from near the end, input and output: the small file's bytes.
  for (const int id : {ID_WAVE_PLAY_INPUT, ID_WAVE_PLAY_OUTPUT}) {
    const Bytes a = big.Play(id, frames - 2000LL);
    const Bytes b = tail.Play(id, static_cast<long long>(kEdgeFrames) - 2000);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "command " << id;
  }
  // Held: the stretch around the window, not the file.
  EXPECT_LE(big.view.m_signal.held, 3 * big.view.m_waveSpan + 1);
}

// What Wave書き込み writes in front of the samples of the case's signal:
// the input's format with the exact sizes, as RIFF, or beyond 4 GB of
// data as RF64 (EBU Tech 3306: the sizes in "ds64", 0xFFFFFFFF in their
// 32-bit fields); a float file has its 18-byte format chunk and "fact".
Bytes OutputHeader(const LargeCase& c) {
  const std::uint64_t frameBytes =
      static_cast<std::uint64_t>(c.channels) * BytesPerSample(c.coding);
  const std::uint64_t data = c.frames * frameBytes;
  const bool isFloat = c.coding == Coding::F32;
  const bool rf64 = data > 0xFFFFFFFFull - 64;
  const Bytes fmt = Chunk("fmt ", Fmt(static_cast<std::uint16_t>(c.channels), kRate,
                                      static_cast<std::uint16_t>(8 * BytesPerSample(c.coding)),
                                      isFloat ? 3 : 1, isFloat ? Bytes{0, 0} : Bytes{}));
  Bytes fact;
  if (isFloat) {
    Bytes count;
    PutLE32(count, rf64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(c.frames));
    fact = Chunk("fact", count);
  }
  const std::uint64_t size = 12 + (rf64 ? 36 : 0) + fmt.size() + fact.size() + 8;
  Bytes b;
  wavtest::PutText(b, rf64 ? "RF64" : "RIFF");
  PutLE32(b, rf64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size - 8 + data));
  wavtest::PutText(b, "WAVE");
  if (rf64) {
    wavtest::PutText(b, "ds64");
    PutLE32(b, 28);
    for (const std::uint64_t v : {size - 8 + data, data, c.frames}) {
      PutLE32(b, static_cast<std::uint32_t>(v));
      PutLE32(b, static_cast<std::uint32_t>(v >> 32));
    }
    PutLE32(b, 0);
  }
  b = wavtest::Cat({b, fmt, fact});
  wavtest::PutText(b, "data");
  PutLE32(b, rf64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(data));
  return b;
}

// Wave書き込み streams the pass from the file into the file written, with
// the header of the whole signal: written here into a FIFO whose reader
// takes the header and the first frames and then leaves, which ends the
// write (with the write-error dialog) long before gigabytes are written.
TEST_P(LargeFile, WritesTheHeaderOfTheWholeSignal) {
  const LargeCase& c = GetParam();
  if (c.refusal) GTEST_SKIP() << "refused";
  Side big;
  big.Load(m_big, true);
  ASSERT_TRUE(big.view.m_signal.reader != nullptr);
  const std::string fifo = m_dir / "out.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Read and write: the FIFO opens at once and has a reader while the
  // save writes; closed, it has none, and the save's next write fails.
  const int reader = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const Bytes expected = OutputHeader(c);
  const Bytes firstFrames = Frames(0, 100, c);
  Bytes got(expected.size() + firstFrames.size());
  std::thread taker([&] {
    std::size_t have = 0;
    while (have < got.size()) {
      const ssize_t n = ::read(reader, got.data() + have, got.size() - have);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    got.resize(have);
    ::close(reader);
  });
  big.host.AnswerFile(fifo);
  big.host.QueueDialog(IDD_WRERR, {fw::scripted::DialogAction::PressOk()});
  big.view.OnWaveWrite();
  // A write that ended before the reader had its bytes: the rest comes
  // from here, so that the reader ends (and the comparison fails).
  if (const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); w >= 0) {
    // The reader may leave meanwhile: a SIGPIPE then is taken here.
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const Bytes filler(got.size(), 0xEE);
    (void)!::write(w, filler.data(), filler.size());
    ::close(w);
    const timespec none{0, 0};
    while (::sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  taker.join();
  ASSERT_EQ(got.size(), expected.size() + firstFrames.size());
  EXPECT_TRUE(Bytes(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(expected.size())) ==
              expected);
  // The filter's first outputs follow, not silence.
  EXPECT_FALSE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(expected.size()), got.end(),
                           [](std::uint8_t b) { return b == 0; }));
  ASSERT_EQ(big.host.dialogRuns.size(), 1u);
  EXPECT_EQ(big.host.dialogRuns[0].templateId, IDD_WRERR);
}

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

std::vector<LargeCase> LargeCases() {
  // 2 hours of float32 stereo at 44.1 kHz: 2,540,160,000 bytes.
  constexpr std::uint64_t twoHours = 7200ull * 44100 * 8;
  // 3.5 hours of 16-bit stereo.
  constexpr std::uint64_t open16 = 12600ull * 44100 * 4;
  // 4.5 GB of float32 stereo.
  constexpr std::uint64_t rf64Data = 4500000000ull;
  return {
      {"TwoHoursFloatStereo", Coding::F32, 2, false, static_cast<std::uint32_t>(twoHours), 0,
       twoHours, twoHours / 8, twoHours},
      {"OpenSize", Coding::S16, 2, false, 0xFFFFFFFFu, 0, open16, open16 / 4, open16},
      {"SoxMark", Coding::F32, 1, false, 0x7FFFF000u, 0, 2400000000ull, 600000000ull,
       2400000000ull},
      {"Rf64BeyondFourGb", Coding::F32, 2, true, 0xFFFFFFFFu, rf64Data, rf64Data, rf64Data / 8,
       rf64Data},
      // ffmpeg's RF64 into a pipe leaves the size 0 there: read to the end.
      {"Rf64OpenSize", Coding::S24, 2, true, 0xFFFFFFFFu, 0, 2400000000ull, 400000000ull,
       2400000000ull},
      // Declared 3.75 GB, 2.4 GB there: the signal ends with the data, as
      // long as the data is, and nothing is padded or told.
      {"EndsEarly", Coding::S24, 2, false, 0xF0000000u, 0, 2400000000ull, 400000000ull,
       2400000000ull},
      // Beyond the frames the workspace counts.
      {"TooManyFrames", Coding::S8, 1, false, 0xFFFFFFFFu, 0, 2 * kGiB + 4096, 0, 0,
       "サンプル数が多すぎます（1 チャンネルあたり 2147487744、"},
  };
}

INSTANTIATE_TEST_SUITE_P(Headers, LargeFile, ::testing::ValuesIn(LargeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A short RF64 file is held whole, as any short file is, with the sizes of
// its "ds64" chunk.
TEST(SmallRf64, IsHeldWhole) {
  const LargeCase c{"Small", Coding::S16, 2, true, 0xFFFFFFFFu, 400, 400, 100, 400};
  wavtest::TempDir dir;
  const std::string path = dir / "small.wav";
  // Behind the data a chunk that the ds64 size leaves out.
  wavtest::WriteBytes(path, wavtest::Cat({Header(c), Frames(0, 100, c), Chunk("LIST", Bytes(8))}));
  Side side;
  side.Load(path, false);
  ASSERT_TRUE(side.host.messages.empty()) << side.host.messages.front().text;
  EXPECT_TRUE(side.view.m_signal.reader == nullptr);
  ASSERT_EQ(side.view.m_frameCount, 100);
  EXPECT_EQ(side.view.m_dataBytes, 400);
  for (int f = 0; f < 100; ++f) {
    EXPECT_EQ(side.view.m_inL[static_cast<std::size_t>(f)],
              Value(static_cast<std::uint64_t>(f), 0, c.coding));
    EXPECT_EQ(side.view.m_inR[static_cast<std::size_t>(f)],
              Value(static_cast<std::uint64_t>(f), 1, c.coding));
  }
}

}  // namespace

namespace {

// A stream (a named pipe) of the bytes of a file whose header does not
// tell the length of its signal, or tells it in RF64's "ds64", opens as
// the file of the same bytes does: held whole when short, read where it
// is shown from its copy when over the bound (here 0), with the same
// frames, data size, far end, read-outs and played bytes.
struct StreamCase {
  LargeCase c;
  std::uint64_t bound;  // the window's bound of a signal held whole
};

std::ostream& operator<<(std::ostream& out, const StreamCase& s) {
  return out << s.c.name << (s.bound == 0 ? " read where shown" : " held whole");
}

class StreamOfAFile : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamOfAFile, OpensAsTheFileOfTheSameBytes) {
  const LargeCase& c = GetParam().c;
  const std::uint64_t frameBytes =
      static_cast<std::uint64_t>(c.channels) * BytesPerSample(c.coding);
  const Bytes bytes = wavtest::Cat({Header(c), Frames(0, c.dataInFile / frameBytes, c)});
  wavtest::TempDir dir;
  const std::string file = dir / "file.wav";
  const std::string fifo = dir / "stream.wav";
  wavtest::WriteBytes(file, bytes);
  wavtest::FifoFeeder feeder;
  ASSERT_TRUE(feeder.Start(fifo, bytes));

  Side regular, stream;
  for (Side* side : {&regular, &stream}) {
    side->view.m_signal.wholeSignalBytes = GetParam().bound;
    side->host.windowThread = true;
  }
  regular.Load(file, true);
  stream.Load(fifo, true);
  ASSERT_TRUE(stream.host.messages.empty()) << stream.host.messages.front().text;
  ASSERT_TRUE(regular.host.messages.empty()) << regular.host.messages.front().text;
  ASSERT_EQ(stream.view.m_waveLoaded, 1);
  EXPECT_EQ(stream.view.m_signal.reader != nullptr, GetParam().bound == 0);
  EXPECT_EQ(regular.view.m_signal.reader != nullptr, GetParam().bound == 0);
  ASSERT_EQ(stream.view.m_frameCount, static_cast<long long>(c.frames));
  EXPECT_EQ(regular.view.m_frameCount, static_cast<long long>(c.frames));
  EXPECT_EQ(stream.view.m_dataBytes, static_cast<std::int64_t>(c.dataBytes));
  EXPECT_EQ(regular.view.m_dataBytes, static_cast<std::int64_t>(c.dataBytes));

  // The far end, drawn and read out.
  for (Side* side : {&regular, &stream}) side->view.SetWaveStart(1LL << 40);
  const auto a = regular.Paint();
  const auto b = stream.Paint();
  EXPECT_EQ(a.Log(), b.Log());
  int read = 0;
  for (int x = 60; x <= 600; x += 13) {
    for (const int y : {120, 370}) {
      const Readout ra = Parse(regular.view.ReadoutAt(x, y));
      const Readout rb = Parse(stream.view.ReadoutAt(x, y));
      EXPECT_EQ(ra.n, rb.n) << "x " << x;
      EXPECT_EQ(ra.values, rb.values) << "x " << x << " y " << y;
      if (rb.n >= 0) {
        ++read;
        if (y == 120) {
          const int ch = stream.view.WaveChannelShown() - 1;
          EXPECT_EQ(rb.values.substr(0, rb.values.find("  out=")),
                    fw::Format("in=%.9g", Value(static_cast<std::uint64_t>(rb.n), ch, c.coding)));
        }
      }
    }
  }
  EXPECT_GT(read, 0);
  for (const int id : {ID_WAVE_PLAY_INPUT, ID_WAVE_PLAY_OUTPUT}) {
    const long long from = static_cast<long long>(c.frames) - 700;
    const Bytes pa = regular.Play(id, from);
    const Bytes pb = stream.Play(id, from);
    EXPECT_FALSE(pb.empty());
    EXPECT_TRUE(pa == pb) << "command " << id;
  }
}

std::vector<StreamCase> StreamCases() {
  // 2,000 frames of 16-bit stereo, of 24-bit stereo.
  constexpr std::uint64_t d16 = 2000 * 4;
  constexpr std::uint64_t d24 = 2000 * 6;
  const std::vector<LargeCase> cases = {
      {"OpenSize", Coding::S16, 2, false, 0xFFFFFFFFu, 0, d16, 2000, d16},
      {"SoxMark", Coding::F32, 1, false, 0x7FFFF000u, 0, 8000, 2000, 8000},
      // Declared 3.75 GB: the signal ends where the stream does.
      {"EndsEarly", Coding::S24, 2, false, 0xF0000000u, 0, d24, 2000, d24},
      {"Rf64", Coding::F32, 2, true, 0xFFFFFFFFu, 16000, 16000, 2000, 16000},
      // ffmpeg's RF64 into a pipe: the "ds64" size 0 is open.
      {"Rf64OpenSize", Coding::S24, 2, true, 0xFFFFFFFFu, 0, d24, 2000, d24},
      // A "ds64" size of 5 GB whose stream ends after 2,000 frames.
      {"Rf64EndsEarly", Coding::S16, 2, true, 0xFFFFFFFFu, 5000000000ull, d16, 2000, d16},
  };
  std::vector<StreamCase> table;
  for (const LargeCase& c : cases) {
    table.push_back({c, UINT64_MAX});
    table.push_back({c, 0});
  }
  return table;
}

INSTANTIATE_TEST_SUITE_P(Headers, StreamOfAFile, ::testing::ValuesIn(StreamCases()),
                         [](const auto& info) {
                           return std::string(info.param.c.name) +
                                  (info.param.bound == 0 ? "ReadWhereShown" : "HeldWhole");
                         });

}  // namespace

namespace {

// A named pipe whose writer, on a thread of its own, sends `pieces` at
// their offsets and zero bytes between them up to `size`, without a file.
class SparseFifo {
 public:
  SparseFifo(const std::string& path, std::uint64_t size,
             std::vector<std::pair<std::uint64_t, Bytes>> pieces)
      : m_path(path) {
    ::signal(SIGPIPE, SIG_IGN);
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    m_writer = std::thread([path, size, pieces = std::move(pieces)] {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
      const Bytes zeros(1 << 20, 0);
      const auto send = [&](const std::uint8_t* data, std::uint64_t count) {
        while (count > 0) {
          const ssize_t n = ::write(fd, data, static_cast<std::size_t>(count));
          if (n <= 0) return false;
          data += n;
          count -= static_cast<std::uint64_t>(n);
        }
        return true;
      };
      std::uint64_t at = 0;
      bool ok = true;
      for (const auto& [offset, bytes] : pieces) {
        for (; ok && at < offset; at += std::min<std::uint64_t>(zeros.size(), offset - at)) {
          ok = send(zeros.data(), std::min<std::uint64_t>(zeros.size(), offset - at));
        }
        ok = ok && send(bytes.data(), bytes.size());
        at += bytes.size();
      }
      for (; ok && at < size; at += std::min<std::uint64_t>(zeros.size(), size - at)) {
        ok = send(zeros.data(), std::min<std::uint64_t>(zeros.size(), size - at));
      }
      ::close(fd);
    });
  }
  ~SparseFifo() {
    if (!m_writer.joinable()) return;
    const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader >= 0) ::close(reader);
    m_writer.join();
  }

 private:
  std::string m_path;
  std::thread m_writer;
};

// More than 2 GB of samples whose size is open, through a pipe: the stream
// is copied as it comes (its silence as holes) and then shows the same far
// end as the regular file of the same bytes.
TEST(LargeStream, AnOpenSizeBeyond2GbOpensAsTheFileDoes) {
  const LargeCase c = LargeCases()[1];
  ASSERT_STREQ(c.name, "OpenSize");
  const Bytes header = Header(c);
  const std::uint64_t frameBytes =
      static_cast<std::uint64_t>(c.channels) * BytesPerSample(c.coding);
  const std::uint64_t tailFirst = c.dataInFile / frameBytes - kEdgeFrames;
  const std::vector<std::pair<std::uint64_t, Bytes>> pieces = {
      {0, header},
      {header.size(), Frames(0, kEdgeFrames, c)},
      {header.size() + tailFirst * frameBytes, Frames(tailFirst, kEdgeFrames, c)}};
  wavtest::TempDir dir;
  const std::string file = dir / "large.wav";
  WriteSparse(file, header.size() + c.dataInFile, pieces);
  const std::string fifo = dir / "stream.wav";
  SparseFifo feeder(fifo, header.size() + c.dataInFile, pieces);

  Side regular, stream;
  stream.host.windowThread = true;
  regular.Load(file, true);
  stream.Load(fifo, true);
  ASSERT_TRUE(stream.host.messages.empty()) << stream.host.messages.front().text;
  ASSERT_EQ(stream.view.m_waveLoaded, 1);
  EXPECT_TRUE(stream.view.m_signal.reader != nullptr);
  EXPECT_EQ(stream.view.m_frameCount, static_cast<long long>(c.frames));
  EXPECT_EQ(stream.view.m_dataBytes, static_cast<std::int64_t>(c.dataBytes));
  for (Side* side : {&regular, &stream}) side->view.SetWaveStart(1LL << 40);
  EXPECT_EQ(regular.Paint().Log(), stream.Paint().Log());
  long long last = -1;
  std::vector<int> xs{579};  // the last sample's column
  for (int x = 60; x <= 600; x += 9) xs.push_back(x);
  for (const int x : xs) {
    const Readout a = Parse(regular.view.ReadoutAt(x, 370));
    const Readout b = Parse(stream.view.ReadoutAt(x, 370));
    EXPECT_EQ(a.n, b.n) << "x " << x;
    EXPECT_EQ(a.values, b.values) << "x " << x;
    last = std::max(last, b.n);
  }
  EXPECT_EQ(last, static_cast<long long>(c.frames) - 1);
  for (const int id : {ID_WAVE_PLAY_INPUT, ID_WAVE_PLAY_OUTPUT}) {
    const long long from = static_cast<long long>(c.frames) - 2000;
    const Bytes a = regular.Play(id, from);
    const Bytes b = stream.Play(id, from);
    EXPECT_FALSE(b.empty());
    EXPECT_TRUE(a == b) << "command " << id;
  }
}

}  // namespace
