// The stand-in Resolve as the launcher will meet it: through the real
// accessibility bus and real X windows. Runs inside headless-session.sh.

#include <X11/keysym.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "atspi_probe.hpp"
#include "stand_in_process.hpp"
#include "wait_until.hpp"
#include "x11_desktop.hpp"

namespace telmon::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Matcher;
using ::testing::Not;
using ::testing::StartsWith;

// Bounds for what must happen; a passing run waits only as long as the program takes.
constexpr milliseconds kTimeout = 15s;
constexpr const char* kMainWindowTitle = "DaVinci Resolve";
constexpr const char* kPluginWindowTitle = "TELMON CAPTIONS \u00b7 Captions";

std::vector<std::string> names(const std::vector<Accessible>& elements) {
  std::vector<std::string> result;
  for (const Accessible& element : elements) result.push_back(name(element));
  return result;
}

Accessible childNamed(const Accessible& parent, const std::string& wanted) {
  for (Accessible& child : children(parent)) {
    if (name(child) == wanted) return child;
  }
  throw AtspiError("no child \"" + wanted + "\" in:\n" + describeTree(parent, 2));
}

// The menu a menu bar item opens: its only child.
Accessible submenuOf(const Accessible& item) {
  const std::vector<Accessible> menus = children(item);
  if (menus.size() != 1) throw AtspiError("not one submenu under " + describe(item));
  return menus.front();
}

// The Console's two text areas, wherever the layout nests them.
struct ConsoleParts {
  Accessible output;
  Accessible commandLine;
};

ConsoleParts consoleParts(const Accessible& console) {
  const std::vector<Accessible> areas = findDescendants(console, [](const Accessible& element) {
    return role(element) == ATSPI_ROLE_TEXT && hasState(element, ATSPI_STATE_MULTI_LINE);
  });
  if (areas.size() != 2) throw AtspiError("not two text areas in the Console:\n" + describeTree(console));
  const bool firstEditable = hasState(areas[0], ATSPI_STATE_EDITABLE);
  if (firstEditable == hasState(areas[1], ATSPI_STATE_EDITABLE)) {
    throw AtspiError("not one editable and one read-only text area:\n" + describeTree(console));
  }
  return firstEditable ? ConsoleParts{areas[1], areas[0]} : ConsoleParts{areas[0], areas[1]};
}

// What the Console did with the submitted lines: the log from the first line received on.
std::vector<std::string> submissions(const StandInProcess& standIn) {
  const std::vector<std::string> lines = standIn.logLines();
  const auto first = std::ranges::find_if(lines, [](const std::string& line) { return line.starts_with("received: "); });
  return {first, lines.end()};
}

bool finishedRunning(const std::vector<std::string>& lines) {
  return std::ranges::any_of(lines, [](const std::string& line) { return line == "ran" || line.starts_with("error: "); });
}

std::vector<std::string> keyLines(const std::vector<std::string>& lines) {
  std::vector<std::string> keys;
  std::ranges::copy_if(lines, std::back_inserter(keys), [](const std::string& line) { return line.starts_with("key: "); });
  return keys;
}

class StandInTest : public ::testing::Test {
 protected:
  AtspiProbe probe;
  X11Desktop x11;
};

// ---- Menus and the Console window, in each language ----

struct LanguageCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> menuBar;
  std::vector<std::string> workspaceMenu;
  std::string consoleTitle;
};

void PrintTo(const LanguageCase& language, std::ostream* out) { *out << language.name; }

class MenusTest : public StandInTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(MenusTest, ConsoleItemPressedWithoutOpeningItsMenuOpensTheConsoleAfterTheDelay) {
  const LanguageCase& language = GetParam();
  std::vector<std::string> options = language.options;
  constexpr auto kDelay = 700ms;
  options.insert(options.end(), {"--console-delay", std::to_string(kDelay.count())});
  StandInProcess standIn(TELMON_STAND_IN_PATH, options);

