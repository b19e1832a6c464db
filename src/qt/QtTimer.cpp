#include "qt/QtTimer.h"

#include <algorithm>
#include <utility>

namespace fwqt {

QtTimer::QtTimer(std::function<void()> task) : m_task(std::move(task)) {
  m_timer.setSingleShot(true);
  // The pause of typing wants its milliseconds, not the coarse default.
  m_timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&m_timer, &QTimer::timeout, [this]() { m_task(); });
}

QtTimer::~QtTimer() = default;

void QtTimer::Start(int milliseconds) { m_timer.start(std::max(0, milliseconds)); }

void QtTimer::Stop() { m_timer.stop(); }

bool QtTimer::Active() const { return m_timer.isActive(); }

}  // namespace fwqt
