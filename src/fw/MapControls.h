// Dialog controls kept as plain values, texts and radio groups by id: the
// controls of backends that have no windows (the scripted one for tests and
// the command line). What a failed exchange does is the backend's own.
#pragma once

#include <map>
#include <string>

#include "fw/DataExchange.h"
#include "fw/DialogTemplate.h"

namespace fw {

class MapDialogControls : public DialogControls {
 public:
  std::string GetControlText(int id) const override {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetControlText(int id, const std::string& text) override { texts[id] = text; }
  int GetRadioGroupIndex(int firstId) const override {
    auto it = radios.find(firstId);
    return it == radios.end() ? -1 : it->second;
  }
  // An index outside a group whose size is known checks none, as the real
  // buttons do.
  void SetRadioGroupIndex(int firstId, int index) override {
    auto size = groupSizes.find(firstId);
    if (size != groupSizes.end() && (index < 0 || index >= size->second)) index = -1;
    radios[firstId] = index;
  }

  std::map<int, std::string> texts;
  std::map<int, int> radios;
  std::map<int, int> groupSizes;  // first id -> buttons
};

// The radio groups of a template (RadioGroups), first id -> buttons.
inline std::map<int, int> RadioGroupSizes(const DialogTemplate& dialogTemplate) {
  std::map<int, int> sizes;
  for (const auto& group : RadioGroups(dialogTemplate)) {
    sizes[dialogTemplate.controls[group.front()].id] += static_cast<int>(group.size());
  }
  return sizes;
}

}  // namespace fw
