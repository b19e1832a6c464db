// The window's task queue on Qt: tasks posted from another thread run on
// the window's thread, from its event loop, in the order posted; once the
// queue is closed (the host has gone) they are dropped, also those still
// waiting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <thread>
#include <vector>

#include "qt/QtWindowTasks.h"

namespace {

TEST(QtWindowTasks, TasksPostedFromAnotherThreadRunOnTheWindowsThreadInOrder) {
  fwqt::QtWindowTasks tasks;
  std::vector<int> ran;
  bool onWindowThread = true;
  std::thread poster([&] {
    for (int i = 0; i < 5; ++i) {
      tasks.Post([&, i] {
        ran.push_back(i);
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
      });
    }
  });
  poster.join();
  // Nothing runs before the event loop turns.
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 5; }, 30000));
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(onWindowThread);
}

TEST(QtWindowTasks, AClosedQueueDropsWhatWaitsAndWhatComesLater) {
  fwqt::QtWindowTasks tasks;
  int ran = 0;
  tasks.Post([&] { ++ran; });
  tasks.Close();
  std::thread([&] { tasks.Post([&] { ++ran; }); }).join();
  int marker = 0;
  fwqt::QtWindowTasks other;
  other.Post([&] { marker = 1; });
  // Once a later task has run, the earlier ones would have run too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return marker == 1; }, 30000));
  EXPECT_EQ(ran, 0);
}

}  // namespace
