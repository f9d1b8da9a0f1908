// The launcher on Windows. By default it drives the real desktop: Resolve's
// interface through UI Automation, its process, windows, the Return key and
// the failure alert through Win32. With TELMON_SIMULATED_DESKTOP naming a
// scenario file it runs against the simulated desktop instead. Linked for the
// GUI subsystem (no console window); started from a console, it writes there.

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/desktop_runs.hpp"
#include "shell/parent_console.hpp"
#include "shell/run_launcher.hpp"
#include "shell/version.hpp"

int main(int argc, char** argv) {
  // Before anything is written, and left only after the run's last output.
  const telmon::shell::ParentConsole console;
  const std::vector<std::string> arguments(argv, argv + argc);
  const char* scenario = std::getenv("TELMON_SIMULATED_DESKTOP");
  if (scenario != nullptr && *scenario != '\0') return telmon::shell::runOnSimulatedDesktop(scenario, arguments);
  return telmon::shell::runOnWindowsDesktop(arguments);
}
