#pragma once
// One whole launch through the real macOS adapter over the model, in process.

#include <string>
#include <vector>

#include "apple_model.hpp"

namespace telmon::macos_model {

struct AdapterLaunch {
  int status = -1;
  std::string standardOutput;
  Outcome outcome;
};

AdapterLaunch launchThroughAdapter(simulated::Desktop desktop, const std::vector<std::string>& arguments);

}  // namespace telmon::macos_model
