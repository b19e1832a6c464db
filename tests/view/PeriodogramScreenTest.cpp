// The spectrum screens through the view, on the scripted backend: the items
// of 解析 show them; with a window thread the spectra are computed on a
// thread of their own while the screen tells how far they have come, and
// arrive through the task queue that the test runs; a second change cancels
// the first; the window item follows the wave screen's window; a file
// changed since its read gives a reason instead of figures, and a long
// stream's copy is read again; without a window thread (the command line)
// they are there at the first paint. The window item's figures, read from
// where its range begins, are those of the pass from the file's first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/FileKind.h"
#include "io/PipeFeeder.h"
#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "pass/PeriodogramPass.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using fw::scripted::RecordingSurface;
constexpr fw::Color kBlue = 16711680, kRed = 255;

// A sine at the centre of line 256 of 4096 at 8000 Hz (500 Hz), of half
// full scale, `frames` frames; stereo files carry it on the right only.
wavtest::Bytes Tone(int channels, int frames = 16384) {
  std::vector<int> values;
  for (int n = 0; n < frames; ++n) {
    const int v = static_cast<int>(std::lround(16384.0 * std::sin(2 * M_PI * 500.0 * n / 8000.0)));
    if (channels == 2) values.push_back(0);
    values.push_back(v);
  }
  return wavtest::Canonical(static_cast<std::uint16_t>(channels), 8000, 16,
                            wavtest::Samples16(values));
}

// The client x of 500 Hz on the screen of 0..4000 Hz.
constexpr int kX500 = 100 + 45, kYInBox = 160;

class SpectrumScreen : public ::testing::Test {
 protected:
  void SetUp() override { host.windowThread = true; }

  void Load(int channels, const std::vector<double>& taps) {
    wavtest::WriteBytes(path, Tone(channels));
    view.TakeCoefficients(taps, "test");
    view.ReadWavePath(path);
    ASSERT_TRUE(view.m_waveLoaded);
  }
  RecordingSurface Paint() {
    RecordingSurface surface;
    view.OnDraw(surface);
    return surface;
  }
  static bool Shows(const RecordingSurface& s, const std::string& start) {
    for (const auto& t : s.Texts()) {
      if (t.text.rfind(start, 0) == 0) return true;
    }
    return false;
  }
  static std::size_t SegmentsIn(const RecordingSurface& s, fw::Color color) {
    std::size_t n = 0;
    for (const auto& seg : s.Segments()) n += seg.pen.color == color;
    return n;
  }
  // Runs what the computation posts until the screen's spectra are there.
  void RunUntilComputed() {
    ASSERT_TRUE(host.tasks->RunUntil([&] { return view.CurrentSpectrum() != nullptr; }));
  }

  wavtest::TempDir dir;
  std::string path = dir / "tone.wav";
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
};

TEST_F(SpectrumScreen, TheItemsShowTheirScreensInPlaceOfTheWaves) {
  Load(1, {1.0});
  for (const auto& [id, mode] : {std::pair{ID_DRAW_SPECTRUM, 8}, {ID_DRAW_SPECTRUM_WINDOW, 9}}) {
    ASSERT_TRUE(view.OnCmdMsg(id));
    EXPECT_EQ(view.m_displayMode, mode);
    EXPECT_FALSE(view.WaveScreenShown());
    const RecordingSurface s = Paint();
    EXPECT_TRUE(Shows(s, "Level [dBFS]"));
    EXPECT_FALSE(Shows(s, "Input Wave"));
  }
}

TEST_F(SpectrumScreen, WithoutASignalThePromptToReadOne) {
  view.TakeCoefficients(std::vector<double>{1.0}, "test");
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  EXPECT_TRUE(Shows(Paint(), "「Waveファイル」→「Wave読み込み」を選択してください。"));
  EXPECT_FALSE(view.Spectrum().slot.Running());
}

