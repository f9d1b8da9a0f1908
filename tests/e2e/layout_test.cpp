// The table of Console layouts (tests/qt-interface/layouts/*.json), each
// built by the stand-in with real Qt widgets and shown by Qt's own AT-SPI
// bridge, through the real launcher: every layout must end as it says for
// Linux (its own verdict where it gives one, else the common one).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "launch_support.hpp"
#include "qt_interface.hpp"
#include "wait_until.hpp"

namespace telmon::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using qt_interface::Expectation;

// A layout and what a launch on it must end with on Linux.
struct LayoutCase {
  fs::path file;
  Expectation expect;
  std::string windowTitle;  // a plug-in window's title, when one is raised

  friend std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.file.stem().string(); }
};

// The shared table, then the shapes only Linux's end-to-end tests try
// (fixtures/layouts: where Linux's reading of Qt's roles needs a case of its own).
std::vector<LayoutCase> layouts() {
  std::vector<fs::path> files;
  for (const char* folder : {TELMON_LAYOUTS_DIR, TELMON_E2E_LAYOUTS_DIR}) {
    std::vector<fs::path> inFolder;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".json") inFolder.push_back(entry.path());
    }
    std::ranges::sort(inFolder);
    files.insert(files.end(), inFolder.begin(), inFolder.end());
  }
  std::vector<LayoutCase> cases;
  for (const fs::path& file : files) {
    const qt_interface::Interface description = qt_interface::loadInterface(file);
    const Expectation& expect = qt_interface::expectationFor(description, "linux");
    const qt_interface::Window* window = qt_interface::findWindow(description, expect.window);
    cases.push_back({file, expect, window != nullptr ? window->title : std::string()});
  }
  return cases;
}

// The log's lines that start with `prefix`.
std::vector<std::string> linesStarting(const std::vector<std::string>& log, std::string_view prefix) {
  std::vector<std::string> lines;
  std::ranges::copy_if(log, std::back_inserter(lines), [prefix](const std::string& line) { return line.starts_with(prefix); });
  return lines;
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {
 protected:
  AtspiProbe probe;
};

TEST_P(LayoutTest, EndsAsTheLayoutSaysForLinux) {
  const LayoutCase& layout = GetParam();
  const Home home("editor", true);
  StandInProcess standIn(standInPath(), {"--interface", layout.file.string()});
  probe.waitForMenuBar(standIn.pid(), kTimeout);
  if (layout.expect.outcome == Expectation::Outcome::PluginWindow) {
    probe.waitForWindow(standIn.pid(), layout.windowTitle, kTimeout);
    // Resolve's main window in front: raising the plug-in's is the launch's doing.
    ASSERT_TRUE(waitUntil(kTimeout, [&] {
      const auto active = activeWindowTitle(probe, standIn.pid());
      return active && *active != layout.windowTitle;
    })) << "the plug-in's window is active before the launch";
  }

  const LaunchOutcome outcome = launch(probe, home);

  ASSERT_TRUE(outcome.status.has_value()) << "the launcher did not end";
  if (layout.expect.outcome == Expectation::Outcome::Sentence) {
    EXPECT_EQ(*outcome.status, 1);
    EXPECT_THAT(outcome.alerts, ElementsAre(IsAlert(alertWith(layout.expect.sentence))));
    EXPECT_THAT(linesStarting(standIn.logLines(), "return: "), IsEmpty()) << "Return reached an editor";
    EXPECT_THAT(submissions(standIn), IsEmpty());
    return;
  }
  EXPECT_EQ(*outcome.status, 0);
  EXPECT_THAT(outcome.alerts, IsEmpty());
  if (layout.expect.outcome == Expectation::Outcome::PluginWindow) {
    EXPECT_TRUE(waitUntil(kTimeout, [&] { return activeWindowTitle(probe, standIn.pid()) == layout.windowTitle; }))
        << "active: " << activeWindowTitle(probe, standIn.pid()).value_or("none");
    EXPECT_THAT(linesStarting(standIn.logLines(), "return: "), IsEmpty());
    EXPECT_THAT(submissions(standIn), IsEmpty());
    return;
  }
  // The command went into the layout's command line, which had the focus,
  // and Return there ran it.
  ASSERT_TRUE(standIn.waitForLogLine("ran", kTimeout)) << ::testing::PrintToString(standIn.logLines());
  const std::vector<std::string> log = standIn.logLines();
  EXPECT_THAT(linesStarting(log, "return: "), ElementsAre("return: " + layout.expect.commandLine));
  const std::vector<std::string> focus = linesStarting(log, "focus: ");
  ASSERT_THAT(focus, ::testing::Not(IsEmpty()));
  EXPECT_EQ(focus.back(), "focus: " + layout.expect.commandLine);
  EXPECT_THAT(submissions(standIn), ElementsAre("received: " + home.command(), "ran"));
  probe.waitForWindow(standIn.pid(), kPluginWindow, kTimeout);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest, ::testing::ValuesIn(layouts()), [](const auto& layout) {
  std::string name = layout.param.file.stem().string();
  std::ranges::replace(name, '-', '_');
  return name;
});

}  // namespace
}  // namespace telmon::e2e
