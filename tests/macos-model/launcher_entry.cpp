// The macOS launcher's own main (src/shell/main_macos.mm) over the model:
// linked with --wrap=main and --wrap=exit, so that the model's desktop is
// loaded before main runs and the journal is written when main exits.
//
//   TELMON_SIMULATED_DESKTOP=scenario.json telmon-captions-launcher-macos-model [arguments]
//
// As the simulated launcher does: standard output is the launcher's, standard
// error the journal ("| " lines), status 2 for a scenario that cannot be used.
// A model object the launch left alive is named on standard error and the
// status becomes kObjectsLeftAlive.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "apple_model.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "shell/run_launcher.hpp"

extern "C" int __real_main(int argc, char** argv);
extern "C" [[noreturn]] void __real_exit(int status);

namespace {
constexpr int kObjectsLeftAlive = 70;
}  // namespace

extern "C" int __wrap_main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  std::optional<telmon::simulated::Desktop> desktop = telmon::simulated::desktopForRun(
      std::getenv("TELMON_SIMULATED_DESKTOP"), telmon::shell::isVersionProbe(arguments), std::cerr);
  if (!desktop) return telmon::simulated::kBadScenarioStatus;
  telmon::macos_model::begin(std::move(*desktop));
  return __real_main(argc, argv);
}

extern "C" [[noreturn]] void __wrap_exit(int status) {
  telmon::macos_model::simulation().recordExit(status);
  const telmon::macos_model::Outcome outcome = telmon::macos_model::finish();
  std::cout.flush();
  telmon::simulated::printJournal(std::cerr, outcome.journal);
  if (!outcome.objectsAlive.empty()) {
    std::cerr << "macOS model: " << outcome.objectsAlive.size() << " objects left alive:";
    for (const std::string& name : outcome.objectsAlive) std::cerr << ' ' << name;
    std::cerr << '\n';
    status = kObjectsLeftAlive;
  }
  std::cerr.flush();
  __real_exit(status);
}

// The leak check at exit would cost each run about a fifth of a second
// (symbolizing the allocations GCC's runtime and GNUstep keep for the life of
// the process, to suppress them), and these runs are hundreds a test command.
// What the adapter owns the model counts itself (finish() above), and the
// differential run checks the same code for leaks over thousands of
// launches in one process.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
