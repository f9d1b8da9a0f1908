// The launcher on Windows. With TELMON_SIMULATED_DESKTOP naming a scenario
// file it runs against the simulated desktop.

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/desktop_runs.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const char* scenario = std::getenv("TELMON_SIMULATED_DESKTOP");
  if (scenario != nullptr && *scenario != '\0') return telmon::shell::runOnSimulatedDesktop(scenario, arguments);
  return 1;
}
