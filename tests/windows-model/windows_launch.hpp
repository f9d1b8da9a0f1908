#pragma once
// One whole launch through the real Windows adapter over the model, in
// process, and its comparison with the same launch on the simulated platform.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/simulated/desktop.hpp"
#include "platform/simulated/journal.hpp"
#include "windows_model.hpp"

namespace telmon::windows_model {

struct AdapterLaunch {
  int status = -1;
  std::string standardOutput;
  simulated::Journal journal;             // as the model wrote it (Windows facts), without an exit line
  simulated::Desktop desktopAfter;        // the Windows desktop as the launch left it
  std::vector<std::string> objectsAlive;  // COM objects of the model still referenced
  std::int64_t adapterObjectsAlive = 0;   // the adapter's own objects the launcher did not release
  std::vector<std::string> returnReceivers;  // where each delivered Return went (Outcome)
  int expandCollapseStateReads = 0;
};

// A launch on a desktop already in Windows' facts (a projection of Resolve's
// Qt interface).
AdapterLaunch launchOnWindowsDesktop(simulated::Desktop windowsDesktop, const std::vector<std::string>& arguments,
                                     ModelOptions options = {});

// `scenario` in the scenario files' facts; the model presents it as Windows has it.
AdapterLaunch launchThroughAdapter(const simulated::Desktop& scenario, const std::vector<std::string>& arguments,
                                   ModelOptions options = {});

// The launch through the adapter against one already run on the simulated
// platform (its status, output and journal, without an exit line): "" when
// they agree after normalisation and nothing is left alive; else a report.
std::string differenceFromSimulated(const simulated::Desktop& scenario, const std::vector<std::string>& arguments,
                                    int status, const std::string& standardOutput,
                                    const simulated::Journal& simulatedJournal);

// Runs `scenario` on the simulated platform, then compares as above.
std::string differenceOnBothPlatforms(const simulated::Desktop& scenario, const std::vector<std::string>& arguments);

}  // namespace telmon::windows_model
