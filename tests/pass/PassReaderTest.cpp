// The pass read by stretches against the pass as it is defined: for every
// coding, mono and stereo, a data chunk that ends before its stated size
// (with a frame cut in half), and tap counts 1, 31 and 400, each stretch's
// input is the whole-signal read's and each output has the bits of the
// literal direct-form loop over the whole signal (its clip included),
// wherever the stretch starts and however it is cut into blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "pass/PassEnvelope.h"
#include "pass/PassReader.h"

namespace {

using wavtest::Bytes;

// Checks the readers built on PassReader against references worked out over the whole signal.
// FileOf builds a seeded WAV file that is written to a temporary directory, then opened by
// PassReader and, for most tests, also read whole by ReadWavFile. Literal or FilterBuffers
// supplies the expected output, while the summary test takes the envelope read without summaries
// as its reference. MakeTaps draws from +-3/sqrt(taps), which keeps the expected sum of squared
// taps at 3 for each tap count, and rounds each tap to a float value. Seeds are fixed, so a
// failure repeats.
std::vector<double> MakeTaps(int taps, unsigned seed) {
  std::mt19937_64 rng(seed);
  const double scale = 3.0 / std::sqrt(static_cast<double>(taps));
  std::uniform_real_distribution<double> dist(-scale, scale);
  std::vector<double> h(static_cast<std::size_t>(taps));
  for (double& v : h) v = static_cast<double>(static_cast<float>(dist(rng)));
  return h;
}

// One channel as the pass is defined: ascending taps, 0.0 before the
// signal, integers clipped to +-(2^(bits-1) - 1), floats kept.
std::vector<double> Literal(const double* x, std::size_t frames, const std::vector<double>& h,
                            bool isFloat, int bits) {
  // The limit is reached by doubling: 16 bits give 15 doublings, 32768, and then 32767. It is used
  // only for integer files.
  double limit = 1.0;
  for (int i = 0; i < bits - 1; i++) limit = limit * 2.0;
  limit = limit - 1.0;
  std::vector<double> y(frames);
  for (std::size_t j = 0; j < frames; j++) {
    double acc = 0.0;
    // The order of the additions is part of the definition, because floating-point sums depend on
    // it and the outputs are compared bit for bit. The test j >= k also keeps the unsigned j - k
    // from wrapping at the first frames.
    for (std::size_t k = 0; k < h.size(); k++) acc = (j >= k ? x[j - k] : 0.0) * h[k] + acc;
    if (!isFloat) {
      // The clip comes after the last tap. A partial sum may pass the limit and come back without
      // being changed.
      if (acc > limit) acc = limit;
      if (acc < -limit) acc = -limit;
    }
    y[j] = acc;
  }
  return y;
}

// One kind of input file. The name ends up in the test's name, so it has to be unique and made of
// letters and digits.
struct Layout {
  const char* name;
  int channels;
  int bits;
  bool isFloat;
  bool cut;  // data ends before its stated size, inside a frame
};

Bytes DataOf(const Layout& l, int frames, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes data;
  const int samples = frames * l.channels;
  for (int i = 0; i < samples; ++i) {
    if (l.isFloat) {
      // The range goes past +-1, so that a clip wrongly applied to a float file would change the
      // output.
      const float v = std::uniform_real_distribution<float>(-1.2f, 1.2f)(rng);
      const Bytes b = l.bits == 32 ? wavtest::Floats({v}) : wavtest::Doubles({v});
      data.insert(data.end(), b.begin(), b.end());
    } else {
      const int bytes = l.bits / 8;
      const std::uint32_t v = rng();
      // The low bytes of one 32-bit draw are stored lowest first, as WAV wants them. At 24 bits,
      // 0x12345678 becomes 78 56 34.
      for (int k = 0; k < bytes; ++k) data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
  }
  return data;
}

Bytes FileOf(const Layout& l, int frames, unsigned seed) {
  Bytes data = DataOf(l, frames, seed);
  // The WAV format tags: 3 is IEEE float, 1 is integer PCM.
  const std::uint16_t tag = l.isFloat ? 3 : 1;
  const Bytes fmt =
      wavtest::Chunk("fmt ", wavtest::Fmt(static_cast<std::uint16_t>(l.channels), 8000,
                                          static_cast<std::uint16_t>(l.bits), tag));
  if (!l.cut) return wavtest::Riff(wavtest::Cat({fmt, wavtest::Chunk("data", data)}));
  // The stated size is that of every frame; the file ends a third of the
  // way in, one sample past a frame's start.
  const std::uint32_t stated = static_cast<std::uint32_t>(data.size());
  // With 2500 frames, 16-bit stereo keeps 833 * 4 + 2 = 3334 bytes, which is 833 frames and half
  // of another. 24-bit mono keeps 833 * 3 + 3 = 2502 bytes, which is 834 whole frames, since there
  // a frame is one sample.
  const std::size_t keep = static_cast<std::size_t>(frames / 3) * l.channels * (l.bits / 8) +
                           static_cast<std::size_t>(l.bits / 8);
  data.resize(keep);
  Bytes file = wavtest::Riff(wavtest::Cat({fmt, wavtest::Chunk("data", data, stated)}));
  return file;
}

// The parameters are the file's layout and the number of taps.
class PassReaderTest : public ::testing::TestWithParam<std::tuple<Layout, int>> {};

// Longer than the 400 taps and than the largest block of 1024, so there are frames with a full
// history and block edges inside the signal.
constexpr int kFrames = 2500;
constexpr Layout kStopLayout{"stereo16", 2, 16, false, false};

TEST_P(PassReaderTest, StretchesHaveTheBitsOfTheWholePass) {
  const auto& [layout, tapCount] = GetParam();
  wavtest::TempDir dir;
  const std::string path = dir / "in.wav";
  wavtest::WriteBytes(path, FileOf(layout, kFrames, 7u + static_cast<unsigned>(tapCount)));

  const io::WavReadResult whole = io::ReadWavFile(path);
  ASSERT_TRUE(whole.Ok()) << whole.reason;
  const std::size_t frames = static_cast<std::size_t>(whole.audio.layout.frameCount);
  // A cut file must report all 2500 frames as well: the count follows the stated size, not the
  // bytes that are there.
  ASSERT_EQ(frames, static_cast<std::size_t>(kFrames));
  const std::vector<double> h = MakeTaps(tapCount, 3u);
  const std::vector<double> outL =
      Literal(whole.audio.left.get(), frames, h, layout.isFloat, layout.bits);
  // The right channel is worked out for mono too, and the reader's right buffers are held to it
  // below.
  const std::vector<double> outR =
      Literal(whole.audio.right.get(), frames, h, layout.isFloat, layout.bits);

  pass::PassReader::OpenResult opened = pass::PassReader::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.reason;
  const pass::PassReader& reader = *opened.reader;
  EXPECT_EQ(reader.FrameCount(), frames);
  pass::PassTaps taps;
  // PassTaps points into `h`, which therefore has to live as long as `taps` is used.
  taps.h = h.data();
  taps.tapCount = tapCount;

  // The signal's value of frame j of a channel, 0.0 behind the end.
  const auto inAt = [&](const double* x, std::size_t j) { return j < frames ? x[j] : 0.0; };
  // The output is as long as the input. Behind the end 0.0 is expected, not the filter ringing out
  // over the last samples.
  const auto outAt = [&](const std::vector<double>& y, std::size_t j) {
    return j < frames ? y[j] : 0.0;
  };
  // With 400 taps, frame 399 is the first whose taps all fall inside the signal, so {398, 3}
  // straddles that edge and {399, 700} starts on it. {frames - 100, 300} runs 200 frames past the
  // end, and {frames, 10} lies wholly behind it.
  std::vector<std::pair<std::size_t, std::size_t>> stretches = {
      {0, 500},     {0, 1},     {1, 1}, {398, 3}, {399, 700}, {frames - 100, 300},
      {frames, 10}, {0, frames}};
  std::mt19937 rng(11);
  for (int i = 0; i < 20; ++i) {
    const std::size_t first = rng() % frames;
    // Lengths run from 1 to 900, so a stretch that starts late can also cross the end.
    stretches.emplace_back(first, 1 + rng() % 900);
  }
  for (const auto& [first, count] : stretches) {
    // The buffers start at -7.0 so that a place Read leaves unwritten shows up, above all behind
    // the end, where 0.0 is expected.
    std::vector<double> l(count, -7.0), r(count, -7.0), ol(count, -7.0), or_(count, -7.0);
    const io::Outcome read =
        reader.Read(first, count, l.data(), r.data(), &taps, ol.data(), or_.data());
    ASSERT_TRUE(read.Ok()) << read.reason;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t j = first + i;
      EXPECT_EQ(l[i], inAt(whole.audio.left.get(), j)) << "input L at " << j;
      EXPECT_EQ(r[i], inAt(whole.audio.right.get(), j)) << "input R at " << j;
      const double wantL = outAt(outL, j), wantR = outAt(outR, j);
      // The bytes are compared because == would let 0.0 pass for -0.0.
      EXPECT_EQ(std::memcmp(&ol[i], &wantL, sizeof(double)), 0)
          << "output L at " << j << ": " << ol[i] << " against " << wantL;
      EXPECT_EQ(std::memcmp(&or_[i], &wantR, sizeof(double)), 0)
          << "output R at " << j << ": " << or_[i] << " against " << wantR;
    }
  }

  // The whole signal in blocks of a few frames, edges inside the taps.
  for (const std::size_t blockFrames : {std::size_t{1}, std::size_t{7}, std::size_t{1024}}) {
    // The frame the next block has to start at. Checking it in each block shows that blocks come
    // in order, without gap or overlap.
    std::size_t next = 0;
    // The request goes 50 frames past the end. Unlike Read, which fills such frames with zeros,
    // Stream has to stop at the signal's end, and the check of `next` after the loop holds it to
    // that. The lookups in outL and outR rely on it too.
    const io::Outcome streamed =
        reader.Stream(0, frames + 50, &taps, blockFrames, [&](const pass::PassBlock& block) {
          EXPECT_EQ(block.first, next);
          for (std::size_t i = 0; i < block.frames; ++i) {
            const std::size_t j = block.first + i;
            EXPECT_EQ(std::memcmp(&block.outL[i], &outL[j], sizeof(double)), 0) << j;
            EXPECT_EQ(std::memcmp(&block.outR[i], &outR[j], sizeof(double)), 0) << j;
            EXPECT_EQ(block.inL[i], whole.audio.left[j]);
          }
          next = block.first + block.frames;
          return true;
        });
    ASSERT_TRUE(streamed.Ok()) << streamed.reason;
    EXPECT_EQ(next, frames) << "blocks of " << blockFrames;
  }
}

TEST_P(PassReaderTest, CountsWhatTheWholePassCounts) {
  const auto& [layout, tapCount] = GetParam();
  wavtest::TempDir dir;
  const std::string path = dir / "in.wav";
  wavtest::WriteBytes(path, FileOf(layout, kFrames, 5u));
  io::WavReadResult whole = io::ReadWavFile(path);
  ASSERT_TRUE(whole.Ok());
  const std::size_t frames = static_cast<std::size_t>(whole.audio.layout.frameCount);
  const std::vector<double> h = MakeTaps(tapCount, 9u);
  std::vector<double> wl(frames), wr(frames);
  // Both channels go in even for a mono file, so the wanted count covers the right channel as
  // well. The filtered samples in `wl` and `wr` are not looked at here.
  const std::array<dsp::FirChannel, 2> fir{
      {{whole.audio.left.get(), wl.data()}, {whole.audio.right.get(), wr.data()}}};
  const long long want =
      pass::FilterBuffers(h.data(), tapCount, whole.audio.layout.coding, layout.bits, fir, frames);

  pass::PassReader::OpenResult opened = pass::PassReader::Open(path);
  ASSERT_TRUE(opened.Ok());
  // The last member points to a fixed-point pass; null leaves the float taps in use.
  pass::PassTaps taps{h.data(), tapCount, nullptr};
  long long total = 0;
  ASSERT_TRUE(opened.reader
                  ->Stream(0, frames, &taps, 333,
                           [&](const pass::PassBlock& b) {
                             // Blocks of 333 do not divide 2500, so the last one is short. The sum
                             // matches only if no frame is counted twice when a block needs the
                             // samples before it.
                             total += b.counted;
                             return true;
                           })
                  .Ok());
  EXPECT_EQ(total, want);
}

// The envelope of each column against its samples taken from the whole
// signal and the literal loop's output (with the output's zeros behind
// the signal), for windows inside the signal, over its end, and wider
// than it with its margin.
TEST_P(PassReaderTest, EnvelopeHoldsTheExtremesOfEachColumn) {
  const auto& [layout, tapCount] = GetParam();
  wavtest::TempDir dir;
  const std::string path = dir / "in.wav";
  wavtest::WriteBytes(path, FileOf(layout, kFrames, 13u));
  const io::WavReadResult whole = io::ReadWavFile(path);
  ASSERT_TRUE(whole.Ok());
  const std::size_t frames = static_cast<std::size_t>(whole.audio.layout.frameCount);
  const std::vector<double> h = MakeTaps(tapCount, 4u);
  pass::PassReader::OpenResult opened = pass::PassReader::Open(path);
  ASSERT_TRUE(opened.Ok());
  pass::PassTaps taps{h.data(), tapCount, nullptr};

  struct Window {
    std::size_t first, span, columns;
  };
  // The windows give columns of exactly 5 frames, of about 121, of 1 or 2, of 26 and of exactly 1.
  // The second and fourth run past the signal's end.
  for (const Window w :
       {Window{0, frames, 500}, Window{0, frames + 2000, 37}, Window{123, 977, 500},
        Window{frames - 600, 1300, 50}, Window{5, 500, 500}}) {
    // Channels are numbered from 1: 1 is left and 2 is right.
    for (const int channel : {1, 2}) {
      const double* x = channel == 2 ? whole.audio.right.get() : whole.audio.left.get();
      const std::vector<double> y = Literal(x, frames, h, layout.isFloat, layout.bits);
      pass::EnvelopeRequest request;
      request.first = w.first;
      request.span = w.span;
      request.columns = w.columns;
      request.channel = channel;
      request.taps = &taps;
      request.threads = 3;
      const pass::EnvelopeResult env = pass::WaveEnvelope(*opened.reader, request);
      ASSERT_TRUE(env.Ok()) << env.reason;
      ASSERT_EQ(env.columns.size(), w.columns);
      for (std::size_t c = 0; c < w.columns; ++c) {
        // Integer division places the edges, and a column ends where the next begins, so the
        // window is covered once. With 977 frames in 500 columns from frame 123, column 0 holds
        // frame 123 and column 1 holds frames 124 and 125.
        const std::size_t b0 = w.first + c * w.span / w.columns;
        const std::size_t b1 = w.first + (c + 1) * w.span / w.columns;
        double inLo = INFINITY, inHi = -INFINITY, outLo = INFINITY, outHi = -INFINITY;
        std::size_t inN = 0, outN = 0;
        for (std::size_t j = b0; j < b1; ++j) {
          if (j < frames) {
            inLo = std::min(inLo, x[j]);
            inHi = std::max(inHi, x[j]);
            ++inN;
          }
          // The output counts for 1000 frames of zeros behind the signal, the input for none. In
          // the window of 4500 frames in 37 columns, column 28 spans 3405 to 3526: it has no input
          // and 95 output frames, up to 3499. From column 29 on both counts are 0.
          if (j < frames + 1000) {
            const double v = j < frames ? y[j] : 0.0;
            outLo = std::min(outLo, v);
            outHi = std::max(outHi, v);
            ++outN;
          }
        }
        const pass::EnvelopeColumn& got = env.columns[c];
        ASSERT_EQ(got.inCount, inN) << "column " << c;
        ASSERT_EQ(got.outCount, outN) << "column " << c;
        // The extremes mean something only where the column has samples. Without this test the
        // infinities above would be compared with whatever an empty column holds.
        if (inN > 0) {
          EXPECT_EQ(got.inMin, inLo) << c;
          EXPECT_EQ(got.inMax, inHi) << c;
        }
        if (outN > 0) {
          EXPECT_EQ(got.outMin, outLo) << c;
          EXPECT_EQ(got.outMax, outHi) << c;
        }
      }
    }
  }
  // The count must not depend on how four threads share the signal.
  const pass::CountResult count = pass::CountWholePass(*opened.reader, taps, 4);
  ASSERT_TRUE(count.Ok());
  long long want = 0;
  // Each channel is filtered alone and the counts are added, the right one for mono files too.
  for (const double* x : {whole.audio.left.get(), whole.audio.right.get()}) {
    std::vector<double> y(frames);
    const std::array<dsp::FirChannel, 1> fir{{{x, y.data()}}};
    want += pass::FilterBuffers(h.data(), tapCount, whole.audio.layout.coding, layout.bits, fir,
                                frames);
  }
  EXPECT_EQ(count.counted, want);
}

// The envelope read through block summaries (whole blocks from the
// summary, the samples of the blocks a column cuts read) against the
// envelope read sample by sample: the same doubles bit for bit, the same
// counts, for blocks of several sizes, windows inside the signal, over its
// end and wider than it, both channels, the input alone, the float taps
// and the fixed-point pass; a float file's NaNs, infinities and signed
// zeros included. A summary of another signal changes the columns, so the
// summaries are read.
TEST_P(PassReaderTest, SummarisedEnvelopeIsTheEnvelopeOfEverySample) {
  const auto& [layout, tapCount] = GetParam();
  wavtest::TempDir dir;
  const std::string path = dir / "in.wav";
  Bytes file = FileOf(layout, kFrames, 21u);
  if (layout.isFloat) {
    // Samples from the data chunk's start: NaNs (a run of them longer than
    // a small block), infinities and zeros of both signs.
    std::size_t data = 0;
    // The search starts behind the 12-byte RIFF header. The extra 8 bytes skip the chunk's name
    // and size, so `data` is the offset of the first sample.
    for (std::size_t i = 12; i + 8 <= file.size(); ++i) {
      if (std::memcmp(&file[i], "data", 4) == 0) {
        data = i + 8;
        break;
      }
    }
    ASSERT_GT(data, 0u);
    const std::size_t bytes = static_cast<std::size_t>(layout.bits / 8);
    // `sample` counts interleaved samples, not frames: in a stereo file sample 100 is the left
    // value of frame 50.
    const auto put = [&](std::size_t sample, double v) {
      const Bytes b =
          layout.bits == 32 ? wavtest::Floats({static_cast<float>(v)}) : wavtest::Doubles({v});
      std::copy(b.begin(), b.end(),
                file.begin() + static_cast<std::ptrdiff_t>(data + sample * bytes));
    };
    // 40 samples are 40 mono frames but only 20 stereo ones, frames 50 to 69. Even then, counting
    // blocks of 7 from frame 0, the block of frames 56 to 62 is NaN throughout.
    for (std::size_t k = 100; k < 140; ++k) put(k, NAN);
    // In stereo these two are the left and right values of frame 450. In mono they are neighbours,
    // so a filter can add infinities of both signs and give NaN.
    put(900, INFINITY);
    put(901, -INFINITY);
    // Even samples get -0.0. In stereo that makes the left channel all -0.0 and the right all 0.0
    // over frames 750 to 799, while in mono the signs alternate.
    for (std::size_t k = 1500; k < 1600; ++k) put(k, k % 2 ? 0.0 : -0.0);
  }
  wavtest::WriteBytes(path, file);
  pass::PassReader::OpenResult opened = pass::PassReader::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.reason;
  const pass::PassReader& reader = *opened.reader;
  const std::size_t frames = reader.FrameCount();
  const std::vector<double> h = MakeTaps(tapCount, 5u);
  pass::FixedPass fixed;
  // The factor 2048 is 2^11 and has to agree with `frac` below. A tap of 0.15 becomes 307.2 and is
  // stored as 307.
  for (const double v : h) fixed.q.push_back(static_cast<std::int64_t>(std::lround(v * 2048.0)));
  fixed.frac = 11;
  pass::PassTaps floatTaps{h.data(), tapCount, nullptr};
  pass::PassTaps fixedTaps{nullptr, 0, &fixed};
  // The null entry stands for a request without taps, where only the input is drawn.
  std::vector<const pass::PassTaps*> filters{nullptr, &floatTaps};
  // The fixed-point pass does not take float files.
  if (!layout.isFloat) filters.push_back(&fixedTaps);

  // NaN never equals itself and 0.0 equals -0.0 under ==, so only the bytes can show that two
  // results are the same double.
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct Window {
    std::size_t first, span, columns;
  };
  // None of these sizes divides 2500, so the last block is a short one each time.
  for (const std::size_t block : {std::size_t{7}, std::size_t{16}, std::size_t{1024}}) {
    pass::SummaryRequest in;
    in.blockFrames = block;
    in.threads = 3;
    const pass::SummaryResult input = pass::SummariseSignal(reader, in);
    ASSERT_TRUE(input.Ok()) << input.reason;
    ASSERT_FALSE(input.stopped);
    EXPECT_EQ(input.summary.Frames(), frames);
    for (const pass::PassTaps* taps : filters) {
      pass::SummaryResult output;
      // A summary made with taps describes the filtered output, so each filter needs its own,
      // while the input's summary serves them all.
      if (taps) {
        pass::SummaryRequest out = in;
        out.taps = taps;
        output = pass::SummariseSignal(reader, out);
        ASSERT_TRUE(output.Ok()) << output.reason;
      }
      // Columns of 5 frames are narrower than a 7-frame block and cannot hold a whole one. Columns
      // of about 833 hold many, and starts at 1, 5 and 123 put the window's edge inside a block.
      for (const Window w :
           {Window{0, frames, 500}, Window{0, frames + 2000, 37}, Window{123, 977, 50},
            Window{frames - 600, 1300, 50}, Window{5, frames - 10, 7}, Window{1, frames, 3},
            Window{0, 4 * frames, 500}}) {
        for (const int channel : {1, 2}) {
          pass::EnvelopeRequest request;
          request.first = w.first;
          request.span = w.span;
          request.columns = w.columns;
          request.channel = channel;
          request.taps = taps;
          request.threads = 3;
          const pass::EnvelopeResult want = pass::WaveEnvelope(reader, request);
          ASSERT_TRUE(want.Ok()) << want.reason;
          // The same request is used again, so the summaries may be set only after `want` has been
          // read; set earlier, they would make both results come from the summaries.
          request.inputSummary = &input.summary;
          request.outputSummary = taps ? &output.summary : nullptr;
          const pass::EnvelopeResult got = pass::WaveEnvelope(reader, request);
          ASSERT_TRUE(got.Ok()) << got.reason;
          ASSERT_EQ(got.columns.size(), w.columns);
          for (std::size_t c = 0; c < w.columns; ++c) {
            const pass::EnvelopeColumn& a = want.columns[c];
            const pass::EnvelopeColumn& b = got.columns[c];
            const std::string where = "block " + std::to_string(block) + " first " +
                                      std::to_string(w.first) + " span " + std::to_string(w.span) +
                                      " channel " + std::to_string(channel) + " column " +
                                      std::to_string(c) + (taps ? " with taps" : "");
            ASSERT_EQ(a.inCount, b.inCount) << where;
            ASSERT_EQ(a.outCount, b.outCount) << where;
            // Here columns without samples are compared too, so both ways of reading have to leave
            // the same values in an empty column.
            ASSERT_TRUE(same(a.inMin, b.inMin) && same(a.inMax, b.inMax))
                << where << ": " << a.inMin << " " << a.inMax << " / " << b.inMin << " " << b.inMax;
            ASSERT_TRUE(same(a.outMin, b.outMin) && same(a.outMax, b.outMax))
                << where << ": " << a.outMin << " " << a.outMax << " / " << b.outMin << " "
                << b.outMax;
          }
        }
      }
    }
  }

  // Another signal's summary, taken for this one's, shows in the columns.
  const std::string other = dir / "other.wav";
  // The file has the same layout and length and differs in its seed, so the foreign summary fits
  // this signal in size.
  wavtest::WriteBytes(other, FileOf(layout, kFrames, 22u));
  pass::PassReader::OpenResult otherOpened = pass::PassReader::Open(other);
  ASSERT_TRUE(otherOpened.Ok());
  pass::SummaryRequest in;
  in.blockFrames = 16;
  const pass::SummaryResult foreign = pass::SummariseSignal(*otherOpened.reader, in);
  ASSERT_TRUE(foreign.Ok());
  pass::EnvelopeRequest request;
  request.span = frames;
  // Each column is 500 frames wide and holds about 31 whole blocks of 16, so nearly all of it
  // should come from the summary.
  request.columns = 5;
  const pass::EnvelopeResult want = pass::WaveEnvelope(reader, request);
  request.inputSummary = &foreign.summary;
  const pass::EnvelopeResult got = pass::WaveEnvelope(reader, request);
  bool differs = false;
  for (std::size_t c = 0; c < 5; ++c) {
    differs = differs || want.columns[c].inMin != got.columns[c].inMin ||
              want.columns[c].inMax != got.columns[c].inMax;
  }
  EXPECT_TRUE(differs);
}

// The summary's work stops when it is told to, and says so.
TEST(SummariseSignal, StopsWhenTold) {
  wavtest::TempDir dir;
  const std::string path = dir / "in.wav";
  wavtest::WriteBytes(path, FileOf(kStopLayout, 300000, 3u));
  pass::PassReader::OpenResult opened = pass::PassReader::Open(path);
  ASSERT_TRUE(opened.Ok());
  // Atomic because the callback may be called from both worker threads.
  std::atomic<std::size_t> seen{0};
  pass::SummaryRequest request;
  request.threads = 2;
  request.advanced = [&](std::size_t frames) {
    seen += frames;
    // Returning false asks for the stop.
    return false;
  };
  const pass::SummaryResult result = pass::SummariseSignal(*opened.reader, request);
  // A stop that was asked for is not an error: the status stays Ok and `stopped` alone tells that
  // the summary is incomplete.
  EXPECT_TRUE(result.Ok());
  EXPECT_TRUE(result.stopped);
  // This needs a signal long enough that frames are left when the first calls return, hence 300000
  // frames here and not 2500.
  EXPECT_LT(seen.load(), std::size_t{300000});
  request.advanced = [&](std::size_t frames) {
    seen += frames;
    return true;
  };
  // The stopped run left its own count here, which would spoil the total below.
  seen = 0;
  const pass::SummaryResult whole = pass::SummariseSignal(*opened.reader, request);
  EXPECT_FALSE(whole.stopped);
  // The calls report frames newly done, not a running total, so their sum is exactly the signal's
  // length.
  EXPECT_EQ(seen.load(), std::size_t{300000});
}

const Layout kLayouts[] = {
    {"mono8", 1, 8, false, false},       {"mono16", 1, 16, false, false},
    {"stereo16", 2, 16, false, false},   {"stereo24", 2, 24, false, false},
    {"stereo32", 2, 32, false, false},   {"monoF32", 1, 32, true, false},
    {"stereoF32", 2, 32, true, false},   {"stereoF64", 2, 64, true, false},
    {"stereo16cut", 2, 16, false, true}, {"mono24cut", 1, 24, false, true},
};

// Ten layouts with three tap counts give 30 instances, and each TEST_P above runs once for each of
// them.
INSTANTIATE_TEST_SUITE_P(Files, PassReaderTest,
                         ::testing::Combine(::testing::ValuesIn(kLayouts),
                                            ::testing::Values(1, 31, 400)),
                         [](const auto& info) {
                           // Gives names such as stereo16_31taps. GoogleTest accepts only letters,
                           // digits and underscores here and wants each name to be unique.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "taps";
                         });

// A PassReader is asked for stretches in any order and more than once, which a pipe cannot serve.
// The refusal has to come from Open, with no reader handed out, rather than from a later Read.
TEST(PassReaderOpen, RefusesWhatCannotBeReadTwice) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The read end is handed to Open together with `true`; the test itself closes only the write
  // end.
  const pass::PassReader::OpenResult opened = pass::PassReader::Open(fds[0], true);
  ::close(fds[1]);
  EXPECT_EQ(opened.status, io::Status::Unsupported);
  EXPECT_EQ(opened.reader, nullptr);
}

TEST(PassReaderOpen, GivesTheDoorsRefusal) {
  wavtest::TempDir dir;
  // Twelve bytes end before any chunk could begin. The reader has to pass on a reason, not just
  // fail.
  wavtest::WriteBytes(dir / "x.wav", wavtest::Hex("52494646 04000000 57415645"));
  const pass::PassReader::OpenResult opened = pass::PassReader::Open(dir / "x.wav");
  EXPECT_FALSE(opened.Ok());
  EXPECT_FALSE(opened.reason.empty());
  // A file that is not there has a status of its own, so callers can tell it from one that was
  // opened and refused.
  EXPECT_EQ(pass::PassReader::Open(dir / "none.wav").status, io::Status::CannotOpen);
}

}  // namespace