TEST_F(SpectrumScreen, ComputedOffTheWindowsThreadWithItsProgressOnTheScreen) {
  Load(1, {1.0});
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  // The paint starts the computation and returns: the screen tells that it
  // runs, the gain is drawn, the spectra are not, and there is no read-out.
  const RecordingSurface during = Paint();
  EXPECT_TRUE(view.Spectrum().slot.Running());
  EXPECT_TRUE(Shows(during, "スペクトル計算中 tone.wav"));
  EXPECT_EQ(SegmentsIn(during, kBlue), 1u);  // the legend's mark
  EXPECT_FALSE(view.ReadoutAt(kX500, kYInBox));
  // Another paint meanwhile starts nothing new.
  const auto job = view.Spectrum().slot.Job();
  Paint();
  EXPECT_EQ(view.Spectrum().slot.Job(), job);

  RunUntilComputed();
  EXPECT_FALSE(view.Spectrum().slot.Running());
  const RecordingSurface after = Paint();
  EXPECT_FALSE(Shows(after, "スペクトル計算中"));
  EXPECT_GT(SegmentsIn(after, kBlue), 2000u);
  EXPECT_GT(SegmentsIn(after, kRed), 2000u);
  // Half full scale at the centre of a line reads -6.02 dBFS; the identity
  // filter writes the input again.
  EXPECT_EQ(view.ReadoutAt(kX500, kYInBox),
            "f=500.000 Hz  in=-6.02 dBFS  out=-6.02 dBFS  gain=0.000 dB");
  EXPECT_FALSE(view.ReadoutAt(99, kYInBox));
}

TEST_F(SpectrumScreen, ZoomsAndGoesLogarithmicWithTheFrequencyScreens) {
  Load(1, {1.0});
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  Paint();
  RunUntilComputed();
  // A drag across the box from 400 Hz to 600 Hz (36 units a 400 Hz).
  EXPECT_TRUE(view.FreqScreenShown());
  ASSERT_TRUE(view.OnButtonDown(fw::MouseButton::Left, 136, kYInBox, fw::kNoModifier));
  ASSERT_TRUE(view.OnButtonUp(fw::MouseButton::Left, 154, kYInBox, fw::kNoModifier));
  EXPECT_DOUBLE_EQ(view.m_freqLo, 400.0);
  EXPECT_DOUBLE_EQ(view.m_freqHi, 600.0);
  // The zoom changes what is shown, not what is computed: the middle of
  // the box is 500 Hz now.
  EXPECT_NE(view.CurrentSpectrum(), nullptr);
  EXPECT_EQ(view.ReadoutAt(100 + 180, kYInBox),
            "f=500.000 Hz  in=-6.02 dBFS  out=-6.02 dBFS  gain=0.000 dB");
  const RecordingSurface zoomed = Paint();
  // The lines from 400 to 600 Hz: 103 of them, 102 segments a spectrum.
  EXPECT_EQ(SegmentsIn(zoomed, kBlue), 102u + 1u);
  view.OnKeyDown(fw::Key::Home);
  EXPECT_DOUBLE_EQ(view.m_freqHi, 4000.0);
  // Logarithmic: 4 Hz to 4000 Hz; line 8 (15.625 Hz) stands at
  // log10(15.625 / 4) / 3 of the box, 71.02 units, lines 7 and 9 at 64.0
  // and 77.2.
  view.OnCmdMsg(ID_DRAW_LOG_FREQ);
  const std::optional<std::string> low = view.ReadoutAt(100 + 71, kYInBox);
  ASSERT_TRUE(low);
  EXPECT_EQ(low->rfind("f=15.625 Hz  in=", 0), 0u) << *low;
  EXPECT_FALSE(view.ReadoutAt(100 + 360, kYInBox + 300));
}

TEST_F(SpectrumScreen, ASecondChangeCancelsTheFirst) {
  Load(1, {1.0});
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  Paint();
  const auto first = view.Spectrum().slot.Job();
  ASSERT_NE(first, nullptr);
  view.TakeCoefficients(std::vector<double>{0.5}, "half");
  Paint();
  const auto second = view.Spectrum().slot.Job();
  ASSERT_NE(second, first);
  EXPECT_TRUE(first->Cancelled());
  // Both threads end; only the second's spectra are taken.
  ASSERT_TRUE(host.tasks->RunUntil([&] { return first->Delivered() && second->Delivered(); }));
  ASSERT_NE(view.CurrentSpectrum(), nullptr);
  EXPECT_EQ(view.Spectrum().lines->key.taps, std::vector<double>{0.5});
  EXPECT_EQ(view.ReadoutAt(kX500, kYInBox),
            "f=500.000 Hz  in=-6.02 dBFS  out=-12.04 dBFS  gain=-6.021 dB");
}

TEST_F(SpectrumScreen, TheOutputOfTheFixedPointPassWhenTheWindowFiltersSo) {
  Load(1, {0.5});
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  Paint();
  RunUntilComputed();
  const std::optional<std::string> floatDc = view.ReadoutAt(100, kYInBox);
  // q = 1 of 1 fraction bit, rounded down: y = floor(x / 2), a mean of a
  // quarter step below the float pass's rounding.
  view.QuantizeCurrent({8, 1, dsp::Rounding::Floor, dsp::Overflow::Saturate});
  view.OnCmdMsg(ID_WAVE_FIXED);
  ASSERT_TRUE(view.FixedPassActive());
  const std::optional<view::SpectrumKey> key = view.SpectrumKeyOf();
  ASSERT_TRUE(key && key->fixed);
  EXPECT_EQ(key->fixed->q, std::vector<std::int64_t>{1});
  EXPECT_EQ(key->fixed->rounding, dsp::Rounding::Floor);
  Paint();
  RunUntilComputed();
  const std::optional<std::string> fixedDc = view.ReadoutAt(100, kYInBox);
  ASSERT_TRUE(floatDc && fixedDc);
  EXPECT_NE(*floatDc, *fixedDc);
}

