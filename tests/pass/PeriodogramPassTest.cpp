// The streamed spectra against the spectra of whole signals: the input's
// samples as stored and the output's as the streamed filter pass writes
// them, each given to one spectrum at once. Whatever the block and piece
// sizes of the pass, and a range anywhere in the signal, the powers are
// the same bits; a range read from where it begins has those of the pass
// from the first frame.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "dsp/Welch.h"
#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/WatchedSource.h"
#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "io/WavSamples.h"
#include "io/WavWriter.h"
#include "pass/PassReader.h"
#include "pass/PeriodogramPass.h"
#include "pass/StreamPass.h"

namespace {

using wavtest::Bytes;

constexpr std::size_t kFrames = 5000;
constexpr int kN = 256;

struct Layout {
  io::SampleCoding coding;
  int bits;
  bool isFloat;
  int channels;
};

// Both channels in the file's units, a sine and noise that reach past full
// scale now and then through the filter.
std::vector<std::vector<double>> MakeSignal(const Layout& l) {
  std::mt19937_64 rng(static_cast<unsigned>(l.bits * 10 + l.channels));
  std::uniform_real_distribution<double> noise(-0.3, 0.3);
  const double unit = pass::FullScaleUnit(l.coding);
  std::vector<std::vector<double>> x(2, std::vector<double>(kFrames, 0.0));
  for (int c = 0; c < l.channels; ++c) {
    for (std::size_t i = 0; i < kFrames; ++i) {
      const double v = 0.7 * std::sin(0.05 * (c + 1) * static_cast<double>(i)) + noise(rng);
      x[c][i] = l.isFloat ? v : std::trunc(v * (unit - 1));
    }
  }
  return x;
}

Bytes MakeWav(const Layout& l, const std::vector<std::vector<double>>& x) {
  Bytes data(kFrames * l.channels * io::SampleBytes(l.coding));
  io::EncodeFrames(l.coding, l.channels, x[0].data(), x[1].data(), kFrames, data.data());
  return wavtest::Canonical(static_cast<std::uint16_t>(l.channels), 8000,
                            static_cast<std::uint16_t>(l.bits), data);
}

io::WavInput Open(const Bytes& wav) {
  return io::OpenWav(std::make_unique<io::MemorySource>(std::span<const std::uint8_t>(wav)));
}

std::vector<double> WholePower(const std::vector<double>& samples, std::size_t from,
                               std::size_t count) {
  dsp::WelchSpectrum spectrum(kN);
  spectrum.Add(samples.data() + from, count);
  return spectrum.Power();
}

std::vector<double> Scaled(std::vector<double> v, io::SampleCoding coding) {
  for (double& s : v) s /= pass::FullScaleUnit(coding);
  return v;
}

using Case = std::tuple<int /*layout*/, std::size_t /*blockFrames*/, bool /*taps*/, int /*range*/>;

const Layout kLayouts[] = {
    {io::SampleCoding::U8, 8, false, 1},
    {io::SampleCoding::S24, 24, false, 2},
    {io::SampleCoding::F32, 32, true, 2},
    {io::SampleCoding::S16, 16, false, 2},
};

class SpectrumPassTest : public ::testing::TestWithParam<Case> {};

TEST_P(SpectrumPassTest, StreamedIsTheWholeSignalsSpectrum) {
  const auto [layoutIndex, blockFrames, withTaps, range] = GetParam();
  const Layout& l = kLayouts[layoutIndex];
  const auto x = MakeSignal(l);
  Bytes wav = MakeWav(l, x);
  if (l.isFloat) wav[20] = 3;  // the format tag: IEEE float

  pass::SpectrumRequest request;
  request.nfft = kN;
  request.channel = l.channels - 1;
  // The whole signal; a range inside it; one shorter than a segment.
  const std::size_t from[] = {0, 1234, 4900};
  const std::size_t count[] = {kFrames, 2000, 100};
  request.from = from[range];
  request.frames = count[range];
  std::vector<double> taps = {0.5, -0.25, 0.75, 0.125, 0.3};
  for (int i = 0; i < 26; ++i) taps.push_back(0.01 * i);
  if (withTaps) {
    request.taps = taps.data();
    request.tapCount = static_cast<int>(taps.size());
  }

  io::WavInput streamedInput = Open(wav);
  ASSERT_TRUE(streamedInput.Ok()) << streamedInput.reason;
  pass::StreamOptions options;
  options.blockFrames = blockFrames;
  const pass::SpectrumResult got = pass::SpectrumStream(streamedInput, request, options);
  ASSERT_TRUE(got.Ok()) << got.reason;

  // As stored: for a float file the nearest floats.
  io::WavInput whole = Open(wav);
  const io::WavReadResult read = io::ReadWav(std::move(whole));
  ASSERT_TRUE(read.Ok()) << read.reason;
  const std::vector<double> stored(read.audio.left.get() + 0, read.audio.left.get() + kFrames);
  const std::vector<double> storedRight(read.audio.right.get() + 0,
                                        read.audio.right.get() + kFrames);
  const auto& in = l.channels == 2 ? storedRight : stored;
  EXPECT_EQ(got.input, WholePower(Scaled(in, l.coding), request.from, request.frames));

  if (!withTaps) {
    EXPECT_TRUE(got.output.empty());
    return;
  }
  io::WavInput filterInput = Open(wav);
  io::MemorySink sink;
  ASSERT_TRUE(pass::FilterStream(filterInput, taps.data(), request.tapCount, sink).Ok());
  const std::size_t header = io::WavHeaderBytes(filterInput.layout.format);
  std::vector<double> left(kFrames), right(kFrames);
  ASSERT_EQ(sink.Bytes().size(), header + kFrames * l.channels * io::SampleBytes(l.coding));
  io::DecodeFrames(l.coding, l.channels, sink.Bytes().data() + header, kFrames, left.data(),
                   right.data());
  EXPECT_EQ(got.output, WholePower(Scaled(l.channels == 2 ? right : left, l.coding), request.from,
                                   request.frames));
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpectrumPassTest,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values<std::size_t>(1, 7, 262144),
                                            ::testing::Bool(), ::testing::Range(0, 3)));

