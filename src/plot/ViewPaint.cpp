// Paint dispatch and printing.
#include "view/TapwrightView.h"

void CTapwrightView::OnDraw(fw::Surface& surface) { (void)surface; }

// The result of DoPreparePrinting is handed back unchanged as the answer to the caller.
bool CTapwrightView::OnPreparePrinting(fw::PrintInfo& info) { return DoPreparePrinting(info); }

void CTapwrightView::OnBeginPrinting(fw::Surface& surface, fw::PrintInfo& info) {
  (void)surface;
  (void)info;
}

void CTapwrightView::OnPrint(fw::Surface& surface, fw::PrintInfo& info) {
  // Whatever reaches the page comes from the base class; the begin and end handlers here neither
  // acquire nor release anything.
  fw::View::OnPrint(surface, info);
}

void CTapwrightView::OnEndPrinting(fw::Surface& surface, fw::PrintInfo& info) {
  (void)surface;
  (void)info;
}
