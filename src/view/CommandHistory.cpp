/*
 * Moves each command between two stacks, so that it has one owner at a time and redo replays in
 * the reverse order of undo.
 */
#include "view/CommandHistory.h"

#include <utility>

namespace view {

void CommandHistory::Push(std::unique_ptr<Command> command) {
  if (!command) return;
  m_done.push_back(std::move(command));
  m_undone.clear();
}

std::string CommandHistory::UndoName() const { return m_done.empty() ? "" : m_done.back()->Name(); }

std::string CommandHistory::RedoName() const {
  return m_undone.empty() ? "" : m_undone.back()->Name();
}

void CommandHistory::Undo() {
  if (m_done.empty()) return;
  std::unique_ptr<Command> command = std::move(m_done.back());
  m_done.pop_back();
  // The command is in neither stack while this runs, so UndoCount() is already one lower.
  command->Undo();
  m_undone.push_back(std::move(command));
}

void CommandHistory::Redo() {
  if (m_undone.empty()) return;
  std::unique_ptr<Command> command = std::move(m_undone.back());
  m_undone.pop_back();
  command->Do();
  m_done.push_back(std::move(command));
}

}  // namespace view
