// The view painted for real: CTapwrightView::OnDraw on a QtSurface over a
// white image of the window's size. Set TAPWRIGHT_SAVE_PICTURES to a folder
// to keep each picture as a PNG file for looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>

#include "fw/scripted/ScriptedHost.h"
#include "qt/Fonts.h"
#include "qt/QtSurface.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGridGrey = qRgb(100, 100, 100);
const QRgb kReferenceGrey = qRgb(50, 50, 50);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kPurple = qRgb(200, 0, 255);
const QRgb kBlue = qRgb(0, 0, 255);

class ViewPixels : public ::testing::Test {
 protected:
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
  QImage image{640, 520, QImage::Format_RGB32};

  // A single tap of 1.0: 0 dB and 0 rad at every point. The response arrays
  // hold the same already, so the picture is known whatever computes them.
  void LoadUnitFilter() {
    view.m_coeff[0] = 1.0;
    view.m_tapCount = 1;
    view.m_coeffLoaded = 1;
    view.m_gainDb.fill(0.0);
    view.m_phase.fill(0.0);
  }
  // A 16-bit signal, already filtered by the unit filter.
  void LoadSignal(int frames) {
    view.m_frameCount = frames;
    view.m_ampFullScale = 10000;
    view.m_inL = AllocateZeroedSamples(static_cast<std::size_t>(frames));
    view.m_inR = AllocateZeroedSamples(static_cast<std::size_t>(frames));
    view.m_outL = AllocateZeroedSamples(static_cast<std::size_t>(frames) + 1000);
    view.m_outR = AllocateZeroedSamples(static_cast<std::size_t>(frames) + 1000);
    view.m_inAllocated = view.m_outAllocated = 1;
    for (int j = 0; j < frames; ++j) {
      view.m_inL[j] = view.m_outL[j] = (j % 100 < 50) ? 5000.0 : -5000.0;
    }
    view.m_waveLoaded = 1;
    view.m_filtered = 1;
  }
  void Paint(const char* name) {
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      fwqt::QtSurface surface(painter, fwqt::ScreenFont());
      view.OnDraw(surface);
    }
    if (const char* folder = std::getenv("TAPWRIGHT_SAVE_PICTURES")) {
      QDir().mkpath(QString::fromLocal8Bit(folder));
      image.save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
    }
  }
  QRgb At(int x, int y) const { return image.pixel(x, y); }
  // Whether any pixel darker than mid-grey lies in the rectangle.
  bool HasInk(int x1, int y1, int x2, int y2) const {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (qGray(At(x, y)) < 128) return true;
      }
    }
    return false;
  }
};

TEST_F(ViewPixels, StartScreenHasItsFourLinesAtFifty) {
  Paint("start");
  for (int y : {50, 80, 110, 140}) EXPECT_TRUE(HasInk(50, y, 150, y + 15)) << y;
  EXPECT_FALSE(HasInk(0, 0, 639, 45));
  EXPECT_FALSE(HasInk(0, 0, 48, 519));
  EXPECT_FALSE(HasInk(0, 160, 639, 519));
}

