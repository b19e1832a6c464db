// The drawing surface of the Qt backend: fw::Surface over a QPainter, for
// the view widget, printed pages and preview pages.
//
// Logical units are device pixels until a mapping mode says otherwise
// (MM_TEXT: origins only; MM_ANISOTROPIC: device = (logical - window origin)
// * viewport extent / window extent + viewport origin, each axis on its own).
// Lines are drawn without antialiasing, with both end points included. On
// the screen, pens of width 0 or 1 are cosmetic, one device pixel wide
// whatever the mapping; a dotted pen (PS_DOT) is one pixel on, one pixel
// off. On a printed page (printing), and on the screen while the mapping
// enlarges both axes (a window drawn larger than its layout), they are one
// logical unit wide and a dot is one unit long, so that lines scale with
// the mapping like everything else and weigh what they weigh at one pixel
// a unit. Wider pens are
// solid and as wide as their width in logical units. Texts are placed by the
// top-left corner of their character cell: the baseline lies the font's
// ascent below y. Texts are black whatever pen is selected.
//
// Fonts are described by fw::LogFont: height and width in logical units
// (the glyph cell height, and the width of a half-width glyph), weight
// 1..1000 (400 normal, 700 bold), face name. A font created from a
// description is a QFont of that pixel size in logical units, stretched so
// that its half-width glyphs are `width` units wide.
//
// The surface leaves the painter's lifetime to its owner; it sets the
// painter's pen, font and mapping as the calls ask.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QSize>
#include <map>

#include "fw/Surface.h"

namespace fwqt {

class QtSurface : public fw::Surface {
 public:
  // painter: active on its device. font: the surface's default font, the one
  // current until another is selected (the view's font). printing: what
  // IsPrinting() answers.
  QtSurface(QPainter& painter, const QFont& font, bool printing = false);
  ~QtSurface() override = default;
  QtSurface(const QtSurface&) = delete;
  QtSurface& operator=(const QtSurface&) = delete;

  fw::PenHandle CreatePen(int style, int width, fw::Color color) override;
  fw::PenHandle SelectPen(fw::PenHandle pen) override;
  void DeletePen(fw::PenHandle pen) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, std::string_view text) override;
  int SetMapMode(int mode) override;
  void SetWindowOrg(int x, int y) override;
  void SetWindowExt(int cx, int cy) override;
  void SetViewportOrg(int x, int y) override;
  void SetViewportExt(int cx, int cy) override;
  fw::LogFont GetCurrentFont() const override;
  fw::FontHandle CreateFontIndirect(const fw::LogFont& font) override;
  fw::FontHandle SelectFont(fw::FontHandle font) override;
  void DeleteFont(fw::FontHandle font) override;
  bool IsPrinting() const override { return m_printing; }

  // The Qt pen of a pen description on the screen.
  static QPen MakePen(int style, int width, fw::Color color);
  // The same on a printed page when `printing`: thin pens and their dots
  // are one logical unit, scaled by the page's mapping.
  static QPen MakePen(int style, int width, fw::Color color, bool printing);
  // The description of `font` as drawn on `device` (null: the screen).
  static fw::LogFont Describe(const QFont& font, const QPaintDevice* device);
  // The Qt font of a description; attributes the description leaves open
  // (a face name or height of 0 or empty) come from `base`.
  static QFont MakeFont(const fw::LogFont& description, const QFont& base);

 private:
  struct FontEntry {
    fw::LogFont description;
    QFont font;
  };

  struct PenSpec {
    int style;
    int width;
    fw::Color color;
  };

  void ApplyFont(const QFont& font);
  void ApplyMapping();
  void ApplyPen();
  // Whether thin pens are one logical unit wide: on paper, and where the
  // mapping enlarges both axes.
  bool LogicalPens() const;

  QPainter& m_painter;
  const bool m_printing;
  const QFont m_defaultFont;
  const fw::LogFont m_defaultDescription;

  std::map<fw::PenHandle, PenSpec> m_pens;
  PenSpec m_currentPen{fw::PS_SOLID, 1, 0};  // what the painter draws with
  fw::PenHandle m_nextPen = 1;
  fw::PenHandle m_selectedPen = 0;

  std::map<fw::FontHandle, FontEntry> m_fonts;
  fw::FontHandle m_nextFont = 1;
  fw::FontHandle m_selectedFont = 0;
  double m_ascent = 0.0;  // of the current font [logical units]

  QPoint m_position;
  int m_mapMode = fw::MM_TEXT;
  QPoint m_windowOrg;
  QSize m_windowExt{1, 1};
  QPoint m_viewportOrg;
  QSize m_viewportExt{1, 1};
};

}  // namespace fwqt
