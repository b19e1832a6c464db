// The widget that shows an fw::View: every paint fills the whole area white
// (the erase) and lets the view draw on a QtSurface in the screen font,
// without antialiasing. Resizing costs nothing beyond that paint.
#pragma once

#include <QSize>
#include <QWidget>

#include "fw/Host.h"

class QPainter;
class QPrinter;

namespace fw {
class View;
}

namespace fwqt {

// Erases the painter's device white and paints the view on it in the
// screen font.
void PaintView(QPainter& painter, const QRect& area, fw::View& view);

// The print job and the print preview of the view on `printer`.
void PrintViewPages(fw::View& view, fw::PrintInfo& info, QPrinter& printer);
void ShowViewPrintPreview(fw::View& view, QPrinter& printer, QWidget* parent);

class ViewWidget : public QWidget {
  Q_OBJECT

 public:
  // The view must outlive the widget.
  explicit ViewWidget(fw::View& view, QWidget* parent = nullptr);

  // A client area in which the whole picture shows.
  QSize sizeHint() const override { return QSize(640, 520); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  fw::View& m_view;
};

}  // namespace fwqt
