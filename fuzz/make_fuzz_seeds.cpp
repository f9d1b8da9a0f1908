// Writes the fuzzer's seed corpus: each example scenario, and variants of some
// of them that reach the launcher's other endings, encoded as fuzzer bytes.
// A seed is written only when it decodes to a desktop on which the launch
// goes exactly as on the scenario itself, call for call (nodes renamed).
//
//   telmon_make_fuzz_seeds <examples directory> <seed directory>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/macos/macos_facts.hpp"
#include "automation/command_text.hpp"
#include "desktop_from_bytes.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/run_launcher.hpp"

namespace {

using namespace telmon;
using simulated::Call;
using simulated::Desktop;
using simulated::ProgrammedRead;
using simulated::Value;

// Proves that a desktop survives the trip through bytes by launching twice and comparing what
// happened. main loads each example, applies the changes from variants() to copies of it, encodes
// each desktop and decodes the bytes again. launchOn runs the launcher on the original and on the
// decoded desktop and condenses each run into an Outcome; only equal Outcomes let the bytes reach
// disk. Decoding gives nodes new names, so the original's journal is translated before the
// comparison.
struct Outcome {
  int status = -1;
  std::vector<std::string> journal;
  std::int64_t elapsed = 0;
  std::int64_t reads = 0;
  std::int64_t created = 0;
  // Being defaulted, this compares every member, so a field added here at once becomes part of
  // what a seed must reproduce.
  bool operator==(const Outcome&) const = default;
};

// The launch on `desktop`; node names in the journal are passed through `rename`.
Outcome launchOn(const Desktop& desktop, const std::map<std::string, std::string>& rename) {
  // A platform of its own for each launch, so the journal and the counters read below cover this
  // run alone.
  simulated::SimulatedPlatform platform(desktop);
  std::ostringstream output;
  const std::vector<std::string> arguments{"launcher"};
  Outcome outcome;
  outcome.status = shell::runLauncher(platform, arguments, output);
  for (const auto& entry : platform.journal()) {
    std::string line = entry.text;
    // Entries of these three calls carry a node name as their second word; the others are compared
    // as they stand.
    if (entry.call == Call::Read || entry.call == Call::Perform || entry.call == Call::SetAttribute) {
      const std::size_t start = line.find(' ') + 1;
      const std::size_t end = line.find(' ', start);
      if (auto found = rename.find(line.substr(start, end - start)); found != rename.end()) {
        // Only the second word is replaced. In "w ab c", start is 2 and end is 4, so "ab" is
        // looked up and "w " and " c" are kept. This relies on a further word following the name.
        line = line.substr(0, start) + found->second + line.substr(end);
      }
    }
    outcome.journal.push_back(line);
  }
  outcome.elapsed = platform.elapsedMicroseconds();
  outcome.reads = platform.attributeReads();
  outcome.created = platform.objectsCreated();
  return outcome;
}

ProgrammedRead textRead(std::string text) { return {platform::kSuccess, Value{std::move(text)}}; }

using Variant = std::function<void(Desktop&)>;

// Variants of an example, by the example's name: each reaches another ending
// or an edge of one.
std::map<std::string, std::vector<std::pair<std::string, Variant>>> variants() {
  const Variant sameDesktop = [](Desktop&) {};
  return {
      {"console-open",
       {
           {"untrusted", [](Desktop& d) { d.trusted = false; }},
           {"lite-listed-first",
            [](Desktop& d) {
              // Goes to the front because findRunningResolve takes the first record that matches;
              // behind the example's own record it could go unnoticed.
              d.runningApplications.insert(d.runningApplications.begin(),
                                           {"com.blackmagic-design.DaVinciResolveLite", std::nullopt, 77, "resolve"});
            }},
           {"key-down-fails", [](Desktop& d) { d.keyEventFailure = simulated::KeyEventFailure::KeyDown; }},
           {"key-up-fails", [](Desktop& d) { d.keyEventFailure = simulated::KeyEventFailure::KeyUp; }},
           {"unfinished-command", [](Desktop& d) { d.nodes["command-line"].attributes["AXValue"] = textRead("print(1)"); }},
           {"blank-command-line",
            [](Desktop& d) { d.nodes["command-line"].attributes["AXValue"] = textRead("\t \u00A0\u2028\u3000\u2009"); }},
           {"not-installed", [](Desktop& d) { d.existingPaths.clear(); }},
           {"awkward-home",
            [](Desktop& d) {
              // Each double quote and the backslash gain a backslash in commandText, three in all
              // for this directory. The last character lies outside the Basic Multilingual Plane,
              // so it takes two units in UTF-16.
              d.homeDirectory = "/Users/Jo \"Q\" O'Brien\\x \u00E9\U0001F3AC";
              // Has to follow the new home directory: with the example's old path left here,
              // fileExists would fail and the launch would end at kNotInstalled.
              d.existingPaths = {automation::scriptPath(d.homeDirectory, platform::macos::kScriptRelativePath)};
            }},
           {"focus-refused", [](Desktop& d) { d.nodes["command-line"].writes["AXFocused"] = simulated::kCannotComplete; }},
           {"value-refused", [](Desktop& d) { d.nodes["command-line"].writes["AXValue"] = simulated::kCannotComplete; }},
           {"focus-taken-after-typing",
            [](Desktop& d) {
              // Fires on the text write, after the command line was given the focus, so
              // confirmReturnTarget finds another element focused and throws kConsoleLostFocus
              // before a key event is made.
              d.reactions.push_back({.source = "command-line", .target = "console-output",
                                     .trigger = simulated::Reaction::Trigger::Write, .attribute = "AXValue",
                                     .effect = simulated::Reaction::Effect::Focus});
            }},
           {"odd-heights",
            [](Desktop& d) {
              d.nodes["console-output"].attributes["AXSize"] = {platform::kSuccess,
                                                                Value{simulated::SizeValue{640, -1}}};
              // Comparing with NaN is false in either direction, so between these two
              // chooseCommandLine keeps whichever it met first, even against a height of -1.
              d.nodes["command-line"].attributes["AXSize"] = {platform::kSuccess,
                                                              Value{simulated::SizeValue{640, std::nan("")}}};
            }},
           {"value-beside-error",
            [](Desktop& d) {
              // Failing code and text together: if the text were taken despite the code, "x" is
              // not blank and the launch would stop at kUnfinishedCommand.
              d.nodes["command-line"].attributes["AXValue"] = {simulated::kCannotComplete, Value{std::string("x")}};
            }},
       }},
      {"console-closed",
       {
           {"last-look", [](Desktop& d) { d.reactions[0].afterLooks = 50; }},
           {"never-opens", [](Desktop& d) { d.reactions[0].afterLooks = 51; }},
           {"after-seconds",
            [](Desktop& d) {
              // These variants change reactions[0], so the example must list the reaction that
              // opens the window first. openConsole looks 50 times, 0.1 seconds apart, so 2.5
              // seconds falls inside its wait of about 5, while the 50 and 51 looks above sit at
              // its limit and just past it.
              d.reactions[0].afterLooks = 0;
              d.reactions[0].afterSeconds = 2.5;
            }},
           {"no-menu-bar", [](Desktop& d) { d.nodes["resolve"].menuBar.reset(); }},
           {"press-refused", [](Desktop& d) { d.nodes["console-item"].actions["AXPress"] = -25200; }},
           {"press-cannot-complete",
            [](Desktop& d) { d.nodes["workspace-item"].actions["AXPress"] = simulated::kCannotComplete; }},
           {"english-missing", [](Desktop& d) { d.nodes["console-item"].attributes["AXTitle"] = textRead("Konsole"); }},
       }},
      {"console-closes",
       {
           {"one-text-area-left", [](Desktop& d) { d.reactions.erase(d.reactions.begin()); }},
           {"closes-after-the-re-read",
            [](Desktop& d) {
              // Counted in reads because console() and submitCommand each read the window's
              // children, and the count decides which of them sees the change.
              for (simulated::Reaction& reaction : d.reactions) reaction.afterReads = 2;
            }},
       }},
      {"plugin-window-open",
       {
           {"near-miss-title",
            [](Desktop& d) { d.nodes["plugin-window"].attributes["AXTitle"] = textRead("TELMON CAPTIONS . Interview"); }},
       }},
  };
}

}  // namespace