// An output past what RIFF's sizes hold is written as RF64, whose header is
// longer: its spectrum is that of the same samples all the same (tests make
// RF64 of a few frames).
TEST(SpectrumPassTest, AnOutputWrittenAsRf64HasTheSameSpectrum) {
  for (const Layout& l : kLayouts) {
    Bytes wav = MakeWav(l, MakeSignal(l));
    if (l.isFloat) wav[20] = 3;
    const double taps[] = {0.5, -0.25, 0.75};
    pass::SpectrumRequest request;
    request.nfft = kN;
    request.channel = l.channels - 1;
    request.from = 1234;
    request.frames = 2000;
    request.taps = taps;
    request.tapCount = 3;
    io::WavInput riffInput = Open(wav);
    const pass::SpectrumResult riff = pass::SpectrumStream(riffInput, request);
    pass::StreamOptions options;
    options.maxRiffDataBytes = 64;
    io::WavInput rf64Input = Open(wav);
    const pass::SpectrumResult rf64 = pass::SpectrumStream(rf64Input, request, options);
    ASSERT_TRUE(riff.Ok() && rf64.Ok()) << riff.reason << rf64.reason;
    EXPECT_EQ(rf64.input, riff.input) << l.bits;
    EXPECT_EQ(rf64.output, riff.output) << l.bits;
  }
}

// A range read from where it begins (SpectrumOfRange) has the spectra of
// the pass from the file's first frame, for every coding, with and without
// taps, and for a file whose data ends 37 frames before its header says
// (the frames it lacks are silence in both).
class RangeOfAFileTest
    : public ::testing::TestWithParam<
          std::tuple<int /*layout*/, bool /*taps*/, int /*range*/, bool /*short data*/>> {};

