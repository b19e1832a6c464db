// The three settings commands driven through scripted dialogs: what reaches
// the workspace on OK, and that nothing does otherwise.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fw/DataExchange.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using fw::scripted::DialogAction;

// A scripted host that can look at the workspace at the end of a modal run,
// after the script has played and before the handler gets the result.
class ProbingHost : public fw::scripted::ScriptedHost {
 public:
  // May be left empty, in which case the host behaves as its base does.
  std::function<void()> beforeClose;

  // The base call plays the whole script first, so the probe sees the workspace after the last
  // action but before the command handler can act on the result. The result is passed on
  // unchanged.
  int RunModal(fw::Dialog& dialog) override {
    const int result = ScriptedHost::RunModal(dialog);
    // Calling an empty std::function throws, hence the test.
    if (beforeClose) beforeClose();
    return result;
  }
};

// Every scalar of the workspace, compared bit for bit so that -0.0 and 0.0
// (or two NaNs) are told apart.
struct Snapshot {
  // The values in the order in which the constructor reads them; two snapshots compare position by
  // position.
  std::vector<std::uint64_t> bits;

  // A scalar that is not listed here can change without any of the snapshot comparisons noticing,
  // so a new member of the workspace has to be added to the list of its type.
  explicit Snapshot(const CTapwrightView& v) {
    for (double d : {v.m_freqYMax, v.m_freqYOffset, v.m_nyquist, v.m_coeffYMax, v.m_pi, v.m_fs}) {
      bits.push_back(std::bit_cast<std::uint64_t>(d));
    }
    for (int i : {v.m_coeffXOffset, v.m_inAllocated, v.m_outAllocated, v.m_waveSpan, v.m_waveXStep,
                  v.m_waveStartPct, v.m_ampFullScale, v.m_sampleRate, v.m_byteRate, v.m_frameCount,
                  v.m_displayMode, v.m_coeffLoaded, v.m_waveLoaded, v.m_filtered, v.m_tapCount}) {
      // Through the unsigned type of the same width, so that a negative value fills just its own
      // 32 bits: -1 is stored as FFFFFFFF. The shorts below go through 16 bits in the same way.
      bits.push_back(static_cast<std::uint32_t>(i));
    }
    bits.push_back(static_cast<std::uint64_t>(v.m_dataBytes));
    for (short s : {v.m_channels, v.m_bitsPerSample, v.m_blockAlign, v.m_bytesPerSample}) {
      bits.push_back(static_cast<std::uint16_t>(s));
    }
  }
  bool operator==(const Snapshot&) const = default;
};

// gtest finds this by argument-dependent lookup and uses it in failure messages. The words come
// out in hexadecimal in the order of the constructor, so a differing one can be traced back to its
// member.
void PrintTo(const Snapshot& s, std::ostream* os) {
  for (std::uint64_t b : s.bits) *os << std::hex << b << ' ';
}

// For comparisons where == is too weak: 0.0 == -0.0 holds, but their bits differ.
std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// A workspace away from the defaults, so that a value copied from the wrong
// member shows.
void SetDistinctSettings(CTapwrightView& v) {
  // The rate and the Nyquist frequency are set as a pair, since OK in the frequency dialog derives
  // the second from the first. With any other value than 8000 here, an unedited OK would show up
  // as a change.
  v.m_fs = 16000.0;
  v.m_nyquist = 8000.0;
  v.m_displayMode = 1;
  v.m_coeffYMax = 0.25;
  v.m_freqYMax = 80.0;
  v.m_freqYOffset = -6.5;
  v.m_coeffXOffset = 42;
}

using Handler = void (CTapwrightView::*)();

// One settings command with what a test needs to drive it: the member function to call, the dialog
// it is expected to open, and a script of edits.
struct CommandCase {
  const char* name;
  Handler handler;
  int templateId;
  // Holds no closing action; each test appends its own way of leaving the dialog.
  std::vector<DialogAction> edits;  // changes every value of the dialog
};

