/*
 * Runs the launcher against a desktop built from a scenario file and then prints the platform's
 * journal, or returns early when no desktop comes back.
 */
#include "platform/simulated/scenario_file.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"
#include "shell/stdio_stream.hpp"

namespace telmon::shell {

int runOnSimulatedDesktop(const char* scenarioFile, const std::vector<std::string>& arguments) {
  StdioStream standardOutput(stdout);
  StdioStream standardError(stderr);
  std::optional<simulated::Desktop> desktop = simulated::desktopForRun(scenarioFile, isVersionProbe(arguments), standardError);
  if (!desktop) return simulated::kBadScenarioStatus;
  simulated::SimulatedPlatform platform(std::move(*desktop));
  const int status = runLauncher(platform, arguments, standardOutput);
  platform.recordExit(status);
  // Flushed ahead of the journal, so the launcher's output comes first where both streams share
  // one destination.
  standardOutput.flush();
  simulated::printJournal(standardError, platform.journal());
  return status;
}

}  // namespace telmon::shell
