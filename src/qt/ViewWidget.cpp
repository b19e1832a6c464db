/*
 * Connects an fw::View to Qt. Events arrive at the widget's handlers, which translate positions,
 * buttons, keys and modifiers into the view's own terms and call it. Where the view answers
 * whether it took the input, that answer decides between accepting the event and falling back to
 * Qt's default. Drawing goes through PaintView. The scroll bar works in both directions: its
 * valueChanged signal drives the view, and SyncScrollBar copies the view's state back with that
 * signal blocked, so the two never chase each other.
 */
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

// A key without an entry here, such as Up or Down, gives nullopt, and keyPressEvent then leaves it
// to QWidget.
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
    case Qt::Key_Backspace:
      return fw::Key::Backspace;
    case Qt::Key_Plus:
      return fw::Key::Plus;
    case Qt::Key_Minus:
      return fw::Key::Minus;
    default:
      return std::nullopt;
  }
}

// Alt and Meta are dropped: Ctrl+Alt reaches the view as kControl alone.
unsigned ViewModifiers(Qt::KeyboardModifiers modifiers) {
  unsigned bits = fw::kNoModifier;
  if (modifiers & Qt::ShiftModifier) bits |= fw::kShift;
  if (modifiers & Qt::ControlModifier) bits |= fw::kControl;
  return bits;
}

std::optional<fw::MouseButton> ViewButton(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return fw::MouseButton::Left;
  if (button == Qt::RightButton) return fw::MouseButton::Right;
  return std::nullopt;
}

}  // namespace

// The fill has to come first: the widget is opaque to Qt, so pixels left unpainted would keep
// stale content. The painter must already be active, since the surface only borrows it for this
// call.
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
  // setRange clamps the value and would emit valueChanged halfway through: with the bar at 300 and
  // a new max of 200, the view would be told to scroll to 200 before its own position is set.
  const QSignalBlocker blocker(m_hScroll);
  if (state.shown) {
    // The range goes in before the value. With an old max of 100, setting 300 first would be cut
    // to 100.
    m_hScroll->setRange(0, state.max);
    m_hScroll->setPageStep(state.page);
    m_hScroll->setSingleStep(state.line);
    m_hScroll->setValue(state.pos);
    PlaceScrollBar();
  }
  m_hScroll->setVisible(state.shown);
}

// Runs on every resize, even while the bar is hidden. For a widget 520 high and a hint of 16, the
// bar starts at y = 504.
void ViewWidget::PlaceScrollBar() {
  const int height = m_hScroll->sizeHint().height();
  m_hScroll->setGeometry(0, this->height() - height, width(), height);
}

void ViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_view.OnSize(width(), height());
  PlaceScrollBar();
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const std::optional<fw::MouseButton> button = ViewButton(event->button());
  if (button && m_view.OnButtonDown(*button, p.x(), p.y(), ViewModifiers(event->modifiers()))) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const std::optional<fw::MouseButton> button = ViewButton(event->button());
  if (button && m_view.OnButtonUp(*button, p.x(), p.y(), ViewModifiers(event->modifiers()))) {
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// When the view declines, or another button was used, QWidget's default calls mousePressEvent, so
// the second click of a fast pair still reaches the view as OnButtonDown.
void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton && m_view.OnDoubleClick(p.x(), p.y())) {
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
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
  // `+` is a shifted key on many keyboards: Shift may come with it.
  const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
  // Ctrl+Left is not plain and goes to QWidget untouched. The keypad flag was masked off above, so
  // the keypad's plus counts like the main one.
  const bool plain =
      held == Qt::NoModifier || (held == Qt::ShiftModifier && event->key() == Qt::Key_Plus);
  const std::optional<fw::Key> key = plain ? ViewKey(event->key()) : std::nullopt;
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
  // The sideways angle is negated: x = -120 with y = 0 adds +120, one notch forward.
  m_wheelAngle += angle.y() != 0 ? angle.y() : -angle.x();
  // Division truncates toward zero, so both directions behave alike: three turns of 50 make 150,
  // which gives one notch and leaves 30; -150 gives -1 and leaves -30.
  const int notches = m_wheelAngle / kNotch;
  if (notches == 0) {
    event->accept();
    return;
  }
  m_wheelAngle -= notches * kNotch;
  const QPoint p = event->position().toPoint();
  if (m_view.OnMouseWheelAt(notches, p.x(), p.y(), ViewModifiers(event->modifiers()))) {
    event->accept();
  } else {
    // The view refused, so the leftover part is forgotten rather than added to a later turn, and
    // the event goes on to the parent.
    m_wheelAngle = 0;
    event->ignore();
  }
}

}  // namespace fwqt
