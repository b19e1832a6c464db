#include "pass/StreamPass.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "dsp/FirFilter.h"
#include "io/WavSamples.h"
#include "io/WavWriter.h"
#include "pass/FilterPass.h"

namespace pass {

namespace {

constexpr std::size_t kSlots = 8;  // blocks in flight: read ahead, filtering, written
constexpr std::size_t kMinPieceFrames = 2048;
constexpr unsigned kMaxThreads = 64;

using io::Status;

// One block on its way through the stages. `in` holds the bytes of
// `history` frames before the block and then those of the block; of its
// samples, counted over the channels from the first history frame, the
// first `validSamples` were read and the rest count as 0.0 (the input
// ended before, or the last frame is partial).
struct Slot {
  enum class State { Free, Ready, Filtered };
  State state = State::Free;
  std::vector<std::uint8_t> in;
  std::vector<std::uint8_t> out;
  std::size_t block = 0;
  std::size_t history = 0;
  std::size_t frames = 0;
  std::size_t validSamples = 0;
  std::size_t pieces = 0;
  std::size_t nextPiece = 0;
  std::size_t piecesDone = 0;
  bool last = false;  // the signal ends with this block
};

// A filter thread's own doubles for one piece and the history before it.
struct PieceBuffers {
  std::vector<double> inL, inR, outL, outR;
};

class Pipeline {
 public:
  Pipeline(io::WavInput& input, const double* h, int tapCount, io::ByteSink& sink,
           const StreamOptions& options)
      : m_layout(input.layout),
        m_source(*input.source),
        m_samplesLeft(input.samplesToRead),
        m_h(h),
        m_taps(std::clamp(options.fixed ? static_cast<int>(options.fixed->q.size()) : tapCount, 0,
                          fw::kMaxTaps)),
        m_fixed(options.fixed),
        m_coding(m_layout.coding),
        m_maxRiffDataBytes(options.maxRiffDataBytes),
        m_sink(sink) {
    m_history = static_cast<std::size_t>(std::max(m_taps - 1, 0));
    m_channels = m_layout.format.channels == 2 ? 2 : 1;
    m_bytesPerSample = static_cast<std::size_t>(m_layout.bytesPerSample);
    m_frameBytes = m_channels * m_bytesPerSample;
    // A signal whose length is known has its blocks counted; else they
    // come until the input ends.
    m_known = io::SignalFramesKnown(m_layout);
    m_totalFrames = io::SignalFrames(m_layout);
    m_blockFrames = std::max<std::size_t>(options.blockFrames, 1);
    m_blocks = m_known ? (m_totalFrames + m_blockFrames - 1) / m_blockFrames : kBlocksNotKnown;
    const std::size_t work =
        m_known ? static_cast<std::size_t>(std::min<std::uint64_t>(m_totalFrames, SIZE_MAX / 2))
                : kSlots * m_blockFrames;
    m_threads = dsp::FilterThreadCount(std::max<std::size_t>(work, 1), 1, 1, options.threads, 1);
    m_threads = std::min(m_threads, kMaxThreads);
    m_pieceFrames = options.pieceFrames;
    if (m_pieceFrames == 0) {
      m_pieceFrames =
          std::max(kMinPieceFrames, (m_blockFrames + 2 * m_threads - 1) / (2 * m_threads));
    }
    m_pieceFrames = std::min(m_pieceFrames, m_blockFrames);
  }

  StreamResult Run();

 private:
  void Fail(Status status, std::string reason);
  void NotifyAll();
  void ReadLoop();
  void FilterLoop(PieceBuffers& buffers);
  long long FilterPiece(Slot& slot, std::size_t piece, PieceBuffers& buffers);
  bool WriteLoop();
  bool WriteHeader();
  bool FinishHeader();
  StreamResult WriteFailure();

  static constexpr std::size_t kBlocksNotKnown = SIZE_MAX;

  const io::WavLayout& m_layout;
  io::ByteSource& m_source;
  std::uint64_t m_samplesLeft;
  const double* m_h;
  int m_taps;
  const FixedPass* m_fixed;
  io::SampleCoding m_coding;
  std::uint64_t m_maxRiffDataBytes;
  io::ByteSink& m_sink;
  std::size_t m_history = 0;
  std::size_t m_channels = 1;
  std::size_t m_bytesPerSample = 1;
  std::size_t m_frameBytes = 1;
  bool m_known = true;
  std::uint64_t m_totalFrames = 0;  // of a signal not known: the most there may be
  std::size_t m_blockFrames = 1;
  std::size_t m_blocks = 0;  // guarded by m_mutex while not known
  std::uint64_t m_framesWritten = 0;
  bool m_openHeader = false;  // written with the sizes left open
  std::size_t m_pieceFrames = 1;
  unsigned m_threads = 1;

