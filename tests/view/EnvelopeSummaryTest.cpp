// The wave screen zoomed out far on a signal read where it is shown, with
// a window thread: the envelope comes from block summaries computed on a
// thread of their own, the input's first and then the output's; while a
// summary is computed the plot waiting for it draws no trace but a line
// that tells how far it has come, and the paint reads no more than it does
// at a narrow window. Once they are there, every window, channel, filter
// and the fixed-point pass draws the very calls a view holding the whole
// signal draws. Esc stops a computation until the span changes; new
// coefficients make a new output summary and keep the input's; a printed
// page does not wait.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dsp/FixedPoint.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/WavBuilder.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using fw::scripted::RecordingSurface;
constexpr fw::Color kTrace = 16711680;

struct FileCase {
  const char* name;
  int channels;
  int bits;
  int frames;
};

// A chirp with noise and a loud burst a third of the way in (the right
// channel another chirp), at 44.1 kHz.
wavtest::Bytes SignalOf(const FileCase& f) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  const double top = std::ldexp(1.0, f.bits - 1) - 1.0;
  wavtest::Bytes data;
  for (int n = 0; n < f.frames; ++n) {
    for (int ch = 0; ch < f.channels; ++ch) {
      const double t = static_cast<double>(n) / 44100.0;
      double v = 0.4 * std::sin(2 * M_PI * (50.0 + (ch ? 900.0 : 3000.0) * t) * t) + noise(rng);
      if (n > f.frames / 3 && n < f.frames / 3 + 700) v *= 2.4;
      const auto q = static_cast<long long>(std::lround(std::clamp(v, -1.0, 1.0) * top));
      if (f.bits == 8) {
        data.push_back(static_cast<std::uint8_t>(q + 128));
      } else {
        for (int k = 0; k < f.bits / 8; ++k)
          data.push_back(static_cast<std::uint8_t>(q >> (8 * k)));
      }
    }
  }
  return wavtest::Canonical(static_cast<std::uint16_t>(f.channels), 44100,
                            static_cast<std::uint16_t>(f.bits), data);
}

// A windowed-sinc lowpass (or its highpass mirror) of `count` taps.
std::vector<double> Taps(int count, double cut, bool high) {
  std::vector<double> h(static_cast<std::size_t>(count));
  const double mid = (count - 1) / 2.0;
  for (int n = 0; n < count; ++n) {
    const double x = n - mid;
    const double sinc = x == 0 ? 2 * cut : std::sin(2 * M_PI * cut * x) / (M_PI * x);
    const double w = 0.54 - 0.46 * std::cos(2 * M_PI * n / (count - 1));
    h[static_cast<std::size_t>(n)] = sinc * w * (high && n % 2 ? -1.0 : 1.0);
  }
  return h;
}

struct Side {
  explicit Side(std::uint64_t wholeBytes) { view.m_signal.wholeSignalBytes = wholeBytes; }
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};

  RecordingSurface Paint() {
    RecordingSurface surface;
    view.OnDraw(surface);
    return surface;
  }
  void ChooseFixedPoint() {
    view.QuantizeCurrent({12, 11, dsp::Rounding::Floor, dsp::Overflow::Saturate});
    view.OnWaveFixed();
    fw::CmdUi ui;
    view.OnUpdateCmdUi(ID_WAVE_FIXED, ui);
    EXPECT_TRUE(ui.checked);
  }
};

std::size_t TraceSegments(const RecordingSurface& s) {
  std::size_t n = 0;
  for (const auto& seg : s.Segments())
    n += seg.pen.color == kTrace && seg.pen.style == fw::PS_SOLID;
  return n;
}

std::size_t TextsStarting(const RecordingSurface& s, const std::string& start) {
  std::size_t n = 0;
  for (const auto& t : s.Texts()) n += t.text.rfind(start, 0) == 0;
  return n;
}

