#include "qt/QtPrinting.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "qt/Fonts.h"
#include "qt/QtSurface.h"

namespace fwqt {

namespace {

// The resolution is a property of the job, not of the printer's own
// default: Qt picks 1200 dpi for PDF files and the printer's resolution
// elsewhere, which would change the size of the picture.
void PrepareResolution(QPrinter& printer) {
  if (printer.resolution() != kPrintResolution) printer.setResolution(kPrintResolution);
}

void PaintPages(fw::View& view, fw::PrintInfo& info, QPrinter& printer, QPainter& painter) {
  const QFont font = ScreenFont();
  {
    QtSurface surface(painter, font, true);
    view.OnBeginPrinting(surface, info);
  }
  for (int page = info.minPage; page <= info.maxPage; ++page) {
    if (page > info.minPage) printer.newPage();
    info.currentPage = page;
    QtSurface surface(painter, font, true);
    view.OnPrint(surface, info);
  }
  QtSurface surface(painter, font, true);
  view.OnEndPrinting(surface, info);
}

// A painter that begins on a printer starts with the default pen and
// brush, but tells the printer's engine only of what changes: the engine
// of a printer used before still holds the last pen of the job before (the
// PDF engine would fill the next texts in its red). Changing both and back
// hands the engine the defaults with the first drawing. A fresh engine has
// them already, and is left alone: its page stays as it always was.
void StartFromDefaults(QPainter& painter) {
  const QPen pen = painter.pen();
  const QBrush brush = painter.brush();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::SolidPattern);
  painter.setPen(pen);
  painter.setBrush(brush);
}

}  // namespace

bool PrintView(fw::View& view, fw::PrintInfo& info, QPrinter& printer, bool printedBefore) {
  PrepareResolution(printer);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  if (printedBefore) StartFromDefaults(painter);
  PaintPages(view, info, printer, painter);
  // The end writes out what the printer still holds (a PDF file's tail).
  return painter.end();
}

std::unique_ptr<QPrintPreviewDialog> MakePrintPreviewDialog(fw::View& view,
                                                            const fw::PrintInfo& info,
                                                            QPrinter& printer, QWidget* parent) {
  PrepareResolution(printer);
  auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
  fw::PrintInfo pageInfo = info;
  pageInfo.preview = true;
  QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                   [&view, pageInfo](QPrinter* target) {
                     fw::PrintInfo job = pageInfo;
                     PrintView(view, job, *target);
                   });
  return dialog;
}

void ShowPrintPreview(fw::View& view, const fw::PrintInfo& info, QPrinter& printer,
                      QWidget* parent) {
  MakePrintPreviewDialog(view, info, printer, parent)->exec();
}

void ShowPrintPreview(fw::View& view, QPrinter& printer, QWidget* parent) {
  fw::PrintInfo info;
  info.preview = true;
  ShowPrintPreview(view, info, printer, parent);
}

}  // namespace fwqt
