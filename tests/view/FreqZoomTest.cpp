// The window's scale and the zoom of the frequency screens through the
// view: the paint's mapping at other client sizes, the point counts, the
// mouse and keys of the zoom, what resets it, the gain range set from the
// plot, and the logarithmic axis item.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dsp/FreqResponse.h"
#include "fw/Format.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "plot/FreqRange.h"
#include "plot/Readout.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using fw::scripted::RecordingSurface;

constexpr int kX0 = 100, kY0 = 60;
constexpr fw::Color kGainColor = 255;

class FreqZoom : public ::testing::Test {
 protected:
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};

  void SetUp() override {
    const std::vector<double> taps = {0.25, 0.5, 0.25, 0.1, -0.05};
    view.TakeCoefficients(taps, "test");
  }

  RecordingSurface Paint() {
    RecordingSurface surface;
    view.OnDraw(surface);
    return surface;
  }
  static std::vector<fw::scripted::Segment> Gain(const RecordingSurface& s) {
    std::vector<fw::scripted::Segment> out;
    for (const auto& seg : s.Segments()) {
      if (seg.pen.color == kGainColor && seg.pen.style == fw::PS_SOLID && seg.y1 != 30) {
        out.push_back(seg);
      }
    }
    return out;
  }
  static std::string TextAt(const RecordingSurface& s, int x, int y) {
    for (const auto& t : s.Texts()) {
      if (t.x == x && t.y == y) return t.text;
    }
    return "<none>";
  }
  void Drag(int x1, int x2, unsigned modifiers = fw::kNoModifier, int y1 = 150, int y2 = 150) {
    ASSERT_TRUE(view.OnButtonDown(fw::MouseButton::Left, x1, y1, modifiers));
    ASSERT_TRUE(view.OnButtonUp(fw::MouseButton::Left, x2, y2, modifiers));
  }
};

TEST_F(FreqZoom, AtTheDefaultSizeThePaintSetsNoMapping) {
  const RecordingSurface s = Paint();
  for (const std::string& call : s.Log()) {
    EXPECT_NE(call.rfind("mapmode", 0), 0u) << call;
    EXPECT_NE(call.rfind("viewportext", 0), 0u) << call;
  }
  EXPECT_EQ(Gain(s).size(), 179u);
}

TEST_F(FreqZoom, ALargerClientIsDrawnAtItsScaleWithMorePoints) {
  view.OnSize(1280, 1040);
  const RecordingSurface s = Paint();
  std::string mapping;
  for (const std::string& call : s.Log()) {
    if (call.find("map") != std::string::npos || call.find("ext") != std::string::npos) {
      mapping += call + ";";
    }
  }
  EXPECT_NE(mapping.find("640"), std::string::npos) << mapping;
  EXPECT_NE(mapping.find("1280"), std::string::npos) << mapping;
  // M = 360 points, one unit apart, from x0 to x0 + 359.
  const auto gain = Gain(s);
  ASSERT_EQ(gain.size(), 359u);
  EXPECT_EQ(gain.front().x1, kX0);
  EXPECT_EQ(gain.back().x2, kX0 + 359);
  // The mouse's device pixels are halved into the layout's units.
  view.OnMouseMove(2 * (kX0 + 180), 2 * (kY0 + 100));
  ASSERT_TRUE(view.m_study.mouse);
  EXPECT_EQ(view.m_study.mouse->first, kX0 + 180);
}

TEST_F(FreqZoom, AnExplicitWholeRangeIsTheDefault) {
  const RecordingSurface before = Paint();
  view.ZoomFreqTo(0.0, view.m_nyquist);  // no change: the same range
  const RecordingSurface after = Paint();
  EXPECT_EQ(before.Log(), after.Log());
  EXPECT_TRUE(view.m_freqZoom.back.empty());
}

