// A surface that keeps every drawing call with its arguments, for tests and
// for checking a picture without a display.
//
// Log() gives one line per call, e.g.
//   "pen.create 2 1 6579300 =1"   style width colour, handle returned
//   "pen.select 1 =0"             handle, handle selected before
//   "pen.delete 1"
//   "moveto 100 60" / "lineto 460 60"
//   "text 100 60 Phase [rad]"
//   "mapmode 8 =1", "windoworg 0 0", "windowext 100 50",
//   "viewportorg 0 0", "viewportext 550 350"
//   "font.create 12 6 IPAGothic =1", "font.select 1 =0", "font.delete 1"
// Segments() gives the lines drawn, with the pen each was drawn with.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fw/Surface.h"

namespace fw::scripted {

struct PenInfo {
  int style = PS_SOLID;
  int width = 1;
  Color color = 0;
  bool operator==(const PenInfo&) const = default;
};

struct Segment {
  int x1, y1, x2, y2;
  PenInfo pen;
};

struct TextItem {
  int x, y;
  std::string text;
  LogFont font;
};

class RecordingSurface : public Surface {
 public:
  explicit RecordingSurface(LogFont defaultFont = DefaultFont());

  // The screen font the view paints with.
  static LogFont DefaultFont();

  PenHandle CreatePen(int style, int width, Color color) override;
  PenHandle SelectPen(PenHandle pen) override;
  void DeletePen(PenHandle pen) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, std::string_view text) override;
  int SetMapMode(int mode) override;
  void SetWindowOrg(int x, int y) override;
  void SetWindowExt(int cx, int cy) override;
  void SetViewportOrg(int x, int y) override;
  void SetViewportExt(int cx, int cy) override;
  LogFont GetCurrentFont() const override;
  FontHandle CreateFontIndirect(const LogFont& font) override;
  FontHandle SelectFont(FontHandle font) override;
  void DeleteFont(FontHandle font) override;
  bool IsPrinting() const override { return m_printing; }

  void SetPrinting(bool printing) { m_printing = printing; }

  const std::vector<std::string>& Log() const { return m_log; }
  const std::vector<Segment>& Segments() const { return m_segments; }
  const std::vector<TextItem>& Texts() const { return m_texts; }
  PenHandle SelectedPen() const { return m_selectedPen; }
  FontHandle SelectedFont() const { return m_selectedFont; }
  // Pens and fonts created and not yet deleted.
  int LivePens() const { return static_cast<int>(m_pens.size()); }
  int LiveFonts() const { return static_cast<int>(m_fonts.size()); }
  // Calls that broke the surface's rules (deleting a selected or unknown
  // pen, selecting a deleted one); empty when all went by the rules.
  const std::vector<std::string>& Faults() const { return m_faults; }
  void Clear();

 private:
  void Fault(std::string what) { m_faults.push_back(std::move(what)); }

  bool m_printing = false;
  std::vector<std::string> m_log;
  std::vector<Segment> m_segments;
  std::vector<TextItem> m_texts;
  std::vector<std::string> m_faults;
  std::map<PenHandle, PenInfo> m_pens;
  std::map<FontHandle, LogFont> m_fonts;
  LogFont m_defaultFont;
  PenHandle m_nextPen = 1;
  FontHandle m_nextFont = 1;
  PenHandle m_selectedPen = 0;
  FontHandle m_selectedFont = 0;
  int m_x = 0;
  int m_y = 0;
  int m_mapMode = MM_TEXT;
};

}  // namespace fw::scripted
