#include "pass/PassReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "io/SystemError.h"
#include "io/WavSamples.h"

namespace pass {

namespace {

using io::Status;

constexpr const char* kChanged = "ファイルが読み込んだ後に変わったため、読めませんでした。";
constexpr const char* kNoMemory = "フィルタ処理のメモリを確保できませんでした。";
// The header's sizes as the streamed filter takes them: any length.
io::WavOpenOptions AnyLength() {
  io::WavOpenOptions options;
  options.sizes = io::DataSizes::AnyLength;
  return options;
}

io::Outcome Failure(Status status, std::string reason) { return {status, std::move(reason)}; }

// A sequential read of the samples from one frame on, through a door
// opened for it alone.
class Cursor {
 public:
  Cursor(io::WavInput input, const io::WavLayout& layout, std::uint64_t samplesLimit)
      : m_input(std::move(input)),
        m_coding(layout.coding),
        m_channels(layout.format.channels == 2 ? 2 : 1),
        m_bytesPerSample(static_cast<std::size_t>(layout.bytesPerSample)),
        m_samplesLimit(samplesLimit) {}

  // Moves to frame `frame` (forward only from where it stands).
  void SkipTo(std::size_t frame) {
    const std::uint64_t at = static_cast<std::uint64_t>(frame) * m_channels;
    if (at > m_sample) {
      m_input.source->Skip((at - m_sample) * m_bytesPerSample);
      m_sample = at;
    }
  }

  // Decodes `frames` frames from where it stands into left and right, 0.0
  // where the data has ended (right all 0.0 for mono). False when the file
  // failed.
  bool ReadFrames(std::size_t frames, double* left, double* right,
                  std::vector<std::uint8_t>& bytes) {
    const std::uint64_t want = static_cast<std::uint64_t>(frames) * m_channels;
    const std::uint64_t valid =
        m_samplesLimit > m_sample ? std::min(want, m_samplesLimit - m_sample) : 0;
    std::size_t got = 0;
    if (valid > 0) {
      const std::size_t wantBytes = static_cast<std::size_t>(valid) * m_bytesPerSample;
      if (bytes.size() < wantBytes) bytes.resize(wantBytes);
      const std::size_t read = m_input.source->Read(std::span(bytes.data(), wantBytes));
      if (m_input.source->Failed()) {
        m_reason = m_input.source->FailureReason();
        return false;
      }
      got = read / m_bytesPerSample;
      // A file cut shorter since: the rest reads as silence, as a short
      // file's does.
      if (got < valid) m_samplesLimit = m_sample + got;
    }
    m_sample += want;
    const int channels = static_cast<int>(m_channels);
    io::DecodeFrames(m_coding, channels, bytes.data(), got / m_channels, left, right);
    if (got % m_channels != 0) {
      io::DecodeFrames(m_coding, 1, bytes.data() + (got - 1) * m_bytesPerSample, 1,
                       left + got / m_channels, nullptr);
    }
    if (m_channels == 2) {
      std::fill(left + (got + 1) / 2, left + frames, 0.0);
      std::fill(right + got / 2, right + frames, 0.0);
    } else {
      std::fill(left + got, left + frames, 0.0);
      std::fill(right, right + frames, 0.0);
    }
    return true;
  }

  const std::string& Reason() const { return m_reason; }

 private:
  io::WavInput m_input;
  io::SampleCoding m_coding;
  std::size_t m_channels;
  std::size_t m_bytesPerSample;
  std::uint64_t m_samplesLimit;
  std::uint64_t m_sample = 0;  // sample (over the channels) the source stands at
  std::string m_reason;
};

std::string CopyFailure(int error) {
  return "パイプの内容を一時ファイルに書き出せませんでした（" + io::SystemErrorText(error) + "）。";
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// True when the `count` bytes at `data` are all 0 (and for no bytes).
bool IsZero(const std::uint8_t* data, std::size_t count) {
  return count == 0 || (data[0] == 0 && std::memcmp(data, data + 1, count - 1) == 0);
}

// A descriptor closed when it goes out of scope, unless released.
struct ScratchCloser {
  int fd;
  ~ScratchCloser() {
    if (fd >= 0) ::close(fd);
  }
  int Release() { return std::exchange(fd, -1); }
};

}  // namespace

std::size_t PassTaps::Reach() const {
  const std::size_t n = fixed ? std::min<std::size_t>(fixed->q.size(), fw::kMaxTaps)
                              : static_cast<std::size_t>(std::clamp(tapCount, 0, fw::kMaxTaps));
  return n > 0 ? n - 1 : 0;
}

PassReader::OpenResult PassReader::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    OpenResult refused;
    refused.status = Status::CannotOpen;
    refused.reason = io::CannotOpenReason(errno);
    return refused;
  }
  return Open(fd, true);
}

