// Resolve's main window at its real sizes (tests/qt-interface/
// resolve_main_window.hpp) as Windows shows it, on each road a launch takes
// (launch_roads.hpp), through the real Windows adapter over the model: the
// launch ends as on the stand-in's own interface, and the adapter makes as
// many calls (journal lines) whatever the main window's size, since a window's
// children are listed only until a third text area rules out a Console.
//
//   telmon_windows_main_window_sizes_test QT_INTERFACE_FOLDER   (exit status 0 when every check holds)

#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "launch_roads.hpp"
#include "model_checks.hpp"
#include "qt_interface.hpp"
#include "resolve_main_window.hpp"
#include "windows_launch.hpp"
#include "windows_projection.hpp"

namespace {

using namespace telmon;
using qt_interface::Interface;
using qt_interface::Road;

using windows_model::check;
using windows_model::failures;
using windows_model::storedText;
const std::vector<std::string>& kArguments = windows_model::kLauncherArguments;
constexpr std::uint32_t kSeed = 1;
constexpr std::array<int, 3> kSizes{50, 2000, 8000};

struct NamedRoad {
  Road road;
  const char* name;
};
constexpr std::array<NamedRoad, 3> kRoads{{{Road::ConsoleClosed, "Console closed"},
                                           {Road::ConsoleOpen, "Console open"},
                                           {Road::PluginWindowOpen, "plug-in window open"}}};

// What a launch did to Resolve: every press, raise, write, key and alert.
std::vector<std::string> effectsOf(const simulated::Journal& journal) {
  std::vector<std::string> lines;
  for (const simulated::JournalEntry& entry : journal) {
    if (entry.call == simulated::Call::Perform || entry.call == simulated::Call::SetAttribute ||
        entry.call == simulated::Call::PostKeyEvent || entry.call == simulated::Call::Alert) {
      lines.push_back(entry.text);
    }
  }
  return lines;
}

std::string journalOf(const windows_model::AdapterLaunch& launch) {
  std::string shown;
  for (const simulated::JournalEntry& entry : launch.journal) shown += "  | " + entry.text + '\n';
  return shown;
}

void roadEndsAsOnTheStandIn(const Interface& standIn, const NamedRoad& road) {
  const int failuresBeforeStandIn = failures;
  const windows_model::AdapterLaunch expected =
      windows_model::launchOnWindowsDesktop(qt_interface::windowsDesktop(qt_interface::onRoad(standIn, road.road)),
                                            kArguments);
  // The stand-in's own run is the launch it should be, so that alike means right.
  const std::vector<std::string> expectedEffects = effectsOf(expected.journal);
  check(expected.status == 0, std::string(road.name) + ", stand-in: status " + std::to_string(expected.status));
  if (road.road == Road::PluginWindowOpen) {
    check(expectedEffects == std::vector<std::string>{"perform " + std::string(qt_interface::kPluginWindowId) +
                                                      " AXRaise -> 0"},
          std::string(road.name) + ", stand-in: only the plug-in's window raised");
  } else {
    check(storedText(expected.desktopAfter, "command-line").starts_with("dofile(\""),
          std::string(road.name) + ", stand-in: the command in the command line");
  }
  if (failures != failuresBeforeStandIn) std::cout << road.name << ", stand-in, on Windows:\n" << journalOf(expected);

  std::optional<std::size_t> firstCount;
  for (const int size : kSizes) {
    const std::string name = std::string(road.name) + ", " + std::to_string(size) + " widgets";
    const Interface description =
        qt_interface::onRoad(qt_interface::withGeneratedMainWindow(standIn, size, kSeed), road.road);
    const simulated::Desktop given = qt_interface::windowsDesktop(description);
    const windows_model::AdapterLaunch launch = windows_model::launchOnWindowsDesktop(given, kArguments);
    const int failuresBefore = failures;
    check(launch.status == expected.status, name + ": status " + std::to_string(launch.status));
    check(launch.standardOutput == expected.standardOutput, name + ": the output as on the stand-in");
    check(effectsOf(launch.journal) == expectedEffects, name + ": the presses, writes, keys and alerts as on the stand-in");
    check(launch.returnReceivers == expected.returnReceivers, name + ": Return reached what it reached on the stand-in");
    check(launch.objectsAlive.empty() && launch.adapterObjectsAlive == 0, name + ": nothing left alive");
    for (const char* note : {"note-1", "note-2", "note-3"}) {
      check(storedText(launch.desktopAfter, note) == storedText(given, note), name + ": " + note + " unchanged");
    }
    const std::size_t calls = launch.journal.size();
    std::cout << road.name << ", " << size << " widgets: " << calls << " calls (journal lines)\n";
    if (!firstCount) firstCount = calls;
    check(calls == *firstCount, name + ": " + std::to_string(calls) + " calls, " + std::to_string(*firstCount) +
                                    " with " + std::to_string(kSizes.front()) + " widgets");
    if (failures != failuresBefore) std::cout << name << " on Windows:\n" << journalOf(launch);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: telmon_windows_main_window_sizes_test QT_INTERFACE_FOLDER\n";
    return 2;
  }
  const Interface standIn = qt_interface::loadInterface(std::filesystem::path(argv[1]) / "stand-in.json");
  for (const NamedRoad& road : kRoads) roadEndsAsOnTheStandIn(standIn, road);
  std::cout << "Resolve's main window on Windows: " << (failures == 0 ? "every check holds\n" : "checks broken\n");
  return failures == 0 ? 0 : 1;
}
