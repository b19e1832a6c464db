// The undo history and the reference filter. Every change of the
// coefficients (a load, a design, keeping, dropping or swapping the
// reference) and of the settings dialogs goes through ChangeFilter or
// ChangeSettings, which keep the state before and after as one command.
#include <algorithm>
#include <memory>
#include <utility>

#include "fw/Format.h"
#include "io/PathName.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kKeepName = "比較用に保持";
constexpr const char* kDropName = "比較の解除";
constexpr const char* kSwapName = "入れ替え";

// A change kept as the two states it went between; doing and undoing put
// one of them back.
template <class State>
class StateCommand : public view::Command {
 public:
  using Apply = void (CTapwrightView::*)(const State&);
  StateCommand(CTapwrightView& view, Apply apply, std::string name, State before, State after)
      : m_view(view),
        m_apply(apply),
        m_name(std::move(name)),
        m_before(std::move(before)),
        m_after(std::move(after)) {}
  void Do() override { (m_view.*m_apply)(m_after); }
  void Undo() override { (m_view.*m_apply)(m_before); }
  std::string Name() const override { return m_name; }

 private:
  CTapwrightView& m_view;
  Apply m_apply;
  std::string m_name;
  State m_before;
  State m_after;
};

// The taps in use of a table, h[0..count-1].
std::vector<double> TapsOf(const std::array<double, fw::kMaxTaps>& coeff, int count) {
  const auto n = static_cast<std::size_t>(std::clamp(count, 0, fw::kMaxTaps));
  return std::vector<double>(coeff.begin(), coeff.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

view::FilterState CTapwrightView::FilterStateOf() const {
  view::FilterState state;
  state.coeff = m_coeff;
  state.tapCount = m_tapCount;
  state.coeffLoaded = m_coeffLoaded;
  state.facts = m_coeffFacts;
  state.coeffFileName = m_coeffFileName;
  state.gainDb = m_gainDb;
  state.phase = m_phase;
  state.reference = m_reference;
  return state;
}

void CTapwrightView::ApplyFilterState(const view::FilterState& state) {
  m_coeff = state.coeff;
  m_tapCount = state.tapCount;
  m_coeffFacts = state.facts;
  m_coeffFileName = state.coeffFileName;
  m_gainDb = state.gainDb;
  m_phase = state.phase;
  m_reference = state.reference;
  m_coeffLoaded = state.coeffLoaded;
  m_filtered = 0;
  m_passFacts.outOfMemoryShown = false;
  SyncReferenceOutput();
  if (GetPlayback().Playing()) {
    // Without coefficients there is no output to go on with.
    if (m_coeffLoaded) {
      UpdateDerivedData();
    } else if (GetPlayback().Side() != io::PlaybackSide::Input) {
      StopPlayback();
    }
  }
  Invalidate(true);
  ShowReadout();
}

view::SettingsState CTapwrightView::SettingsStateOf() const {
  return {m_fs, m_displayMode, m_coeffYMax, m_coeffXOffset, m_freqYMax, m_freqYOffset};
}

void CTapwrightView::ApplySettingsState(const view::SettingsState& state) {
  SetSamplingFrequency(state.fs);
  m_displayMode = state.displayMode;
  m_coeffYMax = state.coeffYMax;
  m_coeffXOffset = state.coeffXOffset;
  m_freqYMax = state.freqYMax;
  m_freqYOffset = state.freqYOffset;
  Invalidate(true);
  ShowReadout();
}

void CTapwrightView::ChangeFilter(const std::string& undoName,
                                  const std::function<void()>& change) {
  if (m_changeDepth > 0) {
    change();
    return;
  }
  view::FilterState before = FilterStateOf();
  ++m_changeDepth;
  change();
  --m_changeDepth;
  view::FilterState after = FilterStateOf();
  if (after == before) return;
  // A reference that plays is heard with its new taps, or stops when it
  // is dropped.
  SyncReferenceOutput();
  m_history.Push(std::make_unique<StateCommand<view::FilterState>>(
      *this, &CTapwrightView::ApplyFilterState, undoName, std::move(before), std::move(after)));
}

void CTapwrightView::ChangeSettings(const std::string& undoName,
                                    const std::function<void()>& change) {
  if (m_changeDepth > 0) {
    change();
    return;
  }
  view::SettingsState before = SettingsStateOf();
  ++m_changeDepth;
  change();
  --m_changeDepth;
  view::SettingsState after = SettingsStateOf();
  if (after == before) return;
  m_history.Push(std::make_unique<StateCommand<view::SettingsState>>(
      *this, &CTapwrightView::ApplySettingsState, undoName, before, after));
}

void CTapwrightView::SetReference(std::span<const double> taps, const view::CoeffFacts& facts) {
  ChangeFilter(kKeepName, [&]() {
    const std::size_t n = std::min<std::size_t>(taps.size(), fw::kMaxTaps);
    m_reference = view::ReferenceFilter{std::vector<double>(taps.begin(), taps.begin() + n), facts};
    Invalidate(true);
    ShowReadout();
  });
}

void CTapwrightView::OnFirKeepReference() {
  if (!m_coeffLoaded) return;
  SetReference(TapsOf(m_coeff, m_tapCount), m_coeffFacts);
}

void CTapwrightView::OnFirDropReference() {
  if (!m_reference) return;
  ChangeFilter(kDropName, [&]() {
    m_reference.reset();
    Invalidate(true);
    ShowReadout();
  });
}

void CTapwrightView::OnFirSwapReference() {
  if (!m_reference || !m_coeffLoaded) return;
  ChangeFilter(kSwapName, [&]() {
    view::ReferenceFilter kept{TapsOf(m_coeff, m_tapCount), m_coeffFacts};
    const view::ReferenceFilter reference = std::move(*m_reference);
    m_coeff.fill(0.0);
    std::copy(reference.taps.begin(), reference.taps.end(), m_coeff.begin());
    m_tapCount = static_cast<int>(reference.taps.size());
    m_coeffFacts = reference.facts;
    m_reference = std::move(kept);
    CommitCoefficients(m_coeffFacts.sourceName);
    Invalidate(true);
    ShowReadout();
  });
}

void CTapwrightView::OnEditUndo() { m_history.Undo(); }

void CTapwrightView::OnEditRedo() { m_history.Redo(); }

std::string CTapwrightView::ReferenceText() const {
  if (!m_reference) return {};
  const std::string& name = m_reference->facts.sourceName;
  // Named as the current filter is: a file by its name and tap count, a
  // design by its own name, which tells its taps.
  const std::string quantized = view::QuantizedSuffix(m_reference->facts);
  if (name.find('/') == std::string::npos && !name.empty()) return "比較: " + name + quantized;
  return "比較: " + io::NameOf(name) +
         fw::Format("（%d タップ）", static_cast<int>(m_reference->taps.size())) + quantized;
}
