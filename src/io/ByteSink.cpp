#include "io/ByteSink.h"

#include <new>
#include <stdexcept>

namespace io {

bool MemorySink::Write(std::span<const std::uint8_t> bytes) {
  if (m_failed) return false;
  try {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    m_failed = true;
  } catch (const std::length_error&) {
    m_failed = true;
  }
  return !m_failed;
}

std::string MemorySink::FailureReason() const {
  return m_failed ? "書き込み先のメモリが足りません。" : "";
}

}  // namespace io
