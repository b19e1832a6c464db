// The one way into a WAV file: OpenWav takes a path, a descriptor or a
// byte source, sniffs once, reads the header once (as the WAV reader reads
// it, WavReader.h) and hands back the layout and a source that stands at
// the first sample. The whole-signal read (ReadWav), the streamed filter
// pass, playback, the fuzzers and the command line all enter here.
//
// Besides regular files this takes pipes, FIFOs, devices and terminals,
// whose length is not known in advance; they are read as a StreamSource
// with the patience the caller gives. Their header is read into memory
// until the reader accepts it, or refuses it with the reason it gives for
// the same bytes in a file: reading stops as soon as the bytes can no
// longer become a RIFF/WAVE file (SniffRiff). The samples are then read
// as they come, up to the data size in the header, and a stream that ends
// early ends the data as a short file does. A header whose data size is
// left open (DataSizeIsOpen: "to the end of the file", as streaming
// writers leave it) does not tell the length, which the reader and the
// written header need first: such a stream is copied to a temporary file
// (removed at once, so it goes with the process) and read from there. So
// is one whose chunks before "data" exceed kMaxPipeHeaderBytes.
//
// A streamed pass opens with DataSizes::AnyLength instead (WavReader.h):
// then nothing is copied for an open size, and the samples are read as
// they come, to the end of the stream, however long it is. The window
// opens a regular file and a stream so too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/StreamSource.h"
#include "io/WavReader.h"

namespace io {

inline constexpr std::size_t kMaxPipeHeaderBytes = 4 * 1024 * 1024;

struct WavOpenOptions {
  // How long a stream may send nothing [ms]; StreamSource::kNoLimit waits
  // as long as it takes (standard input, as other programs read it).
  int patienceMs = kStreamPatienceMs;
  // How the data size of the header is taken.
  DataSizes sizes = DataSizes::Whole;
  // Asked while a stream's reads wait: true ends the wait at once with
  // io::kReadCancelled's reason (a read that the user cancelled).
  std::function<bool()> cancelled = {};
  // A stream's bytes before its first sample are kept in WavInput::head.
  bool keepHead = false;
};

// Ok, CannotOpen (the one wording of io/SystemError.h), a ReadError of the
// stream, or the reader's refusal of the header.
struct WavInput : Outcome {
  WavLayout layout;
  // When Ok: stands at layout.dataOffset.
  std::unique_ptr<ByteSource> source;
  // Whole samples to read at most (over both channels): those of the data
  // the file holds, or of the data size declared, whichever is less, and
  // never more than the frames of the header hold (when not padded, the
  // whole frames stored). A stream may end before; one whose size is open
  // reads to its end.
  std::uint64_t samplesToRead = 0;
  // With WavOpenOptions::keepHead, of a stream read as it comes: its bytes
  // before the first sample (layout.dataOffset of them), as they came.
  std::vector<std::uint8_t> head;
};

// A file of this process alone in the temporary folder (TMPDIR, else
// /tmp), for a stream's bytes: it has no name where the file system allows
// (O_TMPFILE), else it is named and removed at once, so that it goes with
// the process. The descriptor, open for reading and writing, or -1 with
// errno.
int OpenScratchFile();

// Opens `path` (UTF-8) without blocking, so that a FIFO without a writer
// opens at once and its reads wait with the patience.
WavInput OpenWav(const std::string& path, const WavOpenOptions& options = {});
// The same, but a regular file (as it is once opened, whatever the name
// was a moment before) has its header read for any length
// (DataSizes::AnyLength); other inputs as options.sizes says. A file is
// read again from its start later, so it is never copied aside: this is
// how the window and the command line open a named WAV file.
WavInput OpenWavFileAnyLength(const std::string& path, const WavOpenOptions& options = {});
// The same for an open descriptor, read from where it stands, which the
// input closes if `owned` (also when it is refused); else it must stay
// open while the input is used.
WavInput OpenWav(int fd, bool owned, const WavOpenOptions& options = {});
// The same for a source of known length standing at its start.
WavInput OpenWav(std::unique_ptr<ByteSource> source, DataSizes sizes = DataSizes::Whole);
// The same for a stream standing at its start.
// With `keepHead`, its bytes before the first sample are kept (WavInput::head).
WavInput OpenWav(std::unique_ptr<StreamSource> stream, DataSizes sizes = DataSizes::Whole,
                 bool keepHead = false);

// The whole signal of an opened input: memory check, allocation and
// samples; the input's refusal when it was refused.
WavReadResult ReadWav(WavInput input, const WavReadOptions& options = {});
// OpenWav and ReadWav of the file at `path`, which is closed before it
// returns.
WavReadResult ReadWavFile(const std::string& path, const WavReadOptions& options = {});

}  // namespace io
