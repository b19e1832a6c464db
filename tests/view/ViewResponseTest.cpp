// The view's frequency response: its own taps, the grid's value of pi, and
// the first 360 entries of the arrays it is given.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "dsp/FreqResponse.h"
#include "dsp/LiteralLoops.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

TEST(ViewResponseTest, FillsTheFirst360EntriesFromItsTapsAndLeavesTheRest) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view(host);
  view.m_coeff[0] = 0.5;
  view.m_coeff[1] = 0.5;
  view.m_coeff[2] = 7.0;  // beyond m_tapCount: must not count
  view.m_tapCount = 2;
  std::array<double, 400> gain;
  std::array<double, 400> phase;
  gain.fill(123.0);
  phase.fill(-456.0);
  view.CalcFreqResponse(gain.data(), phase.data());

  std::array<double, 400> expectedGain{};
  std::array<double, 400> expectedPhase{};
  literal::FrequencyResponse(view.m_coeff.data(), 2, view.m_pi, expectedGain.data(),
                             expectedPhase.data());
  // Bit patterns, so that -0.0, NaN payloads and infinities compare exactly.
  const std::size_t used = dsp::kResponsePoints * sizeof(double);
  EXPECT_EQ(std::memcmp(gain.data(), expectedGain.data(), used), 0);
  EXPECT_EQ(std::memcmp(phase.data(), expectedPhase.data(), used), 0);
  for (std::size_t i = dsp::kResponsePoints; i < gain.size(); ++i) {
    ASSERT_EQ(gain[i], 123.0) << i;
    ASSERT_EQ(phase[i], -456.0) << i;
  }
}

}  // namespace
