// The launcher on Windows. With TELMON_SIMULATED_DESKTOP naming a scenario
// file it runs against the simulated desktop.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"
#include "shell/version.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const char* scenario = std::getenv("TELMON_SIMULATED_DESKTOP");
  if (scenario != nullptr && *scenario != '\0') return telmon::shell::runOnSimulatedDesktop(scenario, arguments);
  // The real desktop's run is the Windows adapter's; until it is linked in,
  // only the version probe, which touches no desktop, is answered.
  if (telmon::shell::isVersionProbe(arguments)) {
    std::cout << telmon::shell::kVersionLine << '\n';
    return 0;
  }
  return 1;
}
