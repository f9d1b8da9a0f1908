#pragma once
// The Windows launcher is linked for the GUI subsystem, so that a start from
// the Start menu or Resolve opens no console window. Such a process gets no
// console of its own: its standard streams are only what its starter handed
// it. A pipe or a file (a test, `launcher.exe --check > out.txt`) is used as
// it is; a stream handed nothing usable (a start from a console window, whose
// handles are that console's, not this process's) is reopened on the console
// of the process that started it, when it has one, so that `--check` typed
// in a console answers there.

namespace telmon::shell {

class ParentConsole {
 public:
  ParentConsole();
  ParentConsole(const ParentConsole&) = delete;
  ParentConsole& operator=(const ParentConsole&) = delete;
  // Flushes what was written to the console, then leaves it.
  ~ParentConsole();

 private:
  bool attached_ = false;
};

}  // namespace telmon::shell
