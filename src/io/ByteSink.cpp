/*
 * Holds the refusing defaults of ByteSink and the memory sink that appends, overwrites and inserts
 * in one vector. Running out of memory sets m_failed, after which the sink refuses all three.
 */
#include "io/ByteSink.h"

#include <algorithm>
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

bool ByteSink::WriteAt(std::uint64_t, std::span<const std::uint8_t>) { return false; }

bool ByteSink::Insert(std::uint64_t, std::uint64_t) { return false; }

bool MemorySink::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Checking the offset first keeps the subtraction from wrapping. With 10 bytes held, 3 bytes at
  // offset 8 are refused, as only 2 fit; such a refusal does not set m_failed.
  if (m_failed || !m_rewrite || offset > m_bytes.size() || bytes.size() > m_bytes.size() - offset) {
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

bool MemorySink::Insert(std::uint64_t offset, std::uint64_t count) {
  if (m_failed || !m_rewrite || offset > m_bytes.size()) return false;
  try {
    // The gap is filled with zeros; an offset equal to the size adds them at the end.
    m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                   static_cast<std::size_t>(count), std::uint8_t{0});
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
