/*
 * Asks the X server for the named keyboard indicators and maps status-bar ids onto the answers. An
 * unknown state reads as off in IsIndicatorOn.
 */
#include "app/LockKeys.h"

#include <QGuiApplication>

#include "res/resource.h"

// Xlib's headers define macros (None, Bool, Status...) that clash with Qt's
// names, so they come after every Qt header and only here.
#if defined(TAPWRIGHT_HAVE_XKB)
#include <X11/XKBlib.h>
#endif

std::optional<LockKeyState> QueryLockKeys() {
#if defined(TAPWRIGHT_HAVE_XKB)
  if (qGuiApp == nullptr) return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->display() == nullptr) return std::nullopt;
  Display* display = x11->display();
  const auto isOn = [display](const char* name) {
    // True looks up existing atoms only: a name that no client has interned gives None, which
    // counts as off, and no atom is created.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool on = False;
    // The call fails when the keyboard has no indicator of that name, so a missing Kana lamp reads
    // as off while the other keys still report.
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on == True;
  };
  LockKeyState state;
  state.kana = isOn("Kana");
  state.caps = isOn("Caps Lock");
  state.num = isOn("Num Lock");
  state.scroll = isOn("Scroll Lock");
  return state;
#else
  return std::nullopt;
#endif
}

bool IsIndicatorOn(int indicatorId, const std::optional<LockKeyState>& state) {
  if (!state) return false;
  switch (indicatorId) {
    case ID_INDICATOR_KANA:
      return state->kana;
    case ID_INDICATOR_CAPS:
      return state->caps;
    case ID_INDICATOR_NUM:
      return state->num;
    case ID_INDICATOR_SCRL:
      return state->scroll;
    default:
      return false;
  }
}
