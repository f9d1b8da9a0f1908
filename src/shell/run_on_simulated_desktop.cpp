#include <iostream>

#include "platform/simulated/scenario_file.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"

namespace telmon::shell {

int runOnSimulatedDesktop(const char* scenarioFile, const std::vector<std::string>& arguments) {
  std::optional<simulated::Desktop> desktop = simulated::desktopForRun(scenarioFile, isVersionProbe(arguments), std::cerr);
  if (!desktop) return simulated::kBadScenarioStatus;
  simulated::SimulatedPlatform platform(std::move(*desktop));
  const int status = runLauncher(platform, arguments, std::cout);
  platform.recordExit(status);
  std::cout.flush();
  simulated::printJournal(std::cerr, platform.journal());
  return status;
}

}  // namespace telmon::shell