TEST_F(SpectrumScreen, TheChannelShown) {
  Load(2, {1.0});
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  Paint();
  RunUntilComputed();
  EXPECT_EQ(view.ReadoutAt(kX500, kYInBox),
            "f=500.000 Hz  in=-inf dBFS  out=-inf dBFS  gain=0.000 dB");
  view.OnCmdMsg(ID_DRAW_CHANNEL);
  EXPECT_EQ(view.CurrentSpectrum(), nullptr);
  Paint();
  RunUntilComputed();
  EXPECT_EQ(view.ReadoutAt(kX500, kYInBox),
            "f=500.000 Hz  in=-6.02 dBFS  out=-6.02 dBFS  gain=0.000 dB");
}

TEST_F(SpectrumScreen, TheWindowItemFollowsTheWaveScreensWindow) {
  Load(1, {1.0});
  view.SetWaveStart(1000);
  view.OnCmdMsg(ID_DRAW_SPECTRUM_WINDOW);
  std::optional<view::SpectrumKey> key = view.SpectrumKeyOf();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->from, 1000u);
  EXPECT_EQ(key->frames, 500u);
  Paint();
  RunUntilComputed();
  // 500 samples in one padded segment of 4096: the sine's power spreads
  // over lines, well under the whole signal's -6.02.
  const std::optional<std::string> readout = view.ReadoutAt(kX500, kYInBox);
  ASSERT_TRUE(readout);
  EXPECT_EQ(readout->rfind("f=500.000 Hz  in=-", 0), 0u) << *readout;
  EXPECT_NE(*readout, "f=500.000 Hz  in=-6.02 dBFS  out=-6.02 dBFS  gain=0.000 dB");

  // The window moves on the wave screen: the spectrum is of the new one.
  view.m_displayMode = 2;
  view.SetWaveStart(16000);
  view.OnCmdMsg(ID_DRAW_SPECTRUM_WINDOW);
  key = view.SpectrumKeyOf();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->from, 15884u);  // held so that the window lies in the signal
  EXPECT_EQ(key->frames, 500u);
  EXPECT_EQ(view.CurrentSpectrum(), nullptr);
}

TEST_F(SpectrumScreen, AFileChangedSinceItsReadGivesAReasonInPlaceOfFigures) {
  Load(1, {1.0});
  wavtest::WriteBytes(path, Tone(1, 8000));
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  Paint();
  RunUntilComputed();
  EXPECT_TRUE(Shows(Paint(), "「tone.wav」は読み込んだ後に変わりました。"));
  EXPECT_FALSE(view.ReadoutAt(kX500, kYInBox));
}

// A long signal from a pipe is read from its copy where it is shown: the
// spectrum screen reads the copy again and shows what the file gives. A
// short one, held whole, has nothing to read again and says so.
TEST_F(SpectrumScreen, AStreamReadFromItsCopyHasItsSpectra) {
  host.windowThread = false;
  wavtest::WriteBytes(path, Tone(2));
  view.TakeCoefficients(std::vector<double>{0.5, 0.25}, "test");
  view.ReadWavePath(path);
  view.OnDrawChannel();
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  Paint();
  const std::optional<std::string> fromFile = view.ReadoutAt(kX500, kYInBox);
  ASSERT_TRUE(fromFile);

  for (const bool copied : {true, false}) {
    CTapwrightView other{host};
    if (copied) other.m_signal.wholeSignalBytes = 0;
    wavtest::FifoFeeder fifo;
    const std::string pipe = dir / (copied ? "copied.wav" : "held.wav");
    ASSERT_TRUE(fifo.Start(pipe, Tone(2)));
    other.TakeCoefficients(std::vector<double>{0.5, 0.25}, "test");
    other.ReadWavePath(pipe);
    ASSERT_TRUE(other.m_waveLoaded);
    EXPECT_EQ(other.m_signal.reader != nullptr, copied);
    other.OnDrawChannel();
    other.OnCmdMsg(ID_DRAW_SPECTRUM);
    RecordingSurface surface;
    other.OnDraw(surface);
    if (copied) {
      EXPECT_EQ(other.ReadoutAt(kX500, kYInBox), fromFile);
    } else {
      EXPECT_TRUE(Shows(surface, "「held.wav」はもう一度読めない（パイプや装置の）ため"));
      EXPECT_FALSE(other.ReadoutAt(kX500, kYInBox));
    }
  }
}

