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
#include <optional>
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

// A filter of a signal read where it is shown, kept with its taps: the
// float taps h, or the fixed-point pass in their place.
struct FileFilter {
  std::vector<double> h;
  std::optional<pass::FixedPass> fixed;
  // The taps as the reader takes them (valid while this lives).
  pass::PassTaps Taps() const;
  bool operator==(const FileFilter&) const = default;
};

// The playback of a signal read where it is shown: the input, the output
// through the filter it was given and the reference filter's output,
// fetched from the file as they play.
class FileFeed final : public io::PlaybackFeed {
 public:
  // `output` empty when only the input plays (and the reference, when
  // `reference` is given).
  FileFeed(std::shared_ptr<const pass::PassReader> reader, std::optional<FileFilter> output,
           std::optional<FileFilter> reference = std::nullopt);
  bool HasOutput() const override { return m_output.has_value(); }
  bool HasReference() const override { return m_reference.has_value(); }
  bool Fetch(io::PlaybackSide side, std::size_t first, std::size_t frames, double* left,
             double* right) override;

 private:
  std::shared_ptr<const pass::PassReader> m_reader;
  std::optional<FileFilter> m_output;
  std::optional<FileFilter> m_reference;
  std::vector<double> m_inL, m_inR;  // the input of an output fetched
};

}  // namespace view
