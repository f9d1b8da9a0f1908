// What one launch costs on the simulated desktop, and how a look for the
// Console grows with the window tree.
//
// Timed: the launcher's work and the simulated platform's answers to it (its
// journal, its objects); pauses only move the virtual clock. Not timed:
// building each simulated platform from its desktop, which happens in batches
// with the timer paused. Every run is checked afterwards: the outcome, nothing
// left alive, and the number of platform reads, against the count worked out
// from the desktop's shape for the grown trees; a mismatch is an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/macos/macos_facts.hpp"
#include "automation/command_text.hpp"
#include "automation/console.hpp"
#include "platform/handle.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/run_launcher.hpp"

namespace {

using namespace telmon;
using simulated::Desktop;
using simulated::SimulatedPlatform;

constexpr platform::ProcessId kResolvePid = 4242;
constexpr const char* kResolveId = "com.blackmagic-design.DaVinciResolve";
constexpr const char* kHome = "/Users/editor";

// A stream that drops everything: a launch writes nothing, and this costs nothing.
std::ostream& nowhere() {
  static std::ostream stream(nullptr);
  return stream;
}

struct Expected {
  int status = 0;
  std::optional<std::int64_t> reads;  // exact platform reads, when worked out from the desktop
};

// One run's platform, made before the timer starts, and what the run gave.
struct Slot {
  std::unique_ptr<SimulatedPlatform> platform;
  platform::Owned<platform::Element> application;  // released before the platform
  int status = -1;
};

enum class Measure { Launch, Look };

// Runs `measure` once per iteration, each time on a fresh simulated desktop.
void runOnFreshDesktops(benchmark::State& state, const Desktop& desktop, Measure measure, const Expected& expected,
                        std::size_t batch) {
  const std::vector<std::string> arguments{"telmon-captions-launcher"};
  std::vector<Slot> slots;
  std::size_t next = 0;
  std::optional<std::int64_t> reads;
  std::optional<std::int64_t> objects;

  // Checks the runs of the finished batch; false once an error is reported.
  auto checkBatch = [&]() {
    for (std::size_t index = 0; index < next; ++index) {
      Slot& slot = slots[index];
      slot.application.reset();
      const SimulatedPlatform& platform = *slot.platform;
      if (slot.status != expected.status) {
        state.SkipWithError("the run ended with another status than expected");
        return false;
      }
      if (platform.liveObjects() != 0) {
        state.SkipWithError("the run left platform objects alive");
        return false;
      }
      if (expected.reads && platform.attributeReads() != *expected.reads) {
        const std::string message = "platform reads: " + std::to_string(platform.attributeReads()) + ", expected " +
                                    std::to_string(*expected.reads);
        state.SkipWithError(message.c_str());
        return false;
      }
      if ((reads && *reads != platform.attributeReads()) || (objects && *objects != platform.objectsCreated())) {
        state.SkipWithError("runs on the same desktop differed");
        return false;
      }
      reads = platform.attributeReads();
      objects = platform.objectsCreated();
    }
    return true;
  };

  for (auto _ : state) {
    if (next == slots.size()) {
      state.PauseTiming();
      if (!checkBatch()) break;
      slots.clear();
      const auto left = static_cast<std::size_t>(state.max_iterations - state.iterations());
      slots.resize(std::min(batch, std::max<std::size_t>(left, 1)));
      for (Slot& slot : slots) {
        slot.platform = std::make_unique<SimulatedPlatform>(desktop);
        if (measure == Measure::Look) {
          slot.application = platform::Owned<platform::Element>::adopt(
              *slot.platform, slot.platform->createApplicationElement(kResolvePid));
        }
      }
      next = 0;
      state.ResumeTiming();
    }
    Slot& slot = slots[next++];
    if (measure == Measure::Launch) {
      slot.status = shell::runLauncher(*slot.platform, arguments, nowhere());
    } else {
      // A look that finds nothing is what the wait repeats; status 0 stands for "nothing found".
      slot.status = automation::console(*slot.platform, slot.application) ? 1 : 0;
    }
  }
  if (!state.error_occurred() && checkBatch() && reads && objects) {
    state.counters["reads"] = static_cast<double>(*reads);
    state.counters["objects"] = static_cast<double>(*objects);
  }
}

Desktop example(const std::string& name) {
  return simulated::loadScenarioFile(std::string(TELMON_EXAMPLES_DIR) + "/" + name);
}

void exampleLaunch(benchmark::State& state, const char* file) {
  runOnFreshDesktops(state, example(file), Measure::Launch, {0, std::nullopt}, 1000);
}

// ---- Grown trees

void setRole(Desktop& desktop, const std::string& node, const char* role) {
  desktop.nodes[node].attributes["AXRole"] = {platform::kSuccess, simulated::Value{std::string(role)}};
}

// Resolve with `windows` windows of `children` children each, none of them a
// text area, so that no window is the Console. With `consoleLast`, the last
// window is the Console instead: open, with two text areas among its
// children (at least two children, then).
Desktop grownDesktop(int windows, int children, bool consoleLast) {
  Desktop desktop;
  desktop.homeDirectory = kHome;
  desktop.existingPaths.insert(automation::scriptPath(kHome, platform::macos::kScriptRelativePath));
  desktop.runningApplications.push_back({kResolveId, std::nullopt, kResolvePid, "resolve"});
  for (int window = 0; window < windows; ++window) {
    const std::string windowName = "w" + std::to_string(window);
    const bool isConsole = consoleLast && window == windows - 1;
    desktop.nodes["resolve"].windows.push_back(windowName);
    setRole(desktop, windowName, "AXWindow");
    const int count = isConsole ? std::max(children, 2) : children;
    for (int child = 0; child < count; ++child) {
      const std::string childName = windowName + "c" + std::to_string(child);
      desktop.nodes[windowName].children.push_back(childName);
      if (isConsole && child >= count - 2) {
        setRole(desktop, childName, "AXTextArea");
        const double height = child == count - 1 ? 22 : 300;
        desktop.nodes[childName].attributes["AXSize"] = {platform::kSuccess,
                                                         simulated::Value{simulated::SizeValue{640, height}}};
        desktop.nodes[childName].attributes["AXValue"] = {platform::kSuccess, simulated::Value{std::string()}};
      } else {
        setRole(desktop, childName, "AXGroup");
      }
    }
  }
  return desktop;
}

// Nodes in the desktop: how many platforms a batch can hold without growing large.
std::size_t batchFor(int windows, int children) {
  const auto nodes = static_cast<std::size_t>(windows) * static_cast<std::size_t>(children + 1);
  return std::clamp<std::size_t>(200'000 / nodes, 1, 1000);
}

// One look examines every window: one window-list read, one children read per
// window, one role read per child.
std::int64_t readsPerLook(std::int64_t windows, std::int64_t childrenPerWindow) {
  return 1 + windows + windows * childrenPerWindow;
}

void look(benchmark::State& state) {
  const auto windows = static_cast<int>(state.range(0));
  const auto children = static_cast<int>(state.range(1));
  runOnFreshDesktops(state, grownDesktop(windows, children, false), Measure::Look,
                     {0, readsPerLook(windows, children)}, batchFor(windows, children));
}

void launchConsoleLast(benchmark::State& state) {
  const auto windows = static_cast<int>(state.range(0));
  const auto children = static_cast<int>(state.range(1));
  const std::int64_t consoleChildren = std::max(children, 2);
  // The plug-in window check (the window list, a title per window), one look
  // that reaches the last window, and the submission (the Console's children
  // anew, their roles, two sizes for the one comparison, the command line's value).
  const std::int64_t pluginCheck = 1 + windows;
  const std::int64_t oneLook = readsPerLook(windows, children) - children + consoleChildren;
  const std::int64_t submission = 1 + consoleChildren + 2 + 1;
  runOnFreshDesktops(state, grownDesktop(windows, children, true), Measure::Launch,
                     {0, pluginCheck + oneLook + submission}, batchFor(windows, children));
}

void grownSizes(benchmark::internal::Benchmark* benchmark) {
  for (int windows : {1, 10, 100, 1000}) {
    for (int children : {1, 10, 100}) benchmark->Args({windows, children});
  }
  benchmark->ArgNames({"windows", "children"})
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.2)
      ->Repetitions(5)
      ->ReportAggregatesOnly();
}

}  // namespace

BENCHMARK_CAPTURE(exampleLaunch, console_closed, "console-closed.json")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(exampleLaunch, console_open, "console-open.json")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(exampleLaunch, plugin_window_open, "plugin-window-open.json")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK(look)->Apply(grownSizes);
BENCHMARK(launchConsoleLast)->Apply(grownSizes);

BENCHMARK_MAIN();
