// The launcher on Linux. By default it drives the real desktop: Resolve's
// interface over the accessibility bus (AT-SPI), its windows and the Return
// key over X11, and the failure alert in GTK. With TELMON_SIMULATED_DESKTOP
// naming a scenario file it runs against the simulated desktop instead.

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/desktop_runs.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const char* scenario = std::getenv("TELMON_SIMULATED_DESKTOP");
  if (scenario != nullptr && *scenario != '\0') return telmon::shell::runOnSimulatedDesktop(scenario, arguments);
  return telmon::shell::runOnLinuxDesktop(arguments);
}