PassReader::OpenResult PassReader::Open(int fd, bool owned) {
  OpenResult result;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    if (owned) ::close(fd);
    result.status = Status::Unsupported;
    result.reason = "ファイルではないため、何度も読むことができません。";
    return result;
  }
  const int own = owned ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    result.status = Status::NoResources;
    result.reason = io::CannotOpenReason(errno);
    return result;
  }
  const int probe = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
  if (probe < 0) {
    ::close(own);
    result.status = Status::NoResources;
    result.reason = io::CannotOpenReason(errno);
    return result;
  }
  io::WavInput input = io::OpenWav(probe, true, AnyLength());
  if (!input.Ok()) {
    ::close(own);
    static_cast<io::Outcome&>(result) = std::move(input);
    return result;
  }
  result.reader.reset(new PassReader(own, input.layout, input.samplesToRead));
  return result;
}

PassReader::OpenResult PassReader::Spool(io::WavInput& input, io::ReadWatch* watch) {
  OpenResult result;
  if (!input.Ok() || !input.source) {
    static_cast<io::Outcome&>(result) = input;
    if (result.Ok()) result.status = Status::ReadError;
    return result;
  }
  // A stream whose data size is open, or whose header was long, is in a
  // file of OpenWav's already.
  if (const auto* file = dynamic_cast<const io::FileSource*>(input.source.get())) {
    return Open(file->Descriptor(), false);
  }
  // No scratch file, or no room for the header: nothing of the stream has
  // been read yet, and the caller reads it as it would without one.
  ScratchCloser scratch{io::OpenScratchFile()};
  int error = scratch.fd < 0 ? errno : 0;
  if (error == 0 && input.head.size() != input.layout.dataOffset) error = EINVAL;
  if (error == 0 && !WriteAll(scratch.fd, input.head.data(), input.head.size())) error = errno;
  if (error != 0) {
    result.status = Status::Unsupported;
    result.reason = CopyFailure(error);
    return result;
  }
  // From here on the stream is being read: a failure is the read's.
  if (watch) input.source = std::make_unique<io::WatchedSource>(std::move(input.source), *watch);
  io::ByteSource& source = *input.source;
  // The data the stream may hold, as its whole read takes it.
  const std::uint64_t dataBytes = input.layout.storedBytes;
  std::vector<std::uint8_t> block;
  try {
    block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(dataBytes, 1 << 20)));
  } catch (const std::bad_alloc&) {
    return {Failure(Status::NoResources, kNoMemory), nullptr};
  }
  std::uint64_t copied = 0;
  while (copied < dataBytes) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), dataBytes - copied));
    const std::size_t got = source.Read(std::span(block.data(), want));
    if (source.Failed()) return {Failure(Status::ReadError, source.FailureReason()), nullptr};
    // A block of silence (zero bytes) is left a hole in the copy, which
    // reads the same and takes no room.
    if (IsZero(block.data(), got)) {
      if (::lseek(scratch.fd, static_cast<off_t>(got), SEEK_CUR) < 0) {
        return {Failure(Status::ReadError, CopyFailure(errno)), nullptr};
      }
    } else if (!WriteAll(scratch.fd, block.data(), got)) {
      return {Failure(Status::ReadError, CopyFailure(errno)), nullptr};
    }
    copied += got;
    if (got < want) break;  // the stream ended before its data size
  }
  // A hole at the end still counts in the copy's size.
  if (::ftruncate(scratch.fd, static_cast<off_t>(input.head.size() + copied)) != 0) {
    return {Failure(Status::ReadError, CopyFailure(errno)), nullptr};
  }
  // The reader's doors read from where the descriptor stands.
  if (::lseek(scratch.fd, 0, SEEK_SET) != 0) {
    return {Failure(Status::ReadError, CopyFailure(errno)), nullptr};
  }
  return Open(scratch.Release(), true);
}

PassReader::PassReader(int fd, const io::WavLayout& layout, std::uint64_t samplesToRead)
    : m_fd(fd),
      m_layout(layout),
      m_frames(static_cast<std::size_t>(io::SignalFrames(layout))),
      m_samplesToRead(samplesToRead) {}

PassReader::~PassReader() { ::close(m_fd); }

io::WavInput PassReader::OpenInput() const {
  const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    io::WavInput refused;
    refused.status = Status::NoResources;
    refused.reason = io::CannotOpenReason(errno);
    return refused;
  }
  return io::OpenWav(fd, true, AnyLength());
}

