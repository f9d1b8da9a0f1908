#pragma once
// Scenario files: a whole simulated desktop described as JSON (the format is
// documented in examples/README.md).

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

// The desktop of a machine where Resolve is not running.
Desktop desktopWithoutResolve();

}  // namespace telmon::simulated
