// Dialog templates as data: what a backend needs to build a dialog window.
// Positions and sizes are in dialog units; a backend converts them to pixels
// from the dialog font's average character width and height
// (x * width / 4, y * height / 8).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fw {

enum class ControlKind {
  PushButton,
  DefPushButton,  // pressed by Enter
  Label,          // static text
  Edit,
  GroupBox,
  RadioButton,  // automatic radio button
  Icon,         // text holds nothing; iconId names the icon group
};

// Style bits, with the values the templates were written with.
constexpr unsigned WS_TABSTOP = 0x00010000u;
constexpr unsigned WS_GROUP = 0x00020000u;
constexpr unsigned WS_BORDER = 0x00800000u;
constexpr unsigned ES_AUTOHSCROLL = 0x0080u;  // edits
constexpr unsigned SS_NOPREFIX = 0x0080u;     // labels: '&' is shown, not a mnemonic

// Dialog style bits.
constexpr unsigned DS_MODALFRAME = 0x80u;
constexpr unsigned WS_CAPTION = 0x00C00000u;
constexpr unsigned WS_SYSMENU = 0x00080000u;

constexpr int IDC_STATIC = -1;

struct ControlTemplate {
  ControlKind kind;
  int id;  // IDC_STATIC for labels, group boxes and icons without an id
  std::string text;
  int x, y, cx, cy;  // dialog units
  unsigned style = 0;
  int iconId = 0;
};

struct DialogTemplate {
  int id;
  std::string caption;
  int cx, cy;  // dialog units
  std::string fontName;
  int fontPoints;
  unsigned style;
  // In tab order; a radio button with WS_GROUP starts a group.
  std::vector<ControlTemplate> controls;
};

// The radio groups of a template, each as the indices of its buttons in
// `controls`, in order: a group starts at a radio button with WS_GROUP or
// at the first radio button after another kind of control.
inline std::vector<std::vector<std::size_t>> RadioGroups(const DialogTemplate& dialogTemplate) {
  std::vector<std::vector<std::size_t>> groups;
  bool inGroup = false;
  for (std::size_t i = 0; i < dialogTemplate.controls.size(); ++i) {
    const ControlTemplate& control = dialogTemplate.controls[i];
    const bool radio = control.kind == ControlKind::RadioButton;
    if (!radio || (control.style & WS_GROUP) != 0) inGroup = false;
    if (!radio) continue;
    if (!inGroup) {
      groups.emplace_back();
      inGroup = true;
    }
    groups.back().push_back(i);
  }
  return groups;
}

}  // namespace fw
