#include "qt/QtSurface.h"

#include <QColor>
#include <QFontMetricsF>
#include <QLatin1Char>
#include <QPaintDevice>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace fwqt {

namespace {

// The glyph a font's width is measured on: a half-width letter, as the
// platform's average character width is.
constexpr char kWidthGlyph = 'x';

int PixelHeight(const QFont& font, const QPaintDevice* device) {
  if (font.pixelSize() > 0) return font.pixelSize();
  const int dpi = device ? device->logicalDpiY() : 96;
  return static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
}

}  // namespace

QtSurface::QtSurface(QPainter& painter, const QFont& font, bool printing)
    : m_painter(painter),
      m_printing(printing),
      m_defaultFont(font),
      m_defaultDescription(Describe(font, painter.device())) {
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setViewTransformEnabled(false);
  m_painter.setBrush(Qt::NoBrush);
  m_painter.setPen(MakePen(fw::PS_SOLID, 1, 0, m_printing));
  ApplyFont(m_defaultFont);
}

QPen QtSurface::MakePen(int style, int width, fw::Color color, bool printing) {
  if (!printing) return MakePen(style, width, color);
  // On paper a thin line is one logical unit wide and a dot one unit long,
  // so that they scale with the page's mapping as the rest of the picture
  // does: a line then weighs on the page what it weighs in the window (one
  // device pixel of a 600 dpi printer is lost on paper). The dots have flat
  // ends: square ends would fill the gaps between them.
  QPen pen = MakePen(style, width, color);
  if (width <= 1) {
    pen.setCosmetic(false);
    pen.setWidth(1);
    if (style == fw::PS_DOT) pen.setCapStyle(Qt::FlatCap);
  }
  return pen;
}

QPen QtSurface::MakePen(int style, int width, fw::Color color) {
  QPen pen(QColor(static_cast<int>(fw::RedOf(color)), static_cast<int>(fw::GreenOf(color)),
                  static_cast<int>(fw::BlueOf(color))));
  if (width <= 1) {
    pen.setCosmetic(true);
    pen.setWidth(1);
    // A dotted pen exists only as a thin one, as on the platform the
    // layouts were drawn for; wider pens are solid.
    if (style == fw::PS_DOT) pen.setDashPattern({1.0, 1.0});
  } else {
    pen.setCosmetic(false);
    pen.setWidth(width);
  }
  return pen;
}

fw::LogFont QtSurface::Describe(const QFont& font, const QPaintDevice* device) {
  fw::LogFont d;
  d.height = PixelHeight(font, device);
  QFont sized = font;
  sized.setPixelSize(std::max(d.height, 1));
  d.width = static_cast<int>(
      std::lround(QFontMetricsF(sized).horizontalAdvance(QLatin1Char(kWidthGlyph))));
  d.weight = font.weight();
  d.italic = font.italic();
  d.underline = font.underline();
  d.strikeOut = font.strikeOut();
  d.fixedPitch = font.fixedPitch();
  d.faceName = font.family().toStdString();
  return d;
}

QFont QtSurface::MakeFont(const fw::LogFont& description, const QFont& base) {
  QFont font = base;
  if (!description.faceName.empty()) font.setFamily(QString::fromStdString(description.faceName));
  const int height = std::abs(description.height);
  if (height > 0) font.setPixelSize(height);
  font.setWeight(static_cast<QFont::Weight>(
      std::clamp(description.weight > 0 ? description.weight : 400, 1, 1000)));
  font.setItalic(description.italic);
  font.setUnderline(description.underline);
  font.setStrikeOut(description.strikeOut);
  font.setFixedPitch(description.fixedPitch);
  font.setStretch(QFont::Unstretched);
  if (description.width > 0) {
    const double natural = QFontMetricsF(font).horizontalAdvance(QLatin1Char(kWidthGlyph));
    if (natural > 0.0) {
      const long stretch = std::lround(100.0 * description.width / natural);
      font.setStretch(static_cast<int>(std::clamp(stretch, 1L, 4000L)));
    }
  }
  return font;
}

void QtSurface::ApplyFont(const QFont& font) {
  m_painter.setFont(font);
  m_ascent = QFontMetricsF(font, m_painter.device()).ascent();
}

fw::PenHandle QtSurface::CreatePen(int style, int width, fw::Color color) {
  const fw::PenHandle handle = m_nextPen++;
  m_pens.emplace(handle, PenSpec{style, width, color});
  return handle;
}

