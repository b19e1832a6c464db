#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <memory>

#include "fw/scripted/RecordingSurface.h"
#include "qt/Fonts.h"
#include "qt/QtSurface.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// A white image with a painter and a surface over it, in the view's font.
class QtSurfaceTest : public ::testing::Test {
 protected:
  QImage image{200, 200, QImage::Format_RGB32};
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<fwqt::QtSurface> surface;

  void SetUp() override {
    image.fill(Qt::white);
    painter = std::make_unique<QPainter>(&image);
    surface = std::make_unique<fwqt::QtSurface>(*painter, fwqt::ScreenFont());
  }
  // Ends painting, so that the pixels can be read.
  const QImage& Finish() {
    surface.reset();
    painter->end();
    return image;
  }
  QRgb At(int x, int y) const { return image.pixel(x, y); }
};

TEST_F(QtSurfaceTest, DefaultPenDrawsBlackWithBothEndsAndNoAntialiasing) {
  surface->MoveTo(10, 10);
  surface->LineTo(20, 10);
  surface->MoveTo(30, 10);
  surface->LineTo(40, 15);  // a slanted line: no grey pixels around it
  Finish();
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(At(x, 10), qRgb(0, 0, 0)) << x;
  EXPECT_EQ(At(9, 10), kWhite);
  EXPECT_EQ(At(21, 10), kWhite);
  EXPECT_EQ(At(10, 9), kWhite);
  EXPECT_EQ(At(10, 11), kWhite);
  for (int y = 5; y < 20; ++y) {
    for (int x = 25; x < 45; ++x) {
      const QRgb p = At(x, y);
      EXPECT_TRUE(p == kWhite || p == qRgb(0, 0, 0)) << x << "," << y;
    }
  }
}

TEST_F(QtSurfaceTest, SolidPenDrawsInItsColourAndSelectingBackRestoresTheOld) {
  const fw::PenHandle red = surface->CreatePen(fw::PS_SOLID, 1, 255);
  const fw::PenHandle kept = surface->SelectPen(red);
  EXPECT_EQ(kept, 0);
  surface->MoveTo(10, 20);
  surface->LineTo(10, 40);
  EXPECT_EQ(surface->SelectPen(kept), red);
  surface->DeletePen(red);
  surface->MoveTo(20, 20);
  surface->LineTo(20, 40);
  Finish();
  for (int y = 20; y <= 40; ++y) EXPECT_EQ(At(10, y), qRgb(255, 0, 0)) << y;
  EXPECT_EQ(At(20, 30), qRgb(0, 0, 0));
}

TEST_F(QtSurfaceTest, DottedPenAlternatesOnePixelOnOneOff) {
  const fw::PenHandle dot = surface->CreatePen(fw::PS_DOT, 1, 6579300);
  surface->SelectPen(dot);
  surface->MoveTo(10, 50);
  surface->LineTo(110, 50);
  surface->MoveTo(150, 10);
  surface->LineTo(150, 110);
  surface->SelectPen(0);
  surface->DeletePen(dot);
  Finish();
  const QRgb grey = qRgb(100, 100, 100);
  for (int i = 0; i <= 100; ++i) {
    EXPECT_EQ(At(10 + i, 50), i % 2 == 0 ? grey : kWhite) << "x " << 10 + i;
    EXPECT_EQ(At(150, 10 + i), i % 2 == 0 ? grey : kWhite) << "y " << 10 + i;
  }
}

TEST_F(QtSurfaceTest, UnknownPenIsRefusedAndTheCurrentOneStays) {
  const fw::PenHandle green = surface->CreatePen(fw::PS_SOLID, 1, 65280);
  surface->SelectPen(green);
  EXPECT_EQ(surface->SelectPen(99), green);
  surface->MoveTo(5, 5);
  surface->LineTo(15, 5);
  surface->SelectPen(0);
  surface->DeletePen(green);
  Finish();
  EXPECT_EQ(At(10, 5), qRgb(0, 255, 0));
}