// The edits must differ from SetDistinctSettings, because the edited OK cases expect the snapshot
// to change: 44100 against 16000 for the rate, 2 against 1 for the mode, and 2, 60, 10 and 7
// against 0.25, 80, -6.5 and 42 for the range.
std::vector<CommandCase> Commands() {
  return {
      {"Fs", &CTapwrightView::OnFirFs, IDD_FS, {DialogAction::Text(IDC_EDIT_FS, "44100")}},
      {"Disp", &CTapwrightView::OnDrawSwitch, IDD_DISP, {DialogAction::Radio(IDC_RADIO_FREQ, 2)}},
      {"Rng",
       &CTapwrightView::OnDrawRange,
       IDD_RANGE,
       {DialogAction::Text(IDC_EDIT_COEFF_YMAX, "2"), DialogAction::Text(IDC_EDIT_FREQ_YMAX, "60"),
        DialogAction::Text(IDC_EDIT_FREQ_YOFFSET, "10"),
        DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "7")}},
  };
}

// --- Closing without OK --------------------------------------------------------

enum class Close { CancelButton, CloseBox };

// One command closed in one of the two ways that must discard the edits.
struct CancelCase {
  CommandCase command;
  Close close;
};
// Without this, gtest would print the raw bytes of the case, pointers included, in its messages.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.command.name; }

class CommandWithoutOk : public ::testing::TestWithParam<CancelCase> {};

// Runs the command with every value of its dialog edited and compares the workspace twice: while
// the modal run is ending, through the probe, and after the handler has returned. The first
// catches a dialog that writes straight into the workspace and is later undone.
TEST_P(CommandWithoutOk, EditedValuesNeverReachTheWorkspaceAndNothingRepaints) {
  ProbingHost host;
  CTapwrightView v(host);
  SetDistinctSettings(v);
  const Snapshot before(v);
  std::vector<DialogAction> script = GetParam().command.edits;
  // The close-box case adds nothing: a script that runs out without pressing a button ends the
  // dialog with IDCANCEL, as checked below.
  if (GetParam().close == Close::CancelButton) script.push_back(DialogAction::PressCancel());
  host.QueueDialog(GetParam().command.templateId, script);
  // The check inside the probe counts for nothing if the probe is not called, so the call itself
  // is recorded and checked.
  bool probed = false;
  host.beforeClose = [&] {
    probed = true;
    EXPECT_EQ(Snapshot(v), before) << "the workspace changed while the dialog was open";
  };

  (v.*GetParam().command.handler)();

  EXPECT_TRUE(probed);
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].result, fw::IDCANCEL);
  EXPECT_EQ(Snapshot(v), before);
  // A discarded dialog must not even ask for a repaint.
  EXPECT_TRUE(host.invalidations.empty());
  EXPECT_TRUE(host.unexpected.empty());
}

