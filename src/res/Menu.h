// Menu 128 and accelerator table 128 as data, in the shape of the resource
// script they come from: six drop-down menus of items (a command id and a
// text in which '&' marks the mnemonic and "\t" leads the accelerator hint),
// and the accelerators given by Windows virtual-key code and modifier flags:
// the fourteen of the framework's table, then the playback keys. The window
// shell turns them into menus and shortcuts.
#pragma once

#include <span>
#include <string_view>

namespace res {

// A menu item; command 0 is a separator, or with items a submenu. A
// command whose text is "-" is a separator that the view may hide (the one
// above a recent-file list).
struct MenuItem {
  int command;
  std::string_view text;
  std::span<const MenuItem> submenu = {};
};

struct PopupMenu {
  std::string_view text;
  std::span<const MenuItem> items;
};

// Accelerator modifier flags, with the values of the resource format.
constexpr unsigned kAccelVirtKey = 0x01;
constexpr unsigned kAccelShift = 0x04;
constexpr unsigned kAccelControl = 0x08;
constexpr unsigned kAccelAlt = 0x10;

// Virtual-key codes used by the table; letters are their capital ASCII code.
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_F6 = 0x75;

struct Accelerator {
  unsigned key;    // virtual-key code
  unsigned flags;  // kAccelVirtKey plus modifiers
  int command;
};

// Menu 128, left to right.
std::span<const PopupMenu> MainMenu();
// Accelerator table 128, in resource order.
std::span<const Accelerator> Accelerators();

}  // namespace res
