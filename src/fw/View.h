// The framework's view and document: the view paints the client area and
// prints; the document of this program holds nothing.
#pragma once

#include "fw/Host.h"
#include "fw/Surface.h"

namespace fw {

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
  virtual bool OnCmdMsg(int id) { (void)id; return false; }
  // Whether command `id` can be chosen now; the frame greys it otherwise.
  virtual bool IsCommandEnabled(int id) const { (void)id; return true; }

  // Printing steps, in the order the framework calls them.
  virtual bool OnPreparePrinting(PrintInfo& info) { return DoPreparePrinting(info); }
  virtual void OnBeginPrinting(Surface& surface, PrintInfo& info) { (void)surface; (void)info; }
  // The base page step paints the page with OnDraw.
  virtual void OnPrint(Surface& surface, PrintInfo& info) { (void)info; OnDraw(surface); }
  virtual void OnEndPrinting(Surface& surface, PrintInfo& info) { (void)surface; (void)info; }

  // The standard print preparation: the print dialog, unless previewing or
  // printing directly.
  bool DoPreparePrinting(PrintInfo& info) { return m_host.DoPreparePrinting(info); }

  // The framework's standard print, direct-print and preview commands.
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();

  void Invalidate(bool erase = true) { m_host.InvalidateView(erase); }

 private:
  void RunPrint(PrintInfo info);

  Host& m_host;
  Document* m_document = nullptr;
};

}  // namespace fw