TEST_P(RangeOfAFileTest, IsThePassFromTheFirstFrame) {
  const auto [layoutIndex, withTaps, range, shortData] = GetParam();
  const Layout& l = kLayouts[layoutIndex];
  Bytes wav = MakeWav(l, MakeSignal(l));
  if (l.isFloat) wav[20] = 3;
  if (shortData) wav.resize(wav.size() - 37 * l.channels * io::SampleBytes(l.coding));
  wavtest::TempDir dir;
  const std::string path = dir / "signal.wav";
  wavtest::WriteBytes(path, wav);
  const pass::PassReader::OpenResult opened = pass::PassReader::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.reason;

  pass::SpectrumRequest request;
  request.nfft = kN;
  request.channel = l.channels - 1;
  // The whole signal; a range inside it; one at the end, shorter than a
  // segment.
  const std::size_t from[] = {0, 1234, 4900};
  const std::size_t count[] = {kFrames, 2000, 100};
  request.from = from[range];
  request.frames = count[range];
  std::vector<double> taps = {0.5, -0.25, 0.75, 0.125, 0.3};
  for (int i = 0; i < 26; ++i) taps.push_back(0.01 * i);
  if (withTaps) {
    request.taps = taps.data();
    request.tapCount = static_cast<int>(taps.size());
  }
  const pass::SpectrumResult got = pass::SpectrumOfRange(*opened.reader, request);
  ASSERT_TRUE(got.Ok()) << got.reason;
  io::WavInput input = io::OpenWavFileAnyLength(path);
  ASSERT_TRUE(input.Ok()) << input.reason;
  const pass::SpectrumResult want = pass::SpectrumStream(input, request);
  ASSERT_TRUE(want.Ok()) << want.reason;
  EXPECT_EQ(got.input, want.input);
  EXPECT_EQ(got.output, want.output);
  EXPECT_EQ(got.output.empty(), !withTaps);
  EXPECT_EQ(got.segments, want.segments);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RangeOfAFileTest,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Bool(),
                                            ::testing::Range(0, 3), ::testing::Bool()));

// The watch hears of the range's bytes, and a cancelled one ends the read.
TEST(RangeOfAFileTest, TellsItsWatchAndStopsWhenCancelled) {
  struct Watch final : io::ReadWatch {
    std::uint64_t bytes = 0;
    bool cancel = false;
    void Advanced(std::uint64_t more) override { bytes += more; }
    bool Cancelled() const override { return cancel; }
  };
  const Layout& l = kLayouts[3];
  wavtest::TempDir dir;
  const std::string path = dir / "signal.wav";
  wavtest::WriteBytes(path, MakeWav(l, MakeSignal(l)));
  const pass::PassReader::OpenResult opened = pass::PassReader::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.reason;
  const double taps[] = {0.5, 0.5};
  pass::SpectrumRequest request;
  request.nfft = kN;
  request.from = 1000;
  request.frames = 3000;
  request.taps = taps;
  request.tapCount = 2;
  Watch watch;
  EXPECT_TRUE(pass::SpectrumOfRange(*opened.reader, request, nullptr, &watch).Ok());
  EXPECT_EQ(watch.bytes, 3000u * 4);
  watch.cancel = true;
  const pass::SpectrumResult cancelled =
      pass::SpectrumOfRange(*opened.reader, request, nullptr, &watch);
  EXPECT_EQ(cancelled.status, io::Status::ReadError);
  EXPECT_EQ(cancelled.reason, io::kReadCancelled);
  EXPECT_TRUE(cancelled.input.empty());
}

// Samples given one at a time, in odd pieces or at once make the same
// segments.
TEST(WelchSpectrumTest, PiecesDoNotMatter) {
  std::vector<double> x(3000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.3 * static_cast<double>(i));
  dsp::WelchSpectrum once(64);
  once.Add(x.data(), x.size());
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{33}, std::size_t{64}}) {
    dsp::WelchSpectrum pieces(64);
    for (std::size_t at = 0; at < x.size(); at += piece) {
      pieces.Add(x.data() + at, std::min(piece, x.size() - at));
    }
    EXPECT_EQ(pieces.Segments(), once.Segments()) << piece;
    EXPECT_EQ(pieces.Power(), once.Power()) << piece;
  }
  // (3000 - 64) / 32 + 1 segments: the last 24 samples start none.
  EXPECT_EQ(once.Segments(), 92);
}

TEST(WelchSpectrumTest, Sizes) {
  for (int n : {64, 128, 4096, 65536}) EXPECT_TRUE(dsp::IsWelchSize(n)) << n;
  for (int n : {0, 32, 63, 100, 131072, -64}) EXPECT_FALSE(dsp::IsWelchSize(n)) << n;
}

}  // namespace
