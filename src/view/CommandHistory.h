// The one undo history of the window: every change of the coefficients and
// of the settings is a command object that can be done, undone and named.
// The history lives as long as the view; nothing else clears it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace view {

// A change the user can take back. Do() and Undo() each leave the view as
// the other found it; Name() is what the menu item says ("係数読み込み").
class Command {
 public:
  virtual ~Command() = default;
  virtual void Do() = 0;
  virtual void Undo() = 0;
  virtual std::string Name() const = 0;
};

// Done commands, last on top, and undone ones that can be redone. A command
// pushed after an undo drops the ones that could have been redone, as every
// editor does.
class CommandHistory {
 public:
  // Takes a command whose change has already been made.
  void Push(std::unique_ptr<Command> command);
  bool CanUndo() const { return !m_done.empty(); }
  bool CanRedo() const { return !m_undone.empty(); }
  // Changes that Undo() can take back, one after the other.
  std::size_t UndoCount() const { return m_done.size(); }
  // The name of what Undo() or Redo() would take back or make again; empty
  // when there is none.
  std::string UndoName() const;
  std::string RedoName() const;
  // Each does nothing when there is nothing to undo or redo.
  void Undo();
  void Redo();

 private:
  std::vector<std::unique_ptr<Command>> m_done;
  std::vector<std::unique_ptr<Command>> m_undone;
};

}  // namespace view
