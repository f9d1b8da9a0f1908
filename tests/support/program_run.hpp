#pragma once
// One run of a launcher executable, as a user or a script starts it.

#include <optional>
#include <string>
#include <vector>

namespace telmon::testing {

struct ProgramRun {
  int status = -1;  // -1 when it did not exit normally
  std::string standardOutput;
  std::string standardError;
};

// Runs `program` with exactly `arguments` (the first is its argv[0]) and the
// test's environment, with TELMON_SIMULATED_DESKTOP naming `scenario` or,
// without one, unset (on Linux along with DISPLAY and WAYLAND_DISPLAY: no
// desktop at all). On Windows the program's lines come back ending in "\n",
// as on the other systems, rather than in its text streams' CR LF.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::optional<std::string>& scenario);

// A file of the test's own in the test's temporary folder: its name holds the
// process id, so that tests running side by side never share one.
std::string temporaryFile(const std::string& stem);

int currentProcessId();
std::string readWholeFile(const std::string& path);

}  // namespace telmon::testing