TEST_F(FreqZoom, ADragChoosesTheRangeAndTheLabelsFollow) {
  Drag(kX0 + 36, kX0 + 180);  // 1102.5 .. 5512.5 Hz
  EXPECT_DOUBLE_EQ(view.m_freqLo, 1102.5);
  EXPECT_DOUBLE_EQ(view.m_freqHi, 5512.5);
  ASSERT_FALSE(host.invalidations.empty());
  const RecordingSurface s = Paint();
  EXPECT_EQ(TextAt(s, kX0 - 50, kY0 + 250), fw::Format("%10.3f", 1102.5));
  EXPECT_EQ(TextAt(s, kX0 + 140, kY0 + 250), fw::Format("%10.3f", 3307.5));
  EXPECT_EQ(TextAt(s, kX0 + 320, kY0 + 250), fw::Format("%10.3f", 5512.5));
  // 180 points 2 units apart, as today's.
  const auto gain = Gain(s);
  ASSERT_EQ(gain.size(), 179u);
  EXPECT_EQ(gain[1].x1, kX0 + 2);
}

TEST_F(FreqZoom, TheReadoutGivesTheNearestPointWithItsOwnGain) {
  Drag(kX0 + 36, kX0 + 180);
  // Point 45 of 180 at x0 + 90.
  const double f = 1102.5 + (5512.5 - 1102.5) * 45 / 180;
  const double w = 2 * M_PI * f / view.m_fs;
  double gain = 0, phase = 0;
  dsp::FrequencyResponseAt(view.m_coeff.data(), view.m_tapCount, &w, 1, &gain, &phase);
  EXPECT_EQ(view.ReadoutAt(kX0 + 90, kY0 + 100), plot::FreqReadout(f, gain, phase));
  EXPECT_EQ(view.ReadoutAt(kX0 + 91, kY0 + 100), plot::FreqReadout(f, gain, phase));
}

TEST_F(FreqZoom, BackHomeAndDoubleClickUndoTheZooms) {
  Drag(kX0 + 36, kX0 + 180);
  Drag(kX0, kX0 + 180);
  EXPECT_DOUBLE_EQ(view.m_freqLo, 1102.5);
  EXPECT_DOUBLE_EQ(view.m_freqHi, 3307.5);
  EXPECT_TRUE(view.OnKeyDown(fw::Key::Backspace));
  EXPECT_DOUBLE_EQ(view.m_freqHi, 5512.5);
  EXPECT_TRUE(view.OnButtonDown(fw::MouseButton::Right, 0, 0, fw::kNoModifier));
  EXPECT_EQ(view.m_freqHi, view.m_nyquist);
  Drag(kX0 + 36, kX0 + 180);
  EXPECT_TRUE(view.OnKeyDown(fw::Key::Home));
  EXPECT_EQ(view.m_freqLo, 0.0);
  EXPECT_EQ(view.m_freqHi, view.m_nyquist);
  Drag(kX0 + 36, kX0 + 180);
  EXPECT_TRUE(view.OnDoubleClick(kX0 + 50, kY0 + 50));
  EXPECT_EQ(view.m_freqHi, view.m_nyquist);
  EXPECT_TRUE(view.m_freqZoom.back.empty());
}

TEST_F(FreqZoom, ControlWheelZoomsAroundTheMouse) {
  ASSERT_TRUE(view.OnMouseWheelAt(1, kX0 + 90, kY0 + 100, fw::kControl));
  EXPECT_DOUBLE_EQ(view.m_freqHi - view.m_freqLo, view.m_nyquist / 2);
  EXPECT_NEAR(view.m_freqLo + (view.m_freqHi - view.m_freqLo) / 4, view.m_nyquist / 4, 1e-9);
  // A plain turn is not the zoom's.
  EXPECT_FALSE(view.OnMouseWheelAt(1, kX0 + 90, kY0 + 100, fw::kNoModifier));
}

TEST_F(FreqZoom, ANewSamplingFrequencyOrReadResetsTheRange) {
  Drag(kX0 + 36, kX0 + 180);
  view.SetSamplingFrequency(view.m_fs);  // the same one: kept
  EXPECT_DOUBLE_EQ(view.m_freqLo, 1102.5);
  view.SetSamplingFrequency(8000.0);
  EXPECT_EQ(view.m_freqLo, 0.0);
  EXPECT_EQ(view.m_freqHi, 4000.0);
  EXPECT_TRUE(view.m_freqZoom.back.empty());
}

