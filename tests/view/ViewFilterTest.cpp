// FilterWave through the view, with input buffers filled by the test.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dsp/LiteralLoops.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

// Fills the view's input arrays and coefficients by hand and runs FilterWave on them, so that the
// filter is checked without a file or a chooser. The loaders set the fields the pass works from;
// the tests then look at the output arrays, the m_filtered flag, the clip count and what the
// scripted host recorded. The last test holds down the address space of the process through a
// scoped object, so that the allocation of the output really fails.
class ViewFilterTest : public ::testing::Test {
 protected:
  ViewFilterTest() : view(host) {}

  // A signal as the WAV reader leaves it: frame count, bit depth, both
  // input channels (the right one 0.0 for mono), the flags.
  void LoadSignal(const std::vector<double>& left, const std::vector<double>& right, int bits) {
    // AllocInputBuffers takes no argument, so the frame count has to be in place before the call.
    view.m_frameCount = static_cast<int>(left.size());
    view.m_bitsPerSample = static_cast<short>(bits);
    ASSERT_TRUE(view.AllocInputBuffers());
    for (std::size_t j = 0; j < left.size(); ++j) {
      view.m_inL[j] = left[j];
      view.m_inR[j] = right.empty() ? 0.0 : right[j];
    }
    view.m_waveLoaded = 1;
    view.m_filtered = 0;
  }

  void SetTaps(const std::vector<double>& h) {
    // Clearing the whole array first keeps taps of an earlier, longer filter from staying behind a
    // shorter one.
    view.m_coeff.fill(0.0);
    for (std::size_t k = 0; k < h.size(); ++k) view.m_coeff[k] = h[k];
    view.m_tapCount = static_cast<int>(h.size());
    view.m_coeffLoaded = 1;
  }

  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view;
};

struct DocumentedCase {
  const char* name;
  std::vector<double> h;
  int bits;
  std::vector<double> in;
  std::vector<double> out;
  // Counts the samples that were held at the limit; a sample exactly at the limit does not count.
  long long clipped;
};

class ViewFilterDocumentedTest : public ViewFilterTest,
                                 public ::testing::WithParamInterface<DocumentedCase> {};

TEST_P(ViewFilterDocumentedTest, GivesTheDocumentedOutput) {
  const DocumentedCase& c = GetParam();
  SetTaps(c.h);
  LoadSignal(c.in, {}, c.bits);
  view.FilterWave();
  ASSERT_EQ(view.m_filtered, 1);
  for (std::size_t j = 0; j < c.out.size(); ++j) {
    EXPECT_EQ(view.m_outL[j], c.out[j]) << "sample " << j;
    EXPECT_EQ(view.m_outR[j], 0.0) << "sample " << j;
  }
  // The output runs 1000 samples past the signal, and this margin must be zero in both channels.
  for (std::size_t j = c.in.size(); j < c.in.size() + 1000; ++j) {
    ASSERT_EQ(view.m_outL[j], 0.0) << "margin " << j;
    ASSERT_EQ(view.m_outR[j], 0.0) << "margin " << j;
  }
  EXPECT_EQ(view.m_passFacts.clippedSamples, c.clipped);
  EXPECT_TRUE(host.messages.empty());
}

// With taps 0.5, 0.5 the input 100, -50, 30 gives 50, then -25 + 50 = 25, then 15 - 25 = -10; the
// sample before the first counts as zero. The limit is symmetric: at 16 bits -32768 becomes -32767
// and is counted, while 32767 passes uncounted. The last case shows that the output is not rounded
// to whole steps.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewFilterDocumentedTest,
    ::testing::Values(
        DocumentedCase{"NoTaps", {}, 16, {5, -3, 7}, {0, 0, 0}, 0},
        DocumentedCase{"DelayByOne", {0, 1}, 16, {4, -2, 9}, {0, 4, -2}, 0},
        DocumentedCase{"TwoTapAverage", {0.5, 0.5}, 16, {100, -50, 30}, {50, 25, -10}, 0},
        DocumentedCase{"Identity16", {1.0}, 16, {-32768, 32767, 0}, {-32767, 32767, 0}, 1},
        DocumentedCase{"Identity8", {1.0}, 8, {-128, 127, -5}, {-127, 127, -5}, 1},
        DocumentedCase{"Gain2On16", {2.0}, 16, {20000, -20000}, {32767, -32767}, 2},
        DocumentedCase{"Gain2On8", {2.0}, 8, {100}, {127}, 1},
        DocumentedCase{"HalfKeepsFraction", {0.5}, 16, {3}, {1.5}, 0}),
    [](const ::testing::TestParamInfo<DocumentedCase>& info) { return info.param.name; });