TEST_F(ViewPixels, ResponseScreenFrameGridAndCurves) {
  LoadUnitFilter();
  Paint("response");
  // The frame in the default pen, (100, 60) to (460, 300).
  for (int x : {101, 200, 333, 459}) {
    EXPECT_EQ(At(x, 60), kBlack) << x;
    EXPECT_EQ(At(x, 300), kBlack) << x;
  }
  for (int y : {61, 150, 250, 299}) {
    EXPECT_EQ(At(100, y), kBlack) << y;
    EXPECT_EQ(At(460, y), kBlack) << y;
  }
  EXPECT_EQ(At(460, 300), kBlack);  // the corner is closed
  // Dotted grid rows every 20 and columns every 36, dots from the left and
  // top edges on.
  EXPECT_EQ(At(102, 80), kGridGrey);
  EXPECT_EQ(At(103, 80), kWhite);
  EXPECT_EQ(At(136, 62), kGridGrey);
  EXPECT_EQ(At(136, 63), kWhite);
  EXPECT_EQ(At(424, 290), kGridGrey);
  // The middle reference line over the grid column at 280.
  EXPECT_EQ(At(280, 150), kReferenceGrey);
  EXPECT_EQ(At(280, 151), kWhite);
  // 0 dB on the reference line at 100, 0 rad on the phase base line at 200,
  // from the left edge to x = 458.
  for (int x : {101, 250, 458}) {
    EXPECT_EQ(At(x, 100), kRed) << x;
    EXPECT_EQ(At(x, 200), kGreen) << x;
  }
  EXPECT_EQ(At(459, 100), kWhite);
  // Legend marks.
  EXPECT_EQ(At(250, 30), kRed);
  EXPECT_EQ(At(360, 30), kGreen);
  // Labels: "Phase [rad]" above the right end, the frequencies below.
  EXPECT_TRUE(HasInk(450, 32, 540, 47));
  EXPECT_TRUE(HasInk(420, 310, 500, 325));
  EXPECT_FALSE(HasInk(101, 61, 135, 79));  // an empty grid cell
}

// Two taps of 0.5, a low-pass whose response the paint computes itself: at
// point 90 (a quarter of the sampling frequency, x = 280) the gain is
// -3.01 dB, 6 units below the reference line, and the phase -0.786 rad,
// 20 units below its base line.
TEST_F(ViewPixels, ResponseScreenOfATwoTapAverage) {
  view.m_coeff[0] = 0.5;
  view.m_coeff[1] = 0.5;
  view.m_tapCount = 2;
  view.m_coeffLoaded = 1;
  Paint("response-average");
  EXPECT_EQ(At(100, 100), kRed);
  EXPECT_EQ(At(280, 106), kRed);
  EXPECT_EQ(At(280, 220), kGreen);
  EXPECT_EQ(At(280, 105), kWhite);
  EXPECT_EQ(At(280, 107), kWhite);
  // At point 179 the gain has fallen to -41.7 dB: 83 units down, at 183.
  EXPECT_EQ(At(458, 183), kRed);
  EXPECT_EQ(At(459, 183), kWhite);
}

TEST_F(ViewPixels, CoefficientScreenBoxAndTrace) {
  LoadUnitFilter();
  view.m_coeff[1] = -0.5;
  view.m_tapCount = 2;
  view.m_displayMode = 1;
  Paint("coefficients");
  for (int x : {150, 499}) {
    EXPECT_EQ(At(x, 60), kBlack) << x;
    EXPECT_EQ(At(x, 260), kBlack) << x;
  }
  EXPECT_EQ(At(500, 100), kBlack);
  EXPECT_EQ(At(102, 110), kGridGrey);
  EXPECT_EQ(At(103, 110), kWhite);
  // h[0] = 1 at the top edge, h[1] = -0.5 at 210, then the zero axis.
  EXPECT_EQ(At(100, 61), kPurple);  // the first segment leaves the top edge
  EXPECT_EQ(At(104, 210), kPurple);
  EXPECT_EQ(At(300, 160), kPurple);
  EXPECT_EQ(At(496, 160), kPurple);
  EXPECT_EQ(At(497, 160), kWhite);
}

TEST_F(ViewPixels, WaveScreenBoxesAndTraces) {
  LoadUnitFilter();
  LoadSignal(2000);
  view.m_displayMode = 2;
  Paint("waves");
  for (int b : {120, 370}) {
    // Dotted green frame and axis, from the left edge on.
    EXPECT_EQ(At(82, b - 100), kGreen);
    EXPECT_EQ(At(83, b - 100), kWhite);
    EXPECT_EQ(At(580, b - 98), kGreen);
    EXPECT_EQ(At(580, b - 97), kWhite);
    // +5000 at b - 50 for samples 0..49, -5000 at b + 50 from sample 50.
    EXPECT_EQ(At(100, b - 50), kBlue) << b;
    EXPECT_EQ(At(150, b + 50), kBlue) << b;
    // The step from sample 49 to 50 crosses the axis.
    EXPECT_TRUE(At(129, b) == kBlue || At(130, b) == kBlue) << b;
    EXPECT_EQ(At(579, b + 50), kBlue) << b;   // sample 499
    EXPECT_EQ(At(580, b + 50), kGreen) << b;  // the right edge, not the trace
    EXPECT_EQ(At(581, b + 50), kWhite) << b;
  }
  EXPECT_TRUE(HasInk(280, 30, 350, 45));    // "Input Wave"
  EXPECT_TRUE(HasInk(280, 280, 360, 295));  // "Output Wave"
}

