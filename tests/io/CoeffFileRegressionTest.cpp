// Findings of the sanitizer builds and the fuzzers in the coefficient
// reader, one test each; their inputs are under fuzz/regressions/coeff.
#include <gtest/gtest.h>

#include <string_view>

#include "io/CoeffFile.h"

namespace {

// UndefinedBehaviorSanitizer: the in-memory reader passed the view's null
// pointer to memcpy for an empty text.
TEST(CoeffFileRegression, EmptyViewWithoutStorageReadsNothing) {
  const io::CoeffParseResult r = io::ParseCoefficients(std::string_view{});
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.stop, io::CoeffStop::EndOfText);
  for (double h : r.values) EXPECT_EQ(h, 0.0);
}

}  // namespace