// Returns 2 for wrong usage, 1 when at least one seed failed and 0 otherwise. A failed seed does
// not stop the others.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <examples directory> <seed directory>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path examples = argv[1];
  const std::filesystem::path seeds = argv[2];
  std::filesystem::create_directories(seeds);

  std::vector<std::filesystem::path> scenarios;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() == ".json") scenarios.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps the printed report the same from run
  // to run.
  std::sort(scenarios.begin(), scenarios.end());

  const auto allVariants = variants();
  int failures = 0;
  int written = 0;
  for (const auto& path : scenarios) {
    const Desktop example = simulated::loadScenarioFile(path.string());
    const std::string stem = path.stem().string();
    std::vector<std::pair<std::string, Desktop>> desktops{{stem, example}};
    // The key must equal the example's file name without ".json"; an example with no entry yields
    // only its own seed.
    if (auto found = allVariants.find(stem); found != allVariants.end()) {
      for (const auto& [name, change] : found->second) {
        // Each variant starts from a fresh copy, so changes never add up.
        Desktop changed = example;
        change(changed);
        desktops.emplace_back(stem + "--" + name, std::move(changed));
      }
    }
    for (const auto& [name, desktop] : desktops) {
      std::map<std::string, std::string> rename;
      std::size_t index = 0;
      // Names go by position in the iteration order, so the journals can match only if decoding
      // numbers the nodes in that same order.
      for (const auto& [node, unused] : desktop.nodes) rename[node] = fuzzing::nodeName(index++);
      try {
        const std::vector<std::uint8_t> bytes = fuzzing::bytesFromDesktop(desktop);
        const Desktop decoded = fuzzing::desktopFromBytes(bytes);
        // Bytes are compared, not desktops, which also works for the NaN height, as NaN is not
        // equal to itself.
        const bool sameBytes = fuzzing::bytesFromDesktop(decoded) == bytes;
        // No renaming here: the decoded desktop already has the generated names.
        const Outcome outcome = launchOn(decoded, {});
        const bool sameLaunch = launchOn(desktop, rename) == outcome;
        if (!sameBytes || !sameLaunch) {
          std::fprintf(stderr, "%s: the seed does not decode to the same desktop (%s)\n", name.c_str(),
                       sameBytes ? "the launch differs" : "it encodes differently");
          ++failures;
          continue;
        }
        std::ofstream file(seeds / (name + ".bin"), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
          std::fprintf(stderr, "%s: cannot write the seed\n", name.c_str());
          ++failures;
          continue;
        }
        ++written;
        // The status, time and last call come from the decoded desktop's launch, so a node in that
        // call appears under its generated name.
        std::printf("%-40s status %d, %7lld us, last call: %s\n", name.c_str(), outcome.status,
                    static_cast<long long>(outcome.elapsed), outcome.journal.back().c_str());
      } catch (const fuzzing::NotEncodable& problem) {
        std::fprintf(stderr, "%s: cannot be encoded: %s\n", name.c_str(), problem.what());
        ++failures;
      }
    }
  }
  std::printf("%d seeds written to %s\n", written, seeds.string().c_str());
  return failures == 0 ? 0 : 1;
}
