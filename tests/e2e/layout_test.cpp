// The table of Console layouts (tests/qt-interface/layouts/*.json), each
// built by the stand-in with real Qt widgets and shown by Qt's own AT-SPI
// bridge, through the real launcher: every layout must end as it says for
// Linux (its own verdict where it gives one, else the common one).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "launch_support.hpp"
#include "wait_until.hpp"

namespace telmon::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// What a launch on a layout must end with on Linux.
struct LayoutCase {
  fs::path file;
  std::string outcome;      // launch, plugin-window or sentence
  std::string commandLine;  // launch: the editor's id
  std::string windowTitle;  // plugin-window: the raised window's title
  std::string sentence;     // sentence: the alert's

  friend std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.file.stem().string(); }
};

nlohmann::json readJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// The title of the window `id`, in the file or the one it extends.
std::string windowTitle(const fs::path& file, const nlohmann::json& description, const std::string& id) {
  for (const auto& window : description.value("windows", nlohmann::json::array())) {
    if (window.at("id") == id) return window.value("title", "");
  }
  if (description.contains("extends")) {
    const fs::path extended = file.parent_path() / description.at("extends").get<std::string>();
    return windowTitle(extended, readJson(extended), id);
  }
  throw std::runtime_error(file.string() + ": no window " + id);
}

LayoutCase readLayout(const fs::path& file) {
  const nlohmann::json description = readJson(file);
  const nlohmann::json& common = description.at("expect");
  const nlohmann::json& expect = common.contains("platforms") && common.at("platforms").contains("linux")
                                     ? common.at("platforms").at("linux")
                                     : common;
  LayoutCase layout{file, expect.at("outcome"), expect.value("commandLine", ""), "", expect.value("sentence", "")};
  if (layout.outcome == "plugin-window") layout.windowTitle = windowTitle(file, description, expect.at("window"));
  return layout;
}

std::vector<LayoutCase> layouts() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(TELMON_LAYOUTS_DIR)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::ranges::sort(files);
  std::vector<LayoutCase> cases;
  for (const fs::path& file : files) cases.push_back(readLayout(file));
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
  if (layout.outcome == "plugin-window") {
    probe.waitForWindow(standIn.pid(), layout.windowTitle, kTimeout);
    // Resolve's main window in front: raising the plug-in's is the launch's doing.
    ASSERT_TRUE(waitUntil(kTimeout, [&] {
      const auto active = activeWindowTitle(probe, standIn.pid());
      return active && *active != layout.windowTitle;
    })) << "the plug-in's window is active before the launch";
  }

  const LaunchOutcome outcome = launch(probe, home);

  ASSERT_TRUE(outcome.status.has_value()) << "the launcher did not end";
  if (layout.outcome == "sentence") {
    EXPECT_EQ(*outcome.status, 1);
    EXPECT_THAT(outcome.alerts, ElementsAre(IsAlert(alertWith(layout.sentence))));
    EXPECT_THAT(linesStarting(standIn.logLines(), "return: "), IsEmpty()) << "Return reached an editor";
    EXPECT_THAT(submissions(standIn), IsEmpty());
    return;
  }
  EXPECT_EQ(*outcome.status, 0);
  EXPECT_THAT(outcome.alerts, IsEmpty());
  if (layout.outcome == "plugin-window") {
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
  EXPECT_THAT(linesStarting(log, "return: "), ElementsAre("return: " + layout.commandLine));
  const std::vector<std::string> focus = linesStarting(log, "focus: ");
  ASSERT_THAT(focus, ::testing::Not(IsEmpty()));
  EXPECT_EQ(focus.back(), "focus: " + layout.commandLine);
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
