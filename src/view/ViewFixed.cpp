// Fixed point in the window: the taps quantised to the integers of a word
// format, with the float taps kept as the reference, and the filter pass
// run bit-true as fixed-point hardware runs it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogs/DlgQuantize.h"
#include "dsp/Analysis.h"
#include "dsp/FixedPoint.h"
#include "fw/Format.h"
#include "io/PathName.h"
#include "io/WavSamples.h"
#include "pass/FilterPass.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kNothingToQuantize =
    "固定小数点にする係数がありません。「FIRフィルタ」→「係数読み込み」か「フィルタ設計」を選択して"
    "ください。";
constexpr const char* kQuantizeFirst =
    "固定小数点で処理するには、先に「FIRフィルタ」→「固定小数点化」で係数を固定小数点にしてください"
    "。";
constexpr const char* kIntegerFilesOnly =
    "\n8・16・24・32 ビットの整数（PCM）のWaveファイルで選択してください。";
constexpr const char* kUndoName = "固定小数点化";

dsp::FixedFormat FormatOf(const CDlgQuantize::Settings& s) {
  dsp::FixedFormat f;
  f.bits = s.bits;
  f.frac = s.frac;
  // Clamped so that the casts get a value in range: a rounding of 7 becomes 3. Bits and frac pass
  // as they are; QuantizeCurrent tests them with IsValidFormat.
  f.rounding = static_cast<dsp::Rounding>(std::clamp(s.rounding, 0, 3));
  f.overflow = static_cast<dsp::Overflow>(std::clamp(s.overflow, 0, 1));
  return f;
}

// "12 ビット（小数部 11 ビット）"
std::string WordText(const dsp::FixedFormat& f) {
  return fw::Format("%d ビット（小数部 %d ビット）", f.bits, f.frac);
}

// Reads the wave's facts without asking whether a wave is loaded, so callers test m_waveLoaded
// first.
bool IsFloatFile(const CTapwrightView& v) {
  return io::IsFloatCoding(
      io::CodingOf(v.m_waveFacts.subFormat == io::kWaveFormatFloat, v.m_bitsPerSample));
}

}  // namespace

std::string view::QuantizedSuffix(const CoeffFacts& facts) {
  if (!facts.quantized) return {};
  return fw::Format("・固定小数点 %d ビット（小数部 %d ビット）", facts.quantized->format.bits,
                    facts.quantized->format.frac);
}

// Returns the report, or an empty string with the filter untouched when there are no taps or the
// format is not valid.
std::string CTapwrightView::QuantizeCurrent(const dsp::FixedFormat& format) {
  if (!m_coeffLoaded || m_tapCount <= 0 || !dsp::IsValidFormat(format)) return {};
  // A quantised filter is quantised again from the float taps it came from,
  // which are also what the reference becomes.
  view::CoeffFacts floatFacts = m_coeffFacts;
  std::vector<double> floatTaps(Taps().begin(), Taps().end());
  // Going from 16 bits to 12 thus rounds the original taps once, with no error carried over from
  // the first rounding. The facts kept for the reference lose their quantized part, since they
  // describe float taps.
  if (m_coeffFacts.quantized) {
    floatTaps = m_coeffFacts.quantized->floatTaps;
    floatFacts.quantized.reset();
  }
  // Gives each tap in two forms: with 11 fraction bits, the integer 1024 in q is 0.5 in values.
  // The values go to m_coeff, the integers to FixedPassOfTaps.
  const dsp::QuantizedTaps quantized = dsp::QuantizeTaps(floatTaps, format);

  ChangeFilter(kUndoName, [&]() {
    SetReference(floatTaps, floatFacts);
    m_coeff.fill(0.0);
    // The values q[n] / 2^F as they are: a double holds each exactly.
    std::copy(quantized.values.begin(), quantized.values.end(), m_coeff.begin());
    m_tapCount = static_cast<int>(quantized.values.size());
    // The facts must be complete before CommitCoefficients, which filters again at once during
    // playback and, with fixed point chosen, takes its integers from them.
    m_coeffFacts = floatFacts;
    m_coeffFacts.quantized = view::QuantizedFacts{format, quantized.q, floatTaps};
    CommitCoefficients(floatFacts.sourceName);
    Invalidate(true);
    ShowReadout();
  });

  std::string report = "係数を " + WordText(format) + "の固定小数点にしました。\n" +
                       "元の係数は比較用に保持しています。\n\n";
  report += fw::Format("係数の最大誤差: %.6g\n", quantized.largestError);
  report += fw::Format("オーバーフローした係数: %d 個", quantized.overflowed);
  if (const std::optional<dsp::MeasureRequest> request = MeasureRequestOfTaps()) {
    const dsp::Measurement before = dsp::Measure(floatTaps, *request);
    const dsp::Measurement after = dsp::Measure(quantized.values, *request);
    // Positive when quantising cost attenuation: 60 dB before and 57.5 dB after print 2.500. Both
    // use the same request, so the taps alone make the difference.
    report += fw::Format("\n阻止域減衰の低下: %.3f dB（%.3f dB → %.3f dB）",
                         before.attenuationDb - after.attenuationDb, before.attenuationDb,
                         after.attenuationDb);
  } else {
    report +=
        "\n阻止域減衰: 帯域がわからないため測っていません（設計した係数か、「測定値」で帯域を決めた"
        "係数で測ります）。";
  }
  return report;
}

void CTapwrightView::OnFirQuantize() {
  if (!m_coeffLoaded || m_tapCount <= 0) {
    GetHost().MessageBox(kNothingToQuantize, fw::MB_ICONEXCLAMATION);
    return;
  }
  CDlgQuantize dlg;
  dlg.m_settings = m_quantizeSettings;
  if (dlg.DoModal(GetHost()) != fw::IDOK) return;
  // Kept once the dialog is accepted, even if QuantizeCurrent then turns the format down; the
  // report is empty in that case and no message appears.
  m_quantizeSettings = dlg.m_settings;
  const std::string report = QuantizeCurrent(FormatOf(dlg.m_settings));
  if (!report.empty()) GetHost().MessageBox(report, fw::MB_ICONINFORMATION);
  Invalidate(true);
}

bool CTapwrightView::FixedPassActive() const {
  // The choice alone is not enough. Designing or loading a filter drops the integers, so the pass
  // turns to floating point while the choice stays set, and quantising again brings the fixed pass
  // back.
  return m_passChoice.fixedPoint && m_coeffFacts.quantized.has_value() &&
         !(m_waveLoaded && IsFloatFile(*this));
}

void CTapwrightView::OnWaveFixed() {
  // The conditions are tested when switching on; switching off needs none of them.
  if (!m_passChoice.fixedPoint) {
    if (!m_coeffFacts.quantized) {
      GetHost().MessageBox(kQuantizeFirst, fw::MB_ICONEXCLAMATION);
      return;
    }
    if (m_waveLoaded && IsFloatFile(*this)) {
      const io::SampleCoding coding =
          io::CodingOf(m_waveFacts.subFormat == io::kWaveFormatFloat, m_bitsPerSample);
      GetHost().MessageBox(pass::RefuseFixed(coding).value_or("") + kIntegerFilesOnly,
                           fw::MB_ICONEXCLAMATION);
      return;
    }
  }
  m_passChoice.fixedPoint = !m_passChoice.fixedPoint;
  // Marks the output as out of date: UpdateDerivedData calls FilterWave only while this is 0.
  m_filtered = 0;
  m_passFacts.outOfMemoryShown = false;
  // What plays goes on with the other arithmetic at once.
  if (GetPlayback().Playing()) UpdateDerivedData();
  Invalidate(true);
}
