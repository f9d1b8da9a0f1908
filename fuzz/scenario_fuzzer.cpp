// Loads scenario files made from the fuzzer's bytes and aborts when the loader
// breaks its promise for any file: a desktop, or one line naming the file and
// the problem, and nothing else (no crash, no other exception, no line break).
// A desktop it loads then runs a whole launch, which must leave no platform
// object alive.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simulated/scenario_file.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/run_launcher.hpp"

namespace {

using namespace telmon;

constexpr std::string_view kSourceName = "fuzzed.json";

[[noreturn]] void breach(const std::string& what) {
  std::fprintf(stderr, "\n==== scenario loader breach: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  simulated::Desktop desktop;
  try {
    desktop = simulated::parseScenario(text, std::string(kSourceName));
  } catch (const simulated::ScenarioError& error) {
    const std::string_view message = error.what();
    if (!message.starts_with(std::string(kSourceName) + ": ")) breach("a message not naming the file: " + std::string(message));
    if (message.find_first_of("\n\r") != std::string_view::npos) breach("a message of more than one line: " + std::string(message));
    return 0;
  }
  simulated::SimulatedPlatform platform(std::move(desktop));
  std::ostringstream output;
  const std::vector<std::string> arguments{"launcher"};
  const int status = shell::runLauncher(platform, arguments, output);
  if (status != 0 && status != 1) breach("exit status " + std::to_string(status));
  if (platform.liveObjects() != 0) breach(std::to_string(platform.liveObjects()) + " platform objects left alive");
  return 0;
}