// Two cases for each command, six in all.
std::vector<CancelCase> CancelCases() {
  std::vector<CancelCase> cases;
  for (const CommandCase& c : Commands()) {
    cases.push_back({c, Close::CancelButton});
    cases.push_back({c, Close::CloseBox});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Settings, CommandWithoutOk, ::testing::ValuesIn(CancelCases()),
                         [](const auto& info) {
                           // Gives names such as FsCancel and FsCloseBox; the close kind is needed
                           // to keep the two cases of a command apart.
                           return std::string(info.param.command.name) +
                                  (info.param.close == Close::CancelButton ? "Cancel" : "CloseBox");
                         });

// --- OK: every command repaints once and leaves the filter state alone --------------

struct OkCase {
  // One command closed with OK, for one filter state and either with or without edits.
  CommandCase command;
  int filtered;
  // False presses OK on the values as the dialog opened with them.
  bool edit;
};
void PrintTo(const OkCase& c, std::ostream* os) { *os << c.command.name; }

class CommandWithOk : public ::testing::TestWithParam<OkCase> {};

// Fixes the order of events on OK: the dialog closes, the values are copied, then one repaint is
// requested. The probe runs between the first two steps, so it must find the old values and no
// repaint.
TEST_P(CommandWithOk, RepaintsWithEraseAfterCommittingAndKeepsTheFilterState) {
  ProbingHost host;
  CTapwrightView v(host);
  SetDistinctSettings(v);
  // These flags are set before the snapshot is taken, so the unedited comparison covers them too.
  v.m_filtered = GetParam().filtered;
  v.m_coeffLoaded = 1;
  v.m_waveLoaded = 1;
  const Snapshot before(v);
  std::vector<DialogAction> script =
      GetParam().edit ? GetParam().command.edits : std::vector<DialogAction>{};
  script.push_back(DialogAction::PressOk());
  host.QueueDialog(GetParam().command.templateId, script);
  host.beforeClose = [&] {
    EXPECT_EQ(Snapshot(v), before) << "the workspace changed before the dialog closed";
    EXPECT_TRUE(host.invalidations.empty()) << "repaint requested before the values were copied";
  };

  (v.*GetParam().command.handler)();

  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].result, fw::IDOK);
  // Exactly one request, with erase set, even if nothing was edited.
  EXPECT_EQ(host.invalidations, std::vector<bool>{true});
  EXPECT_EQ(v.m_filtered, GetParam().filtered);
  EXPECT_EQ(v.m_coeffLoaded, 1);
  EXPECT_EQ(v.m_waveLoaded, 1);
  // Holds after each of the commands: an edited rate gives 44100 and 22050, and the others leave
  // 16000 and 8000 alone.
  EXPECT_EQ(v.m_nyquist, v.m_fs / 2.0);
  if (GetParam().edit) {
    // Guards the test itself: if the edits did not reach the workspace, the checks above could
    // still pass.
    EXPECT_NE(Snapshot(v), before);
  } else {
    EXPECT_EQ(Snapshot(v), before);
  }
  EXPECT_TRUE(host.unexpected.empty());
}

// Three commands, two filter states, edited or not: twelve cases.
std::vector<OkCase> OkCases() {
  std::vector<OkCase> cases;
  for (const CommandCase& c : Commands()) {
    for (int filtered : {0, 1}) {
      for (bool edit : {true, false}) cases.push_back({c, filtered, edit});
    }
  }
  return cases;
}

// Names such as FsEditedFiltered0, which hold all three parameters and so stay unique.
INSTANTIATE_TEST_SUITE_P(Settings, CommandWithOk, ::testing::ValuesIn(OkCases()),
                         [](const auto& info) {
                           return std::string(info.param.command.name) +
                                  (info.param.edit ? "Edited" : "Unedited") + "Filtered" +
                                  std::to_string(info.param.filtered);
                         });

// --- Sampling frequency ------------------------------------------------------------------

TEST(SamplingFrequency, NewWorkspaceShows22050AndConfirming44100SetsNyquistTo22050) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.QueueDialog(IDD_FS, {DialogAction::Text(IDC_EDIT_FS, "44100"), DialogAction::PressOk()});
  v.OnFirFs();
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].templateId, IDD_FS);
  // Comparing the whole map also checks that the dialog has no other edit.
  EXPECT_EQ(host.dialogRuns[0].textsOnOpen, (std::map<int, std::string>{{IDC_EDIT_FS, "22050"}}));
  EXPECT_EQ(v.m_fs, 44100.0);
  EXPECT_EQ(v.m_nyquist, 22050.0);
  EXPECT_EQ(host.invalidations, std::vector<bool>{true});
}

