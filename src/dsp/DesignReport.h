// What a design achieved, as the design panel shows it and
// `tapwright-cli design --report` prints it: the tap count, Kaiser's beta,
// and the measured figures of the design's own bands.
#pragma once

#include <optional>
#include <string>

#include "dsp/Analysis.h"
#include "dsp/FirDesign.h"

namespace dsp {

// The bands a design is measured on: the equiripple and least-squares edges
// as they are; for the window method each cutoff +- width / 2, width being
// Kaiser's transition width where it was given, else 2 fs / taps. None where
// those edges leave (0, fs / 2) or overlap.
std::optional<MeasureRequest> DesignMeasureRequest(const FirDesignParams& params, int taps);

// name=value lines without a final line break: taps=N, beta= (%.9g, Kaiser
// window only), then MeasurementText of DesignMeasureRequest where there is one,
// measured on the taps rounded to float as the window holds them.
// result must be Ok.
std::string DesignReport(const FirDesignParams& params, const FirDesignResult& result);

}  // namespace dsp
