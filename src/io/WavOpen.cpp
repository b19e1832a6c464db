#include "io/WavOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "io/FileKind.h"
#include "io/SystemError.h"

namespace io {

namespace {

// The first bytes of a stream that the header is looked for in: a
// canonical header and a few samples, so that a slow stream (a live
// recording) is accepted as soon as its header has come. Each retry
// doubles them.
constexpr std::size_t kFirstPrefix = 128;
// A spooled stream holds at most this much: a data size left open of more
// than 2^31 - 1 bytes is refused by the reader whatever follows.
// Read for a streamed pass (DataSizes::AnyLength), it holds the whole
// stream.
constexpr std::uint64_t kMaxSpoolBytes = kMaxPipeHeaderBytes + (std::uint64_t{1} << 31) + 64;

WavInput Refusal(Status status, std::string reason) {
  WavInput input;
  input.status = status;
  input.reason = std::move(reason);
  return input;
}

// The whole samples the layout lets a reader take: as DecodeWavSamples
// counts them; of data that is not padded, the whole frames.
std::uint64_t SamplesToRead(const WavLayout& layout, std::uint64_t storedBytes) {
  const auto bytesPerSample = static_cast<std::uint64_t>(layout.bytesPerSample);
  const std::uint64_t channels = layout.format.channels == 2 ? 2 : 1;
  return std::min(storedBytes / bytesPerSample, SignalFrames(layout) * channels);
}

// A refusal of the first bytes of a stream that more bytes could turn into
// an acceptance: a RIFF/WAVE file cut short. Anything else is refused as
// it would be whole.
bool MayBeCut(const WavHeaderResult& header, std::span<const std::uint8_t> prefix,
              DataSizes sizes) {
  if (header.status != Status::Malformed) return false;
  // Read for any length, an RF64 file is cut short where a RIFF file with
  // the same bytes behind its tag would be.
  std::array<std::uint8_t, 12> head{};
  const std::size_t headBytes = std::min(prefix.size(), head.size());
  std::copy_n(prefix.begin(), headBytes, head.begin());
  const auto lower = [](std::uint8_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  if (sizes == DataSizes::AnyLength && headBytes >= 4 && lower(head[0]) == 'r' &&
      lower(head[1]) == 'f' && head[2] == '6' && head[3] == '4') {
    std::copy_n("RIFF", 4, head.begin());
    prefix = std::span<const std::uint8_t>(head.data(), headBytes);
  }
  const RiffSniff sniff = SniffRiff(prefix);
  return sniff == RiffSniff::Short || sniff == RiffSniff::Wave;
}

std::string SpoolFailure(int error) {
  return "パイプの内容を一時ファイルに書き出せませんでした（" + SystemErrorText(error) + "）。";
}

// Copies the rest of the stream, from its start, into a temporary file that
// has no name, and reads the input from there.
WavInput Spool(StreamSource& stream, DataSizes sizes) {
  const std::uint64_t limit = sizes == DataSizes::AnyLength ? UINT64_MAX : kMaxSpoolBytes;
  const int file = OpenScratchFile();
  if (file < 0) return Refusal(Status::ReadError, SpoolFailure(errno));
  // Owned by the file source from here on, or closed on a failure.
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{file};

  const auto writeAll = [&](const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
      const ssize_t n = ::write(file, data, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      count -= static_cast<std::size_t>(n);
    }
    return true;
  };
  std::vector<std::uint8_t> block(StreamSource::kBufferSize);
  std::uint64_t total = 0;
  while (total < limit) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), limit - total));
    const std::size_t got = stream.Read(std::span(block.data(), want));
    if (stream.Failed()) return Refusal(Status::ReadError, stream.FailureReason());
    if (!writeAll(block.data(), got)) return Refusal(Status::ReadError, SpoolFailure(errno));
    total += got;
    if (got < want) break;
  }
  if (::lseek(file, 0, SEEK_SET) != 0) return Refusal(Status::ReadError, SpoolFailure(errno));
  closer.fd = -1;
  FileSource::OpenResult opened = FileSource::Open(file, true);
  if (!opened.Ok()) return Refusal(Status::ReadError, opened.reason);
  return OpenWav(std::unique_ptr<ByteSource>(std::move(opened.source)), sizes);
}

}  // namespace

