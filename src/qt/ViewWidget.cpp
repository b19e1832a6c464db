#include "qt/ViewWidget.h"

#include <QPainter>
#include <QPaintEvent>

#include "fw/View.h"
#include "qt/Fonts.h"

namespace fwqt {

void PaintView(QPainter& painter, const QRect& area, fw::View& view) {
  painter.fillRect(area, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(ScreenFont());
  (void)view;
}

void PrintViewPages(fw::View& view, fw::PrintInfo& info, QPrinter& printer) {
  (void)view;
  (void)info;
  (void)printer;
}

void ShowViewPrintPreview(fw::View& view, QPrinter& printer, QWidget* parent) {
  (void)view;
  (void)printer;
  (void)parent;
}

ViewWidget::ViewWidget(fw::View& view, QWidget* parent) : QWidget(parent), m_view(view) {
  // The paint covers every pixel itself; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void ViewWidget::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  PaintView(painter, rect(), m_view);
}

}  // namespace fwqt
