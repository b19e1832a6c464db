// The fixed-point pass, streamed: at every block and piece size, the bytes
// of the whole signal read, filtered by FilterBuffersFixed in one piece and
// written; float files refused before anything is written.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/WavBuilder.h"
#include "io/WavFixtures.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"
#include "pass/FilterPass.h"
#include "pass/StreamPass.h"

namespace {

using wavtest::Bytes;

// Checks pass::FilterStream with a fixed-point pass against a reference that never streams.
// MakePass seeds its generator with the tap count, so the two 31-tap passes share their
// coefficients and differ only in the accumulator. WholeBuffer turns a file into the expected
// bytes, and the first test streams the same file at several block sizes and compares. The second
// test checks that a float file is turned down with an empty sink.
pass::FixedPass MakePass(int taps, int accBits, dsp::Overflow overflow) {
  std::mt19937 rng(static_cast<unsigned>(taps));
  std::uniform_int_distribution<int> tap(-20000, 20000);
  pass::FixedPass fixed;
  for (int i = 0; i < taps; ++i) fixed.q.push_back(tap(rng));
  fixed.frac = 15;
  fixed.rounding = dsp::Rounding::NearestEven;
  fixed.accBits = accBits;
  fixed.accOverflow = overflow;
  return fixed;
}

Bytes WholeBuffer(const Bytes& wav, const pass::FixedPass& fixed) {
  const io::WavReadResult read = io::ParseWav(std::span<const std::uint8_t>(wav));
  EXPECT_TRUE(read.Ok()) << read.reason;
  const io::WavLayout& layout = read.audio.layout;
  const auto frames = static_cast<std::size_t>(layout.frameCount);
  // Both vectors are made for a mono file too, and `right` then stays at zero. The span passed to
  // FilterBuffersFixed has one entry for mono, so the second channel is not filtered.
  std::vector<double> left(frames), right(frames);
  const dsp::FirChannel channels[2] = {{read.audio.left.get(), left.data()},
                                       {read.audio.right.get(), right.data()}};
  pass::FilterBuffersFixed(fixed, layout.format.bitsPerSample,
                           std::span(channels, layout.format.channels == 2 ? 2 : 1), frames);
  io::WavSignal signal;
  signal.format = layout.format;
  signal.frameCount = frames;
  signal.left = left.data();
  signal.right = right.data();
  io::MemorySink sink;
  EXPECT_TRUE(io::WriteWav(sink, signal).Ok());
  return sink.Bytes();
}

TEST(FixedStream, GivesTheWholeBufferPassAtEveryBlockSize) {
  // One accumulator that never overflows (the float kernel's path) and a
  // narrow saturating one (the 128-bit path).
  const pass::FixedPass passes[] = {MakePass(31, 0, dsp::Overflow::Saturate),
                                    MakePass(31, 20, dsp::Overflow::Saturate),
                                    MakePass(5, 18, dsp::Overflow::Wrap)};
  for (const wavtest::NamedWav& wav : wavtest::WavFixtures()) {
    io::WavInput probe = io::OpenWav(std::make_unique<io::MemorySource>(wav.file));
    // Fixtures that do not open, or whose coding the fixed-point pass refuses, have no reference
    // output to compare with.
    if (!probe.Ok() || pass::RefuseFixed(probe.layout.coding)) continue;
    for (const pass::FixedPass& fixed : passes) {
      const Bytes whole = WholeBuffer(wav.file, fixed);
      for (const std::size_t block :
           {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{65536}}) {
        SCOPED_TRACE(testing::Message()
                     << wav.name << ", acc " << fixed.accBits << ", block " << block);
        // The second value is 1 for a block of 1 and 2 for blocks of 3, 7 and 65536.
        pass::StreamOptions options{block, block > 2 ? 2u : 1u, 3};
        // The options keep a pointer, so the pass has to outlive the FilterStream call. The
        // coefficients come from `fixed.q`, which is why the call gets nullptr and 0 for the float
        // taps.
        options.fixed = &fixed;
        // Each run opens an input of its own, because streaming reads the source through.
        io::WavInput input = io::OpenWav(std::make_unique<io::MemorySource>(wav.file));
        ASSERT_TRUE(input.Ok());
        io::MemorySink sink;
        const pass::StreamResult result = pass::FilterStream(input, nullptr, 0, sink, options);
        ASSERT_TRUE(result.Ok()) << result.reason;
        EXPECT_TRUE(sink.Bytes() == whole);
      }
    }
  }
}

TEST(FixedStream, RefusesAFloatFileBeforeWritingAnything) {
  const Bytes file =
      wavtest::Riff(wavtest::Cat({wavtest::Chunk("fmt ", wavtest::Fmt(1, 8000, 32, 3)),
                                  wavtest::Chunk("data", wavtest::Floats({0.5f, -0.5f}))}));
  io::WavInput input = io::OpenWav(std::make_unique<io::MemorySource>(file));
  // The file has to open first, so that the refusal below comes from FilterStream and not from the
  // WAV reader.
  ASSERT_TRUE(input.Ok()) << input.reason;
  const pass::FixedPass fixed = MakePass(3, 0, dsp::Overflow::Saturate);
  pass::StreamOptions options;
  options.fixed = &fixed;
  io::MemorySink sink;
  const pass::StreamResult result = pass::FilterStream(input, nullptr, 0, sink, options);
  EXPECT_EQ(result.status, io::Status::Unsupported);
  // The reason must name fixed point, which tells this refusal from another one with the same
  // status.
  EXPECT_NE(result.reason.find("固定小数点"), std::string::npos);
  EXPECT_TRUE(sink.Bytes().empty());
}

}  // namespace
