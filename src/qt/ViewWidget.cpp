#include "qt/ViewWidget.h"

#include <QPaintEvent>
#include <QPainter>

#include "fw/View.h"
#include "qt/Fonts.h"
#include "qt/QtSurface.h"

namespace fwqt {

void PaintView(QPainter& painter, const QRect& area, fw::View& view) {
  painter.fillRect(area, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  QtSurface surface(painter, ScreenFont(), false);
  view.OnDraw(surface);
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
