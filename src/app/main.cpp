// Tapwright: a desktop tool for studying FIR filters.
#include "app/TapwrightMain.h"
#include "qt/QtAudioOutput.h"

int main(int argc, char** argv) {
  // The window, the view and their playback are gone when TapwrightMain
  // returns.
  return fwqt::EndProcessAfterSound(TapwrightMain(argc, argv));
}