  std::array<Slot, kSlots> m_slots;
  std::mutex m_mutex;
  // Each waits for its own: the reader for a free slot, the filter threads
  // for pieces, the writer for a filtered block.
  std::condition_variable m_slotFree;
  std::condition_variable m_workReady;
  std::condition_variable m_blockFiltered;
  bool m_stop = false;
  std::size_t m_filteredBlocks = 0;
  long long m_clipped = 0;
  // Of the reader thread, read once it has ended.
  std::uint64_t m_bytesRead = 0;
  bool m_sourceEnded = false;
  StreamResult m_result;
};

void Pipeline::Fail(Status status, std::string reason) {
  std::lock_guard lock(m_mutex);
  if (!m_stop) {
    m_stop = true;
    m_result.status = status;
    m_result.reason = std::move(reason);
  }
  NotifyAll();
}

void Pipeline::NotifyAll() {
  m_slotFree.notify_all();
  m_workReady.notify_all();
  m_blockFiltered.notify_all();
}

// Reads the blocks in order, each into the next free slot, behind the
// bytes of the frames before it that the taps reach.
void Pipeline::ReadLoop() {
  std::vector<std::uint8_t> tail(m_history * m_frameBytes);
  std::size_t tailFrames = 0;
  std::size_t tailValid = 0;  // samples of the tail that were read
  bool ended = false;
  for (std::size_t b = 0; !m_known || b < m_blocks; ++b) {
    Slot& slot = m_slots[b % kSlots];
    {
      std::unique_lock lock(m_mutex);
      m_slotFree.wait(lock, [&] { return m_stop || slot.state == Slot::State::Free; });
      if (m_stop) return;
    }
    std::size_t frames = static_cast<std::size_t>(
        std::min<std::uint64_t>(m_blockFrames, m_totalFrames - std::uint64_t{b} * m_blockFrames));
    // std::copy: an empty tail (one tap) may have no storage at all.
    std::copy(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(tailFrames * m_frameBytes),
              slot.in.begin());
    std::size_t got = 0;
    if (!ended) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(frames * m_channels, m_samplesLeft));
      const std::size_t wantBytes = want * m_bytesPerSample;
      const std::size_t bytes =
          wantBytes == 0
              ? 0
              : m_source.Read(std::span(slot.in.data() + tailFrames * m_frameBytes, wantBytes));
      if (m_source.Failed()) {
        Fail(Status::ReadError, m_source.FailureReason());
        return;
      }
      got = bytes / m_bytesPerSample;
      m_samplesLeft -= got;
      m_bytesRead += bytes;
      if (bytes < wantBytes) m_sourceEnded = true;
      // Reading stops at the last whole sample: what follows is silence.
      if (bytes < wantBytes || m_samplesLeft == 0) ended = true;
    }
    // A signal of a length not known ends with its last whole frame; the
    // tail before the block was read whole.
    bool last = m_known && b + 1 == m_blocks;
    if (!m_known) {
      frames = std::min(frames, got / m_channels);
      got = frames * m_channels;
      last = ended;
    }
    // The samples read form a prefix of the stream: the tail was read whole
    // unless the input ended inside it, and then nothing was read since.
    const std::size_t valid = tailValid + got;
    const std::size_t all = tailFrames + frames;
    const std::size_t keep = std::min(m_history, all);
    const auto from = slot.in.begin() + static_cast<std::ptrdiff_t>((all - keep) * m_frameBytes);
    std::copy(from, from + static_cast<std::ptrdiff_t>(keep * m_frameBytes), tail.begin());
    const std::size_t dropped = (all - keep) * m_channels;
    tailValid = valid > dropped ? valid - dropped : 0;

    std::size_t pieces = 0;
    bool allFiltered = false;
    {
      std::lock_guard lock(m_mutex);
      slot.block = b;
      slot.history = tailFrames;
      slot.frames = frames;
      slot.validSamples = valid;
      slot.pieces = (frames + m_pieceFrames - 1) / m_pieceFrames;
      slot.nextPiece = 0;
      slot.piecesDone = 0;
      slot.last = last;
      if (last) m_blocks = b + 1;
      // An empty last block (the input ended right behind the block
      // before) has nothing to filter.
      slot.state = slot.pieces == 0 ? Slot::State::Filtered : Slot::State::Ready;
      if (slot.pieces == 0) allFiltered = ++m_filteredBlocks == m_blocks;
      pieces = slot.pieces;
    }
    tailFrames = keep;
    if (pieces == 0) {
      m_blockFiltered.notify_one();
      if (allFiltered) m_workReady.notify_all();
      if (last) return;
      continue;
    }
    // Woken after the lock is given up, so that the thread does not wake
    // only to wait for it; a block of one piece needs one thread.
    if (pieces == 1) {
      m_workReady.notify_one();
    } else {
      m_workReady.notify_all();
    }
    if (last) return;
  }
}

