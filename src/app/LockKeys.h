// The state of the keyboard's lock keys, for the status bar's indicators.
//
// Only the X server tells it (through the XKB extension, by the names of its
// indicators "Caps Lock", "Num Lock", "Scroll Lock" and "Kana"); on other
// platforms (offscreen, Wayland) and in builds without Xlib the state is
// unknown.
#pragma once

#include <optional>

struct LockKeyState {
  bool kana = false;
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

std::optional<LockKeyState> QueryLockKeys();

// Whether the lock key that a status-bar indicator id shows is on; false for
// ids that show no lock key and when the state is unknown.
bool IsIndicatorOn(int indicatorId, const std::optional<LockKeyState>& state);