fw::PenHandle QtSurface::SelectPen(fw::PenHandle pen) {
  const fw::PenHandle before = m_selectedPen;
  if (pen == 0) {
    m_currentPen = PenSpec{fw::PS_SOLID, 1, 0};
  } else {
    const auto it = m_pens.find(pen);
    if (it == m_pens.end()) return before;
    m_currentPen = it->second;
  }
  ApplyPen();
  m_selectedPen = pen;
  return before;
}

void QtSurface::ApplyPen() {
  m_painter.setPen(
      MakePen(m_currentPen.style, m_currentPen.width, m_currentPen.color, LogicalPens()));
}

bool QtSurface::LogicalPens() const {
  if (m_printing) return true;
  return m_mapMode == fw::MM_ANISOTROPIC &&
         std::abs(m_viewportExt.width()) > std::abs(m_windowExt.width()) &&
         std::abs(m_viewportExt.height()) > std::abs(m_windowExt.height());
}

void QtSurface::DeletePen(fw::PenHandle pen) {
  // A pen deleted while selected stays in the painter until the next
  // selection; the painter and the surface hold their own copies, so
  // nothing dangles.
  m_pens.erase(pen);
}

void QtSurface::MoveTo(int x, int y) { m_position = QPoint(x, y); }

void QtSurface::LineTo(int x, int y) {
  const QPoint to(x, y);
  m_painter.drawLine(m_position, to);
  m_position = to;
}

void QtSurface::TextOut(int x, int y, std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Qt draws text with the pen; the surface's texts have a colour of their
  // own (black), whatever pen the lines around them are drawn with.
  const QPen linePen = m_painter.pen();
  m_painter.setPen(QColor(Qt::black));
  m_painter.drawText(QPointF(x, y + m_ascent), s);
  m_painter.setPen(linePen);
}

int QtSurface::SetMapMode(int mode) {
  const int before = m_mapMode;
  m_mapMode = mode;
  ApplyMapping();
  return before;
}

void QtSurface::SetWindowOrg(int x, int y) {
  m_windowOrg = QPoint(x, y);
  ApplyMapping();
}

// A zero extent would divide by zero in the mapping: the platform refuses
// it, and so does this surface, keeping the extent it had.
void QtSurface::SetWindowExt(int cx, int cy) {
  if (cx == 0 || cy == 0) return;
  m_windowExt = QSize(cx, cy);
  ApplyMapping();
}

void QtSurface::SetViewportOrg(int x, int y) {
  m_viewportOrg = QPoint(x, y);
  ApplyMapping();
}

void QtSurface::SetViewportExt(int cx, int cy) {
  if (cx == 0 || cy == 0) return;
  m_viewportExt = QSize(cx, cy);
  ApplyMapping();
}

// Only the anisotropic mode scales; every other mode maps one logical unit
// to one device pixel and keeps only the two origins, as MM_TEXT does.
void QtSurface::ApplyMapping() {
  const bool scaled = m_mapMode == fw::MM_ANISOTROPIC;
  const QSize window = scaled ? m_windowExt : QSize(1, 1);
  const QSize viewport = scaled ? m_viewportExt : QSize(1, 1);
  m_painter.setWindow(m_windowOrg.x(), m_windowOrg.y(), window.width(), window.height());
  m_painter.setViewport(m_viewportOrg.x(), m_viewportOrg.y(), viewport.width(), viewport.height());
  // A thin line's width follows the mapping.
  ApplyPen();
}

fw::LogFont QtSurface::GetCurrentFont() const {
  if (m_selectedFont != 0) {
    const auto it = m_fonts.find(m_selectedFont);
    if (it != m_fonts.end()) return it->second.description;
  }
  return m_defaultDescription;
}

fw::FontHandle QtSurface::CreateFontIndirect(const fw::LogFont& font) {
  const fw::FontHandle handle = m_nextFont++;
  m_fonts.emplace(handle, FontEntry{font, MakeFont(font, m_defaultFont)});
  return handle;
}

fw::FontHandle QtSurface::SelectFont(fw::FontHandle font) {
  const fw::FontHandle before = m_selectedFont;
  if (font == 0) {
    ApplyFont(m_defaultFont);
  } else {
    const auto it = m_fonts.find(font);
    if (it == m_fonts.end()) return before;
    ApplyFont(it->second.font);
  }
  m_selectedFont = font;
  return before;
}

void QtSurface::DeleteFont(fw::FontHandle font) {
  // A selected font that is released leaves the surface with its default
  // font, as a page surface has once its fonts are gone.
  if (m_fonts.erase(font) > 0 && font == m_selectedFont) {
    m_selectedFont = 0;
    ApplyFont(m_defaultFont);
  }
}

}  // namespace fwqt