// Decodes the piece with the history its taps reach, filters it and encodes
// it into the slot's output bytes. Returns what the window counts of it.
long long Pipeline::FilterPiece(Slot& slot, std::size_t piece, PieceBuffers& buffers) {
  const std::size_t begin = piece * m_pieceFrames;
  const std::size_t end = std::min(slot.frames, begin + m_pieceFrames);
  const std::size_t reach = std::min(m_history, slot.history + begin);
  const std::size_t first = slot.history + begin - reach;  // frame of `in` decoded first
  const std::size_t frames = reach + (end - begin);
  const std::size_t firstSample = first * m_channels;
  const std::size_t samples = frames * m_channels;
  const std::size_t read =
      slot.validSamples > firstSample ? std::min(samples, slot.validSamples - firstSample) : 0;
  double* l = buffers.inL.data();
  double* r = buffers.inR.data();
  // Whole frames, then the left sample of a frame whose right one is missing.
  const std::uint8_t* bytes = slot.in.data() + firstSample * m_bytesPerSample;
  const int channels = static_cast<int>(m_channels);
  io::DecodeFrames(m_coding, channels, bytes, read / m_channels, l, r);
  if (read % m_channels != 0) {
    io::DecodeFrames(m_coding, 1, bytes + (read - 1) * m_bytesPerSample, 1, l + read / m_channels,
                     nullptr);
  }
  if (m_channels == 2) {
    std::fill(l + (read + 1) / 2, l + frames, 0.0);
    std::fill(r + read / 2, r + frames, 0.0);
  } else {
    std::fill(l + read, l + frames, 0.0);
  }

  const std::array<dsp::FirChannel, 2> firChannels{{
      {l + reach, buffers.outL.data()},
      {r + reach, buffers.outR.data()},
  }};
  dsp::FirOptions options;
  options.threads = 1;
  options.history = reach;
  const auto pieceChannels = std::span(firChannels.data(), m_channels);
  const long long counted =
      m_fixed ? FilterBuffersFixed(*m_fixed, m_layout.format.bitsPerSample, pieceChannels,
                                   end - begin, options)
              : FilterBuffers(m_h, m_taps, m_coding, m_layout.format.bitsPerSample, pieceChannels,
                              end - begin, options);
  io::EncodeFrames(m_coding, static_cast<int>(m_channels), buffers.outL.data(),
                   m_channels == 2 ? buffers.outR.data() : nullptr, end - begin,
                   slot.out.data() + begin * m_frameBytes);
  return counted;
}

// Takes pieces of the oldest block read until every block is filtered.
void Pipeline::FilterLoop(PieceBuffers& buffers) {
  std::unique_lock lock(m_mutex);
  for (;;) {
    Slot* slot = nullptr;
    m_workReady.wait(lock, [&] {
      if (m_stop || m_filteredBlocks == m_blocks) return true;
      slot = nullptr;
      for (Slot& s : m_slots) {
        if (s.state == Slot::State::Ready && s.nextPiece < s.pieces &&
            (!slot || s.block < slot->block)) {
          slot = &s;
        }
      }
      return slot != nullptr;
    });
    if (m_stop || m_filteredBlocks == m_blocks) return;
    const std::size_t piece = slot->nextPiece++;
    lock.unlock();
    const long long clipped = FilterPiece(*slot, piece, buffers);
    lock.lock();
    m_clipped += clipped;
    if (++slot->piecesDone == slot->pieces) {
      slot->state = Slot::State::Filtered;
      ++m_filteredBlocks;
      const bool last = m_filteredBlocks == m_blocks;
      lock.unlock();
      m_blockFiltered.notify_one();
      // The last block done: the filter threads that wait may end.
      if (last) m_workReady.notify_all();
      lock.lock();
    }
  }
}

