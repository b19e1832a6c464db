/*
 * Fetches playback frames from a signal's file, the input directly and the output or reference
 * through its filter. Taps lends the filter's own arrays to the reader for each call. A side
 * without a filter fails the fetch.
 */
#include "view/SignalFile.h"

#include <utility>

namespace view {

pass::PassTaps FileFilter::Taps() const {
  pass::PassTaps taps;
  taps.h = h.data();
  taps.tapCount = static_cast<int>(h.size());
  if (fixed) taps.fixed = &*fixed;
  return taps;
}

FileFeed::FileFeed(std::shared_ptr<const pass::PassReader> reader, std::optional<FileFilter> output,
                   std::optional<FileFilter> reference)
    : m_reader(std::move(reader)), m_output(std::move(output)), m_reference(std::move(reference)) {}

bool FileFeed::Fetch(io::PlaybackSide side, std::size_t first, std::size_t frames, double* left,
                     double* right) {
  if (side == io::PlaybackSide::Input) {
    return m_reader->Read(first, frames, left, right, nullptr, nullptr, nullptr).Ok();
  }
  const std::optional<FileFilter>& filter =
      side == io::PlaybackSide::Reference ? m_reference : m_output;
  if (!filter) return false;
  // Both grow together and never shrink, so the size of m_inL speaks for the pair.
  if (m_inL.size() < frames) {
    m_inL.resize(frames);
    m_inR.resize(frames);
  }
  const pass::PassTaps taps = filter->Taps();
  return m_reader->Read(first, frames, m_inL.data(), m_inR.data(), &taps, left, right).Ok();
}

}  // namespace view