TEST_F(FreqZoom, ShiftDragSetsTheRangesDialogValues) {
  // Rows 100 (0 dB) to 160 (-30 dB) of the default gain scale.
  Drag(kX0 + 50, kX0 + 50, fw::kShift, kY0 + 40, kY0 + 100);
  EXPECT_DOUBLE_EQ(view.m_freqYMax, 25.0);
  EXPECT_DOUBLE_EQ(view.m_freqYOffset, -5.0);
  EXPECT_EQ(view.m_freqLo, 0.0);  // the frequency range stays
  // The ranges dialog shows them, and undo brings the old ones back.
  view.OnEditUndo();
  EXPECT_EQ(view.m_freqYMax, 100.0);
  EXPECT_EQ(view.m_freqYOffset, 0.0);
  // Shift+wheel zooms the gain around the mouse's row: 0 dB stays at row 100.
  ASSERT_TRUE(view.OnMouseWheelAt(1, kX0 + 50, kY0 + 40, fw::kShift));
  EXPECT_DOUBLE_EQ(view.m_freqYMax, 50.0);
  EXPECT_DOUBLE_EQ(view.m_freqYOffset, 0.0);
}

TEST_F(FreqZoom, TheLogItemIsACheckItemThatDrawsTheDecades) {
  fw::CmdUi ui;
  ASSERT_TRUE(view.OnUpdateCmdUi(ID_DRAW_LOG_FREQ, ui));
  EXPECT_EQ(ui.checked, false);
  ASSERT_TRUE(view.OnCmdMsg(ID_DRAW_LOG_FREQ));
  ASSERT_TRUE(view.OnUpdateCmdUi(ID_DRAW_LOG_FREQ, ui));
  EXPECT_EQ(ui.checked, true);
  const RecordingSurface s = Paint();
  // 1 kHz lies two decades above 11.025 Hz: 240 units from the left edge.
  const int x1k = kX0 + static_cast<int>(360 * std::log10(1000 / 11.025) / 3);
  EXPECT_EQ(TextAt(s, x1k - 8, kY0 + 250), "1k");
  // The read-out at a point of the log grid.
  const double f = plot::FreqRangePoints(view.FreqRangeNow(), 180)[60];
  const double w = 2 * M_PI * f / view.m_fs;
  double gain = 0, phase = 0;
  dsp::FrequencyResponseAt(view.m_coeff.data(), view.m_tapCount, &w, 1, &gain, &phase);
  EXPECT_EQ(view.ReadoutAt(kX0 + 120, kY0 + 100), plot::FreqReadout(f, gain, phase));
}

TEST_F(FreqZoom, TheAnalysisScreensShowTheZoomedRange) {
  ASSERT_TRUE(view.OnCmdMsg(ID_DRAW_PHASE));
  Drag(kX0 + 36, kX0 + 180);
  const std::vector<double> f = view.AnalysisFreqs(1.0);
  ASSERT_EQ(f.size(), 180u);
  EXPECT_DOUBLE_EQ(f.front(), 1102.5);
  EXPECT_DOUBLE_EQ(f[90], 1102.5 + 4410.0 / 2);
  EXPECT_EQ(view.AnalysisFreqs(2.0).size(), 360u);
}

TEST_F(FreqZoom, TheSpectrumScreensZoomAsTheOthers) {
  for (int mode : {CTapwrightView::kModeSpectrum, CTapwrightView::kModeSpectrumWindow}) {
    view.m_displayMode = mode;
    view.ResetFreqZoom();
    Drag(kX0 + 36, kX0 + 180);
    EXPECT_DOUBLE_EQ(view.m_freqLo, 1102.5) << mode;
    EXPECT_TRUE(view.OnKeyDown(fw::Key::Backspace));
    EXPECT_EQ(view.m_freqHi, view.m_nyquist);
  }
}

TEST_F(FreqZoom, TheWaveScreenKeepsItsOwnKeysAndButtons) {
  view.m_displayMode = 1;  // the coefficients: no frequency axis
  EXPECT_FALSE(view.OnButtonDown(fw::MouseButton::Left, kX0 + 10, kY0 + 10, fw::kNoModifier));
  EXPECT_FALSE(view.OnKeyDown(fw::Key::Backspace));
  // Ctrl+wheel there is the coefficient screen's own (its widening), never
  // a frequency zoom.
  const plot::FreqRange before = view.FreqRangeNow();
  EXPECT_TRUE(view.OnMouseWheelAt(1, kX0 + 10, kY0 + 10, fw::kControl));
  EXPECT_EQ(view.FreqRangeNow().lo, before.lo);
  EXPECT_EQ(view.FreqRangeNow().hi, before.hi);
}

}  // namespace