TEST_F(QtSurfaceTest, TextIsPlacedByTheTopLeftOfItsCell) {
  surface->TextOut(40, 60, "HHHH");
  Finish();
  int top = 200, bottom = -1, left = 200, right = -1;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (qGray(At(x, y)) < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  // The cell is 16 high and each half-width glyph 8 wide; the capital H
  // stands on the baseline, some way below the cell's top.
  EXPECT_GE(top, 60);
  EXPECT_LE(top, 66);
  EXPECT_LE(bottom, 60 + 14);
  EXPECT_GE(bottom, 60 + 11);
  EXPECT_GE(left, 40);
  EXPECT_LE(left, 42);
  EXPECT_LE(right, 40 + 32);
  EXPECT_GE(right, 40 + 28);
}

TEST_F(QtSurfaceTest, TextIsBlackWhateverPenIsSelected) {
  const fw::PenHandle red = surface->CreatePen(fw::PS_SOLID, 1, 255);
  surface->SelectPen(red);
  surface->TextOut(40, 60, "HHHH");
  surface->MoveTo(10, 100);
  surface->LineTo(20, 100);
  surface->SelectPen(0);
  surface->DeletePen(red);
  Finish();
  int black = 0;
  for (int y = 60; y < 76; ++y) {
    for (int x = 40; x < 72; ++x) {
      const QRgb p = At(x, y);
      EXPECT_EQ(qRed(p), qGreen(p)) << x << "," << y;  // no tint of red
      if (p == qRgb(0, 0, 0)) ++black;
    }
  }
  EXPECT_GT(black, 20);
  EXPECT_EQ(At(15, 100), qRgb(255, 0, 0));  // the pen is still the line's
}

TEST_F(QtSurfaceTest, DefaultFontIsDescribedInLogicalUnits) {
  const fw::LogFont font = surface->GetCurrentFont();
  EXPECT_EQ(font.height, 16);
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.weight, 400);
  EXPECT_TRUE(font.fixedPitch);
  EXPECT_EQ(font.faceName, "IPAGothic");
}

struct FontCase {
  int height, width;
  double glyphWidth;  // advance of a half-width glyph
};

class QtSurfaceFont : public QtSurfaceTest, public ::testing::WithParamInterface<FontCase> {};

// A font made from a description has glyph cells `height` units high and
// half-width glyphs `width` units wide; width 0 keeps the font's own.
TEST_P(QtSurfaceFont, FontFromDescriptionHasItsHeightAndWidth) {
  const FontCase c = GetParam();
  fw::LogFont description = surface->GetCurrentFont();
  description.height = c.height;
  description.width = c.width;
  const fw::FontHandle font = surface->CreateFontIndirect(description);
  ASSERT_NE(font, 0);
  const fw::FontHandle kept = surface->SelectFont(font);
  EXPECT_EQ(surface->GetCurrentFont(), description);
  const QFontMetricsF metrics(painter->font());
  EXPECT_EQ(painter->font().pixelSize(), c.height);
  EXPECT_NEAR(metrics.horizontalAdvance(QLatin1Char('0')), c.glyphWidth, 0.05);
  EXPECT_EQ(painter->font().family(), QStringLiteral("IPAGothic"));
  surface->SelectFont(kept);
  surface->DeleteFont(font);
  EXPECT_EQ(surface->GetCurrentFont().height, 16);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtSurfaceFont,
                         ::testing::Values(FontCase{12, 6, 6.0}, FontCase{16, 8, 8.0},
                                           FontCase{20, 0, 10.0}, FontCase{12, 12, 12.0},
                                           FontCase{24, 6, 6.0}));

TEST_F(QtSurfaceTest, DeletingTheSelectedFontFallsBackToTheDefault) {
  fw::LogFont description = surface->GetCurrentFont();
  description.height = 30;
  const fw::FontHandle font = surface->CreateFontIndirect(description);
  surface->SelectFont(font);
  surface->DeleteFont(font);
  EXPECT_EQ(surface->GetCurrentFont().height, 16);
  EXPECT_EQ(painter->font().pixelSize(), 16);
}

// The page mapping of printing: window 100 x 50 onto viewport 550 x 350,
// so one logical unit is 5.5 device pixels across and 7 down.
TEST_F(QtSurfaceTest, AnisotropicMappingScalesEachAxis) {
  EXPECT_EQ(surface->SetMapMode(fw::MM_ANISOTROPIC), fw::MM_TEXT);
  surface->SetWindowOrg(0, 0);
  surface->SetWindowExt(100, 50);
  surface->SetViewportOrg(0, 0);
  surface->SetViewportExt(550, 350);
  surface->MoveTo(10, 10);
  surface->LineTo(30, 10);  // device (55, 70) to (165, 70)
  surface->MoveTo(4, 2);
  surface->LineTo(4, 20);  // device (22, 14) to (22, 140)
  Finish();
  EXPECT_EQ(At(55, 70), qRgb(0, 0, 0));
  EXPECT_EQ(At(110, 70), qRgb(0, 0, 0));
  EXPECT_EQ(At(165, 70), qRgb(0, 0, 0));
  EXPECT_EQ(At(110, 10), kWhite);
  EXPECT_EQ(At(170, 70), kWhite);
  EXPECT_EQ(At(22, 14), qRgb(0, 0, 0));
  EXPECT_EQ(At(22, 140), qRgb(0, 0, 0));
  EXPECT_EQ(At(22, 150), kWhite);
  // A mapping that enlarges both axes draws a thin pen one logical unit
  // wide, as a page does: 5.5 device pixels across this vertical line.
  EXPECT_EQ(At(24, 80), qRgb(0, 0, 0));
  EXPECT_EQ(At(27, 80), kWhite);
}