io::Outcome PassReader::Stream(std::size_t first, std::size_t count, const PassTaps* taps,
                               std::size_t blockFrames,
                               const std::function<bool(const PassBlock&)>& visit) const {
  const std::size_t end = first < m_frames ? first + std::min(count, m_frames - first) : first;
  if (first >= end) return {};
  const std::size_t reach = taps ? taps->Reach() : 0;
  const std::size_t history = std::min(reach, first);
  blockFrames = std::max<std::size_t>(blockFrames, 1);

  io::WavInput input = OpenInput();
  if (!input.Ok()) return Failure(Status::ReadError, input.reason);
  if (input.layout.dataOffset != m_layout.dataOffset || input.layout.coding != m_layout.coding ||
      input.layout.format.channels != m_layout.format.channels) {
    return Failure(Status::ReadError, kChanged);
  }
  const std::uint64_t samplesLimit = std::min(m_samplesToRead, input.samplesToRead);
  Cursor cursor(std::move(input), m_layout, samplesLimit);

  // The input of a block stands behind the frames its taps reach.
  std::vector<double> inL, inR, outL, outR;
  std::vector<std::uint8_t> bytes;
  try {
    inL.resize(reach + blockFrames);
    inR.resize(reach + blockFrames);
    if (taps) {
      outL.resize(blockFrames);
      outR.resize(blockFrames);
    }
  } catch (const std::bad_alloc&) {
    return Failure(Status::NoResources, kNoMemory);
  }
  cursor.SkipTo(first - history);
  if (!cursor.ReadFrames(history, inL.data() + reach - history, inR.data() + reach - history,
                         bytes)) {
    return Failure(Status::ReadError, cursor.Reason());
  }

  const int bits = m_layout.format.bitsPerSample;
  for (std::size_t b = first; b < end;) {
    const std::size_t n = std::min(blockFrames, end - b);
    if (!cursor.ReadFrames(n, inL.data() + reach, inR.data() + reach, bytes)) {
      return Failure(Status::ReadError, cursor.Reason());
    }
    PassBlock block;
    block.first = b;
    block.frames = n;
    block.inL = inL.data() + reach;
    block.inR = inR.data() + reach;
    if (taps) {
      const std::array<dsp::FirChannel, 2> fir{{
          {inL.data() + reach, outL.data()},
          {inR.data() + reach, outR.data()},
      }};
      dsp::FirOptions options;
      options.threads = taps->threads;
      options.history = std::min(reach, b);
      // A mono file's second channel is silence; the window's pass
      // filters it all the same, and so is it here.
      const auto span = taps->onlyChannel == 1   ? std::span(fir.data(), 1)
                        : taps->onlyChannel == 2 ? std::span(fir.data() + 1, 1)
                                                 : std::span(fir.data(), 2);
      block.counted = taps->fixed ? FilterBuffersFixed(*taps->fixed, bits, span, n, options)
                                  : FilterBuffers(taps->h, taps->tapCount, m_layout.coding, bits,
                                                  span, n, options);
      block.outL = taps->onlyChannel == 2 ? nullptr : outL.data();
      block.outR = taps->onlyChannel == 1 ? nullptr : outR.data();
    }
    if (!visit(block)) return {};
    b += n;
    // The frames the next block's taps reach go in front of it.
    if (reach > 0 && b < end) {
      const std::size_t keep = reach;
      std::copy(inL.end() - static_cast<std::ptrdiff_t>(keep + blockFrames - n),
                inL.end() - static_cast<std::ptrdiff_t>(blockFrames - n), inL.begin());
      std::copy(inR.end() - static_cast<std::ptrdiff_t>(keep + blockFrames - n),
                inR.end() - static_cast<std::ptrdiff_t>(blockFrames - n), inR.begin());
    }
  }
  return {};
}

io::Outcome PassReader::Read(std::size_t first, std::size_t count, double* inL, double* inR,
                             const PassTaps* taps, double* outL, double* outR,
                             long long* counted) const {
  long long total = 0;
  std::size_t done = 0;
  const io::Outcome outcome =
      Stream(first, count, taps, std::max<std::size_t>(count, 1), [&](const PassBlock& block) {
        const std::size_t at = block.first - first;
        std::copy(block.inL, block.inL + block.frames, inL + at);
        std::copy(block.inR, block.inR + block.frames, inR + at);
        if (block.outL) std::copy(block.outL, block.outL + block.frames, outL + at);
        if (block.outR) std::copy(block.outR, block.outR + block.frames, outR + at);
        total += block.counted;
        done = at + block.frames;
        return true;
      });
  if (!outcome.Ok()) return outcome;
  std::fill(inL + done, inL + count, 0.0);
  std::fill(inR + done, inR + count, 0.0);
  if (taps && taps->onlyChannel != 2) std::fill(outL + done, outL + count, 0.0);
  if (taps && taps->onlyChannel != 1) std::fill(outR + done, outR + count, 0.0);
  if (counted) *counted = total;
  return {};
}

}  // namespace pass
