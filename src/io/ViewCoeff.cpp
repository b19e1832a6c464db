// The load-coefficients command.
#include "view/TapwrightView.h"

void CTapwrightView::OnFirLoad() {}