  const Accessible menuBar = probe.waitForMenuBar(standIn.pid(), kTimeout);
  EXPECT_THAT(names(children(menuBar)), ElementsAreArray(language.menuBar));
  const Accessible workspaceMenu = submenuOf(childNamed(menuBar, language.menuBar[2]));
  EXPECT_THAT(names(children(workspaceMenu)), ElementsAreArray(language.workspaceMenu));
  const std::vector<TopLevel> before = probe.topLevels(standIn.pid());
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].title, kMainWindowTitle);
  EXPECT_EQ(before[0].role, "frame");

  const Accessible consoleItem = childNamed(workspaceMenu, language.workspaceMenu[1]);
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(doAction(consoleItem, "press")) << describe(consoleItem);
  ASSERT_TRUE(standIn.waitForLogLine("console chosen", kTimeout));
  EXPECT_THAT(probe.windowTitles(standIn.pid()), Not(Contains(language.consoleTitle))) << "opened before its delay";

  const Accessible console = probe.waitForWindow(standIn.pid(), language.consoleTitle, kTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, kDelay);
  EXPECT_EQ(roleName(console), "filler");
  const ConsoleParts parts = consoleParts(console);
  EXPECT_TRUE(hasState(parts.commandLine, ATSPI_STATE_FOCUSABLE));
  EXPECT_TRUE(hasState(parts.output, ATSPI_STATE_READ_ONLY));
  const auto outputBox = extents(parts.output);
  const auto commandBox = extents(parts.commandLine);
  ASSERT_TRUE(outputBox && commandBox);
  EXPECT_GT(outputBox->height, 3 * commandBox->height) << "a tall output above a short command line";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MenusTest,
    ::testing::Values(LanguageCase{"English", {}, {"File", "Edit", "Workspace", "Help"}, {"Scripts", "Console"}, "Console"},
                      LanguageCase{"German",
                                   {"--german"},
                                   {"Datei", "Bearbeiten", "Arbeitsbereich", "Hilfe"},
                                   {"Skripte", "Konsole"},
                                   "Konsole"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- Lines typed into the command line and submitted with Return ----

struct LineCase {
  const char* name;
  std::string line;
  std::vector<Matcher<std::string>> log;  // from the line received on
  std::string output;                     // shown in the Console's output area
  std::optional<std::string> windowOpened;
};

void PrintTo(const LineCase& line, std::ostream* out) { *out << line.name; }

class CommandLineTest : public StandInTest, public ::testing::WithParamInterface<LineCase> {};

// The way the launcher submits: the text written through EditableText, then
// Return sent to the Console's X window (found by _NET_WM_PID and title).
TEST_P(CommandLineTest, TypedLineIsLoggedRunAndAnswered) {
  const LineCase& line = GetParam();
  StandInProcess standIn(TELMON_STAND_IN_PATH, {"--console-open"});
  const Accessible console = probe.waitForWindow(standIn.pid(), "Console", kTimeout);
  const ConsoleParts parts = consoleParts(console);

  ASSERT_TRUE(setText(parts.commandLine, line.line));
  EXPECT_EQ(text(parts.commandLine), line.line);
  const auto consoleWindow = x11.waitForWindow(standIn.pid(), "Console", kTimeout);
  ASSERT_TRUE(consoleWindow) << "no X window of the Console";
  x11.sendKey(*consoleWindow, XK_Return);

  ASSERT_TRUE(waitUntil(kTimeout, [&] { return finishedRunning(standIn.logLines()); })) << ::testing::PrintToString(standIn.logLines());
  EXPECT_THAT(submissions(standIn), ElementsAreArray(line.log));
  EXPECT_EQ(text(parts.commandLine), "") << "Return leaves the command line empty";
  EXPECT_THAT(text(parts.output).value_or(""), HasSubstr(line.output));
  if (line.windowOpened) {
    const Accessible window = probe.waitForWindow(standIn.pid(), *line.windowOpened, kTimeout);
    EXPECT_EQ(roleName(window), "filler");
  }
}

const std::string kDofileFixture = std::string("dofile(\"") + TELMON_FIXTURE_SCRIPT + "\")";

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"Print", "print(6 * 7)", {"received: print(6 * 7)", "ran"}, "42", std::nullopt},
        LineCase{"Expression", "6 * 7", {"received: 6 * 7", "ran"}, "42", std::nullopt},
        LineCase{"RuntimeError", "error(\"boom\")", {"received: error(\"boom\")", "error: console:1: boom"},
                 "console:1: boom", std::nullopt},
        LineCase{"SyntaxError", "this is not Lua", {"received: this is not Lua", StartsWith("error: console:1:")},
                 "console:1:", std::nullopt},
        LineCase{"PluginScript",
                 kDofileFixture,
                 {"received: " + kDofileFixture, std::string("window opened: ") + kPluginWindowTitle, "ran"},
                 "> dofile(",
                 kPluginWindowTitle}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- How each case can start ----

TEST_F(StandInTest, ConsoleOpenAtStartHoldsTheGivenUnfinishedText) {
  StandInProcess standIn(TELMON_STAND_IN_PATH, {"--console-open", "--command-line-text", "local x ="});
  const Accessible console = probe.waitForWindow(standIn.pid(), "Console", kTimeout);
  EXPECT_EQ(text(consoleParts(console).commandLine), "local x =");
  EXPECT_THAT(probe.windowTitles(standIn.pid()), ::testing::UnorderedElementsAre(kMainWindowTitle, "Console"));
  EXPECT_THAT(standIn.logLines(), Not(Contains("console chosen")));
}

TEST_F(StandInTest, ConsoleThatNeverOpensLeavesOnlyTheMainWindow) {
  StandInProcess standIn(TELMON_STAND_IN_PATH, {"--console-never-opens", "--console-delay", "0"});
  const Accessible menuBar = probe.waitForMenuBar(standIn.pid(), kTimeout);
  ASSERT_TRUE(doAction(childNamed(submenuOf(childNamed(menuBar, "Workspace")), "Console"), "press"));
  ASSERT_TRUE(standIn.waitForLogLine("console chosen", kTimeout));
  // No timer runs after the choice is logged: what is open now stays so.
  EXPECT_THAT(probe.windowTitles(standIn.pid()), ElementsAre(kMainWindowTitle));
  EXPECT_THAT(standIn.logLines(), Not(Contains("console shown")));
}

// Started while accessibility was off: the program runs and shows its window,
// yet is absent from the bus, while a program started after it is present.
TEST_F(StandInTest, StartedWithAccessibilityOffStaysOffTheBus) {
  StandInProcess withoutAccessibility(TELMON_STAND_IN_PATH, {"--accessibility", "off"});
  ASSERT_TRUE(withoutAccessibility.waitForLogLine("ready", kTimeout));
  ASSERT_TRUE(x11.waitForWindow(withoutAccessibility.pid(), kMainWindowTitle, kTimeout));

  StandInProcess withAccessibility(TELMON_STAND_IN_PATH, {});
  probe.waitForMenuBar(withAccessibility.pid(), kTimeout);
  ASSERT_TRUE(withAccessibility.waitForLogLine("ready", kTimeout));

  EXPECT_TRUE(withoutAccessibility.running());
  EXPECT_FALSE(probe.findApplication(withoutAccessibility.pid()).has_value());
}

// ---- The Workspace menu once "Console" is pressed, and faults at the command line ----

struct MenuAfterPressCase {
  const char* name;
  std::vector<std::string> options;
  bool showsOnceTheConsoleShows;
};

void PrintTo(const MenuAfterPressCase& c, std::ostream* out) { *out << c.name; }

class MenuAfterPressTest : public StandInTest, public ::testing::WithParamInterface<MenuAfterPressCase> {};

// Qt's press of a menu item leaves its menu open; what closes it is Qt's own
// showing of the Console's new window, unless the menu is held open, when
// only its menu-bar item's ShowMenu closes it.
TEST_P(MenuAfterPressTest, TheMenuStaysOpenAfterThePressUntilClosed) {
  const MenuAfterPressCase& c = GetParam();
  std::vector<std::string> options = c.options;
  options.insert(options.end(), {"--console-delay", "100"});
  StandInProcess standIn(TELMON_STAND_IN_PATH, options);
  const Accessible menuBar = probe.waitForMenuBar(standIn.pid(), kTimeout);
  const Accessible workspace = childNamed(menuBar, "Workspace");
  const Accessible menu = submenuOf(workspace);

  ASSERT_TRUE(doAction(workspace, "ShowMenu")) << describe(workspace);
  ASSERT_TRUE(standIn.waitForLogLine("menu shown: Workspace", kTimeout));
  ASSERT_TRUE(doAction(childNamed(menu, "Console"), "press"));
  EXPECT_TRUE(hasState(menu, ATSPI_STATE_SHOWING)) << "the press closed the menu";
  probe.waitForWindow(standIn.pid(), "Console", kTimeout);
  ASSERT_TRUE(standIn.waitForLogLine("console shown", kTimeout));
  EXPECT_EQ(hasState(menu, ATSPI_STATE_SHOWING), c.showsOnceTheConsoleShows)
      << ::testing::PrintToString(standIn.logLines());
  if (!c.showsOnceTheConsoleShows) return;

  ASSERT_TRUE(doAction(workspace, "ShowMenu"));
  ASSERT_TRUE(standIn.waitForLogLine("menu hidden: Workspace", kTimeout));
  EXPECT_FALSE(hasState(menu, ATSPI_STATE_SHOWING));
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuAfterPressTest,
                         ::testing::Values(MenuAfterPressCase{"ClosedByTheConsoleShowing", {}, false},
                                           MenuAfterPressCase{"HeldOpen", {"--menu-stays-open"}, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(StandInTest, TextSetReopensTheWorkspaceMenu) {
  StandInProcess standIn(TELMON_STAND_IN_PATH, {"--console-open", "--fault", "text-set:reopen-menu"});
  const Accessible console = probe.waitForWindow(standIn.pid(), "Console", kTimeout);
  const Accessible menu = submenuOf(childNamed(probe.waitForMenuBar(standIn.pid(), kTimeout), "Workspace"));
  EXPECT_FALSE(hasState(menu, ATSPI_STATE_SHOWING));

  // Open by the time the write returns.
  ASSERT_TRUE(setText(consoleParts(console).commandLine, "print(1)"));
  EXPECT_THAT(standIn.logLines(), Contains("fault: menu reopened"));
  EXPECT_TRUE(hasState(menu, ATSPI_STATE_SHOWING));
}

// The dialog is there by the time the write returns, as Qt's bridge shows
// it: one more top-level window of the application, role dialog. Once it is
// active, Return sent to the Console's window presses its default button
// (Qt hands a key to its window that holds the X focus): the hazard the
// launcher must keep away from, and the log line that shows it.
TEST_F(StandInTest, TextSetOpensAModalDialogWhoseDefaultButtonReturnPresses) {
  StandInProcess standIn(TELMON_STAND_IN_PATH, {"--console-open", "--fault", "text-set:modal-dialog"});
  const Accessible console = probe.waitForWindow(standIn.pid(), "Console", kTimeout);
  const auto consoleWindow = x11.waitForWindow(standIn.pid(), "Console", kTimeout);
  ASSERT_TRUE(consoleWindow);

  ASSERT_TRUE(setText(consoleParts(console).commandLine, "print(1)"));
  EXPECT_THAT(standIn.logLines(), Contains("fault: modal dialog shown"));
  const std::vector<TopLevel> windows = probe.topLevels(standIn.pid());
  const auto dialog = std::ranges::find(windows, std::string("Save Project"), &TopLevel::title);
  ASSERT_NE(dialog, windows.end());
  EXPECT_EQ(dialog->role, "dialog");
  EXPECT_TRUE(dialog->showing);

  ASSERT_TRUE(waitUntil(kTimeout, [&] { return hasState(dialog->element, ATSPI_STATE_ACTIVE); }))
      << ::testing::PrintToString(stateNames(dialog->element));
  x11.sendKey(*consoleWindow, XK_Return);
  ASSERT_TRUE(standIn.waitForLogLine("dialog: Save pressed", kTimeout)) << ::testing::PrintToString(standIn.logLines());
  EXPECT_THAT(submissions(standIn), IsEmpty());
}

// ---- Focus taken by another process's window while the command is typed ----

TEST_F(StandInTest, DecoyTakesTheFocusWhenTheCommandIsTypedAndGetsOnlyKeysSentToIt) {
  StandInProcess standIn(TELMON_STAND_IN_PATH, {"--console-open", "--decoy-steals-focus"});
  const Accessible console = probe.waitForWindow(standIn.pid(), "Console", kTimeout);
  const ConsoleParts parts = consoleParts(console);
  const auto consoleWindow = x11.waitForWindow(standIn.pid(), "Console", kTimeout);
  ASSERT_TRUE(consoleWindow);
  EXPECT_THAT(standIn.decoyLogLines(), ElementsAre("ready"));

  // The decoy has the focus by the time the write returns.
  ASSERT_TRUE(setText(parts.commandLine, "print('typed')"));
  EXPECT_THAT(standIn.logLines(), Contains("decoy: focus taken"));
  EXPECT_EQ(x11.windowTitle(x11.inputFocus()), "Decoy");
  const auto focusOwner = x11.inputFocusPid();
  ASSERT_TRUE(focusOwner);
  EXPECT_NE(*focusOwner, standIn.pid());

  // Return sent to the Console's own window reaches the Console and nothing else.
  x11.sendKey(*consoleWindow, XK_Return);
  ASSERT_TRUE(standIn.waitForLogLine("ran", kTimeout));
  EXPECT_THAT(submissions(standIn), ElementsAre("received: print('typed')", "ran"));

  // A key typed at the focus goes to the decoy, which logs it: the check above could fail.
  x11.typeKey(XK_Return);
  ASSERT_TRUE(waitUntil(kTimeout, [&] { return !keyLines(standIn.decoyLogLines()).empty(); }));
  EXPECT_THAT(keyLines(standIn.decoyLogLines()), ElementsAre("key: Return"));
  EXPECT_THAT(submissions(standIn), ElementsAre("received: print('typed')", "ran"));
}

}  // namespace
}  // namespace telmon::e2e