// Writes the blocks in order as they are filtered; false when it stopped.
bool Pipeline::WriteLoop() {
  for (std::size_t b = 0;; ++b) {
    Slot& slot = m_slots[b % kSlots];
    {
      std::unique_lock lock(m_mutex);
      m_blockFiltered.wait(
          lock, [&] { return m_stop || (slot.state == Slot::State::Filtered && slot.block == b); });
      if (m_stop) return false;
    }
    if (!m_sink.Write(std::span<const std::uint8_t>(slot.out.data(), slot.frames * m_frameBytes))) {
      std::string reason = m_sink.FailureReason();
      Fail(Status::WriteFailed, reason.empty() ? "書き込みに失敗しました。" : reason);
      return false;
    }
    m_framesWritten += slot.frames;
    const bool last = slot.last;
    {
      std::lock_guard lock(m_mutex);
      slot.state = Slot::State::Free;
    }
    m_slotFree.notify_one();
    if (last) return true;
  }
}

// The header for the frames to come: exact when their count is known,
// else with the sizes left open, which FinishHeader then fills in where
// the sink can be rewritten.
bool Pipeline::WriteHeader() {
  m_openHeader = !m_known;
  const std::vector<std::uint8_t> header =
      m_known ? io::WavHeaderFor(m_layout.format, m_totalFrames, m_maxRiffDataBytes)
              : io::OpenWavHeader(m_layout.format);
  return m_sink.Write(header);
}

// Gives a header written open the sizes of the frames written: the same
// bytes as a header written for them first. Data that passed what RIFF
// sizes hold makes the file RF64, whose header is longer: the samples move
// back to make room for it. A sink that cannot be rewritten (a pipe) keeps
// the open sizes.
bool Pipeline::FinishHeader() {
  if (!m_openHeader || !m_sink.CanRewrite()) return true;
  const std::vector<std::uint8_t> header =
      io::WavHeaderFor(m_layout.format, m_framesWritten, m_maxRiffDataBytes);
  if (!io::FitsRiff(m_layout.format, m_framesWritten, m_maxRiffDataBytes) &&
      !m_sink.Insert(12, header.size() - io::OpenWavHeader(m_layout.format).size())) {
    return false;
  }
  return m_sink.WriteAt(0, header);
}

StreamResult Pipeline::WriteFailure() {
  std::string reason = m_sink.FailureReason();
  return {{Status::WriteFailed, reason.empty() ? "書き込みに失敗しました。" : reason}};
}

StreamResult Pipeline::Run() {
  if (m_fixed) {
    if (auto refusal = RefuseFixed(m_coding)) return {{Status::Unsupported, *refusal}};
  }
  // Any length is written: RF64 where RIFF's sizes do not hold it.
  io::WavSignal signal;
  signal.format = m_layout.format;
  if (io::Outcome check = io::CheckWavSignal(signal); !check.Ok()) {
    return {check};
  }
  if (!WriteHeader()) return WriteFailure();
  if (m_blocks == 0) {
    StreamResult empty;
    empty.dataBytesFound = m_layout.storedBytes;
    return empty;
  }

  std::vector<PieceBuffers> buffers;
  try {
    for (Slot& slot : m_slots) {
      slot.in.resize((m_history + m_blockFrames) * m_frameBytes);
      slot.out.resize(m_blockFrames * m_frameBytes);
    }
    buffers.resize(m_threads);
    for (PieceBuffers& b : buffers) {
      b.inL.resize(m_history + m_pieceFrames);
      b.inR.resize(m_history + m_pieceFrames);
      b.outL.resize(m_pieceFrames);
      b.outR.resize(m_pieceFrames);
    }
  } catch (const std::bad_alloc&) {
    return {{Status::NoResources, "フィルタ処理のメモリを確保できませんでした。"}};
  }

  std::vector<std::thread> threads;
  try {
    threads.emplace_back([this] { ReadLoop(); });
    for (unsigned t = 0; t < m_threads; ++t) {
      threads.emplace_back([this, &buffers, t] { FilterLoop(buffers[t]); });
    }
  } catch (const std::system_error&) {
    // Without a reader or a single filter thread nothing moves.
    if (threads.size() < 2) {
      Fail(Status::NoResources, "フィルタ処理のスレッドを作れませんでした。");
    }
  }
  const bool written = WriteLoop();
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  NotifyAll();
  for (std::thread& t : threads) t.join();
  if (written && !FinishHeader()) return WriteFailure();
  StreamResult result = m_result;
  result.framesWritten = m_framesWritten;
  result.clippedSamples = m_clipped;
  result.dataBytesFound =
      m_sourceEnded ? std::min(m_bytesRead, m_layout.storedBytes) : m_layout.storedBytes;
  return result;
}

}  // namespace

StreamResult FilterStream(io::WavInput& input, const double* h, int tapCount, io::ByteSink& sink,
                          const StreamOptions& options) {
  Pipeline pipeline(input, h, tapCount, sink, options);
  return pipeline.Run();
}

}  // namespace pass
