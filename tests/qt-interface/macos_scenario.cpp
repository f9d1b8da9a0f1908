// Writes the scenario file (the simulated desktop's format) of Resolve's
// interface as a Mac shows it on one road of a launch, for the launcher over
// the model of Apple's frameworks (TELMON_SIMULATED_DESKTOP) in benchmarks.
//   telmon_macos_scenario DESCRIPTION closed|open|plugin OUTPUT

#include <exception>
#include <fstream>
#include <iostream>
#include <optional>

#include "launch_roads.hpp"
#include "macos_projection.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "qt_interface.hpp"

int main(int argc, char** argv) {
  using namespace telmon::qt_interface;
  const std::optional<Road> road = argc == 4 ? roadNamed(argv[2]) : std::nullopt;
  if (!road) {
    std::cerr << "usage: telmon_macos_scenario DESCRIPTION closed|open|plugin OUTPUT\n";
    return 2;
  }
  try {
    std::ofstream(argv[3], std::ios::binary)
        << telmon::simulated::scenarioText(macosDesktop(onRoad(loadInterface(argv[1]), *road)));
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
