// Where the paint puts each plot on the screen (and on the page): the
// origins the plots draw relative to. The read-outs under the mouse map the
// mouse through the same origins.
#pragma once

namespace layout {

inline constexpr int kFreqX = 100, kFreqY = 60;      // frequency response
inline constexpr int kCoeffX = 100, kCoeffY = 160;   // coefficients
inline constexpr int kWaveX = 80;                    // both wave plots
inline constexpr int kInputY = 120, kOutputY = 370;  // input and output wave

}  // namespace layout
