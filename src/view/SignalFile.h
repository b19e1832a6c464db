// A long signal read from its file where it is shown, not held whole: the
// workspace's sample buffers then hold the stretch of the signal around
// the drawn window (the samples drawn, and the filter's output for them),
// read through a pass::PassReader, which gives every sample and every
// output the bits of the whole-signal read and pass. Playback fetches the
// samples from the file as they play, and the write command streams the
// pass into the file written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/PlaybackStream.h"
#include "pass/PassReader.h"

namespace view {

// Signals whose four whole-signal buffers (io::WavBufferBytes) would take
// more than this [bytes] are read where they are shown; shorter ones are
// held whole, as they always were.
inline constexpr std::uint64_t kWholeSignalBytes = std::uint64_t{64} << 20;

// The file of a signal read where it is shown, and the stretch of it that
// the sample buffers hold.
struct SignalWindow {
  // Null while the buffers hold the whole signal.
  std::shared_ptr<const pass::PassReader> reader;
  long long first = 0;  // the signal's frame in element 0 of the buffers
  long long held = 0;   // frames each of the four buffers holds
  // See kWholeSignalBytes; tests set it lower.
  std::uint64_t wholeSignalBytes = kWholeSignalBytes;
};

// The playback of a signal read where it is shown: the input and the
// output through the taps it was given, fetched from the file as they
// play.
class FileFeed final : public io::PlaybackFeed {
 public:
  // `taps` h[0..n-1]; `hasOutput` false when only the input plays.
  FileFeed(std::shared_ptr<const pass::PassReader> reader, std::vector<double> taps,
           bool hasOutput);
  bool HasOutput() const override { return m_hasOutput; }
  bool Fetch(io::PlaybackSide side, std::size_t first, std::size_t frames, double* left,
             double* right) override;

 private:
  std::shared_ptr<const pass::PassReader> m_reader;
  std::vector<double> m_taps;
  bool m_hasOutput;
  std::vector<double> m_inL, m_inR;  // the input of an output fetched
};

}  // namespace view