// A mapping that shrinks keeps thin pens one device pixel wide, so that no
// line thins away.
TEST_F(QtSurfaceTest, ShrinkingMappingKeepsCosmeticPens) {
  surface->SetMapMode(fw::MM_ANISOTROPIC);
  surface->SetWindowExt(2, 2);
  surface->SetViewportExt(1, 1);
  surface->MoveTo(40, 20);
  surface->LineTo(40, 200);  // device x 20, y 10 to 100
  Finish();
  EXPECT_EQ(At(20, 50), qRgb(0, 0, 0));
  EXPECT_EQ(At(21, 50), kWhite);
  EXPECT_EQ(At(19, 50), kWhite);
}

TEST_F(QtSurfaceTest, TextModeKeepsOnlyTheOrigins) {
  surface->SetWindowExt(1, 2);  // ignored in MM_TEXT
  surface->SetViewportExt(10, 10);
  surface->SetViewportOrg(50, 60);
  surface->SetWindowOrg(10, 0);
  surface->MoveTo(10, 0);
  surface->LineTo(20, 0);  // device (50, 60) to (60, 60)
  Finish();
  EXPECT_EQ(At(50, 60), qRgb(0, 0, 0));
  EXPECT_EQ(At(60, 60), qRgb(0, 0, 0));
  EXPECT_EQ(At(61, 60), kWhite);
  EXPECT_EQ(At(60, 61), kWhite);
}

TEST_F(QtSurfaceTest, ZeroExtentIsRefused) {
  surface->SetMapMode(fw::MM_ANISOTROPIC);
  surface->SetWindowExt(10, 10);
  surface->SetViewportExt(20, 20);
  surface->SetWindowExt(0, 10);  // kept: 10 x 10
  surface->MoveTo(5, 5);
  surface->LineTo(5, 5);  // device (10, 10)
  Finish();
  EXPECT_EQ(At(10, 10), qRgb(0, 0, 0));
}

// The rules both backends keep for their callers: selecting gives back the
// object selected before, the current font is described as created, and a
// released font leaves the default in place.
template <class Backend>
class SurfaceContract : public ::testing::Test {
 protected:
  QImage image{50, 50, QImage::Format_RGB32};
  QPainter painter{&image};
  std::unique_ptr<fw::Surface> surface = Backend::Make(painter);
};

struct Recording {
  static std::unique_ptr<fw::Surface> Make(QPainter&) {
    return std::make_unique<fw::scripted::RecordingSurface>();
  }
};
struct Qt {
  static std::unique_ptr<fw::Surface> Make(QPainter& painter) {
    return std::make_unique<fwqt::QtSurface>(painter, fwqt::ScreenFont());
  }
};

using Backends = ::testing::Types<Recording, Qt>;
TYPED_TEST_SUITE(SurfaceContract, Backends);

TYPED_TEST(SurfaceContract, SelectingGivesBackThePreviousPen) {
  fw::Surface& s = *this->surface;
  const fw::PenHandle a = s.CreatePen(fw::PS_DOT, 1, 1);
  const fw::PenHandle b = s.CreatePen(fw::PS_SOLID, 1, 2);
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(s.SelectPen(a), 0);
  EXPECT_EQ(s.SelectPen(b), a);
  EXPECT_EQ(s.SelectPen(0), b);
  s.DeletePen(a);
  s.DeletePen(b);
}

TYPED_TEST(SurfaceContract, ViewFontIsTheDefaultAndFontsDescribeThemselves) {
  fw::Surface& s = *this->surface;
  const fw::LogFont screen = s.GetCurrentFont();
  EXPECT_EQ(screen.height, 16);
  EXPECT_EQ(screen.width, 8);
  EXPECT_EQ(screen.faceName, "IPAGothic");
  fw::LogFont print = screen;
  print.height = 12;
  print.width = 6;
  const fw::FontHandle font = s.CreateFontIndirect(print);
  EXPECT_EQ(s.SelectFont(font), 0);
  EXPECT_EQ(s.GetCurrentFont(), print);
  EXPECT_EQ(s.SelectFont(0), font);
  EXPECT_EQ(s.GetCurrentFont(), screen);
  s.SelectFont(font);
  s.DeleteFont(font);
  EXPECT_EQ(s.GetCurrentFont(), screen);
}

TYPED_TEST(SurfaceContract, MapModeGivesBackThePreviousMode) {
  fw::Surface& s = *this->surface;
  EXPECT_EQ(s.SetMapMode(fw::MM_ANISOTROPIC), fw::MM_TEXT);
  EXPECT_EQ(s.SetMapMode(fw::MM_TEXT), fw::MM_ANISOTROPIC);
}

}  // namespace