class EnvelopeSummary : public ::testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    wavtest::WriteBytes(path, SignalOf(GetParam()));
    for (Side* s : {&whole, &file}) {
      s->view.TakeCoefficients(Taps(400, 0.05, false), "lowpass");
      s->view.ReadWavePath(path);
      ASSERT_TRUE(s->view.m_waveLoaded);
      s->view.m_displayMode = 2;
    }
    ASSERT_TRUE(file.view.m_signal.reader != nullptr);
    ASSERT_TRUE(whole.view.m_signal.reader == nullptr);
    // The file's view has a window thread; windows wider than 5,000 frames
    // wait for summaries of 64-frame blocks, computed from 1,000 on.
    file.host.windowThread = true;
    view::EnvelopeSummaries& s = file.view.m_envelopeSummaries;
    s.directSpan = 5000;
    s.startSpan = 1000;
    s.blockFrames = 64;
  }
  void TearDown() override {
    // A computation still running ends and what it posts is run, so that
    // nothing of it is left in the queue.
    if (const auto job = file.view.m_envelopeSummaries.slot.Job()) {
      EXPECT_TRUE(file.host.tasks->RunUntil([&] { return job->Delivered(); }));
    }
  }
  void Zoom(int span, long long start) {
    for (Side* s : {&whole, &file}) {
      s->view.SetWaveStart(start);
      s->view.SetWaveSpan(span, 0);
    }
    ASSERT_EQ(whole.view.m_waveSpan, file.view.m_waveSpan);
  }
  // Paints and runs what the computations post until none runs.
  void Settle() {
    for (int i = 0; i < 4; ++i) {
      file.Paint();
      if (!file.view.m_envelopeSummaries.slot.Running()) return;
      ASSERT_TRUE(
          file.host.tasks->RunUntil([&] { return !file.view.m_envelopeSummaries.slot.Running(); }));
    }
  }
  void ExpectTheSame(const std::string& where) {
    const RecordingSurface a = whole.Paint();
    const RecordingSurface b = file.Paint();
    EXPECT_GT(TraceSegments(a), 400u) << where;
    EXPECT_EQ(a.Log(), b.Log()) << where;
    for (int x = 70; x <= 590; x += 29) {
      for (const int y : {120, 370}) {
        EXPECT_EQ(whole.view.ReadoutAt(x, y), file.view.ReadoutAt(x, y)) << where << " x " << x;
      }
    }
  }
  std::string Name() const { return std::string(GetParam().name) + ".wav"; }

  wavtest::TempDir dir;
  std::string path = dir / (std::string(GetParam().name) + ".wav");
  Side whole{UINT64_MAX};
  Side file{0};
};

TEST_P(EnvelopeSummary, AWideWindowWaitsForItsSummariesThenDrawsWhatTheWholeSignalDraws) {
  const int frames = file.view.m_frameCount;
  Zoom(frames, 0);
  // The paint starts the input's summary and returns: neither plot has a
  // trace, each tells how far the computation has come.
  const RecordingSurface first = file.Paint();
  EXPECT_TRUE(file.view.m_envelopeSummaries.slot.Running());
  EXPECT_EQ(TraceSegments(first), 0u);
  EXPECT_EQ(TextsStarting(first, "包絡線計算中 " + Name()), 2u);
  // Another paint meanwhile starts nothing new.
  const auto job = file.view.m_envelopeSummaries.slot.Job();
  file.Paint();
  EXPECT_EQ(file.view.m_envelopeSummaries.slot.Job(), job);
  fw::CmdUi stop;
  file.view.OnUpdateCmdUi(ID_WAVE_PLAY_STOP, stop);
  EXPECT_TRUE(stop.enabled);

  // The input's summary has come: the input plot draws, the output waits
  // for its own.
  ASSERT_TRUE(
      file.host.tasks->RunUntil([&] { return !file.view.m_envelopeSummaries.slot.Running(); }));
  ASSERT_TRUE(file.view.m_envelopeSummaries.input.has_value());
  const RecordingSurface half = file.Paint();
  EXPECT_TRUE(file.view.m_envelopeSummaries.slot.Running());
  EXPECT_GT(TraceSegments(half), 400u);
  EXPECT_EQ(TextsStarting(half, "包絡線計算中 " + Name()), 1u);

  Settle();
  ASSERT_TRUE(file.view.m_envelopeSummaries.output.has_value());
  ExpectTheSame("whole signal");
  EXPECT_EQ(TextsStarting(file.Paint(), "包絡線"), 0u);

  // Every window after that, both channels, then the fixed-point pass.
  for (const int pass : {0, 1}) {
    if (pass == 1) {
      whole.ChooseFixedPoint();
      file.ChooseFixedPoint();
      Zoom(frames, 0);
      // A new output summary; the input's stays.
      const RecordingSurface waiting = file.Paint();
      EXPECT_EQ(TextsStarting(waiting, "包絡線計算中 "), 1u);
      Settle();
    }
    for (const int channel : {1, 2}) {
      if (channel == 2 && GetParam().channels != 2) break;
      if (whole.view.m_study.waveChannel != channel) {
        whole.view.OnDrawChannel();
        file.view.OnDrawChannel();
      }
      for (const int span : {2000, 4999, 10000, 64 * 500 + 37, frames / 2, frames}) {
        for (const long long start : {0LL, 1234LL, frames / 3LL, static_cast<long long>(frames)}) {
          Zoom(span, start);
          Settle();
          ExpectTheSame("pass " + std::to_string(pass) + " channel " + std::to_string(channel) +
                        " span " + std::to_string(span) + " start " + std::to_string(start));
        }
      }
    }
  }
}

