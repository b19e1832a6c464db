// Printing and print preview of a view on Qt's printer.
//
// A print job paints the view's pages through its printing steps: begin,
// one page step (OnPrint) per page from info.minPage to info.maxPage, end.
// Each page gets a fresh drawing surface over the printer, with the view's
// screen font as its current font and the default mapping; the view's page
// step sets its own scaling and print font. The printer runs at 600 dpi, at
// which the view's page scaling (5.5 device units per logical unit across,
// 7 down) makes its screen layout a picture of about six by six inches.
#pragma once

#include <memory>

#include "fw/Host.h"
#include "fw/View.h"

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace fwqt {

// Device pixels per inch of every print job.
inline constexpr int kPrintResolution = 600;

// Runs the view's printing steps on `printer` (a real printer or a PDF
// file). False when the printer could not be opened for painting (nothing
// was printed then) or could not finish the job. info.currentPage names the
// page being painted. printedBefore: `printer` has run a job before in this
// process; its paint engine still holds the pen of that job's last line,
// and this job first hands it the page's defaults (black text). A first
// job leaves the engine the defaults it was made with.
bool PrintView(fw::View& view, fw::PrintInfo& info, QPrinter& printer, bool printedBefore = false);

// A print-preview window whose pages are painted by the same steps, not yet
// shown. The window keeps its own copy of `info`.
std::unique_ptr<QPrintPreviewDialog> MakePrintPreviewDialog(fw::View& view,
                                                            const fw::PrintInfo& info,
                                                            QPrinter& printer, QWidget* parent);

// Shows the print preview modally and returns when it is closed.
void ShowPrintPreview(fw::View& view, const fw::PrintInfo& info, QPrinter& printer,
                      QWidget* parent);
void ShowPrintPreview(fw::View& view, QPrinter& printer, QWidget* parent);

}  // namespace fwqt
