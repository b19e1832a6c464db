// The WAV read and write commands.
#include "view/TapwrightView.h"

void CTapwrightView::OnWaveRead() {
  ReadWaveFile();
  Invalidate(true);
}

void CTapwrightView::ReadWaveFile() {}

void CTapwrightView::OnWaveWrite() { Invalidate(true); }

void CTapwrightView::WriteWaveFile() {}
