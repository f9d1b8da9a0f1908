// Every Console layout of the table as a Mac shows it (Qt's Cocoa bridge):
// the launch ends as the layout expects, on the simulated desktop and through
// the macOS adapter over the model of Apple's frameworks alike. And the
// loader refuses a description it cannot take, naming the problem.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "automation/sentences.hpp"
#include "macos_projection.hpp"
#include "qt_interface.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::qt_interface {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Call;
using testing::linesOf;

// Turns each JSON description under the layouts folder into a launch test: the name list feeds the
// parameterized suite, loadInterface reads the file, macosDesktop projects it to a simulated
// desktop, and runLauncher returns the exit status, the journal of calls and the desktop as it
// ended. The expectation stored in the same description picks which of those results are compared.
// Separate tests fix the element tree built for three layouts and the messages loadInterface
// throws for malformed text. A new layout file joins the suite by being in the folder, without an
// edit here.
const std::filesystem::path kFolder = TELMON_QT_INTERFACE_DIR;

std::vector<std::string> layoutNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kFolder / "layouts")) {
    // Keeps the stem, so frame.json becomes "frame"; the test puts ".json" back when it builds the
    // path.
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  // Directory iteration comes in an unspecified order; sorting keeps the order of the tests the
  // same from one machine to the next.
  std::sort(names.begin(), names.end());
  return names;
}

// The text an editor of the desktop holds after the launch.
std::string textOf(const simulated::Desktop& desktop, const std::string& node) {
  const auto found = desktop.nodes.find(node);
  // A marker rather than empty text: an editor missing from the desktop would otherwise compare
  // equal to one whose description has no text.
  if (found == desktop.nodes.end()) return "<no such element>";
  const auto value = found->second.attributes.find("AXValue");
  if (value == found->second.attributes.end() || !value->second.value) return {};
  const auto* text = std::get_if<std::string>(&value->second.value->content);
  return text != nullptr ? *text : std::string();
}

// The editors of a window, with their ids, at any depth.
void collectEditors(const std::vector<Widget>& widgets, std::vector<const Widget*>& editors) {
  for (const Widget& widget : widgets) {
    if (widget.className == "QPlainTextEdit" || widget.className == "QTextEdit" || widget.className == "QLineEdit") {
      // The pointers lead into the layout's own vectors, so the Interface must outlive them and
      // stay unchanged.
      editors.push_back(&widget);
    }
    collectEditors(widget.widgets, editors);
  }
}

class LayoutOnMacTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LayoutOnMacTest, EndsAsTheLayoutExpects) {
  const Interface layout = loadInterface(kFolder / "layouts" / (GetParam() + ".json"));
  const Expectation& expected = expectationFor(layout, "macos");
  const testing::LaunchRun run = testing::runLauncher(macosDesktop(layout));
  // Checked before the outcome is looked at, so a launch that ends in a sentence has to release
  // its objects too.
  EXPECT_EQ(run.liveObjects, 0);

  std::vector<const Widget*> editors;
  for (const Window& window : layout.windows) collectEditors(window.widgets, editors);
  const std::vector<std::string> writes = linesOf(run.journal, {Call::SetAttribute});
  const std::vector<std::string> keys = linesOf(run.journal, {Call::PostKeyEvent});