TEST_F(SpectrumScreen, WithoutAWindowThreadTheFirstPaintHasTheSpectra) {
  host.windowThread = false;
  Load(1, {1.0});
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  Paint();
  ASSERT_NE(view.CurrentSpectrum(), nullptr);
  EXPECT_EQ(view.ReadoutAt(kX500, kYInBox),
            "f=500.000 Hz  in=-6.02 dBFS  out=-6.02 dBFS  gain=0.000 dB");
}

// A kept reference: its output spectrum in grey under the output's, where
// the output of the same taps is drawn, and its level in the read-out
// (half the taps, half the amplitude: 6.02 dB below).
TEST_F(SpectrumScreen, TheReferencesOutputSpectrumIsDrawnUnderTheOutputs) {
  host.windowThread = false;
  Load(1, {0.5});
  view.OnFirKeepReference();
  const double one[] = {1.0};
  view.TakeCoefficients(one, "test");
  view.OnCmdMsg(ID_DRAW_SPECTRUM);
  const RecordingSurface withRef = Paint();
  EXPECT_EQ(view.ReadoutAt(kX500, kYInBox),
            "f=500.000 Hz  in=-6.02 dBFS  out=-6.02 dBFS  gain=0.000 dB  ref=-12.04 dBFS");
  constexpr fw::Color kGrey = 10526880;
  ASSERT_GT(SegmentsIn(withRef, kGrey), 100u);
  // The grey curve is the red one of the reference drawn as the current
  // filter on the same axis (the swap keeps the axis: both spectra are on it).
  view.OnFirSwapReference();
  const RecordingSurface swapped = Paint();
  std::vector<std::tuple<int, int, int, int>> grey, red;
  for (const auto& seg : withRef.Segments()) {
    if (seg.pen.color == kGrey) grey.emplace_back(seg.x1, seg.y1, seg.x2, seg.y2);
  }
  for (const auto& seg : swapped.Segments()) {
    if (seg.pen.color == kRed && seg.y1 >= 60 && seg.y2 >= 60) {  // not the legend
      red.emplace_back(seg.x1, seg.y1, seg.x2, seg.y2);
    }
  }
  ASSERT_EQ(grey.size(), red.size());
  for (std::size_t i = 0; i < grey.size(); ++i) ASSERT_EQ(grey[i], red[i]) << "segment " << i;
  view.OnFirDropReference();
  const RecordingSurface dropped = Paint();
  EXPECT_EQ(SegmentsIn(dropped, kGrey), 0u);
  EXPECT_EQ(view.ReadoutAt(kX500, kYInBox)->find("ref="), std::string::npos);
}

// The window item reads its range from where it begins, with the taps'
// history from the frames before it; its figures are those of the pass run
// from the file's first frame, bit for bit. The signal is noise loud enough
// that the 16-bit output clips, so the limit and the coding count too.
enum class RangeFilter { Float, Fixed, Reference };
struct RangeCase {
  const char* name;
  int channels;
  int bits;  // 16, or 32 for floats
  RangeFilter filter;
  std::uint64_t from;
  std::uint64_t frames;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class SpectrumOfARange : public ::testing::TestWithParam<RangeCase> {};

constexpr int kRangeFileFrames = 60000;

std::vector<double> LevelsOf(const std::vector<double>& power) {
  std::vector<double> levels;
  for (double p : power) levels.push_back(10.0 * std::log10(p));
  return levels;
}

TEST_P(SpectrumOfARange, EqualsThePassFromTheFilesFirstFrameBitForBit) {
  const RangeCase& c = GetParam();
  wavtest::TempDir dir;
  const std::string path = dir / "noise.wav";
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 0.4);
  const int samples = kRangeFileFrames * c.channels;
  if (c.bits == 16) {
    std::vector<int> values;
    for (int i = 0; i < samples; ++i) {
      values.push_back(static_cast<int>(std::clamp(noise(random), -1.0, 1.0) * 32767.0));
    }
    wavtest::WriteBytes(path, wavtest::Canonical(static_cast<std::uint16_t>(c.channels), 8000, 16,
                                                 wavtest::Samples16(values)));
  } else {
    std::vector<float> values;
    for (int i = 0; i < samples; ++i) values.push_back(static_cast<float>(noise(random)));
    wavtest::WriteBytes(
        path, wavtest::Riff(wavtest::Cat(
                  {wavtest::Chunk(
                       "fmt ", wavtest::Fmt(static_cast<std::uint16_t>(c.channels), 8000, 32, 3)),
                   wavtest::Chunk("data", wavtest::Floats(values))})));
  }
  // 400 taps of a gain above one: the output passes full scale.
  std::vector<double> taps(fw::kMaxTaps);
  std::uniform_real_distribution<double> tap(-0.2, 0.25);
  for (double& h : taps) h = tap(random);
  view::SpectrumKey key;
  key.path = path;
  key.stamp = io::StampOf(path);
  key.taps = taps;
  key.channel = c.channels == 2 ? 1 : 0;
  key.from = c.from;
  key.frames = c.frames;
  if (c.filter == RangeFilter::Fixed) {
    pass::FixedPass fixed;
    fixed.q = dsp::QuantizeTaps(taps, {12, 11, dsp::Rounding::Floor, dsp::Overflow::Saturate}).q;
    fixed.frac = 11;
    fixed.rounding = dsp::Rounding::Floor;
    key.fixed = fixed;
  }
  if (c.filter == RangeFilter::Reference) key.refTaps.assign(taps.begin(), taps.begin() + 37);
  const view::SpectrumLines lines = view::ComputeSpectrum(key, nullptr);
  ASSERT_EQ(lines.failure, "");