int OpenScratchFile() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  int file = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file < 0) {
    // File systems without unnamed files: a named one, removed at once.
    std::string name = dir + "/.tapwright-pipe-XXXXXX";
    file = ::mkostemp(name.data(), O_CLOEXEC);
    if (file >= 0) ::unlink(name.c_str());
  }
  return file;
}

WavInput OpenWav(std::unique_ptr<ByteSource> source, DataSizes sizes) {
  WavInput input;
  WavHeaderResult header = ParseWavHeader(*source, sizes);
  static_cast<Outcome&>(input) = std::move(header);
  if (input.Ok()) {
    input.layout = header.layout;
    input.samplesToRead = SamplesToRead(input.layout, input.layout.storedBytes);
    input.source = std::move(source);
  }
  return input;
}

WavInput OpenWav(std::unique_ptr<StreamSource> stream, DataSizes sizes, bool keepHead) {
  std::size_t want = kFirstPrefix;
  bool ended = false;
  WavHeaderResult header;
  for (;;) {
    const std::span<const std::uint8_t> prefix = stream->Ahead(want);
    if (stream->Failed()) return Refusal(Status::ReadError, stream->FailureReason());
    ended = prefix.size() < want;
    MemorySource probe(prefix);
    header = ParseWavHeader(probe, sizes);
    if (ended) break;
    // The chunk scan peeks a few bytes ahead to place the next chunk: the
    // answer stands only when the bytes it could look at were all there,
    // as they are in the whole file.
    const bool sawAll = probe.Position() + ByteSource::kMaxPeek <= prefix.size();
    if (sawAll && (header.Ok() || !MayBeCut(header, prefix, sizes))) break;
    if (want >= kMaxPipeHeaderBytes) return Spool(*stream, sizes);
    want = std::min(2 * want, kMaxPipeHeaderBytes);
  }
  // All of the stream, or bytes that no continuation makes a WAV file: the
  // reader's own refusal.
  if (!header.Ok()) return Refusal(header.status, std::move(header.reason));
  WavLayout& layout = header.layout;
  if (!ended && sizes == DataSizes::Whole && DataSizeIsOpen(layout.declaredDataBytes)) {
    return Spool(*stream, sizes);
  }

  // Where the stream has ended the header read the whole file; otherwise
  // the data runs to its declared size, or to where the stream ends (to
  // its end for an open size).
  if (!ended) {
    if (!layout.padded) layout.dataLength = layout.declaredDataLength;
    layout.storedBytes = layout.dataLength;
    layout.lengthKnown = false;
  }
  WavInput input;
  input.layout = layout;
  input.samplesToRead = SamplesToRead(layout, layout.storedBytes);
  if (keepHead) {
    const std::span<const std::uint8_t> head = stream->Ahead(layout.dataOffset);
    input.head.assign(head.begin(), head.end());
  }
  stream->Skip(layout.dataOffset);
  input.source = std::move(stream);
  return input;
}

WavInput OpenWav(int fd, bool owned, const WavOpenOptions& options) {
  ReadOpenResult opened = OpenForReading(fd, owned, options.patienceMs);
  if (!opened.Ok()) return Refusal(opened.status, std::move(opened.reason));
  if (opened.stream) {
    if (options.cancelled) opened.stream->SetCancel(options.cancelled);
    opened.source.release();
    return OpenWav(std::unique_ptr<StreamSource>(opened.stream), options.sizes, options.keepHead);
  }
  return OpenWav(std::move(opened.source), options.sizes);
}

WavInput OpenWav(const std::string& path, const WavOpenOptions& options) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Refusal(Status::CannotOpen, CannotOpenReason(errno));
  return OpenWav(fd, true, options);
}

WavInput OpenWavFileAnyLength(const std::string& path, const WavOpenOptions& options) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Refusal(Status::CannotOpen, CannotOpenReason(errno));
  WavOpenOptions chosen = options;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) chosen.sizes = DataSizes::AnyLength;
  return OpenWav(fd, true, chosen);
}

WavReadResult ReadWav(WavInput input, const WavReadOptions& options) {
  if (!input.Ok()) {
    WavReadResult result;
    static_cast<Outcome&>(result) = std::move(input);
    return result;
  }
  return ReadWavSamples(*input.source, input.layout, options);
}

WavReadResult ReadWavFile(const std::string& path, const WavReadOptions& options) {
  return ReadWav(OpenWav(path, WavOpenOptions{options.patienceMs, DataSizes::Whole}), options);
}

}  // namespace io
