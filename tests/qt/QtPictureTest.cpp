// The screen as a picture: the PNG is the screen's own paint pixel for
// pixel, the SVG drawn back by Qt's own renderer matches it, and the PDF is
// one page of the window's size.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <optional>

#include "fw/scripted/ScriptedHost.h"
#include "qt/Fonts.h"
#include "qt/QtPicture.h"
#include "qt/QtSurface.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

class QtPicture : public ::testing::Test {
 protected:
  QtPicture() {
    const double taps[] = {0.1, 0.25, 0.3, 0.25, 0.1};
    view.TakeCoefficients(taps, "h.txt");
  }
  QImage Screen(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    fwqt::QtSurface surface(painter, fwqt::ScreenFont());
    view.OnDraw(surface);
    return image;
  }
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
};

TEST_F(QtPicture, PngIsTheScreenPixelForPixel) {
  for (const int mode : {0, 1}) {
    view.m_displayMode = mode;
    const std::optional<QByteArray> png =
        fwqt::PaintPicture(view, fw::PictureFormat::Png, 500, 400);
    ASSERT_TRUE(png);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(*png, "PNG"));
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), Screen(500, 400)) << mode;
  }
}

TEST_F(QtPicture, SvgDrawsWhatTheScreenShows) {
  const std::optional<QByteArray> svg = fwqt::PaintPicture(view, fw::PictureFormat::Svg, 640, 520);
  ASSERT_TRUE(svg);
  QSvgRenderer renderer(*svg);
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 640, 520));
  QImage drawn(640, 520, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    QPainter painter(&drawn);
    renderer.render(&painter);
  }
  // Lines and texts at the same places: few pixels differ by much
  // (antialiased edges, the dotted grid drawn by another hand).
  const QImage screen = Screen(640, 520);
  int differing = 0;
  for (int y = 0; y < 520; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (std::abs(qGray(drawn.pixel(x, y)) - qGray(screen.pixel(x, y))) > 100) ++differing;
    }
  }
  EXPECT_LT(differing, 640 * 520 / 50);
}

TEST_F(QtPicture, PdfIsOnePageOfTheWindowsSize) {
  const std::optional<QByteArray> pdf = fwqt::PaintPicture(view, fw::PictureFormat::Pdf, 640, 520);
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pdf->startsWith("%PDF-"));
  EXPECT_TRUE(pdf->contains("/MediaBox [0 0 640.000000 520.000000]"))
      << pdf->left(2000).toStdString();
  EXPECT_EQ(pdf->count("/MediaBox"), 1);
}

}  // namespace