TEST_F(ViewPixels, PromptWithoutASignal) {
  LoadUnitFilter();
  view.m_displayMode = 2;
  Paint("prompt");
  EXPECT_TRUE(HasInk(50, 110, 200, 125));
  EXPECT_FALSE(HasInk(0, 0, 639, 105));
  EXPECT_FALSE(HasInk(0, 130, 639, 519));
}

// At twice the layout's size the whole client is drawn at scale 2: the
// frame, the grid and the curves of every frequency screen stand at twice
// their default positions, within a pixel. Each ink pixel of the default
// picture has its colour within a pixel of twice its place, and each of
// the large picture (but the dots of the dotted lines) within a pixel of
// half its place.
class ScaledPixels : public ViewPixels, public ::testing::WithParamInterface<int> {
 protected:
  QImage PaintAt(int width, int height, const char* name) {
    view.OnSize(width, height);
    image = QImage(width, height, QImage::Format_RGB32);
    Paint(name);
    return image;
  }
  static bool HasColourNear(const QImage& img, int x, int y, QRgb colour) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < img.width() && py < img.height() &&
            img.pixel(px, py) == colour) {
          return true;
        }
      }
    }
    return false;
  }
};

TEST_P(ScaledPixels, FramesGridsAndCurvesStandAtTwiceTheirPlaces) {
  // A gentle low-pass without a zero on the unit circle and with a real
  // part that stays positive (no jump of the phase): the curves of 180 and
  // 360 points then lie within a pixel of each other.
  const double taps[] = {0.7, 0.2, 0.1};
  for (int n = 0; n < 3; ++n) view.m_coeff[static_cast<std::size_t>(n)] = taps[n];
  view.m_tapCount = 3;
  view.m_coeffLoaded = 1;
  view.m_displayMode = GetParam();
  const std::string name = "scaled-" + std::to_string(GetParam());
  const QImage small = PaintAt(640, 520, (name + "-1").c_str());
  const QImage large = PaintAt(1280, 1040, (name + "-2").c_str());
  // The box of the frequency screens, frame included; the labels stand
  // outside it.
  const int x0 = 100, y0 = 60, x1 = 460, y1 = 300;
  int checked = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const QRgb c = small.pixel(x, y);
      if (c == kWhite) continue;
      ++checked;
      EXPECT_TRUE(HasColourNear(large, 2 * x, 2 * y, c)) << x << "," << y;
    }
  }
  EXPECT_GT(checked, 2000);
  for (int y = 2 * y0; y <= 2 * y1 + 1; ++y) {
    for (int x = 2 * x0; x <= 2 * x1 + 1; ++x) {
      const QRgb c = large.pixel(x, y);
      // A dotted line's dots are two pixels long at scale 2, so half of
      // one may show beside a line that covers the dot at scale 1.
      if (c == kWhite || c == kGridGrey || c == kReferenceGrey) continue;
      // Half of a line two pixels wide may show beside the frame that
      // covers it at scale 1.
      EXPECT_TRUE(HasColourNear(small, x / 2, y / 2, c) || small.pixel(x / 2, y / 2) == kBlack)
          << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FrequencyScreens, ScaledPixels,
                         ::testing::Values(0, CTapwrightView::kModePhase,
                                           CTapwrightView::kModeDelay));

}  // namespace
