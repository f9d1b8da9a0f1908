// Resolve's main window at its real sizes (resolve_main_window.hpp): the
// generated description holds exactly the widgets asked for, loads with the
// loader and writes back to the same bytes, draws the same for a seed, and
// leaves every launch on a Mac ending as on the stand-in's own interface.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "description_writer.hpp"
#include "launch_roads.hpp"
#include "macos_projection.hpp"
#include "qt_interface.hpp"
#include "resolve_main_window.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::qt_interface {
namespace {

using ::testing::HasSubstr;
using testing::Call;
using testing::linesOf;

const std::filesystem::path kFolder = TELMON_QT_INTERFACE_DIR;
constexpr std::uint32_t kSeed = 20261217;

Interface standIn() { return loadInterface(kFolder / "stand-in.json"); }

// The description as the loader reads it from a file.
Interface loadedFrom(const std::string& text, const std::string& name) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("telmon-main-window-" + name + ".json");
  std::ofstream(file, std::ios::binary) << text;
  Interface loaded = loadInterface(file);
  std::filesystem::remove(file);
  return loaded;
}

int deepest(const std::vector<Widget>& widgets) {
  int depth = 0;
  for (const Widget& widget : widgets) depth = std::max(depth, 1 + deepest(widget.widgets));
  return depth;
}

std::string axRole(const simulated::Desktop& desktop, const std::string& node) {
  const auto& read = desktop.nodes.at(node).attributes.at("AXRole");
  return read.value ? std::get<std::string>(read.value->content) : std::string();
}

class MainWindowSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(MainWindowSizeTest, HoldsTheWidgetsAskedForAndLoads) {
  const std::string text = descriptionText(withGeneratedMainWindow(standIn(), GetParam(), kSeed));
  const Interface loaded = loadedFrom(text, std::to_string(GetParam()));
  const Window* main = findWindow(loaded, "main-window");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(widgetCount(main->widgets), GetParam());
  EXPECT_EQ(descriptionText(loaded), text) << "the loader and the writer disagree";
  // Everything but the main window's widgets is the stand-in's, untouched.
  const Interface base = standIn();
  Interface restored = loaded;
  ASSERT_EQ(restored.windows.front().id, "main-window");
  restored.windows.front().widgets = findWindow(base, "main-window")->widgets;
  EXPECT_EQ(descriptionText(restored), descriptionText(base));
}

TEST_P(MainWindowSizeTest, IsTheSameForASeedAndAnotherForAnother) {
  const std::string once = descriptionText(withGeneratedMainWindow(standIn(), GetParam(), kSeed));
  EXPECT_EQ(descriptionText(withGeneratedMainWindow(standIn(), GetParam(), kSeed)), once);
  EXPECT_NE(descriptionText(withGeneratedMainWindow(standIn(), GetParam(), kSeed + 1)), once);
}

// A Mac shows the three notes among the main window's own children, through
// the unnamed containers: never two text areas, as a Console has.
TEST_P(MainWindowSizeTest, NeverLooksLikeAConsole) {
  const simulated::Desktop desktop = macosDesktop(withGeneratedMainWindow(standIn(), GetParam(), kSeed));
  const std::vector<std::string>& shown = desktop.nodes.at("main-window").children;
  EXPECT_EQ(std::ranges::count_if(shown, [&](const std::string& node) { return axRole(desktop, node) == "AXTextArea"; }),
            3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowSizeTest, ::testing::Values(50, 500, 2000, 8000));

TEST(MainWindowShape, NestsAsDeepAsResolvesPanels) {
  for (const int count : {500, 2000, 8000}) {
    const int depth = deepest(resolveMainWindowWidgets(count, kSeed));
    EXPECT_GE(depth, 8) << count;
    EXPECT_LE(depth, 14) << count;
  }
  EXPECT_THROW(resolveMainWindowWidgets(kFewestMainWindowWidgets - 1, kSeed), std::invalid_argument);
  EXPECT_EQ(widgetCount(resolveMainWindowWidgets(kFewestMainWindowWidgets, kSeed)), kFewestMainWindowWidgets);
}

// What a launch did to Resolve: every press, raise, write, key and alert.
std::vector<std::string> effects(const testing::LaunchRun& run) {
  return linesOf(run.journal, {Call::Perform, Call::SetAttribute, Call::PostKeyEvent, Call::Alert});
}

std::string textOf(const simulated::Desktop& desktop, const std::string& node) {
  const auto& read = desktop.nodes.at(node).attributes.at("AXValue");
  return read.value ? std::get<std::string>(read.value->content) : std::string();
}

class MainWindowRoadTest : public ::testing::TestWithParam<std::tuple<int, Road>> {};

TEST_P(MainWindowRoadTest, EndsAsOnTheStandInsInterface) {
  const auto [count, road] = GetParam();
  const testing::LaunchRun expected = testing::runLauncher(macosDesktop(onRoad(standIn(), road)));
  const simulated::Desktop given = macosDesktop(onRoad(withGeneratedMainWindow(standIn(), count, kSeed), road));
  const testing::LaunchRun run = testing::runLauncher(given);
  // The stand-in's own run is the launch it should be, so that alike means right.
  ASSERT_EQ(expected.status, 0);
  if (road == Road::PluginWindowOpen) {
    EXPECT_THAT(effects(expected), ::testing::ElementsAre("perform " + std::string(kPluginWindowId) + " AXRaise -> 0"));
  } else {
    EXPECT_THAT(textOf(expected.desktopAfter, "command-line"), HasSubstr("dofile(\""));
  }
  EXPECT_EQ(run.status, expected.status);
  EXPECT_EQ(effects(run), effects(expected));
  EXPECT_EQ(run.liveObjects, 0);
  for (const char* note : {"note-1", "note-2", "note-3"}) {
    EXPECT_EQ(textOf(run.desktopAfter, note), textOf(given, note)) << note;
  }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Road>>& info) {
  static constexpr std::array<const char*, 3> kRoads{"ConsoleClosed", "ConsoleOpen", "PluginWindowOpen"};
  return std::to_string(std::get<0>(info.param)) + "_" + kRoads[static_cast<std::size_t>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(SizesAndRoads, MainWindowRoadTest,
                         ::testing::Combine(::testing::Values(50, 2000, 8000),
                                            ::testing::Values(Road::ConsoleClosed, Road::ConsoleOpen,
                                                              Road::PluginWindowOpen)),
                         caseName);

}  // namespace
}  // namespace telmon::qt_interface
