// The widget that shows an fw::View: every paint fills the whole area white
// (the erase) and lets the view draw on a QtSurface in the screen font,
// without antialiasing. Resizing costs nothing beyond that paint.
#pragma once

#include <QSize>
#include <QWidget>

class QPainter;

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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  fw::View& m_view;
};

}  // namespace fwqt
