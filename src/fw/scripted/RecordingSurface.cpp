/*
 * Stands in for a real drawing surface by writing each call to a text log and keeping lines and
 * texts as structured items. Pens and fonts live in maps keyed by handle, and the current
 * selection decides which attributes a drawn item copies. A broken rule is noted as a fault and
 * the call still goes through, so a test can inspect everything afterwards. Coordinates are stored
 * as passed, since mapping calls are logged but not applied.
 */
#include "fw/scripted/RecordingSurface.h"

namespace fw::scripted {

namespace {
// Puts a blank before each value, so a call's name joins directly: "moveto" with 100 and 60 gives
// "moveto 100 60".
std::string Join(std::initializer_list<long long> values) {
  std::string out;
  for (long long v : values) {
    out += ' ';
    out += std::to_string(v);
  }
  return out;
}
}  // namespace

RecordingSurface::RecordingSurface(LogFont defaultFont) : m_defaultFont(std::move(defaultFont)) {}

LogFont RecordingSurface::DefaultFont() {
  LogFont font;
  font.height = 16;
  font.width = 8;
  font.fixedPitch = true;
  font.faceName = "IPAGothic";
  return font;
}

PenHandle RecordingSurface::CreatePen(int style, int width, Color color) {
  // Handles start at 1 and are not reused, so 0 stays free for the default pen and a stale handle
  // is recognised as unknown.
  const PenHandle handle = m_nextPen++;
  m_pens[handle] = PenInfo{style, width, color};
  m_log.push_back("pen.create" + Join({style, width, color}) + " =" + std::to_string(handle));
  return handle;
}

PenHandle RecordingSurface::SelectPen(PenHandle pen) {
  if (pen != 0 && !m_pens.count(pen)) Fault("select of unknown pen " + std::to_string(pen));
  const PenHandle before = m_selectedPen;
  m_selectedPen = pen;
  m_log.push_back("pen.select" + Join({pen}) + " =" + std::to_string(before));
  return before;
}

void RecordingSurface::DeletePen(PenHandle pen) {
  if (!m_pens.count(pen)) Fault("delete of unknown pen " + std::to_string(pen));
  // The selection is left on the deleted handle; later lines then find no such pen and are
  // recorded with the default one.
  if (pen == m_selectedPen) Fault("delete of selected pen " + std::to_string(pen));
  m_pens.erase(pen);
  m_log.push_back("pen.delete" + Join({pen}));
}

void RecordingSurface::MoveTo(int x, int y) {
  m_x = x;
  m_y = y;
  m_log.push_back("moveto" + Join({x, y}));
}

void RecordingSurface::LineTo(int x, int y) {
  PenInfo pen;  // the default pen: solid, width 1, black
  if (m_selectedPen != 0) {
    auto it = m_pens.find(m_selectedPen);
    if (it != m_pens.end()) pen = it->second;
  }
  // The pen is copied by value, so the segment keeps its attributes after the pen is deleted.
  m_segments.push_back(Segment{m_x, m_y, x, y, pen});
  m_x = x;
  m_y = y;
  m_log.push_back("lineto" + Join({x, y}));
}

void RecordingSurface::TextOut(int x, int y, std::string_view text) {
  // Stores the font in effect now, so later selections don't alter texts already recorded.
  m_texts.push_back(TextItem{x, y, std::string(text), GetCurrentFont()});
  m_log.push_back("text" + Join({x, y}) + " " + std::string(text));
}

int RecordingSurface::SetMapMode(int mode) {
  const int before = m_mapMode;
  m_mapMode = mode;
  m_log.push_back("mapmode" + Join({mode}) + " =" + std::to_string(before));
  return before;
}

void RecordingSurface::SetWindowOrg(int x, int y) { m_log.push_back("windoworg" + Join({x, y})); }
void RecordingSurface::SetWindowExt(int cx, int cy) { m_log.push_back("windowext" + Join({cx, cy})); }
void RecordingSurface::SetViewportOrg(int x, int y) { m_log.push_back("viewportorg" + Join({x, y})); }
void RecordingSurface::SetViewportExt(int cx, int cy) {
  m_log.push_back("viewportext" + Join({cx, cy}));
}

LogFont RecordingSurface::GetCurrentFont() const {
  if (m_selectedFont != 0) {
    auto it = m_fonts.find(m_selectedFont);
    if (it != m_fonts.end()) return it->second;
  }
  return m_defaultFont;
}

FontHandle RecordingSurface::CreateFontIndirect(const LogFont& font) {
  const FontHandle handle = m_nextFont++;
  m_fonts[handle] = font;
  m_log.push_back("font.create" + Join({font.height, font.width}) + " " + font.faceName + " =" +
                  std::to_string(handle));
  return handle;
}

FontHandle RecordingSurface::SelectFont(FontHandle font) {
  if (font != 0 && !m_fonts.count(font)) Fault("select of unknown font " + std::to_string(font));
  const FontHandle before = m_selectedFont;
  m_selectedFont = font;
  m_log.push_back("font.select" + Join({font}) + " =" + std::to_string(before));
  return before;
}

void RecordingSurface::DeleteFont(FontHandle font) {
  if (!m_fonts.count(font)) Fault("delete of unknown font " + std::to_string(font));
  // A selected font may be released: the surface then falls back to its
  // default font, as a page surface does when it is discarded.
  if (font == m_selectedFont) m_selectedFont = 0;
  m_fonts.erase(font);
  m_log.push_back("font.delete" + Join({font}));
}

// Drops what was recorded but keeps live pens and fonts, the selections, the position, the mapping
// mode and the handle counters, so drawing can go on with handles already held.
void RecordingSurface::Clear() {
  m_log.clear();
  m_segments.clear();
  m_texts.clear();
  m_faults.clear();
}

}  // namespace fw::scripted