// A text typed as the rate and the value it must be read as.
struct FsCase {
  const char* text;
  double fs;
};
void PrintTo(const FsCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SamplingFrequencyAccepted : public ::testing::TestWithParam<FsCase> {};

// Nothing but the conversion is checked: zero and negative rates go through
// to the plots as they are.
TEST_P(SamplingFrequencyAccepted, SetsFsAndHalfOfItAsNyquist) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.QueueDialog(IDD_FS,
                   {DialogAction::Text(IDC_EDIT_FS, GetParam().text), DialogAction::PressOk()});
  v.OnFirFs();
  // Compared by bits because of the "-0" case: its rate and its half must both keep the minus
  // sign, which == would not notice.
  EXPECT_EQ(Bits(v.m_fs), Bits(GetParam().fs));
  EXPECT_EQ(Bits(v.m_nyquist), Bits(GetParam().fs / 2.0));
  EXPECT_TRUE(host.dialogRuns[0].failures.empty());
}

// Blanks or a tab around the number, a plus sign, an exponent, and a point without digits on one
// side are all accepted: "+96e3" is 96000 and "5." is 5.
INSTANTIATE_TEST_SUITE_P(Texts, SamplingFrequencyAccepted,
                         ::testing::Values(FsCase{"44100", 44100.0}, FsCase{" 8000 ", 8000.0},
                                           FsCase{"\t11025.5", 11025.5}, FsCase{"+96e3", 96000.0},
                                           FsCase{"0", 0.0}, FsCase{"-0", -0.0}, FsCase{"-1", -1.0},
                                           FsCase{"1e-05", 1e-05}, FsCase{".5", 0.5},
                                           FsCase{"5.", 5.0}));

// A rate held by the workspace and the text its dialog must open with.
struct OpenCase {
  double fs;
  const char* shown;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.shown; }

class SamplingFrequencyShown : public ::testing::TestWithParam<OpenCase> {};

// The edit shows the shortest text that reads back as the same value.
TEST_P(SamplingFrequencyShown, EditShowsTheCurrentRate) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  v.m_fs = GetParam().fs;  // as a WAV read leaves it
  v.m_nyquist = v.m_fs / 2.0;
  // The texts are recorded when the dialog opens, so cancelling at once is enough.
  host.QueueDialog(IDD_FS, {DialogAction::PressCancel()});
  v.OnFirFs();
  EXPECT_EQ(host.dialogRuns[0].textsOnOpen.at(IDC_EDIT_FS), GetParam().shown);
}

// Whole rates show no decimal point. 0.1 + 0.2 needs all 17 digits, since a plain 0.3 would read
// back as a different double.
INSTANTIATE_TEST_SUITE_P(Values, SamplingFrequencyShown,
                         ::testing::Values(OpenCase{8000.0, "8000"}, OpenCase{22050.0, "22050"},
                                           OpenCase{44100.5, "44100.5"}, OpenCase{1e-05, "1e-05"},
                                           OpenCase{0.1 + 0.2, "0.30000000000000004"}));

// --- Values that survive OK without editing, bit for bit --------------------------------

class UneditedOk : public ::testing::TestWithParam<double> {};

// OK reads the value back from the text in the edit, so any digit lost when it was shown would
// change the snapshot.
TEST_P(UneditedOk, SamplingFrequencyKeepsItsBits) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  v.m_fs = GetParam();
  // Set by the same halving that OK repeats, so the comparison holds even where halving loses the
  // value: half of the smallest denormal rounds to 0 both times.
  v.m_nyquist = v.m_fs / 2.0;
  const Snapshot before(v);
  host.QueueDialog(IDD_FS, {DialogAction::PressOk()});
  v.OnFirFs();
  EXPECT_EQ(host.dialogRuns[0].result, fw::IDOK);
  EXPECT_EQ(Snapshot(v), before);
  // The repaint comes even though no value changed.
  EXPECT_EQ(host.invalidations.size(), 1u);
}

