// Tapwright: a desktop tool for studying FIR filters.
#include "app/TapwrightMain.h"

int main(int argc, char** argv) { return TapwrightMain(argc, argv); }
