// The three plots.
#include "view/TapwrightView.h"

// Paints nothing: the casts only mark the parameters as used, and the surface stays as it was.
void CTapwrightView::DrawFreqResponse(fw::Surface& surface, int x0, int y0, const double* gainDb,
                                      const double* phase) {
  (void)surface; (void)x0; (void)y0; (void)gainDb; (void)phase;
}

void CTapwrightView::DrawCoeff(fw::Surface& surface, int a, int b) {
  (void)surface; (void)a; (void)b;
}

// Does not read the samples, so their pointer is never dereferenced here.
void CTapwrightView::DrawWave(fw::Surface& surface, int a, int b, const double* samples) {
  (void)surface; (void)a; (void)b; (void)samples;
}
