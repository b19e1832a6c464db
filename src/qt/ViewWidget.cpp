#include "qt/ViewWidget.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <optional>

#include "fw/View.h"
#include "qt/Fonts.h"
#include "qt/QtSurface.h"

namespace fwqt {

namespace {

constexpr int kNotch = 120;  // Qt's eighths of a degree in one wheel notch

std::optional<fw::Key> ViewKey(int key) {
  switch (key) {
    case Qt::Key_Left:
      return fw::Key::Left;
    case Qt::Key_Right:
      return fw::Key::Right;
    case Qt::Key_PageUp:
      return fw::Key::PageUp;
    case Qt::Key_PageDown:
      return fw::Key::PageDown;
    case Qt::Key_Home:
      return fw::Key::Home;
    case Qt::Key_End:
      return fw::Key::End;
    default:
      return std::nullopt;
  }
}

}  // namespace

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
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  m_hScroll = new QScrollBar(Qt::Horizontal, this);
  m_hScroll->setFocusPolicy(Qt::NoFocus);
  m_hScroll->hide();
  connect(m_hScroll, &QScrollBar::valueChanged, this,
          [this](int value) { m_view.OnHScroll(value); });
}

void ViewWidget::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  PaintView(painter, rect(), m_view);
}

void ViewWidget::SyncScrollBar() {
  const fw::ScrollBarState state = m_view.GetHScrollState();
  const QSignalBlocker blocker(m_hScroll);
  if (state.shown) {
    m_hScroll->setRange(0, state.max);
    m_hScroll->setPageStep(state.page);
    m_hScroll->setSingleStep(state.line);
    m_hScroll->setValue(state.pos);
    PlaceScrollBar();
  }
  m_hScroll->setVisible(state.shown);
}

void ViewWidget::PlaceScrollBar() {
  const int height = m_hScroll->sizeHint().height();
  m_hScroll->setGeometry(0, this->height() - height, width(), height);
}

void ViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceScrollBar();
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  m_view.OnMouseMove(p.x(), p.y());
  QWidget::mouseMoveEvent(event);
}

// The mouse comes back (a dialog or a menu over the view closed): the
// read-out is that of the point it stands on, without waiting for a move.
void ViewWidget::enterEvent(QEnterEvent* event) {
  const QPoint p = event->position().toPoint();
  m_view.OnMouseMove(p.x(), p.y());
  QWidget::enterEvent(event);
}

void ViewWidget::leaveEvent(QEvent* event) {
  m_view.OnMouseLeave();
  QWidget::leaveEvent(event);
}

void ViewWidget::keyPressEvent(QKeyEvent* event) {
  const std::optional<fw::Key> key =
      event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier
          ? ViewKey(event->key())
          : std::nullopt;
  if (key && m_view.OnKeyDown(*key)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ViewWidget::wheelEvent(QWheelEvent* event) {
  // A horizontal turn (a tilt wheel, a touchpad) counts as a vertical one;
  // smooth wheels give parts of a notch, which add up.
  const QPoint angle = event->angleDelta();
  m_wheelAngle += angle.y() != 0 ? angle.y() : -angle.x();
  const int notches = m_wheelAngle / kNotch;
  if (notches == 0) {
    event->accept();
    return;
  }
  m_wheelAngle -= notches * kNotch;
  if (m_view.OnMouseWheel(notches)) {
    event->accept();
  } else {
    m_wheelAngle = 0;
    event->ignore();
  }
}

}  // namespace fwqt
