/*
 * Cuts a path after its last slash; "dir/" gives an empty name.
 */
#include "io/PathName.h"

namespace io {

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace io
