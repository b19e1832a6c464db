/*
 * Feeds an audio device with bytes, pulled by Read from one side of a signal at a time. Start
 * stores the signal and the position, and Read then encodes frames from the sample arrays or from
 * a feed, converting codings the device does not take. A read may end inside a frame; the rest of
 * that frame waits in m_partial for the next read. The public calls that touch this state lock
 * m_mutex, while HasSide and Encode take no lock and are called here with it held.
 */
#include "io/PlaybackStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "io/LittleEndian.h"
#include "io/WavWriter.h"

namespace io {

namespace {

// Device samples from `samples` samples written in `written` (24-bit PCM or
// 64-bit float), as DeviceCoding says.
void WrittenToDevice(SampleCoding written, const std::uint8_t* in, std::size_t samples,
                     std::uint8_t* out) {
  if (written == SampleCoding::S24) {
    for (std::size_t i = 0; i < samples; ++i) {
      // The three bytes move to the top of a little-endian 32-bit word, which multiplies the
      // sample by 256: 56 34 12 becomes 00 56 34 12, that is 0x123456 becomes 0x12345600. Full
      // scale stays full scale.
      out[4 * i] = 0;
      std::memcpy(out + 4 * i + 1, in + 3 * i, 3);
    }
    return;
  }
  for (std::size_t i = 0; i < samples; ++i) {
    // Puts the double together from two little-endian halves, the low one first, whatever the byte
    // order of the machine.
    const std::uint64_t bits =
        std::uint64_t{LoadLE32(in + 8 * i)} | std::uint64_t{LoadLE32(in + 8 * i + 4)} << 32;
    StoreLE32(out + 4 * i, std::bit_cast<std::uint32_t>(NearestFloat(std::bit_cast<double>(bits))));
  }
}

std::size_t DeviceFrameBytes(const WavFormat& format) {
  // Counts device bytes, not file bytes: a stereo 24-bit frame is 2 * 4 = 8 bytes here, not 6.
  return static_cast<std::size_t>(format.channels) *
         static_cast<std::size_t>(SampleBytes(DeviceCoding(CodingOf(format))));
}

// Encodes frames first .. first + frames - 1 of `side` into `out` as the
// device gets them: the writer's bytes, which for the codings the device
// does not take are converted block by block.
void EncodeDeviceFrames(const WavSignal& side, std::size_t first, std::size_t frames,
                        std::uint8_t* out) {
  const SampleCoding written = CodingOf(side.format);
  if (DeviceCoding(written) == written) {
    EncodeWavFrames(side, first, frames, out);
    return;
  }
  constexpr std::size_t kBlockFrames = 512;
  // The block has room for two channels at most; a frame with more would run past its end.
  std::uint8_t block[kBlockFrames * 2 * 8];  // stereo 64-bit floats
  const std::size_t channels = side.format.channels;
  const std::size_t frameBytes = DeviceFrameBytes(side.format);
  while (frames > 0) {
    // 1200 frames go through as 512, 512 and 176.
    const std::size_t n = std::min(frames, kBlockFrames);
    EncodeWavFrames(side, first, n, block);
    WrittenToDevice(written, block, n * channels, out);
    first += n;
    frames -= n;
    out += n * frameBytes;
  }
}

// The writer's view of one side, for its conversion.
WavSignal SideSignal(const PlaybackSignal& signal, PlaybackSide side) {
  // Only pointers are copied, so the sample arrays must outlive their use by the stream.
  WavSignal out;
  out.format = signal.format;
  out.frameCount = signal.frameCount;
  if (side == PlaybackSide::Input) {
    out.left = signal.inputLeft;
    out.right = signal.inputRight;
  } else if (side == PlaybackSide::Output) {
    out.left = signal.outputLeft;
    out.right = signal.outputRight;
  } else {
    out.left = signal.referenceLeft;
    out.right = signal.referenceRight;
  }
  return out;
}

}  // namespace

SampleCoding DeviceCoding(SampleCoding written) {
  switch (written) {
    case SampleCoding::S24:
      return SampleCoding::S32;
    case SampleCoding::F64:
      return SampleCoding::F32;
    default:
      return written;
  }
}

bool PlaybackStream::HasSide(PlaybackSide side) const {
  // With a feed the sample pointers are not looked at, and the input side counts as present.
  if (m_signal.feed) {
    return side == PlaybackSide::Input ||
           (side == PlaybackSide::Output && m_signal.feed->HasOutput()) ||
           (side == PlaybackSide::Reference && m_signal.feed->HasReference());
  }
  const WavSignal s = SideSignal(m_signal, side);
  return s.left != nullptr && (s.format.channels == 1 || s.right != nullptr);
}

PlaybackStart PlaybackStream::Start(const PlaybackSignal& signal, PlaybackSide side,
                                    std::size_t first) {
  std::lock_guard lock(m_mutex);
  // The old playback ends and the new signal is stored before the checks, so a refused start
  // leaves the stream stopped. Clearing the partial frame keeps the tail of the old signal out of
  // the new one.
  m_playing = false;
  m_partialBytes = 0;
  m_partialOffset = 0;
  m_signal = signal;
  m_side = side;
  m_first = first;
  m_next = first;
  if (!WavWritable(signal.format)) return PlaybackStart::Unsupported;
  if (!HasSide(side)) return PlaybackStart::NoSignal;
  if (first >= signal.frameCount) return PlaybackStart::PastEnd;
  m_playing = true;
  return PlaybackStart::Ok;
}

bool PlaybackStream::Encode(std::size_t frames, std::uint8_t* out) {
  if (!m_signal.feed) {
    EncodeDeviceFrames(SideSignal(m_signal, m_side), m_next, frames, out);
    return true;
  }
  // The buffers grow and never shrink, so later reads of the same size or less need no allocation.
  if (m_fedL.size() < frames) {
    m_fedL.resize(frames);
    m_fedR.resize(frames);
  }
  if (!m_signal.feed->Fetch(m_side, m_next, frames, m_fedL.data(), m_fedR.data())) return false;
  WavSignal fed;
  fed.format = m_signal.format;
  fed.frameCount = frames;
  // The fetched frames begin at index 0 of the buffers, wherever m_next stands in the signal;
  // hence the 0 passed below.
  fed.left = m_fedL.data();
  fed.right = m_fedR.data();
  EncodeDeviceFrames(fed, 0, frames, out);
  return true;
}

std::size_t PlaybackStream::Read(std::span<std::uint8_t> out) {
  std::lock_guard lock(m_mutex);
  if (!m_playing) return 0;
  const std::size_t frameBytes = DeviceFrameBytes(m_signal.format);
  std::size_t written = 0;

  // First the rest of a frame that the last read began.
  if (m_partialOffset < m_partialBytes) {
    // With 8-byte frames, a read of 20 bytes gives two whole frames and 4 bytes of a third; the
    // next read starts with the other 4. If `out` is smaller than the rest, it is filled here and
    // nothing further is encoded.
    const std::size_t n = std::min(out.size(), m_partialBytes - m_partialOffset);
    std::memcpy(out.data(), m_partial + m_partialOffset, n);
    m_partialOffset += n;
    written += n;
  }

  const std::size_t left = m_signal.frameCount - m_next;
  const std::size_t whole = std::min((out.size() - written) / frameBytes, left);
  if (whole > 0) {
    if (!Encode(whole, out.data() + written)) {
      // What could not be fetched ends the playback, as the signal's end does.
      m_next = m_signal.frameCount;
      return written;
    }
    m_next += whole;
    written += whole * frameBytes;
  }

  // A frame that does not fit whole: its head now, its tail next time.
  const std::size_t room = out.size() - written;
  // Room left while frames remain is less than one frame, and the earlier partial frame has been
  // handed out in full, so m_partial can be overwritten.
  if (room > 0 && m_next < m_signal.frameCount) {
    if (!Encode(1, m_partial)) {
      m_next = m_signal.frameCount;
      return written;
    }
    // The frame counts as taken although only its head was delivered; AtEnd therefore looks at the
    // partial bytes too.
    ++m_next;
    m_partialBytes = frameBytes;
    m_partialOffset = room;
    std::memcpy(out.data() + written, m_partial, room);
    written += room;
  }
  // m_playing stays true at the end of the signal: further reads give 0 bytes, and AtEnd tells the
  // end from a stop.
  return written;
}

bool PlaybackStream::SwitchSide(PlaybackSide side) {
  std::lock_guard lock(m_mutex);
  if (!m_playing || !HasSide(side)) return false;
  // The position is kept, so the other side goes on at the same frame. A waiting tail of the old
  // side is still sent first, which keeps the device's frames aligned.
  m_side = side;
  return true;
}

void PlaybackStream::SetOutput(const double* left, const double* right) {
  std::lock_guard lock(m_mutex);
  // Read encodes under the same lock, so once this returns no read is using the old arrays.
  m_signal.outputLeft = left;
  m_signal.outputRight = right;
  // Playback stops only when the side being played has gone; new arrays are simply read from
  // m_next on.
  if (m_side == PlaybackSide::Output && !HasSide(PlaybackSide::Output)) {
    m_playing = false;
    m_partialBytes = 0;
    m_partialOffset = 0;
  }
}

void PlaybackStream::SetReference(const double* left, const double* right) {
  std::lock_guard lock(m_mutex);
  m_signal.referenceLeft = left;
  m_signal.referenceRight = right;
  if (m_side == PlaybackSide::Reference && !HasSide(PlaybackSide::Reference)) {
    m_playing = false;
    m_partialBytes = 0;
    m_partialOffset = 0;
  }
}

void PlaybackStream::SetFeed(std::shared_ptr<PlaybackFeed> feed) {
  std::lock_guard lock(m_mutex);
  // A null feed makes Encode and HasSide go back to the sample arrays.
  m_signal.feed = std::move(feed);
  if (m_side != PlaybackSide::Input && !HasSide(m_side)) {
    m_playing = false;
    m_partialBytes = 0;
    m_partialOffset = 0;
  }
}

void PlaybackStream::Stop() {
  std::lock_guard lock(m_mutex);
  // m_next is left alone, so NextFrame still tells where playback stopped.
  m_playing = false;
  m_partialBytes = 0;
  m_partialOffset = 0;
}

bool PlaybackStream::Playing() const {
  std::lock_guard lock(m_mutex);
  return m_playing;
}

bool PlaybackStream::AtEnd() const {
  std::lock_guard lock(m_mutex);
  return m_next >= m_signal.frameCount && m_partialOffset >= m_partialBytes;
}

PlaybackSide PlaybackStream::Side() const {
  std::lock_guard lock(m_mutex);
  return m_side;
}

std::size_t PlaybackStream::NextFrame() const {
  std::lock_guard lock(m_mutex);
  return m_next;
}

std::size_t PlaybackStream::FirstFrame() const {
  std::lock_guard lock(m_mutex);
  return m_first;
}

std::size_t PlaybackStream::FrameCount() const {
  std::lock_guard lock(m_mutex);
  return m_signal.frameCount;
}

std::size_t PlaybackStream::FrameBytes() const {
  std::lock_guard lock(m_mutex);
  return DeviceFrameBytes(m_signal.format);
}

WavFormat PlaybackStream::Format() const {
  std::lock_guard lock(m_mutex);
  return m_signal.format;
}

}  // namespace io