TEST_P(EnvelopeSummary, EscStopsTheSummaryUntilTheSpanChanges) {
  const int frames = file.view.m_frameCount;
  Zoom(frames, 0);
  file.Paint();
  ASSERT_TRUE(file.view.m_envelopeSummaries.slot.Running());
  const auto job = file.view.m_envelopeSummaries.slot.Job();
  file.view.OnCmdMsg(ID_WAVE_PLAY_STOP);
  EXPECT_FALSE(file.view.m_envelopeSummaries.slot.Running());
  EXPECT_TRUE(job->Cancelled());
  const RecordingSurface stopped = file.Paint();
  EXPECT_FALSE(file.view.m_envelopeSummaries.slot.Running());
  EXPECT_EQ(TraceSegments(stopped), 0u);
  EXPECT_EQ(TextsStarting(stopped, "包絡線の計算を中止しました"), 2u);
  // The cancelled result is dropped when it arrives.
  file.host.tasks->RunUntil([&] { return job->Delivered(); });
  EXPECT_FALSE(file.view.m_envelopeSummaries.input.has_value());
  fw::CmdUi stop;
  file.view.OnUpdateCmdUi(ID_WAVE_PLAY_STOP, stop);
  EXPECT_FALSE(stop.enabled);

  Zoom(frames / 2, 0);
  file.Paint();
  EXPECT_TRUE(file.view.m_envelopeSummaries.slot.Running());
  Settle();
  ExpectTheSame("after the stop");
}

TEST_P(EnvelopeSummary, NewCoefficientsMakeANewOutputSummaryAndKeepTheInputs) {
  const int frames = file.view.m_frameCount;
  Zoom(frames, 0);
  Settle();
  ASSERT_TRUE(file.view.m_envelopeSummaries.output.has_value());
  const auto input = file.view.m_envelopeSummaries.input->summary;
  const auto output = file.view.m_envelopeSummaries.output->summary;
  for (Side* s : {&whole, &file}) s->view.TakeCoefficients(Taps(31, 0.1, true), "highpass");
  const RecordingSurface waiting = file.Paint();
  EXPECT_EQ(TextsStarting(waiting, "包絡線計算中 "), 1u);
  EXPECT_GT(TraceSegments(waiting), 400u);  // the input's envelope
  Settle();
  EXPECT_EQ(file.view.m_envelopeSummaries.input->summary, input);
  EXPECT_NE(file.view.m_envelopeSummaries.output->summary, output);
  ExpectTheSame("highpass");
  // A new read of the file drops both.
  file.view.ReadWavePath(path);
  EXPECT_FALSE(file.view.m_envelopeSummaries.input.has_value());
  EXPECT_FALSE(file.view.m_envelopeSummaries.output.has_value());
}

// A printed page does not wait for the summaries: it is the page of the
// signal held whole.
TEST_P(EnvelopeSummary, APrintedPageDoesNotWait) {
  Zoom(file.view.m_frameCount, 0);
  file.Paint();
  ASSERT_TRUE(file.view.m_envelopeSummaries.slot.Running());
  for (Side* s : {&whole, &file}) s->view.OnFilePrintPreview();
  ASSERT_EQ(file.host.printJobs.size(), 1u);
  EXPECT_GT(TraceSegments(file.host.lastPage), 400u);
  EXPECT_EQ(TextsStarting(file.host.lastPage, "包絡線"), 0u);
  EXPECT_EQ(whole.host.lastPage.Log(), file.host.lastPage.Log());
}

// A window no wider than the paint may read whole draws at once, while
// the summaries are computed.
TEST_P(EnvelopeSummary, ANarrowerWindowDrawsAtOnceWhileTheSummariesAreComputed) {
  Zoom(4000, 777);
  const RecordingSurface a = whole.Paint();
  const RecordingSurface b = file.Paint();
  EXPECT_TRUE(file.view.m_envelopeSummaries.slot.Running());
  EXPECT_EQ(a.Log(), b.Log());
}

const FileCase kFiles[] = {
    {"stereo16", 2, 16, 100003},
    {"mono8", 1, 8, 77777},
    {"stereo24", 2, 24, 90001},
};

INSTANTIATE_TEST_SUITE_P(Files, EnvelopeSummary, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
