#include "qt/QtWindowTasks.h"

#include <QMetaObject>
#include <utility>

namespace fwqt {

QtWindowTasks::QtWindowTasks() : m_receiver(new QObject) {}

QtWindowTasks::~QtWindowTasks() { Close(); }

void QtWindowTasks::Post(std::function<void()> task) {
  // The lock keeps the receiver alive while the call is queued for it.
  std::lock_guard lock(m_mutex);
  if (m_receiver == nullptr) return;
  QMetaObject::invokeMethod(m_receiver, std::move(task), Qt::QueuedConnection);
}

void QtWindowTasks::Close() {
  std::lock_guard lock(m_mutex);
  delete m_receiver;
  m_receiver = nullptr;
}

}  // namespace fwqt
