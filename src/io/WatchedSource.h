// A byte source read under watch: it passes the reads of the source it
// wraps through in pieces, tells a watcher after each how many bytes came,
// and ends the read as failed as soon as the watcher says it was cancelled.
// A reader on a thread of its own reads so, and the window's thread shows
// how far it has come and can cancel it (Esc) without waiting for it.
//
// A stream is read with ReadSome, so a cancel takes effect as soon as the
// bytes already there are taken, or when the stream's patience runs out,
// and never waits for a full block that may never come.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "io/ByteSource.h"

namespace io {

class ReadWatch {
 public:
  virtual ~ReadWatch() = default;
  // Called on the reader's thread: `bytes` more have been read.
  virtual void Advanced(std::uint64_t bytes) = 0;
  // May be set from any thread; the read stops when it is.
  virtual bool Cancelled() const = 0;
};

// The reason of a read that was cancelled.
inline constexpr const char* kReadCancelled = "読み込みを中止しました。";

class WatchedSource final : public ByteSource {
 public:
  // Pieces of at most this many bytes pass between two looks at the watch.
  static constexpr std::size_t kPieceBytes = 1 << 20;

  // `watch` must outlive the source.
  WatchedSource(std::unique_ptr<ByteSource> inner, ReadWatch& watch)
      : m_inner(std::move(inner)), m_watch(watch) {}

  std::uint64_t Size() const override { return m_inner->Size(); }
  std::uint64_t Position() const override { return m_inner->Position(); }
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  std::size_t ReadSome(std::span<std::uint8_t> buffer) override;
  std::size_t Peek(std::span<std::uint8_t> buffer) override { return m_inner->Peek(buffer); }
  void Skip(std::uint64_t count) override { m_inner->Skip(count); }
  bool Failed() const override { return m_cancelled || m_inner->Failed(); }
  std::string FailureReason() const override {
    return m_cancelled ? kReadCancelled : m_inner->FailureReason();
  }
  bool WasCancelled() const { return m_cancelled; }

 private:
  // False once the watch says cancelled.
  bool GoOn();

  std::unique_ptr<ByteSource> m_inner;
  ReadWatch& m_watch;
  bool m_cancelled = false;
};

}  // namespace io
