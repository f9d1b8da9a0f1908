// Whole launches on generated desktops, each run twice: on the simulated
// platform and through the real Windows adapter over the model of UI
// Automation and Win32, in one process. Every launch must end with the same
// status, the same standard output and the same journal (normalised as
// facts_translation.hpp says), and leave no object of either alive.
//
//   telmon_windows_differential_fuzz SEED_DIRECTORY [--desktops N] [--seed S]
//
// The desktops come from the launch fuzzer's generator: first the fuzzer's
// seeds, then byte strings grown from them by random changes (deterministic
// for a seed), and some made of random bytes alone. A desktop is first made
// one that Windows can have (comparableDesktop). Exits 1 at the first
// difference, printing the desktop's bytes and the difference.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "desktop_from_bytes.hpp"
#include "desktop_walk.hpp"
#include "facts_translation.hpp"
#include "windows_launch.hpp"

namespace {

using namespace telmon;
using Bytes = std::vector<std::uint8_t>;

// One desktop: true when both platforms agree and leave nothing alive.
bool agree(const Bytes& bytes) {
  const simulated::Desktop desktop = windows_model::comparableDesktop(fuzzing::desktopFromBytes(bytes));
  const std::vector<std::string> arguments{"C:\\Program Files\\Telmon Captions\\telmon-captions-launcher.exe"};
  const std::string difference = windows_model::differenceOnBothPlatforms(desktop, arguments);
  if (!difference.empty()) {
    std::cerr << "Windows differential: the two platforms disagree on the desktop of these bytes:\n ";
    for (std::uint8_t each : bytes) std::fprintf(stderr, " %02x", each);
    std::cerr << '\n' << difference;
  }
  return difference.empty();
}

}  // namespace

int main(int argc, char** argv) { return telmon::fuzzing::walkDesktops(argc, argv, "Windows", agree); }
