// Fixed point in the window, through the scripted host: the quantise dialog
// makes the integers of the chosen format the current taps (exactly q / 2^F)
// with the float taps as the reference and a report, and 固定小数点で処理
// makes the pass, the write and the playback bit-true; float files are
// refused for it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/WavBuilder.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using fw::scripted::DialogAction;
using wavtest::Bytes;
using wavtest::Canonical;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::Fmt;
using wavtest::Riff;

// Compared as a prefix (rfind at position 0), so a message may go on after this sentence without
// failing a test.
constexpr const char* kFloatRefused = "浮動小数点のWAVファイルは固定小数点で処理できません。";

// The bytes are taken over one to one, so the "\n" in an expected text must stand in the file as a
// single byte.
std::string ReadText(const std::string& path) {
  const Bytes b = wavtest::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

class FixedPoint : public ::testing::Test {
 protected:
  // Each load writes the same h.txt, so a second Load in a test replaces the first file. It goes
  // straight to the loader, and no file dialog has to be answered.
  void Load(const std::string& text) { view.LoadCoefficientFile(folder.Write("h.txt", text)); }
  // The dialog with these values, then OK.
  void Quantize(int bits, int frac, int rounding = 0, int overflow = 0) {
    // The answers must be queued before the command, since the dialog runs inside it. A radio
    // group goes by its first button and an index: rounding 0 is nearest with ties away from zero,
    // 1 nearest even, 2 floor, 3 towards zero; overflow 0 saturates and 1 wraps.
    host.QueueDialog(IDD_QUANTIZE, {DialogAction::Text(IDC_EDIT_QUANT_BITS, std::to_string(bits)),
                                    DialogAction::Text(IDC_EDIT_QUANT_FRAC, std::to_string(frac)),
                                    DialogAction::Radio(IDC_RADIO_QUANT_NEAREST, rounding),
                                    DialogAction::Radio(IDC_RADIO_QUANT_SATURATE, overflow),
                                    DialogAction::PressOk()});
    view.OnFirQuantize();
  }
  // Only the first m_tapCount entries of the coefficient store are copied, so that the vector
  // compares equal to a list of just the taps.
  std::vector<double> Current() const {
    return std::vector<double>(view.m_coeff.begin(), view.m_coeff.begin() + view.m_tapCount);
  }
  // The expectation also catches an id the view does not handle, which would otherwise pass for a
  // disabled item because the CmdUi stays as it was built.
  fw::CmdUi Ui(int id) {
    fw::CmdUi ui;
    EXPECT_TRUE(view.OnUpdateCmdUi(id, ui));
    return ui;
  }
  // Goes through the menu command with the file dialog answered in advance, so the answer has to
  // be queued before OnWaveRead asks for a name.
  void ReadWave(const Bytes& file) {
    wavtest::WriteBytes(folder.Path("in.wav"), file);
    host.AnswerFile(folder.Path("in.wav"));
    view.OnWaveRead();
  }
  // Writes the output through the command and returns what follows the 44 bytes of a canonical
  // header, so that tests compare samples alone. The min keeps the iterator inside a file shorter
  // than that: such a file gives an empty result and the comparison fails in place of the test
  // crashing.
  Bytes Written() {
    host.AnswerFile(folder.Path("out.wav"));
    view.OnWaveWrite();
    const Bytes file = wavtest::ReadBytes(folder.Path("out.wav"));
    return Bytes(
        file.begin() + std::min<std::ptrdiff_t>(44, static_cast<std::ptrdiff_t>(file.size())),
        file.end());
  }

  // The view is built on a reference to the host, so the host must be declared first: members are
  // constructed in this order and destroyed in reverse.
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
  viewtest::TempFolder folder{"fixed"};
};

// Taps 0.3125 and -0.3125 lie on ties at F = 3 (+-2.5), 0.9 (as a float,
// 7.1999998) does not, and +-1.5 (+-12) lie outside the 4-bit range -8..7.
struct QuantizeCase {
  // The two numbers are radio indices for Quantize, and q holds the integers expected for the five
  // taps loaded in the test, in their order.
  const char* name;
  int rounding, overflow;
  std::vector<std::int64_t> q;
};

class Rules : public FixedPoint, public ::testing::WithParamInterface<QuantizeCase> {};

TEST_P(Rules, TheIntegersBecomeTheTapsAndTheFloatTapsTheReference) {
  Load("0.3125\n-0.3125\n0.9\n1.5\n-1.5\n");
  const std::vector<double> floats = Current();
  Quantize(4, 3, GetParam().rounding, GetParam().overflow);
  std::vector<double> expected;
  // Dividing by 8 = 2^3 is exact in a double, so the taps can be compared with == and need no
  // tolerance.
  for (std::int64_t q : GetParam().q) expected.push_back(static_cast<double>(q) / 8.0);
  EXPECT_EQ(Current(), expected);
  ASSERT_TRUE(view.m_coeffFacts.quantized);
  EXPECT_EQ(view.m_coeffFacts.quantized->q, GetParam().q);
  ASSERT_TRUE(view.m_reference);
  EXPECT_EQ(view.m_reference->taps, floats);
  EXPECT_FALSE(view.m_reference->facts.quantized);
  // Every case reports two overflows, saturating or wrapping: 1.5 and -1.5 scale to 12 and -12,
  // both outside -8..7. The count tells what did not fit and not how it was made to fit.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("オーバーフローした係数: 2 個"), std::string::npos)
      << host.messages[0].text;
  EXPECT_EQ(view.m_filtered, 0);
}

// Traced: 2.5 goes to 3 (away), 2 (even), 2 (floor) and 2 (zero), and -2.5 to -3, -2, -3 and -2.
// 7.2 gives 7 in each case. Saturating holds 12 to 7 and -12 to -8; wrapping in 4 bits takes 16
// off or adds it, so 12 becomes -4 and -12 becomes 4.
INSTANTIATE_TEST_SUITE_P(
    EachRoundingAndOverflow, Rules,
    ::testing::Values(QuantizeCase{"NearestAwaySaturate", 0, 0, {3, -3, 7, 7, -8}},
                      QuantizeCase{"NearestEvenSaturate", 1, 0, {2, -2, 7, 7, -8}},
                      QuantizeCase{"FloorSaturate", 2, 0, {2, -3, 7, 7, -8}},
                      QuantizeCase{"ZeroSaturate", 3, 0, {2, -2, 7, 7, -8}},
                      QuantizeCase{"NearestAwayWrap", 0, 1, {3, -3, 7, -4, 4}},
                      QuantizeCase{"FloorWrap", 2, 1, {2, -3, 7, -4, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// The figures of tests/view/golden/make_quantize_report.py (numpy): a 21-tap
// lowpass measured in the bands the measure dialog was given.
TEST_F(FixedPoint, TheReportTellsTheErrorTheOverflowsAndTheAttenuationLost) {
  Load(
      "0.00195024575 0.00356771269 0.00351165638 -0.00360218159 -0.0192382147 -0.031030589 "
      "-0.0148403768 0.0467565771 0.143312288 0.233995738 0.271234287 0.233995738 0.143312288 "
      "0.0467565771 -0.0148403768 -0.031030589 -0.0192382147 -0.00360218159 0.00351165638 "
      "0.00356771269 0.00195024575\n");
  // The measurement comes before the quantising because the taps come from a file and bring no
  // bands; the edges given here, 2000 and 5000, are what the report measures the attenuation in.
  host.QueueDialog(IDD_MEASURE, {DialogAction::Radio(IDC_RADIO_MEASURE_LOWPASS, 0),
                                 DialogAction::Text(IDC_EDIT_MEASURE_EDGES, "2000, 5000"),
                                 DialogAction::PressOk()});
  view.OnDrawMeasure();
  // Drops whatever the measurement said, so that the count below is of the report alone.
  host.messages.clear();
  Quantize(8, 7);
  // Each tap times 128, rounded: the middle one, 0.271234287, gives 34.72 and so 35, while the
  // outermost four on either side stay below one half and become 0.
  EXPECT_EQ(view.m_coeffFacts.quantized->q,
            (std::vector<std::int64_t>{0,  0,  0, 0,  -2, -4, -2, 6, 18, 30, 35,
                                       30, 18, 6, -2, -4, -2, 0,  0, 0,  0}));
  ASSERT_EQ(host.messages.size(), 1u);
  // The largest error belongs to the tap -0.0192382147: it becomes -2 / 128 = -0.015625, which is
  // 0.00361321 away. The loss is the difference of the two attenuations, 48.792 - 33.954 = 14.838
  // dB.
  EXPECT_EQ(host.messages[0].text,
            "係数を 8 ビット（小数部 7 ビット）の固定小数点にしました。\n"
            "元の係数は比較用に保持しています。\n\n"
            "係数の最大誤差: 0.00361321\n"
            "オーバーフローした係数: 0 個\n"
            "阻止域減衰の低下: 14.838 dB（48.792 dB → 33.954 dB）");
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONINFORMATION);
}

TEST_F(FixedPoint, WithoutKnownBandsTheReportSaysWhyNoAttenuationIsGiven) {
  // Taps from a file with no measurement before them: nothing has told the view where the stopband
  // lies. The report still comes, with the reason in place of the figure.
  Load("0.5 0.25\n");
  Quantize(8, 7);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("阻止域減衰: 帯域がわからないため測っていません"),
            std::string::npos);
}

TEST_F(FixedPoint, ADesignIsMeasuredInItsOwnBands) {
  // No measure dialog is queued here: the edge at 3000 given to the design is enough for the
  // report to have its bands.
  host.QueueDialog(IDD_DESIGN,
                   {DialogAction::Text(IDC_EDIT_TAPS, "31"),
                    DialogAction::Text(IDC_EDIT_EDGES, "3000"), DialogAction::PressOk()});
  view.OnFirDesign();
  Quantize(6, 5);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("阻止域減衰の低下: "), std::string::npos)
      << host.messages[0].text;
  // The pane names the design and its word.
  EXPECT_NE(view.LoadedFilesText().find("・固定小数点 6 ビット（小数部 5 ビット）"),
            std::string::npos)
      << view.LoadedFilesText();
}

TEST_F(FixedPoint, QuantisingAgainStartsFromTheFloatTaps) {
  Load("0.3\n-0.7\n0.1\n");
  const std::vector<double> floats = Current();
  Quantize(4, 3);
  // The second format tells the two possible sources apart. At 4 bits 0.3 became 2 / 8 = 0.25,
  // which at 12 bits would stay 512 / 2048; taken from the float tap it is 614.4, rounded to 614.
  Quantize(12, 11);
  ASSERT_TRUE(view.m_reference);
  EXPECT_EQ(view.m_reference->taps, floats);
  // std::round takes ties away from zero, the same rule as rounding 0, which Quantize uses by
  // default.
  const std::vector<double> expected{std::round(floats[0] * 2048) / 2048,
                                     std::round(floats[1] * 2048) / 2048,
                                     std::round(floats[2] * 2048) / 2048};
  EXPECT_EQ(Current(), expected);
}

TEST_F(FixedPoint, OneUndoBringsBackTheFloatTapsAndTheKeptReference) {
  Load("1\n-1\n");
  // A reference different from the taps is kept first. Quantising replaces it with the float taps,
  // so an undo that restored only the taps would be caught by the comparison with `kept`.
  view.OnFirKeepReference();
  Load("0.3\n-0.7\n0.1\n");
  const std::vector<double> floats = Current();
  // Reference and pane text are copied before Quantize, which changes both.
  const std::optional<view::ReferenceFilter> kept = view.m_reference;
  const std::string pane = view.LoadedFilesText();
  Quantize(4, 3);
  EXPECT_EQ(view.History().UndoName(), "固定小数点化");
  view.OnEditUndo();
  EXPECT_EQ(Current(), floats);
  EXPECT_EQ(view.m_reference, kept);
  EXPECT_FALSE(view.m_coeffFacts.quantized);
  EXPECT_EQ(view.LoadedFilesText(), pane);
  view.OnEditRedo();
  EXPECT_TRUE(view.m_coeffFacts.quantized);
  EXPECT_EQ(view.m_reference->taps, floats);
}

TEST_F(FixedPoint, ALoadBringsFloatTapsAndTheDialogRemembersItsValues) {
  Load("0.3\n");
  // All four values differ from those the other tests use most, and both radio groups leave their
  // first button, so that defaults could not pass for remembered values.
  Quantize(10, 9, 1, 1);
  Load("0.3\n");
  EXPECT_FALSE(view.m_coeffFacts.quantized);
  host.QueueDialog(IDD_QUANTIZE, {DialogAction::PressCancel()});
  view.OnFirQuantize();
  ASSERT_FALSE(host.dialogRuns.empty());
  const auto& run = host.dialogRuns.back();
  EXPECT_EQ(run.textsOnOpen.at(IDC_EDIT_QUANT_BITS), "10");
  EXPECT_EQ(run.textsOnOpen.at(IDC_EDIT_QUANT_FRAC), "9");
  EXPECT_EQ(run.radiosOnOpen.at(IDC_RADIO_QUANT_NEAREST), 1);
  EXPECT_EQ(run.radiosOnOpen.at(IDC_RADIO_QUANT_SATURATE), 1);
  EXPECT_FALSE(view.m_coeffFacts.quantized);  // cancelled: nothing changed
}

TEST_F(FixedPoint, FractionBitsOutsideTheWordAreRefusedOnTheirEdit) {
  Load("0.3\n");
  // The cancel at the end is needed: the refused OK leaves the dialog open, and something has to
  // close it. Eight fraction bits in an 8-bit word are refused, while 7 are accepted elsewhere in
  // these tests.
  host.QueueDialog(IDD_QUANTIZE, {DialogAction::Text(IDC_EDIT_QUANT_BITS, "8"),
                                  DialogAction::Text(IDC_EDIT_QUANT_FRAC, "8"),
                                  DialogAction::PressOk(), DialogAction::PressCancel()});
  view.OnFirQuantize();
  ASSERT_FALSE(host.dialogRuns.empty());
  ASSERT_FALSE(host.dialogRuns.back().failures.empty());
  EXPECT_EQ(host.dialogRuns.back().failures[0].controlId, IDC_EDIT_QUANT_FRAC);
  EXPECT_FALSE(view.m_coeffFacts.quantized);
}

TEST_F(FixedPoint, TheItemsWaitForWhatTheyWorkOn) {
  EXPECT_FALSE(Ui(ID_FIR_QUANTIZE).enabled);
  EXPECT_FALSE(Ui(ID_WAVE_FIXED).enabled);
  EXPECT_EQ(Ui(ID_WAVE_FIXED).checked, false);
  // The command is called although its item is disabled: it has to answer with a message and open
  // no dialog, and OnWaveFixed below has to leave the choice off.
  view.OnFirQuantize();
  ASSERT_EQ(host.messages.size(), 1u);  // nothing to quantise
  EXPECT_TRUE(host.dialogRuns.empty());
  view.OnWaveFixed();
  EXPECT_FALSE(view.m_passChoice.fixedPoint);
  // Float taps enable only the quantising; the fixed-point pass waits for quantised ones. It does
  // not wait for a wave file, as none is read in this test.
  Load("0.5\n");
  EXPECT_TRUE(Ui(ID_FIR_QUANTIZE).enabled);
  EXPECT_FALSE(Ui(ID_WAVE_FIXED).enabled);
  Quantize(8, 7);
  EXPECT_TRUE(Ui(ID_WAVE_FIXED).enabled);
  EXPECT_EQ(Ui(ID_WAVE_FIXED).checked, false);
  view.OnCmdMsg(ID_WAVE_FIXED);
  EXPECT_EQ(Ui(ID_WAVE_FIXED).checked, true);
  view.OnCmdMsg(ID_WAVE_FIXED);
  EXPECT_EQ(Ui(ID_WAVE_FIXED).checked, false);
}

TEST_F(FixedPoint, TheExportOffersTheHardwareFormsOnlyForQuantisedTaps) {
  Load("0.5\n-0.25\n");
  host.AnswerFile(folder.Path("plain.h"));
  view.OnFirExport();
  ASSERT_EQ(host.fileRequests.size(), 1u);
  EXPECT_EQ(host.fileRequests[0].filter->find(".coe"), std::string::npos);
  EXPECT_NE(ReadText(folder.Path("plain.h")).find("double"), std::string::npos);

  // With F = 6 the taps become 0.5 * 64 = 32 and -0.25 * 64 = -16, the integers looked for in the
  // exports below. The form written follows the extension of the name chosen.
  Quantize(8, 6, 0, 0);
  host.AnswerFile(folder.Path("taps.coe"));
  view.OnFirExport();
  ASSERT_EQ(host.fileRequests.size(), 2u);
  // The integer forms must head the filter list, hence the match at position 0; what follows them
  // is left open.
  EXPECT_EQ(host.fileRequests[1].filter->rfind("C 整数配列 (*.h)|*.h|Xilinx COE (*.coe)|*.coe|", 0),
            0u);
  const std::string coe = ReadText(folder.Path("taps.coe"));
  EXPECT_NE(coe.find("radix=10;\ncoefdata=\n32,\n-16;\n"), std::string::npos) << coe;
  host.AnswerFile(folder.Path("taps.h"));
  view.OnFirExport();
  const std::string header = ReadText(folder.Path("taps.h"));
  EXPECT_NE(header.find("static const int16_t h_q[2] = {\n  32,\n  -16\n};"), std::string::npos)
      << header;
  host.AnswerFile(folder.Path("taps.hex"));
  view.OnFirExport();
  // Two hex digits for each 8-bit word in two's complement: 32 is 20, and -16 is 256 - 16 = 240,
  // which is f0.
  EXPECT_EQ(ReadText(folder.Path("taps.hex")), "20\nf0\n");
  // The float taps' forms stay: CSV holds the values q / 2^F.
  host.AnswerFile(folder.Path("taps.csv"));
  view.OnFirExport();
  EXPECT_NE(ReadText(folder.Path("taps.csv")).find("-0.25"), std::string::npos);
}

// The bit-true rule written out: y = round(sum q[k] x[j-k] / 2^F), ties away
// from zero, held to the file's two's-complement range.
std::vector<long long> FixedOutput(const std::vector<long long>& q, int frac,
                                   const std::vector<long long>& x, int bits) {
  std::vector<long long> y;
  // The two's-complement range is one longer below zero: -32768..32767 for 16 bits, -128..127 for
  // 8.
  const long long lo = -(1LL << (bits - 1)), hi = (1LL << (bits - 1)) - 1;
  for (std::size_t j = 0; j < x.size(); ++j) {
    long long acc = 0;
    // The bound k <= j counts samples before the start as zero. The sum is kept in full; only the
    // rounded result is held to the range.
    for (std::size_t k = 0; k < q.size() && k <= j; ++k) acc += q[k] * x[j - k];
    // Needs frac of at least 1, since a shift by -1 is undefined.
    const long long half = 1LL << (frac - 1);
    // Rounds the magnitude and puts the sign back, because shifting a negative sum would round
    // towards minus infinity. With frac = 6 a sum of -32 gives (32 + 32) >> 6 = 1 and so -1, the
    // mirror of +32.
    const long long mag = acc < 0 ? -acc : acc;
    long long r = (mag + half) >> frac;
    if (acc < 0) r = -r;
    y.push_back(std::clamp(r, lo, hi));
  }
  return y;
}

TEST_F(FixedPoint, The16BitPassIsBitTrueAndFloatAgainWhenSwitchedOff) {
  // Taps 1.0, 0.3, -0.2 at B = 13, F = 11: 2048, 614, -410. The sums run
  // past the 16-bit range both ways, which the fixed pass holds to
  // -32768..32767 and the float pass to -32767..32767.
  Load("1\n0.3\n-0.2\n");
  Quantize(13, 11);
  const std::vector<long long> q{2048, 614, -410};
  ASSERT_EQ(view.m_coeffFacts.quantized->q, (std::vector<std::int64_t>{2048, 614, -410}));
  const std::vector<int> samples{-32768, 1000, -1001, 32767, 7, -3, 0, 12345, -32768, 5};
  ReadWave(Canonical(1, 8000, 16, wavtest::Samples16(samples)));
  // Written before the pass is switched, as the sample both for the difference and for the return
  // to floating point at the end.
  const Bytes floatOut = Written();
  view.OnWaveFixed();
  ASSERT_TRUE(view.m_passChoice.fixedPoint);
  const Bytes fixedOut = Written();
  std::vector<long long> x(samples.begin(), samples.end());
  std::vector<int> expected;
  for (long long y : FixedOutput(q, 11, x, 16)) expected.push_back(static_cast<int>(y));
  EXPECT_EQ(fixedOut, wavtest::Samples16(expected));
  // The first sample is enough to part them: -32768 * 2048 / 2048 is -32768, which the fixed pass
  // keeps and the float pass holds to -32767.
  EXPECT_NE(floatOut, fixedOut);
  view.OnWaveFixed();
  EXPECT_EQ(Written(), floatOut);
}

TEST_F(FixedPoint, The8BitPassTakesTheSamplesCentredAndWritesThemBack) {
  Load("0.75\n-0.5\n0.25\n");
  Quantize(8, 6);
  const std::vector<long long> q{48, -32, 16};
  ASSERT_EQ(view.m_coeffFacts.quantized->q, (std::vector<std::int64_t>{48, -32, 16}));
  const std::vector<int> bytes{0, 255, 128, 1, 200, 3, 254, 127, 129, 0};
  ReadWave(Canonical(1, 8000, 8, wavtest::Samples8(bytes)));
  view.OnWaveFixed();
  // 8-bit WAV samples are unsigned with 128 as zero. Traced: byte 0 is -128, times 48 is -6144,
  // over 64 is -96, written as 32. The next sum is 48 * 127 + 32 * 128 = 10192, which gives 159,
  // is held to 127 and is written as 255.
  std::vector<long long> x;
  for (int b : bytes) x.push_back(b - 128);
  std::vector<int> expected;
  for (long long y : FixedOutput(q, 6, x, 8)) expected.push_back(static_cast<int>(y + 128));
  EXPECT_EQ(Written(), wavtest::Samples8(expected));
}

TEST_F(FixedPoint, AFloatFileIsRefusedWithAMessage) {
  Load("0.5\n");
  Quantize(8, 7);
  // Format tag 3 in the fmt chunk marks IEEE float samples. The taps are quantised already, so the
  // file alone is the cause of the refusal.
  ReadWave(Riff(
      Cat({Chunk("fmt ", Fmt(1, 8000, 32, 3)), Chunk("data", wavtest::Floats({0.5f, -0.25f}))})));
  host.messages.clear();
  view.OnWaveFixed();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind(kFloatRefused, 0), 0u) << host.messages[0].text;
  EXPECT_FALSE(view.m_passChoice.fixedPoint);
  EXPECT_EQ(Ui(ID_WAVE_FIXED).checked, false);
}

TEST_F(FixedPoint, AFloatFileReadWhileTheItemIsOnTurnsItOffWithAMessage) {
  Load("0.5\n");
  Quantize(8, 7);
  // An integer file comes first so that the item can be turned on; only then can the float file
  // meet it switched on.
  ReadWave(Canonical(1, 8000, 16, wavtest::Samples16({1, 2, 3})));
  view.OnWaveFixed();
  ASSERT_TRUE(view.m_passChoice.fixedPoint);
  host.messages.clear();
  ReadWave(Riff(
      Cat({Chunk("fmt ", Fmt(1, 8000, 32, 3)), Chunk("data", wavtest::Floats({0.5f, -0.25f}))})));
  // Brings the output up to date. The messages were cleared before the read, so the one expected
  // covers read and update together: the user is told once.
  view.UpdateDerivedData();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind(kFloatRefused, 0), 0u) << host.messages[0].text;
  EXPECT_FALSE(view.m_passChoice.fixedPoint);
  EXPECT_EQ(view.m_filtered, 1);  // filtered in floating point
}

}  // namespace