  switch (expected.outcome) {
    case Expectation::Outcome::Launch:
      EXPECT_EQ(run.status, 0);
      EXPECT_THAT(textOf(run.desktopAfter, expected.commandLine), HasSubstr("dofile(\""));
      // One press is two events, down and up; a second press would make four.
      EXPECT_EQ(keys.size(), 2U);
      break;
    case Expectation::Outcome::PluginWindow:
      EXPECT_EQ(run.status, 0);
      // ElementsAre takes the whole list, so a menu item pressed on the way to raising the window
      // fails here as well.
      EXPECT_THAT(linesOf(run.journal, {Call::Perform}),
                  ::testing::ElementsAre("perform " + expected.window + " AXRaise -> 0"));
      EXPECT_THAT(writes, IsEmpty());
      break;
    case Expectation::Outcome::Sentence:
      EXPECT_EQ(run.status, 1);
      EXPECT_THAT(linesOf(run.journal, {Call::Alert}), ::testing::ElementsAre(testing::alertLine(expected.sentence)));
      EXPECT_THAT(keys, IsEmpty());
      break;
  }
  // No editor but the command line ever holds anything the launcher wrote.
  for (const Widget* editor : editors) {
    // The exemption holds for a launch alone: under the other two outcomes the command line must
    // keep its described text too.
    if (expected.outcome == Expectation::Outcome::Launch && editor->id == expected.commandLine) continue;
    EXPECT_EQ(textOf(run.desktopAfter, editor->id), editor->text) << editor->id;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutOnMacTest, ::testing::ValuesIn(layoutNames()),
                         [](const ::testing::TestParamInfo<std::string>& layout) {
                           std::string name = layout.param;
                           // GoogleTest allows letters, digits and underscores in a parameter
                           // name, so line-edit runs as line_edit. Two files differing just in -
                           // and _ would get the same name, which GoogleTest rejects.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// What Qt's Cocoa bridge makes of the containers: the ignored roles are
// looked through, a splitter and a group box stay between the window and
// the editors.
TEST(MacosProjection, ShowsWhatQtsCocoaBridgeShows) {
  const simulated::Desktop frame = macosDesktop(loadInterface(kFolder / "layouts/frame.json"));
  // The order counts: the three title bar buttons come first, then the editors, lifted from the
  // frame to the window itself.
  EXPECT_EQ(frame.nodes.at("console").children,
            (std::vector<std::string>{"console/close", "console/minimize", "console/zoom", "console-output",
                                      "command-line"}));
  EXPECT_FALSE(frame.nodes.contains("frame"));

  const simulated::Desktop splitter = macosDesktop(loadInterface(kFolder / "layouts/splitter.json"));
  EXPECT_EQ(splitter.nodes.at("console").children,
            (std::vector<std::string>{"console/close", "console/minimize", "console/zoom", "splitter"}));
  EXPECT_EQ(splitter.nodes.at("splitter").children, (std::vector<std::string>{"console-output", "command-line"}));

  const simulated::Desktop lineEdit = macosDesktop(loadInterface(kFolder / "layouts/line-edit.json"));
  const auto role = [&lineEdit](const char* node) {
    return std::get<std::string>(lineEdit.nodes.at(node).attributes.at("AXRole").value->content);
  };
  EXPECT_EQ(role("console-output"), "AXTextArea");
  EXPECT_EQ(role("command-line"), "AXTextField");
}

struct BadCase {
  const char* name;
  const char* text;
  const char* problem;
};

class BadDescriptionTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDescriptionTest, IsRefusedNamingTheProblem) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("telmon-bad-" + std::string(GetParam().name) + ".json");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before loadInterface opens it.
  std::ofstream(file) << GetParam().text;
  try {
    loadInterface(file);
    // ADD_FAILURE does not return, unlike FAIL, so the temporary file is still removed.
    ADD_FAILURE() << "loaded";
  } catch (const BadDescription& error) {
    EXPECT_THAT(error.what(), HasSubstr(GetParam().problem));
  }
  std::filesystem::remove(file);
}

// The misspelt windowz also leaves windows out, so the unknown key has to be reported first; the
// last case shows that a platform's own expectation needs a why that the general one goes without.
INSTANTIATE_TEST_SUITE_P(
    Loader, BadDescriptionTest,
    ::testing::Values(
        BadCase{"unknown_key", R"({"windowz": [], "expect": {"outcome": "launch", "commandLine": "a"}})", "unknown key \"windowz\""},
        BadCase{"no_expectation", R"({"windows": []})", "\"expect\" is required"},
        BadCase{"unknown_class",
                R"({"windows": [{"id": "w", "class": "QWidget", "widgets": [{"class": "QDial"}]}], "expect": {"outcome": "launch", "commandLine": "a"}})",
                "not a class descriptions use: QDial"},
        BadCase{"editor_without_id", R"({"windows": [{"id": "w", "class": "QWidget", "widgets": [{"class": "QLineEdit"}]}], "expect": {"outcome": "launch", "commandLine": "a"}})", "an editor needs an \"id\""},
        BadCase{"id_twice", R"({"windows": [{"id": "w", "class": "QWidget"}, {"id": "w", "class": "QWidget"}], "expect": {"outcome": "launch", "commandLine": "a"}})", "id \"w\" twice"},
        BadCase{"bad_version", R"({"qt": "5.15", "windows": [], "expect": {"outcome": "launch", "commandLine": "a"}})", "not MAJOR.MINOR.PATCH"},
        BadCase{"no_such_owner", R"({"windows": [{"id": "w", "class": "QWidget", "owner": "x"}], "expect": {"outcome": "launch", "commandLine": "a"}})", "no owner x"},
        BadCase{"platform_without_why", R"({"windows": [], "expect": {"outcome": "launch", "commandLine": "a", "platforms": {"linux": {"outcome": "launch", "commandLine": "a"}}}})", "\"why\" is required"}),
    testing::CaseName{});

}  // namespace
}  // namespace telmon::qt_interface
