// The name of a file as messages and panes show it.
#pragma once

#include <string>

namespace io {

// What follows the last '/' of `path` (UTF-8): the file's name; the whole
// path when it has no '/'.
std::string NameOf(const std::string& path);

}  // namespace io
