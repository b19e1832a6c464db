// printf formats into a string sized by a first measuring call: the labels
// of the plots, the read-outs, the panes.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fw/Format.h"

namespace {

struct LabelCase {
  std::string text, expected;
};

class FormatTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(FormatTest, GivesTheWholeText) { EXPECT_EQ(GetParam().text, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTest,
    ::testing::Values(LabelCase{fw::Format("%10.3f", 5512.5), "  5512.500"},
                      LabelCase{fw::Format("%5.1f", 20.0), " 20.0"},
                      LabelCase{fw::Format("%7d", 10000), "  10000"},
                      LabelCase{fw::Format("%10.3f", 1e30), "1000000000000000019884624838656.000"},
                      LabelCase{fw::Format("%7.4f", std::numeric_limits<double>::infinity()),
                                "    inf"},
                      LabelCase{fw::Format("h[%d]", 350), "h[350]"},
                      LabelCase{fw::Format("0.00"), "0.00"}));

}  // namespace