TEST_F(ViewFilterTest, StereoSignalMatchesTheLiteralLoopInBothChannels) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<double> left(50'000);
  std::vector<double> right(50'000);
  for (auto& v : left) v = sample(rng);
  for (auto& v : right) v = sample(rng);
  // 400 taps spread evenly over -0.15 to 0.15 amplify full-range noise to a standard deviation
  // near 32768, so roughly a third of the samples clip. The clip path is therefore compared as
  // well as the plain sum.
  std::vector<double> h(400);
  std::uniform_real_distribution<float> tap(-0.15f, 0.15f);
  for (auto& v : h) v = tap(rng);
  SetTaps(h);
  LoadSignal(left, right, 16);
  view.FilterWave();

  std::vector<double> outL(left.size());
  std::vector<double> outR(left.size());
  const long long clipped = literal::FilterStereo(left.data(), right.data(), outL.data(),
                                                  outR.data(), 50'000, h.data(), 400, 16);
  // Comparing the bytes demands the same rounding as the literal loop, so a change in the order of
  // the additions can fail here.
  EXPECT_EQ(std::memcmp(view.m_outL.get(), outL.data(), outL.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(view.m_outR.get(), outR.data(), outR.size() * sizeof(double)), 0);
  EXPECT_EQ(view.m_passFacts.clippedSamples, clipped);
  EXPECT_GT(clipped, 0);
  EXPECT_EQ(view.m_filtered, 1);
}

TEST_F(ViewFilterTest, NoFramesGiveAThousandZerosAndSetTheFlag) {
  SetTaps({0.5, 0.5});
  LoadSignal({}, {}, 16);
  view.FilterWave();
  EXPECT_EQ(view.m_filtered, 1);
  // An empty signal still gets its buffers, made up of the margin alone.
  ASSERT_NE(view.m_outL, nullptr);
  ASSERT_NE(view.m_outR, nullptr);
  for (int j = 0; j < 1000; ++j) {
    ASSERT_EQ(view.m_outL[j], 0.0) << j;
    ASSERT_EQ(view.m_outR[j], 0.0) << j;
  }
  EXPECT_EQ(view.m_passFacts.clippedSamples, 0);
}

TEST_F(ViewFilterTest, EveryPassReplacesTheOutputBuffersAndTheClipCount) {
  SetTaps({2.0});
  LoadSignal({20000, 1}, {}, 16);
  view.FilterWave();
  const double* first = view.m_outL.get();
  EXPECT_EQ(view.m_passFacts.clippedSamples, 1);
  SetTaps({1.0});
  // SetTaps does not touch m_filtered, which is still 1 from the first pass.
  view.m_filtered = 0;
  view.FilterWave();
  // The addresses are sure to differ only if the new buffer exists before the old one is freed.
  EXPECT_NE(view.m_outL.get(), first);
  EXPECT_EQ(view.m_outL[0], 20000.0);
  EXPECT_EQ(view.m_passFacts.clippedSamples, 0);
}

TEST_F(ViewFilterTest, WaitCursorOnlyForLongSignals) {
  // The work grows with frames times taps: 100 * 400 is 40,000 products, 44,100 * 400 is
  // 17,640,000. The first must stay below the point where the cursor appears, the second above it.
  SetTaps(std::vector<double>(400, 0.001));
  LoadSignal(std::vector<double>(100), {}, 16);
  view.FilterWave();
  EXPECT_EQ(host.waitCursorMax, 0);

  LoadSignal(std::vector<double>(44'100), {}, 16);
  view.FilterWave();
  EXPECT_EQ(host.waitCursorMax, 1);
  EXPECT_EQ(host.waitCursorDepth, 0);
}

// The virtual memory the process has mapped now [bytes], from the kernel.
long long MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  // Reads word by word; the word after "VmSize:" is the size in KiB.
  while (status >> key) {
    if (key == "VmSize:") {
      long long kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return -1;
}

// Holds the address space of the process to a few hundred MiB more than it
// has mapped, so that a large allocation fails, and lifts the limit again.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(long long headroom) {
    m_ok = getrlimit(RLIMIT_AS, &m_saved) == 0;
    const long long mapped = MappedBytes();
    if (!m_ok || mapped < 0) {
      m_ok = false;
      return;
    }
    rlimit limited = m_saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without privileges.
    limited.rlim_cur = static_cast<rlim_t>(mapped + headroom);
    m_ok = setrlimit(RLIMIT_AS, &limited) == 0;
  }
  ~AddressSpaceLimit() {
    if (m_ok) setrlimit(RLIMIT_AS, &m_saved);
  }
  bool ok() const { return m_ok; }

 private:
  rlimit m_saved{};
  // True only when the old limit was read, the mapped size was found and the new limit was set;
  // otherwise the destructor has nothing to restore.
  bool m_ok = false;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Compilers without __has_feature could not parse the call, so it stands in an #if of its own
// inside the check that it exists.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST_F(ViewFilterTest, OutputThatCannotBeHadIsToldOncePerSignalAndNothingBreaks) {
  if (kSanitized) GTEST_SKIP() << "sanitizers reserve address space of their own";
  SetTaps({1.0});
  LoadSignal({1, 2, 3}, {}, 16);
  {
    AddressSpaceLimit limit(256LL << 20);
    ASSERT_TRUE(limit.ok());
    // 100 million frames need 800 MB per output channel.
    view.m_frameCount = 100'000'000;
    // The input buffers still hold three frames, so the pass has to give up before it reads them
    // at the new count.
    view.FilterWave();
    EXPECT_EQ(view.m_filtered, 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("メモリ"), std::string::npos);

    // Every paint tries again, but tells only once.
    view.FilterWave();
    view.FilterWave();
    EXPECT_EQ(view.m_filtered, 0);
    EXPECT_EQ(host.messages.size(), 1u);

    // A new signal that is too long is told about again.
    view.m_frameCount = 3;
    // Allocating the input marks a new signal and makes the message due again. It runs with the
    // small count so that it succeeds under the limit.
    ASSERT_TRUE(view.AllocInputBuffers());
    view.m_frameCount = 100'000'000;
    view.FilterWave();
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.waitCursorDepth, 0);
  }
  view.m_frameCount = 3;
  // The second AllocInputBuffers replaced the input and nothing has filled it since, so the
  // samples 1, 2, 3 are put in again.
  for (int j = 0; j < 3; ++j) view.m_inL[j] = j + 1;
  view.FilterWave();
  EXPECT_EQ(view.m_filtered, 1);
  EXPECT_EQ(view.m_outL[2], 3.0);
  EXPECT_EQ(host.messages.size(), 2u);
}

}  // namespace
