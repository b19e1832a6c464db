// The settings commands: sampling frequency, display mode, plot ranges.
#include "view/TapwrightView.h"

void CTapwrightView::OnFirFs() {}
void CTapwrightView::OnDrawSwitch() {}
void CTapwrightView::OnDrawRange() {}