// The same round trip for the three doubles of the range dialog in a single run.
TEST_P(UneditedOk, RangeValuesKeepTheirBits) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  v.m_coeffYMax = GetParam();
  // Negated here and halved in the next line, so that for ordinary parameters the three members
  // differ and an exchange between them would show.
  v.m_freqYMax = -GetParam();
  v.m_freqYOffset = GetParam() * 0.5;
  // The largest offset the dialog accepts; a larger one would make OK fail.
  v.m_coeffXOffset = 300;
  const Snapshot before(v);
  host.QueueDialog(IDD_RANGE, {DialogAction::PressOk()});
  v.OnDrawRange();
  EXPECT_EQ(host.dialogRuns[0].result, fw::IDOK);
  EXPECT_EQ(Snapshot(v), before);
  EXPECT_EQ(host.invalidations.size(), 1u);
}

// Values that are hard to carry through text: fractions with no exact binary form, negative zero,
// the smallest denormal and normal numbers, one near the top of the range and an integer beyond
// 2^53. All are finite, since the edits refuse inf and nan.
INSTANTIATE_TEST_SUITE_P(Doubles, UneditedOk,
                         ::testing::Values(22050.0, 0.001, 1e-05, 0.1 + 0.2, 1.0 / 3.0, -0.0,
                                           std::numeric_limits<double>::denorm_min(),
                                           std::numeric_limits<double>::min(),
                                           std::numeric_limits<double>::max() / 3.0,
                                           123456789012345680.0));

// --- Display mode -------------------------------------------------------------------------

struct ModeCase {
  // The mode before the dialog opens, which is also the button that must be selected in it.
  int current;
  int chosen;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.current << " -> " << c.chosen; }

class DisplayMode : public ::testing::TestWithParam<ModeCase> {};

// Checks both directions of the exchange: from the workspace into the radio group on opening, and
// from the group back into the workspace on OK.
TEST_P(DisplayMode, OpensOnTheCurrentModeAndOkSetsTheChosenOne) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  v.m_displayMode = GetParam().current;
  // The group goes by the id of one control, and the value is the index of the chosen button,
  // counted from 0.
  host.QueueDialog(
      IDD_DISP, {DialogAction::Radio(IDC_RADIO_FREQ, GetParam().chosen), DialogAction::PressOk()});
  v.OnDrawSwitch();
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].templateId, IDD_DISP);
  EXPECT_EQ(host.dialogRuns[0].radiosOnOpen,
            (std::map<int, int>{{IDC_RADIO_FREQ, GetParam().current}}));
  EXPECT_EQ(v.m_displayMode, GetParam().chosen);
}

// Covers moves up and down, the return to index 0, and choosing the mode that is already set.
INSTANTIATE_TEST_SUITE_P(Modes, DisplayMode,
                         ::testing::Values(ModeCase{0, 2}, ModeCase{0, 1}, ModeCase{1, 0},
                                           ModeCase{2, 1}, ModeCase{2, 2}));

// Nothing is set on the workspace beforehand, so the index comes from its constructor.
TEST(DisplayModeDefaults, NewWorkspaceOpensOnTheFrequencyResponse) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.QueueDialog(IDD_DISP, {DialogAction::PressCancel()});
  v.OnDrawSwitch();
  EXPECT_EQ(host.dialogRuns[0].radiosOnOpen.at(IDC_RADIO_FREQ), 0);
}

// --- Range -----------------------------------------------------------------------------------

TEST(Range, NewWorkspaceShowsTheDefaultsInTheirEdits) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.QueueDialog(IDD_RANGE, {DialogAction::PressCancel()});
  v.OnDrawRange();
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].templateId, IDD_RANGE);
  // The whole map is compared, so a missing or additional edit fails as well as a wrong default.
  // Whole doubles appear without a decimal point: 100, not 100.0.
  EXPECT_EQ(host.dialogRuns[0].textsOnOpen,
            (std::map<int, std::string>{{IDC_EDIT_FREQ_YMAX, "100"},
                                        {IDC_EDIT_COEFF_YMAX, "1"},
                                        {IDC_EDIT_FREQ_YOFFSET, "0"},
                                        {IDC_EDIT_COEFF_XOFFSET, "0"}}));
}

