#include "qt/QtPicture.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "qt/Fonts.h"
#include "qt/QtSurface.h"

namespace fwqt {

namespace {

// The paint of the client area: white, no antialiasing, the view's font.
void PaintOn(QPaintDevice& device, fw::View& view, int width, int height) {
  QPainter painter(&device);
  painter.fillRect(0, 0, width, height, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  QtSurface surface(painter, ScreenFont());
  view.OnDraw(surface);
}

// Qt writes the drawing's size in millimetres, rounded, so that a browser
// may make 800 pixels 801; the size in pixels is the window's exactly.
void ExactPixelSize(QByteArray& svg, int width, int height) {
  const qsizetype start = svg.indexOf("<svg width=\"");
  const qsizetype heightAt = svg.indexOf(" height=\"", start);
  const qsizetype end = heightAt < 0 ? -1 : svg.indexOf('"', heightAt + 9);
  if (start < 0 || end < 0) return;
  svg.replace(
      start, end + 1 - start,
      QStringLiteral("<svg width=\"%1px\" height=\"%2px\"").arg(width).arg(height).toUtf8());
}

}  // namespace

std::optional<QByteArray> PaintPicture(fw::View& view, fw::PictureFormat format, int width,
                                       int height) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  switch (format) {
    case fw::PictureFormat::Png: {
      QImage image(width, height, QImage::Format_RGB32);
      if (image.isNull()) return std::nullopt;
      PaintOn(image, view, width, height);
      if (!image.save(&buffer, "PNG")) return std::nullopt;
      break;
    }
    case fw::PictureFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(QSize(width, height));
      svg.setViewBox(QRect(0, 0, width, height));
      svg.setTitle(QStringLiteral("Tapwright"));
      // At 96 dpi a browser draws one unit as one CSS pixel.
      svg.setResolution(96);
      PaintOn(svg, view, width, height);
      buffer.close();
      ExactPixelSize(bytes, width, height);
      return bytes;
    }
    case fw::PictureFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setResolution(72);
      pdf.setPageSize(
          QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf.setCreator(QStringLiteral("Tapwright"));
      PaintOn(pdf, view, width, height);
      break;
    }
  }
  buffer.close();
  if (bytes.isEmpty()) return std::nullopt;
  return bytes;
}

}  // namespace fwqt
