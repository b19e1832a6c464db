// The program's fixed resources as data tables: dialog templates, the menu,
// the accelerators, the string table and the version texts. The Qt backend
// builds the real menus and dialogs from them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fw/DialogTemplate.h"
#include "fw/HostResources.h"
#include "fw/Types.h"

namespace res {

// Dialog templates 100 (About), 130 (range), 131 (display),
// 132 (sampling frequency) and 133 (write error).
std::span<const fw::DialogTemplate> DialogTemplates();
// The template with this id, or nullptr.
const fw::DialogTemplate* FindDialogTemplate(int id);
// The templates and the application title, for the hosts.
const fw::HostResources& HostResourceTable();

// The dialogs' font.
inline constexpr const char* kDialogFontName = "ＭＳ Ｐゴシック";
inline constexpr int kDialogFontPoints = 9;

// String table row `id`, or an empty view when the table has no such row.
std::string_view String(int id);

}  // namespace res
