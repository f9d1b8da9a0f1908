// Whole launches on generated desktops, each run twice: on the simulated
// platform and through the real macOS adapter over the model. Every launch
// must end with the same status, the same standard output and the same
// journal, call for call, and leave no object of either alive.
//
//   telmon_macos_differential_fuzz SEED_DIRECTORY [--desktops N] [--seed S]
//
// The desktops come from the launch fuzzer's generator: first the fuzzer's
// seeds, then byte strings grown from them by random changes (deterministic
// for a seed), and some made of random bytes alone. A desktop is first made
// one that macOS can have (see asMacosDesktop). Exits 1 at the first
// difference, printing the desktop's bytes and both journals.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/command_text.hpp"
#include "desktop_from_bytes.hpp"
#include "desktop_walk.hpp"
#include "macos_launch.hpp"
#include "platform/macos/macos_facts.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "platform/utf_conversion.hpp"
#include "shell/run_launcher.hpp"

namespace {

using namespace telmon;
using Bytes = std::vector<std::uint8_t>;


// What a Mac's home directory is: an absolute path of valid UTF-8 without
// empty, "." or ".." parts (NSURL's -path gives it so).
std::string macosHome(const std::string& home) {
  std::string canonical;
  std::istringstream parts(platform::utf16ToUtf8(platform::utf8ToUtf16(home)));
  for (std::string part; std::getline(parts, part, '/');) {
    std::erase(part, '\0');
    if (part.empty() || part == "." || part == "..") continue;
    canonical.append("/").append(part);
  }
  return canonical.empty() ? "/" : canonical;
}

// The desktop as macOS can have it: the home directory canonical, as
// NSURL's -path gives it (the launcher puts it into the command it types).
// Other texts stay as generated, malformed UTF-8 included: the model turns
// them into the strings a Mac would hold (U+FFFD in place of what is not
// UTF-8), and the launcher must end the same way on both.
simulated::Desktop asMacosDesktop(simulated::Desktop desktop) {
  const std::string oldScript = automation::scriptPath(desktop.homeDirectory, platform::macos::kScriptRelativePath);
  desktop.homeDirectory = macosHome(desktop.homeDirectory);
  if (desktop.existingPaths.contains(oldScript)) {
    desktop.existingPaths.insert(automation::scriptPath(desktop.homeDirectory, platform::macos::kScriptRelativePath));
  }
  return desktop;
}

struct Launch {
  int status = -1;
  std::string standardOutput;
  std::vector<std::string> journal;
  std::vector<std::string> objectsAlive;
};

std::vector<std::string> lines(const simulated::Journal& journal) {
  std::vector<std::string> texts;
  for (const auto& entry : journal) texts.push_back(entry.text);
  return texts;
}

Launch onSimulatedPlatform(const simulated::Desktop& desktop, const std::vector<std::string>& arguments) {
  Launch launch;
  std::ostringstream output;
  simulated::SimulatedPlatform platform(desktop);
  launch.status = shell::runLauncher(platform, arguments, output);
  launch.standardOutput = output.str();
  launch.journal = lines(platform.journal());
  if (platform.liveObjects() != 0) launch.objectsAlive.push_back(std::to_string(platform.liveObjects()) + " objects");
  return launch;
}

Launch throughMacosAdapter(const simulated::Desktop& desktop, const std::vector<std::string>& arguments) {
  macos_model::AdapterLaunch run = macos_model::launchThroughAdapter(desktop, arguments);
  return {run.status, run.standardOutput, lines(run.outcome.journal), run.outcome.objectsAlive};
}

void printLaunch(const char* name, const Launch& launch) {
  std::cerr << name << ": status " << launch.status << ", " << launch.objectsAlive.size()
            << " kinds of object left alive\n";
  for (const std::string& line : launch.journal) std::cerr << "  | " << line << '\n';
}

// One desktop: true when both platforms agree and leave nothing alive.
bool agree(const Bytes& bytes) {
  const simulated::Desktop desktop = asMacosDesktop(fuzzing::desktopFromBytes(bytes));
  const std::vector<std::string> arguments{"/Applications/TelmonCaptionsLauncher.app/Contents/MacOS/TelmonCaptionsLauncher"};
  const Launch simulated = onSimulatedPlatform(desktop, arguments);
  const Launch macos = throughMacosAdapter(desktop, arguments);
  const bool same = simulated.status == macos.status && simulated.standardOutput == macos.standardOutput &&
                    simulated.journal == macos.journal && simulated.objectsAlive.empty() && macos.objectsAlive.empty();
  if (!same) {
    std::cerr << "macOS differential: the two platforms disagree on the desktop of these bytes:\n ";
    for (std::uint8_t byte : bytes) std::fprintf(stderr, " %02x", byte);
    std::cerr << '\n';
    printLaunch("simulated platform", simulated);
    printLaunch("macOS adapter over the model", macos);
  }
  return same;
}

}  // namespace

// Standard error is for differences: no list of the suppressions used.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) { return telmon::fuzzing::walkDesktops(argc, argv, "macOS", agree); }
