// WAV input for streaming: the header read as the WAV reader reads it, and
// a source that stands at the first sample, from which the samples are then
// read once, block by block, front to back.
//
// Besides regular files this takes pipes, FIFOs and terminals (standard
// input as "-"), whose length is not known in advance. Their header is read
// into memory until the reader accepts it (or refuses it with the reason it
// gives for the same bytes in a file); the samples are then read as they
// come, up to the data size in the header, and a pipe that ends early ends
// the data as a short file does. A header whose data size is 2^31 or more
// ("to the end of the file", as streaming writers leave it) does not tell
// the length, which the written header needs first: such a pipe is copied
// to a temporary file (removed at once, so it goes with the process) and
// read from there. So is one whose chunks before "data" exceed
// kMaxPipeHeaderBytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/WavReader.h"

namespace io {

inline constexpr std::size_t kMaxPipeHeaderBytes = 4 * 1024 * 1024;

// A readable file descriptor that cannot seek (a pipe), read front to back
// through a buffer, after `prefix` bytes that were read from it before.
// Its size is unknown and given as UINT64_MAX; Read returns less than asked
// only at its end or on a failure.
class PipeSource final : public ByteSource {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  // Closes `fd` when destroyed if `owned`.
  PipeSource(int fd, bool owned, std::vector<std::uint8_t> prefix);
  ~PipeSource() override;
  PipeSource(const PipeSource&) = delete;
  PipeSource& operator=(const PipeSource&) = delete;

  std::uint64_t Size() const override { return UINT64_MAX; }
  std::uint64_t Position() const override { return m_pos; }
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  std::size_t Peek(std::span<std::uint8_t> buffer) override;
  void Skip(std::uint64_t count) override;
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return m_failureReason; }

 private:
  // Reads from the descriptor until `wanted` bytes are buffered or it ends.
  void Fill(std::size_t wanted);

  int m_fd;
  bool m_owned;
  std::vector<std::uint8_t> m_buffer;  // unread bytes are m_buffer[m_begin, end)
  std::size_t m_begin = 0;
  std::uint64_t m_pos = 0;
  bool m_ended = false;
  bool m_failed = false;
  std::string m_failureReason;
};

struct WavInput {
  WavHeaderResult header;  // Ok, or the reader's reason for refusing the file
  // When Ok: stands at header.layout.dataOffset.
  std::unique_ptr<ByteSource> source;
  // Whole samples to read at most (over both channels): those of the data
  // the file holds, or of the data size declared, whichever is less, and
  // never more than the frames of the header hold. A pipe may end before.
  std::uint64_t samplesToRead = 0;
};

struct WavInputResult {
  OpenStatus status = OpenStatus::CannotOpen;
  std::string reason;  // why it could not be opened, in Japanese
  WavInput input;
};

// Opens `path` (UTF-8; "-" is standard input) and reads the header.
WavInputResult OpenWavInput(const std::string& path);
// The same for an open descriptor, which the input closes if `owned`: a
// regular file is read from its start, anything else from where it stands.
WavInputResult OpenWavInput(int fd, bool owned);
// The same for a source of known length standing at its start.
WavInput ReadWavInput(std::unique_ptr<ByteSource> source);
// The same for a descriptor that cannot seek, read from where it stands;
// the input closes it if `owned`, else it must stay open while it is used.
WavInput ReadWavPipe(int fd, bool owned);

}  // namespace io
