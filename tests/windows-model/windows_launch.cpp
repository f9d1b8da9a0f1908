/*
 * Runs the launcher in process through the Windows adapter over the model, and reports how that
 * run departs from one on the simulated platform. A scenario is first translated to a Windows
 * desktop; then the model is begun, the launcher run and the model finished, and the results are
 * gathered in one AdapterLaunch. The comparison normalises both journals before matching them and
 * returns its findings as text. The model serves one launch at a time, so launches must not
 * overlap.
 */
#include "windows_launch.hpp"

#include <sstream>

#include "facts_translation.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "platform/windows/windows_platform.hpp"
#include "shell/run_launcher.hpp"
#include "windows_model.hpp"

namespace telmon::windows_model {

AdapterLaunch launchThroughAdapter(const simulated::Desktop& scenario, const std::vector<std::string>& arguments,
                                   ModelOptions options) {
  return launchOnWindowsDesktop(windowsDesktop(scenario), arguments, options);
}

AdapterLaunch launchOnWindowsDesktop(simulated::Desktop windowsDesktop, const std::vector<std::string>& arguments,
                                     ModelOptions options) {
  AdapterLaunch launch;
  begin(std::move(windowsDesktop), options);
  std::ostringstream output;
  {
    // As run_on_windows_desktop.cpp runs it, with the model behind both seams.
    platform::windows_desktop::WindowsPlatform adapter(makeWin32Desktop(), &createAutomation);
    launch.status = shell::runLauncher(adapter, arguments, output);
    // Read after the launcher has returned but while the adapter still exists, so the count covers
    // what the launcher itself did not release.
    launch.adapterObjectsAlive = adapter.liveObjects();
  }
  launch.standardOutput = output.str();
  // The block above has already destroyed the adapter, so a COM reference it kept for its own
  // lifetime is gone before finish() names the survivors.
  Outcome outcome = finish();
  launch.journal = std::move(outcome.journal);
  launch.desktopAfter = std::move(outcome.desktopAfter);
  launch.objectsAlive = std::move(outcome.objectsAlive);
  launch.returnReceivers = std::move(outcome.returnReceivers);
  launch.expandCollapseStateReads = outcome.expandCollapseStateReads;
  return launch;
}

namespace {

void printLines(std::ostringstream& out, const char* name, const std::vector<std::string>& lines) {
  out << name << ":\n";
  for (const std::string& line : lines) out << "  | " << line << '\n';
}

}  // namespace

// The checks are independent and each appends to the report, so one run shows every kind of
// difference it found instead of stopping at the first.
std::string differenceFromSimulated(const simulated::Desktop& scenario, const std::vector<std::string>& arguments,
                                    int status, const std::string& standardOutput,
                                    const simulated::Journal& simulatedJournal) {
  // Runs with default ModelOptions, as the simulated run has nothing to match the special
  // conditions they switch on.
  const AdapterLaunch windows = launchThroughAdapter(scenario, arguments);
  const std::vector<std::string> expected = normalisedSimulatedJournal(simulatedJournal);
  const std::vector<std::string> actual = normalisedWindowsJournal(windows.journal, scenario);
  std::ostringstream report;
  if (windows.status != status) report << "status " << windows.status << " through the Windows adapter, " << status << " simulated\n";
  if (windows.standardOutput != standardOutput) report << "standard output differs: \"" << windows.standardOutput << "\"\n";
  if (!windows.objectsAlive.empty()) {
    report << windows.objectsAlive.size() << " COM objects of the model left alive:";
    for (const std::string& name : windows.objectsAlive) report << " [" << name << ']';
    report << '\n';
  }
  if (windows.adapterObjectsAlive != 0) report << windows.adapterObjectsAlive << " adapter objects left alive\n";
  if (actual != expected) {
    report << "the journals differ (normalised)\n";
    printLines(report, "simulated platform", expected);
    printLines(report, "Windows adapter over the model", actual);
  }
  return report.str();
}

std::string differenceOnBothPlatforms(const simulated::Desktop& scenario, const std::vector<std::string>& arguments) {
  std::ostringstream output;
  simulated::SimulatedPlatform platform(scenario);
  const int status = shell::runLauncher(platform, arguments, output);
  std::string difference = differenceFromSimulated(scenario, arguments, status, output.str(), platform.journal());
  // Counted while the platform is still in scope, and appended so that a leak on the simulated
  // side fails the comparison even when both runs agree.
  if (platform.liveObjects() != 0) difference += std::to_string(platform.liveObjects()) + " simulated objects left alive\n";
  return difference;
}

}  // namespace telmon::windows_model
