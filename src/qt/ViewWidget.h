// The widget that shows an fw::View: every paint fills the whole area white
// (the erase) and lets the view draw on a QtSurface in the screen font,
// without antialiasing. Resizing costs nothing beyond that paint.
//
// The widget also brings the view its input: the mouse's moves over it (it
// tracks the mouse without a button pressed) and its leaving, the keys the
// view takes (arrows, PageUp/PageDown, Home/End) while it has the focus,
// and the mouse wheel in whole notches with the mouse's point and the
// modifiers held, the left and right buttons, a double click, and the
// client area's size whenever it changes. A horizontal scroll bar along its
// bottom edge shows while the view asks for one; it covers the bottom rows
// of the client area and takes no focus, so the keys stay with the view.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QPainter;
class QScrollBar;

namespace fw {
class View;
}

namespace fwqt {

// Erases `area` white and lets the view paint on the painter in the screen
// font, without antialiasing.
void PaintView(QPainter& painter, const QRect& area, fw::View& view);

class ViewWidget : public QWidget {
  Q_OBJECT

 public:
  // The view must outlive the widget.
  explicit ViewWidget(fw::View& view, QWidget* parent = nullptr);

  // A client area in which the whole picture shows.
  QSize sizeHint() const override { return QSize(640, 520); }

  // Shows, hides and sets the scroll bar as the view's state says.
  void SyncScrollBar();
  QScrollBar* HorizontalScrollBar() const { return m_hScroll; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PlaceScrollBar();

  fw::View& m_view;
  QScrollBar* m_hScroll;  // a child of the widget
  int m_wheelAngle = 0;   // eighths of a degree not yet a whole notch
};

}  // namespace fwqt
