// The launcher on a machine without macOS: it runs against the simulated
// desktop, described by the scenario file that TELMON_SIMULATED_DESKTOP names,
// or, without one, a desktop where Resolve is not running. Standard error is
// the simulated screen: the journal of what the launcher did, the alert among it.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/simulated/scenario_file.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/run_launcher.hpp"

namespace {
constexpr int kBadScenarioStatus = 2;
}  // namespace

int main(int argc, char** argv) {
  using namespace telmon;
  const std::vector<std::string> arguments(argv, argv + argc);

  simulated::Desktop desktop;
  const char* scenario = std::getenv("TELMON_SIMULATED_DESKTOP");
  // The version probe touches no desktop, so it loads none and no scenario can fail it.
  if (shell::isVersionProbe(arguments)) scenario = nullptr;
  try {
    desktop = (scenario != nullptr && *scenario != '\0') ? simulated::loadScenarioFile(scenario)
                                                         : simulated::desktopWithoutResolve();
  } catch (const simulated::ScenarioError& error) {
    std::cerr << "telmon-captions-launcher: bad scenario " << error.what() << '\n';
    return kBadScenarioStatus;
  }

  simulated::SimulatedPlatform platform(std::move(desktop));
  const int status = shell::runLauncher(platform, arguments, std::cout);
  platform.recordExit(status);
  std::cout.flush();
  for (const simulated::JournalEntry& entry : platform.journal()) std::cerr << "| " << entry.text << '\n';
  return status;
}
