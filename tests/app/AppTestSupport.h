// Helpers for the shell's tests: a started application, and answers to the
// modal windows that a command opens, given from their own event loops.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/MainFrm.h"
#include "app/TapwrightApp.h"
#include "view/TapwrightView.h"

namespace apptest {

// Runs `answer` on the first modal window that comes up while this object
// lives (checked once, as soon as the event loop turns); Seen() tells its
// class, empty when none came up.
class ModalAnswer {
 public:
  // It looks again until a modal window comes up, so that an event loop
  // run before it (the start waiting for the window to be placed) does not
  // use it up.
  explicit ModalAnswer(std::function<void(QWidget*)> answer) {
    auto armed = m_armed;
    auto seen = m_seen;
    auto look = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = look;
    *look = [armed, seen, answer, self]() {
      if (!*armed) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        if (auto next = self.lock()) QTimer::singleShot(5, [next]() { (*next)(); });
        return;
      }
      *armed = false;
      *seen = QString::fromLatin1(modal->metaObject()->className());
      answer(modal);
    };
    m_look = look;
    QTimer::singleShot(0, [look]() { (*look)(); });
  }
  ~ModalAnswer() { *m_armed = false; }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  QString Seen() const { return *m_seen; }

 private:
  std::shared_ptr<bool> m_armed = std::make_shared<bool>(true);
  std::shared_ptr<QString> m_seen = std::make_shared<QString>();
  std::shared_ptr<std::function<void()>> m_look;
};

// Runs the event loop until the reads of the window's commands, which run
// on threads of their own, have come back and been taken.
inline bool WaitForReads(CTapwrightView& view) {
  return QTest::qWaitFor([&view] { return !view.ReadsRunning(); }, 30000);
}

// Closes whatever modal window comes up, the way its close box does.
inline void CloseIt(QWidget* modal) { modal->close(); }

// An application that has been through its start-up.
class StartedApp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.MainFrame(), nullptr);
  }
  void TearDown() override { app.ExitInstance(); }

  CMainFrame& Frame() { return *app.MainFrame(); }
  QAction* Action(int command) { return Frame().CommandAction(command); }

  CTapwrightApp app{QStringList{QStringLiteral("tapwright")}};
};

}  // namespace apptest
