// What a host needs of the program's resources: the dialog templates it
// builds dialogs from and the title its message boxes carry. The program's
// resource tables implement it; the shell hands it to its host at start, so
// that a backend never includes the program's own headers.
#pragma once

#include <string_view>

#include "fw/DialogTemplate.h"

namespace fw {

class HostResources {
 public:
  virtual ~HostResources() = default;
  // The template with this id, or nullptr.
  virtual const DialogTemplate* FindDialogTemplate(int id) const = 0;
  // The caption of message boxes ("Tapwright").
  virtual std::string_view AppTitle() const = 0;
};

}  // namespace fw