// The four texts differ from one another and from the values set beforehand, so an edit tied to
// the wrong member cannot pass.
TEST(Range, OkCopiesEachEditIntoItsOwnMember) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  SetDistinctSettings(v);
  host.QueueDialog(IDD_RANGE,
                   {DialogAction::Text(IDC_EDIT_COEFF_YMAX, "0.001"),
                    DialogAction::Text(IDC_EDIT_FREQ_YMAX, "120"),
                    DialogAction::Text(IDC_EDIT_FREQ_YOFFSET, "-20.5"),
                    DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "300"), DialogAction::PressOk()});
  v.OnDrawRange();
  EXPECT_EQ(v.m_coeffYMax, 0.001);
  EXPECT_EQ(v.m_freqYMax, 120.0);
  EXPECT_EQ(v.m_freqYOffset, -20.5);
  EXPECT_EQ(v.m_coeffXOffset, 300);
  // The other settings stay as they were.
  EXPECT_EQ(v.m_fs, 16000.0);
  // Closing the range dialog must not touch the rate, its half or the display mode.
  EXPECT_EQ(v.m_nyquist, 8000.0);
  EXPECT_EQ(v.m_displayMode, 1);
}

// One text for the offset edit with either the value it gives or the message that refuses it; the
// field that does not apply holds a filler.
struct OffsetCase {
  const char* text;
  bool accepted;
  int value;            // when accepted
  std::string message;  // when refused
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class RangeOffset : public ::testing::TestWithParam<OffsetCase> {};

// One script serves both outcomes. An accepted text lets OK close the dialog with IDOK; a refused
// one keeps it open, so that the Cancel that follows ends it with IDCANCEL.
TEST_P(RangeOffset, IsAcceptedOnlyAsAWholeNumberFrom0To300) {
  ProbingHost host;
  CTapwrightView v(host);
  SetDistinctSettings(v);
  const Snapshot before(v);
  host.QueueDialog(IDD_RANGE, {DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, GetParam().text),
                               DialogAction::PressOk(), DialogAction::PressCancel()});
  v.OnDrawRange();
  // at() throws if no dialog was run, where [] would read past the end.
  const auto& run = host.dialogRuns.at(0);
  if (GetParam().accepted) {
    EXPECT_EQ(run.result, fw::IDOK);
    EXPECT_TRUE(run.failures.empty());
    EXPECT_EQ(v.m_coeffXOffset, GetParam().value);
    EXPECT_EQ(host.invalidations.size(), 1u);
  } else {
    EXPECT_EQ(run.result, fw::IDCANCEL);
    // A single press of OK on a bad text gives a single failure, tied to the edit at fault.
    ASSERT_EQ(run.failures.size(), 1u);
    EXPECT_EQ(run.failures[0].controlId, IDC_EDIT_COEFF_XOFFSET);
    EXPECT_EQ(run.failures[0].message, GetParam().message);
    // The other three edits held valid values, yet none of them is committed either.
    EXPECT_EQ(Snapshot(v), before);
    EXPECT_TRUE(host.invalidations.empty());
  }
}

// Shown for a text that is a whole number but lies outside the limits; a text that is no int at
// all gets the other message.
const std::string kRangeMessage = "0 から 300 までの整数を入力してください。";

// Conversion comes before the range check, and the message tells which one failed: 2147483647 fits
// an int and fails the range, while 2147483648 does not fit and fails the conversion. Exponents
// and hexadecimal are not taken as integers, so "1e2" is refused although it equals 100.
INSTANTIATE_TEST_SUITE_P(Texts, RangeOffset,
                         ::testing::Values(OffsetCase{"300", true, 300, ""},
                                           OffsetCase{"0", true, 0, ""},
                                           OffsetCase{" 17 ", true, 17, ""},
                                           OffsetCase{"+5", true, 5, ""},
                                           OffsetCase{"301", false, 0, kRangeMessage},
                                           OffsetCase{"-1", false, 0, kRangeMessage},
                                           OffsetCase{"2147483647", false, 0, kRangeMessage},
                                           OffsetCase{"1.5", false, 0, fw::kMsgEnterInteger},
                                           OffsetCase{"2147483648", false, 0, fw::kMsgEnterInteger},
                                           OffsetCase{"1e2", false, 0, fw::kMsgEnterInteger},
                                           OffsetCase{"", false, 0, fw::kMsgEnterInteger},
                                           OffsetCase{"abc", false, 0, fw::kMsgEnterInteger},
                                           OffsetCase{"0x10", false, 0, fw::kMsgEnterInteger}));

