// The framework's view and document: the view paints the client area and
// prints; the document of this program holds nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fw/Host.h"
#include "fw/Surface.h"

namespace fw {

// Keys that a view may take for itself while it has the focus.
enum class Key { Left, Right, PageUp, PageDown, Home, End, Backspace, Plus, Minus };

// The modifier keys held with a mouse button or a turn of the wheel.
enum Modifier : unsigned { kNoModifier = 0, kShift = 1, kControl = 2 };

enum class MouseButton { Left, Right };

// The client area's size [pixels] at which a view opens: the size its
// screens were laid out for.
inline constexpr int kClientWidth = 640;
inline constexpr int kClientHeight = 520;

// What a command's menu item or a status pane shows, asked of the view
// before it is shown: whether the item can be chosen, and a pane's text.
struct CmdUi {
  bool enabled = true;
  std::string text;
  // A check item's mark; none for the other items.
  std::optional<bool> checked;
  // Whether the item is in its menu; none for items that always are.
  std::optional<bool> visible;
};

// The view's horizontal scroll bar; positions 0..max, a page and a line in
// the same units.
struct ScrollBarState {
  bool shown = false;
  int max = 0;
  int page = 1;
  int line = 1;
  int pos = 0;
};

class Document {
 public:
  virtual ~Document() = default;
  virtual bool OnNewDocument() { return true; }
};

class View {
 public:
  explicit View(Host& host) : m_host(host) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Host& GetHost() const { return m_host; }
  void SetDocument(Document* document) { m_document = document; }
  Document* GetDocumentBase() const { return m_document; }

  // Paints the client area or a printed page.
  virtual void OnDraw(Surface& surface) = 0;

  // Routes a command to the view's table; false when it has no entry.
  virtual bool OnCmdMsg(int id) {
    (void)id;
    return false;
  }

  // Printing steps, in the order the framework calls them.
  virtual bool OnPreparePrinting(PrintInfo& info) { return DoPreparePrinting(info); }
  virtual void OnBeginPrinting(Surface& surface, PrintInfo& info) {
    (void)surface;
    (void)info;
  }
  // The base page step paints the page with OnDraw.
  virtual void OnPrint(Surface& surface, PrintInfo& info) {
    (void)info;
    OnDraw(surface);
  }
  virtual void OnEndPrinting(Surface& surface, PrintInfo& info) {
    (void)surface;
    (void)info;
  }

  // The standard print preparation: the print dialog, unless previewing or
  // printing directly.
  bool DoPreparePrinting(PrintInfo& info) { return m_host.DoPreparePrinting(info); }

  // The framework's standard print, direct-print and preview commands.
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();

  void Invalidate(bool erase = true) { m_host.InvalidateView(erase); }

  // Input from the view's window, in client coordinates (logical units).
  // The mouse moved to (x, y) or left the view.
  virtual void OnMouseMove(int x, int y) { (void)x, (void)y; }
  virtual void OnMouseLeave() {}
  // A key or a turn of the mouse wheel (notches: positive away from the
  // user); false when the view does not use it.
  virtual bool OnKeyDown(Key key) {
    (void)key;
    return false;
  }
  virtual bool OnMouseWheel(int notches) {
    (void)notches;
    return false;
  }
  // The same turn with the mouse at (x, y) and the modifiers held
  // (Modifier bits); without a modifier it is OnMouseWheel's.
  virtual bool OnMouseWheelAt(int notches, int x, int y, unsigned modifiers) {
    (void)x, (void)y;
    return modifiers == kNoModifier && OnMouseWheel(notches);
  }
  // A mouse button pressed or released at (x, y), with the modifiers held;
  // a double click of the left button (after its first press and release).
  virtual bool OnButtonDown(MouseButton button, int x, int y, unsigned modifiers) {
    (void)button, (void)x, (void)y, (void)modifiers;
    return false;
  }
  virtual bool OnButtonUp(MouseButton button, int x, int y, unsigned modifiers) {
    (void)button, (void)x, (void)y, (void)modifiers;
    return false;
  }
  virtual bool OnDoubleClick(int x, int y) {
    (void)x, (void)y;
    return false;
  }
  // The client area became cx by cy pixels; the next paint fills it.
  virtual void OnSize(int cx, int cy) { (void)cx, (void)cy; }
  // The horizontal scroll bar: its state, and the user moved it to `pos`.
  virtual ScrollBarState GetHScrollState() const { return {}; }
  virtual void OnHScroll(int pos) { (void)pos; }
  // Files dropped on the window or named on the command line, in order.
  virtual void OnDropFiles(const std::vector<std::string>& paths) { (void)paths; }
  // Fills in the user interface of command or pane `id`; false when the
  // view has nothing to say about it (it then stays enabled and empty).
  virtual bool OnUpdateCmdUi(int id, CmdUi& ui) {
    (void)id, (void)ui;
    return false;
  }

 private:
  void RunPrint(PrintInfo info);

  Host& m_host;
  Document* m_document = nullptr;
};

}  // namespace fw
