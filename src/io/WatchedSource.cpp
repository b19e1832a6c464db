/*
 * Asks the watch before each piece of a read and reports the bytes that came.
 */
#include "io/WatchedSource.h"

#include <algorithm>

namespace io {

bool WatchedSource::GoOn() {
  // Latched, so a cancel holds even if the watch later withdraws it.
  if (!m_cancelled && m_watch.Cancelled()) m_cancelled = true;
  return !m_cancelled;
}

std::size_t WatchedSource::ReadSome(std::span<std::uint8_t> buffer) {
  if (buffer.empty() || !GoOn()) return 0;
  const std::size_t got = m_inner->ReadSome(buffer.first(std::min(buffer.size(), kPieceBytes)));
  if (got > 0) m_watch.Advanced(got);
  return got;
}

std::size_t WatchedSource::Read(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const std::size_t got = ReadSome(buffer.subspan(done));
    // End, failure or cancel: Failed() tells the first from the others.
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace io
