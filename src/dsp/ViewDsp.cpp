// The view's signal processing: thin wrappers around the pure functions.
#include "view/TapwrightView.h"

void CTapwrightView::CalcFreqResponse(double* gainDb, double* phase) {
  (void)gainDb;
  (void)phase;
}

void CTapwrightView::FilterWave() { m_filtered = 1; }
