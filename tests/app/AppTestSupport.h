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
  explicit ModalAnswer(std::function<void(QWidget*)> answer) {
    auto armed = m_armed;
    auto seen = m_seen;
    QTimer::singleShot(0, [armed, seen, answer]() {
      if (!*armed) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      *seen = QString::fromLatin1(modal->metaObject()->className());
      answer(modal);
    });
  }
  ~ModalAnswer() { *m_armed = false; }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  QString Seen() const { return *m_seen; }

 private:
  std::shared_ptr<bool> m_armed = std::make_shared<bool>(true);
  std::shared_ptr<QString> m_seen = std::make_shared<QString>();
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
