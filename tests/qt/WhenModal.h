// Steps that a Qt test runs inside a modal dialog's own event loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace qttest {

// Runs `step` on the active modal widget once `ready` accepts it, from the
// event loop of whatever modal run is going on. The wait ends when the
// returned token is cleared, or after a bounded number of turns, when every
// modal widget is closed so that the test ends.
inline std::shared_ptr<bool> WhenModal(std::function<bool(QWidget*)> ready,
                                       std::function<void(QWidget*)> step) {
  auto waiting = std::make_shared<bool>(true);
  auto poll = std::make_shared<std::function<void(int)>>();
  std::weak_ptr<std::function<void(int)>> self = poll;
  *poll = [waiting, ready, step, self](int turnsLeft) {
    if (!*waiting) return;
    QWidget* w = QApplication::activeModalWidget();
    if (w != nullptr && ready(w)) {
      *waiting = false;
      step(w);
      return;
    }
    if (turnsLeft == 0) {
      *waiting = false;
      ADD_FAILURE() << "the expected modal window never appeared";
      while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        modal->reject();
      }
      return;
    }
    QTimer::singleShot(0, [next = self.lock(), turnsLeft] { (*next)(turnsLeft - 1); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(2000); });
  return waiting;
}

// The same for the first active modal widget of kind T.
template <typename T>
void WhenModal(std::function<void(T&)> step) {
  WhenModal([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
            [step](QWidget* w) { step(*qobject_cast<T*>(w)); });
}

}  // namespace qttest
