// Static command tables: each class that handles commands lists the command
// ids it takes with the member function that handles each.
#pragma once

#include <span>

namespace fw {

template <class T>
struct CommandEntry {
  int id;
  void (T::*handler)();
};

// Calls the handler of `id` in `table`; false when the table has no entry.
template <class T>
bool DispatchCommand(T& target, std::span<const CommandEntry<T>> table, int id) {
  for (const auto& entry : table) {
    if (entry.id == id) {
      (target.*entry.handler)();
      return true;
    }
  }
  return false;
}

// Whether a table holds an entry for `id`.
template <class T>
bool HasCommand(std::span<const CommandEntry<T>> table, int id) {
  for (const auto& entry : table) {
    if (entry.id == id) return true;
  }
  return false;
}

}  // namespace fw