// A text and the edit it is typed into, shared by the tests of both dialogs.
struct BadTextCase {
  int id;
  const char* text;
};
void PrintTo(const BadTextCase& c, std::ostream* os) { *os << c.id << " \"" << c.text << '"'; }

class RangeBadDouble : public ::testing::TestWithParam<BadTextCase> {};

// Cancel is scripted after OK, so a result of IDCANCEL shows that the refused OK left the dialog
// open.
TEST_P(RangeBadDouble, IsRefusedOnItsEditAndTheDialogStaysOpen) {
  ProbingHost host;
  CTapwrightView v(host);
  SetDistinctSettings(v);
  const Snapshot before(v);
  host.QueueDialog(IDD_RANGE, {DialogAction::Text(GetParam().id, GetParam().text),
                               DialogAction::PressOk(), DialogAction::PressCancel()});
  // A refused OK must not leave part of the values in the workspace, not even while the dialog is
  // still open.
  host.beforeClose = [&] { EXPECT_EQ(Snapshot(v), before); };
  v.OnDrawRange();
  const auto& run = host.dialogRuns.at(0);
  EXPECT_EQ(run.result, fw::IDCANCEL);
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures[0].controlId, GetParam().id);
  EXPECT_EQ(run.failures[0].message, fw::kMsgEnterNumber);
  EXPECT_EQ(Snapshot(v), before);
  EXPECT_TRUE(host.invalidations.empty());
}

// Pairs each edit with each text: the three range edits give 36 cases and the single rate edit
// gives 12.
std::vector<BadTextCase> BadDoubleCases(std::vector<int> ids) {
  std::vector<BadTextCase> cases;
  for (int id : ids) {
    // Several of these would pass a plain strtod: it reads inf, nan and hexadecimal, and stops
    // quietly at the x of "1.5x". 1e400 is well formed but too large for a double, and "1,5" must
    // not be taken as a decimal comma.
    for (const char* text :
         {"", " ", "abc", "inf", "nan", "-inf", "1e400", "0x10", "1,5", "1.5x", "--1", "e5"}) {
      cases.push_back({id, text});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Texts, RangeBadDouble,
                         ::testing::ValuesIn(BadDoubleCases(
                             {IDC_EDIT_COEFF_YMAX, IDC_EDIT_FREQ_YMAX, IDC_EDIT_FREQ_YOFFSET})));

class SamplingFrequencyBad : public ::testing::TestWithParam<BadTextCase> {};

// Both members are covered by the snapshot, so a Nyquist frequency recomputed from a refused rate
// would show.
TEST_P(SamplingFrequencyBad, IsRefusedAndKeepsFsAndNyquist) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  SetDistinctSettings(v);
  const Snapshot before(v);
  // The edit comes from the case, but the failure below is expected on IDC_EDIT_FS, so the cases
  // must be built with that id.
  host.QueueDialog(IDD_FS, {DialogAction::Text(GetParam().id, GetParam().text),
                            DialogAction::PressOk(), DialogAction::PressCancel()});
  v.OnFirFs();
  const auto& run = host.dialogRuns.at(0);
  EXPECT_EQ(run.result, fw::IDCANCEL);
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures[0].controlId, IDC_EDIT_FS);
  EXPECT_EQ(run.failures[0].message, fw::kMsgEnterNumber);
  EXPECT_EQ(Snapshot(v), before);
  EXPECT_TRUE(host.invalidations.empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, SamplingFrequencyBad,
                         ::testing::ValuesIn(BadDoubleCases({IDC_EDIT_FS})));

// A refused value can be corrected in the still-open dialog; the values
// committed are those of the OK that succeeded.
TEST(Range, CorrectedValueIsCommittedByTheNextOk) {
  // Two edits are bad at the first OK, but just the frequency maximum is reported. Once it is
  // corrected to 60, the second OK gets as far as the offset and refuses 400; with 299 the third
  // one succeeds.
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.QueueDialog(IDD_RANGE,
                   {DialogAction::Text(IDC_EDIT_FREQ_YMAX, "sixty"),
                    DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "400"), DialogAction::PressOk(),
                    DialogAction::Text(IDC_EDIT_FREQ_YMAX, "60"), DialogAction::PressOk(),
                    DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "299"), DialogAction::PressOk()});
  v.OnDrawRange();
  const auto& run = host.dialogRuns.at(0);
  EXPECT_EQ(run.result, fw::IDOK);
  // Two failures, not three: each OK stops at the first edit it refuses.
  ASSERT_EQ(run.failures.size(), 2u);
  EXPECT_EQ(run.failures[0].controlId, IDC_EDIT_FREQ_YMAX);
  EXPECT_EQ(run.failures[1].controlId, IDC_EDIT_COEFF_XOFFSET);
  EXPECT_EQ(v.m_freqYMax, 60.0);
  EXPECT_EQ(v.m_coeffXOffset, 299);
  // The two refused presses requested no repaint.
  EXPECT_EQ(host.invalidations.size(), 1u);
}