  // The whole-file pass, from frame 0 through the range's end.
  pass::SpectrumRequest request;
  request.channel = key.channel;
  request.from = key.from;
  request.frames = key.frames;
  request.taps = key.taps.data();
  request.tapCount = static_cast<int>(key.taps.size());
  pass::StreamOptions options;
  if (key.fixed) options.fixed = &*key.fixed;
  io::WavInput input = io::OpenWavFileAnyLength(path);
  ASSERT_TRUE(input.Ok());
  const pass::SpectrumResult whole = pass::SpectrumStream(input, request, options);
  ASSERT_TRUE(whole.Ok()) << whole.reason;
  const auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(a[k]), std::bit_cast<std::uint64_t>(b[k]))
          << "line " << k << ": " << a[k] << " against " << b[k];
    }
  };
  same(lines.inputDb, LevelsOf(whole.input));
  same(lines.outputDb, LevelsOf(whole.output));
  if (c.filter == RangeFilter::Reference) {
    io::WavInput again = io::OpenWavFileAnyLength(path);
    request.taps = key.refTaps.data();
    request.tapCount = static_cast<int>(key.refTaps.size());
    const pass::SpectrumResult ref = pass::SpectrumStream(again, request);
    ASSERT_TRUE(ref.Ok()) << ref.reason;
    same(lines.refOutputDb, LevelsOf(ref.output));
  } else {
    EXPECT_TRUE(lines.refOutputDb.empty());
  }
}

constexpr std::uint64_t kEnd = kRangeFileFrames;
INSTANTIATE_TEST_SUITE_P(
    , SpectrumOfARange,
    ::testing::Values(
        RangeCase{"FloatTapsAtTheStart", 1, 16, RangeFilter::Float, 0, 5000},
        RangeCase{"FloatTapsInside", 1, 16, RangeFilter::Float, 41234, 9000},
        RangeCase{"FloatTapsAtTheEnd", 1, 16, RangeFilter::Float, kEnd - 7000, 7000},
        RangeCase{"FloatTapsWithinTheirReach", 2, 16, RangeFilter::Float, 150, 4096},
        RangeCase{"FloatTapsRight", 2, 16, RangeFilter::Float, 33333, 12000},
        RangeCase{"FloatTapsOnFloats", 2, 32, RangeFilter::Float, 28000, 8192},
        RangeCase{"FloatTapsOnFloatsAtTheEnd", 1, 32, RangeFilter::Float, kEnd - 500, 500},
        RangeCase{"FixedAtTheStart", 1, 16, RangeFilter::Fixed, 0, 6000},
        RangeCase{"FixedInside", 2, 16, RangeFilter::Fixed, 30001, 10000},
        RangeCase{"FixedAtTheEnd", 1, 16, RangeFilter::Fixed, kEnd - 4097, 4097},
        RangeCase{"ReferenceAtTheStart", 1, 16, RangeFilter::Reference, 0, 8000},
        RangeCase{"ReferenceInside", 2, 16, RangeFilter::Reference, 20000, 15000},
        RangeCase{"ReferenceAtTheEnd", 1, 32, RangeFilter::Reference, kEnd - 3000, 3000}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

}  // namespace
