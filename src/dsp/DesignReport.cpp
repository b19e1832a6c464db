/*
 * Builds the report by deriving measurable band edges from the design parameters, then measuring
 * the finished taps on them; when no valid request results, the measured part is left out.
 */
#include "dsp/DesignReport.h"

#include <cstdio>
#include <vector>

namespace dsp {

std::optional<MeasureRequest> DesignMeasureRequest(const FirDesignParams& params, int taps) {
  MeasureRequest request;
  // The cast goes by number, so both enums must keep their bands in the same order.
  request.band = static_cast<MeasureBand>(static_cast<int>(params.band));
  request.fs = params.fs;
  if (params.method != FirMethod::Window) {
    request.edges = params.edges;
  } else {
    if (taps < 1) return std::nullopt;
    const bool kaiserWidth = params.window == FirWindow::Kaiser && params.kaiserEstimate;
    // With fs = 48000 and 96 taps the width is 1000 Hz, so a cutoff of 6000 gives edges 5500 and
    // 6500.
    const double width = kaiserWidth ? params.transitionHz : 2.0 * params.fs / taps;
    for (double cutoff : params.edges) {
      request.edges.push_back(cutoff - width / 2.0);
      request.edges.push_back(cutoff + width / 2.0);
    }
  }
  if (CheckMeasureRequest(request)) return std::nullopt;
  return request;
}

std::string DesignReport(const FirDesignParams& params, const FirDesignResult& result) {
  // Counted from the result because a Kaiser estimate picks its own length, which params.taps does
  // not hold.
  const int taps = static_cast<int>(result.taps.size());
  std::string text = "taps=" + std::to_string(taps);
  if (params.method == FirMethod::Window && params.window == FirWindow::Kaiser) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", result.beta);
    text += std::string("\nbeta=") + buffer;
  }
  if (const std::optional<MeasureRequest> request = DesignMeasureRequest(params, taps)) {
    // Measured as the window holds the taps, and a coefficient file keeps them: in float.
    std::vector<double> held(result.taps.begin(), result.taps.end());
    for (double& v : held) v = static_cast<float>(v);
    text += "\n" + MeasurementText(Measure(held, *request));
  }
  return text;
}

}  // namespace dsp
