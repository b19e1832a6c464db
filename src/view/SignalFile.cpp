#include "view/SignalFile.h"

#include <utility>

namespace view {

FileFeed::FileFeed(std::shared_ptr<const pass::PassReader> reader, std::vector<double> taps,
                   bool hasOutput)
    : m_reader(std::move(reader)), m_taps(std::move(taps)), m_hasOutput(hasOutput) {}

bool FileFeed::Fetch(io::PlaybackSide side, std::size_t first, std::size_t frames, double* left,
                     double* right) {
  if (side == io::PlaybackSide::Input) {
    return m_reader->Read(first, frames, left, right, nullptr, nullptr, nullptr).Ok();
  }
  if (!m_hasOutput) return false;
  if (m_inL.size() < frames) {
    m_inL.resize(frames);
    m_inR.resize(frames);
  }
  pass::PassTaps taps;
  taps.h = m_taps.data();
  taps.tapCount = static_cast<int>(m_taps.size());
  return m_reader->Read(first, frames, m_inL.data(), m_inR.data(), &taps, left, right).Ok();
}

}  // namespace view
