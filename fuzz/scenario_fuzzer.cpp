// Loads scenario files made from the fuzzer's bytes and aborts when the loader
// breaks its promise for any file: a desktop, or one line naming the file and
// the problem, and nothing else (no crash, no other exception, no line break).
// A desktop it loads holds exactly the file's numbers (none wrapped or
// rounded), delays the virtual clock can count, and then runs a whole launch,
// which must leave no platform object alive.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/simulated/scenario_file.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/run_launcher.hpp"

namespace {

using namespace telmon;

constexpr std::string_view kSourceName = "fuzzed.json";

using nlohmann::json;

[[noreturn]] void breach(const std::string& what) {
  std::fprintf(stderr, "\n==== scenario loader breach: %s\n", what.c_str());
  std::abort();
}

// Whether the file's number is exactly the integer the loader took. Compared
// here by hand: the JSON library's own comparison casts unsigned to signed.
bool sameInteger(const json& number, std::int64_t taken) {
  if (number.is_number_unsigned()) return std::cmp_equal(number.get<std::uint64_t>(), taken);
  return number.is_number_integer() && number.get<std::int64_t>() == taken;
}

void checkCode(const json& number, platform::ResultCode taken, const std::string& where) {
  if (!sameInteger(number, taken)) breach(where + ": the file's " + number.dump() + " loaded as " + std::to_string(taken));
}

// The loaded desktop against the file it came from, read again as plain JSON.
void checkNumbers(std::string_view text, const simulated::Desktop& desktop) {
  const json file = json::parse(text);
  if (file.contains("runningApplications")) {
    const json& apps = file["runningApplications"];
    for (std::size_t index = 0; index < apps.size(); ++index) {
      checkCode(apps[index]["pid"], desktop.runningApplications.at(index).pid, "a pid");
    }
  }
  if (file.contains("elements")) {
    for (const auto& [id, element] : file["elements"].items()) {
      const simulated::Node& node = desktop.nodes.at(id);
      if (element.contains("attributes")) {
        for (const auto& [name, read] : element["attributes"].items()) {
          if (read.is_object() && read.contains("result")) checkCode(read["result"], node.attributes.at(name).code, "a read");
        }
      }
      for (const auto& [key, codes] : {std::pair{"actions", &node.actions}, std::pair{"writes", &node.writes}}) {
        if (!element.contains(key)) continue;
        for (const auto& [name, code] : element[key].items()) checkCode(code, codes->at(name), key);
      }
    }
  }
  if (file.contains("reactions")) {
    const json& reactions = file["reactions"];
    for (std::size_t index = 0; index < reactions.size(); ++index) {
      const json& written = reactions[index];
      const simulated::Reaction& loaded = desktop.reactions.at(index);
      if (written.contains("afterLooks") && !sameInteger(written["afterLooks"], loaded.afterLooks)) breach("afterLooks changed");
      if (written.contains("afterReads") && !sameInteger(written["afterReads"], loaded.afterReads)) breach("afterReads changed");
      if (written.contains("afterSeconds") && written["afterSeconds"].get<double>() != loaded.afterSeconds) {
        breach("afterSeconds changed");
      }
      if (!(loaded.afterSeconds >= 0 && loaded.afterSeconds * 1e6 < std::ldexp(1.0, 63))) {
        breach("a delay the virtual clock cannot count");
      }
    }
  }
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
  checkNumbers(text, desktop);
  simulated::SimulatedPlatform platform(std::move(desktop));
  std::ostringstream output;
  const std::vector<std::string> arguments{"launcher"};
  const int status = shell::runLauncher(platform, arguments, output);
  if (status != 0 && status != 1) breach("exit status " + std::to_string(status));
  if (platform.liveObjects() != 0) breach(std::to_string(platform.liveObjects()) + " platform objects left alive");
  return 0;
}
