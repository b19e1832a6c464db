// The drawing surface the program paints on: a screen widget, a printed
// page, a preview page, or (in tests) a recorder.
//
// Units are logical units: one unit is one pixel on screen until a mapping
// mode says otherwise; x grows to the right, y downwards. A text position is
// the top-left corner of the text.
#pragma once

#include <string>
#include <string_view>

#include "fw/Types.h"

namespace fw {

// A pen or font created on a surface. 0 names the surface's default object
// (the default pen is solid, width 1, black).
using PenHandle = int;
using FontHandle = int;

constexpr int PS_SOLID = 0;
constexpr int PS_DOT = 2;

constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// The description of a font, as the platform's logical-font record holds it.
// height and width are in logical units; 0 means "the font's own".
struct LogFont {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = 128;  // Shift-JIS, the Japanese character set
  bool fixedPitch = false;
  std::string faceName;

  bool operator==(const LogFont&) const = default;
};

class Surface {
 public:
  virtual ~Surface() = default;

  // Pens: style PS_SOLID or PS_DOT, width in logical units (always 1 here),
  // colour packed RGB. Returns a handle > 0.
  virtual PenHandle CreatePen(int style, int width, Color color) = 0;
  // Selects a pen and returns the one selected before, for the caller to
  // select back when done.
  virtual PenHandle SelectPen(PenHandle pen) = 0;
  // Releases a pen's platform object. A selected pen must not be deleted.
  virtual void DeletePen(PenHandle pen) = 0;

  virtual void MoveTo(int x, int y) = 0;
  // A line from the current position to (x, y) with the selected pen; (x, y)
  // becomes the current position.
  virtual void LineTo(int x, int y) = 0;
  // UTF-8 text with its top-left corner at (x, y) in the current font.
  virtual void TextOut(int x, int y, std::string_view text) = 0;

  // Mapping, for printing. Returns the previous mapping mode.
  virtual int SetMapMode(int mode) = 0;
  virtual void SetWindowOrg(int x, int y) = 0;
  virtual void SetWindowExt(int cx, int cy) = 0;
  virtual void SetViewportOrg(int x, int y) = 0;
  virtual void SetViewportExt(int cx, int cy) = 0;

  // Fonts.
  virtual LogFont GetCurrentFont() const = 0;
  virtual FontHandle CreateFontIndirect(const LogFont& font) = 0;
  virtual FontHandle SelectFont(FontHandle font) = 0;
  virtual void DeleteFont(FontHandle font) = 0;

  virtual bool IsPrinting() const { return false; }
};

// A pen object that can be created, deleted and created again, and that
// releases what it still holds when it goes out of scope.
class Pen {
 public:
  explicit Pen(Surface& surface) : m_surface(surface) {}
  ~Pen() { DeleteObject(); }
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;

  // False when the pen already holds a platform object.
  bool CreatePen(int style, int width, Color color) {
    if (m_handle != 0) return false;
    m_handle = m_surface.CreatePen(style, width, color);
    return m_handle != 0;
  }
  bool DeleteObject() {
    if (m_handle == 0) return false;
    m_surface.DeletePen(m_handle);
    m_handle = 0;
    return true;
  }
  PenHandle Handle() const { return m_handle; }

 private:
  Surface& m_surface;
  PenHandle m_handle = 0;
};

// A font object, the same way.
class Font {
 public:
  explicit Font(Surface& surface) : m_surface(surface) {}
  ~Font() { DeleteObject(); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool CreateFontIndirect(const LogFont& font) {
    if (m_handle != 0) return false;
    m_handle = m_surface.CreateFontIndirect(font);
    return m_handle != 0;
  }
  bool DeleteObject() {
    if (m_handle == 0) return false;
    m_surface.DeleteFont(m_handle);
    m_handle = 0;
    return true;
  }
  FontHandle Handle() const { return m_handle; }

 private:
  Surface& m_surface;
  FontHandle m_handle = 0;
};

}  // namespace fw
