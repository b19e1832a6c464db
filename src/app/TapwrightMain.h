// The start of the window program, from main(): Qt's application (with
// Qt's routine notes kept off stderr), the C library's decimal point, the
// font substitutions, Qt's own dialogs in Japanese, then the application's
// InitInstance and the message loop until the main window is closed.
// Returns the process's exit status.
#pragma once

#include <functional>

// `started`, when given, runs from the message loop once the main window is
// up (the tests end the run from it).
int TapwrightMain(int argc, char** argv, const std::function<void()>& started = {});
