#pragma once
// Scenario files: a whole simulated desktop described as JSON (the format is
// documented in examples/README.md).

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/simulated/desktop.hpp"

namespace telmon::simulated {

// A scenario that cannot be used; what() is one line naming the file and the problem.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Desktop parseScenario(std::string_view json, const std::string& sourceName);
Desktop loadScenarioFile(const std::string& path);

// The scenario file of `desktop`: it loads as the same desktop. Throws
// ScenarioError for a desktop that no file can describe: a key post that
// fails, a text that is not UTF-8, a number JSON cannot hold (NaN, an
// infinity), or an element named but not described.
std::string scenarioText(const Desktop& desktop);

// The desktop of a machine where Resolve is not running.
Desktop desktopWithoutResolve();

// The desktop one run of the launcher takes from `scenarioFile`. The version
// probe touches no desktop, so it loads none and no file can stop it. A file
// that cannot be used is told on `errors` in one line naming it, and gives
// nothing (the launcher then exits with kBadScenarioStatus).
inline constexpr int kBadScenarioStatus = 2;
std::optional<Desktop> desktopForRun(const char* scenarioFile, bool versionProbe, std::ostream& errors);

}  // namespace telmon::simulated
