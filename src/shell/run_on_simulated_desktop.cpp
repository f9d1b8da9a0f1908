#include <iostream>

#include "platform/simulated/scenario_file.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"

namespace telmon::shell {

namespace {
constexpr int kBadScenarioStatus = 2;
}  // namespace

int runOnSimulatedDesktop(const char* scenarioFile, const std::vector<std::string>& arguments) {
  simulated::Desktop desktop = simulated::desktopWithoutResolve();
  try {
    // The version probe touches no desktop, so it loads none and no scenario can fail it.
    if (!isVersionProbe(arguments)) desktop = simulated::loadScenarioFile(scenarioFile);
  } catch (const simulated::ScenarioError& error) {
    std::cerr << "telmon-captions-launcher: bad scenario " << error.what() << '\n';
    return kBadScenarioStatus;
  }
  simulated::SimulatedPlatform platform(std::move(desktop));
  const int status = runLauncher(platform, arguments, std::cout);
  platform.recordExit(status);
  std::cout.flush();
  for (const simulated::JournalEntry& entry : platform.journal()) std::cerr << "| " << entry.text << '\n';
  return status;
}

}  // namespace telmon::shell