// The number in "48 kHz" is not picked out: the text after it makes the whole entry invalid. The
// second OK commits 48000 and halves it to 24000.
TEST(SamplingFrequency, CorrectedValueIsCommittedAndNyquistFollows) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  host.QueueDialog(IDD_FS, {DialogAction::Text(IDC_EDIT_FS, "48 kHz"), DialogAction::PressOk(),
                            DialogAction::Text(IDC_EDIT_FS, "48000"), DialogAction::PressOk()});
  v.OnFirFs();
  EXPECT_EQ(host.dialogRuns.at(0).result, fw::IDOK);
  EXPECT_EQ(host.dialogRuns.at(0).failures.size(), 1u);
  EXPECT_EQ(v.m_fs, 48000.0);
  EXPECT_EQ(v.m_nyquist, 24000.0);
}

// Each command opens a dialog of its own, once, whatever ran before.
TEST(Settings, RepeatedCommandsStartFromTheCommittedValues) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView v(host);
  // Three scripts for the same dialog, used in the order they were queued: commit 8000, type 1 but
  // cancel, then confirm without editing.
  host.QueueDialog(IDD_FS, {DialogAction::Text(IDC_EDIT_FS, "8000"), DialogAction::PressOk()});
  host.QueueDialog(IDD_FS, {DialogAction::Text(IDC_EDIT_FS, "1"), DialogAction::PressCancel()});
  host.QueueDialog(IDD_FS, {DialogAction::PressOk()});
  v.OnFirFs();
  v.OnFirFs();
  v.OnFirFs();
  ASSERT_EQ(host.dialogRuns.size(), 3u);
  EXPECT_EQ(host.dialogRuns[1].textsOnOpen.at(IDC_EDIT_FS), "8000");
  // The cancelled 1 has left no trace: the third dialog opens with the committed rate.
  EXPECT_EQ(host.dialogRuns[2].textsOnOpen.at(IDC_EDIT_FS), "8000");
  EXPECT_EQ(v.m_fs, 8000.0);
  EXPECT_EQ(v.m_nyquist, 4000.0);
  // One repaint each for the first and third dialogs, none for the cancelled one.
  EXPECT_EQ(host.invalidations.size(), 2u);
  EXPECT_TRUE(host.unexpected.empty());
}

}  // namespace
