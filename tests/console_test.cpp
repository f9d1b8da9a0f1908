// Finding the Console window, and opening it through "Workspace" → "Console".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>

#include "automation/console.hpp"
#include "automation/sentences.hpp"
#include "platform/element_queries.hpp"
#include "platform/handle.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace sentences = automation::sentences;

// ---- The Console window test

// Child roles, with three special ones: "?" cannot be read (the failed read
// still stores "AXTextArea"), "#" is a number, "nested" is a group holding two
// text areas.
using WindowShape = std::vector<std::string>;

// One search for the Console among made-up windows. Window number i gets the title "w" followed by
// i, so an expected "w1" means the second shape was picked, and no value means no window may pass.
struct ConsoleLookCase {
  const char* name;
  std::vector<WindowShape> windows;
  std::optional<std::string> expected;  // the window found, by title
};

// Starts from the usual Resolve desktop but drops its windows, so the shapes given here are the
// whole window list, in order. Each window's title equals its node name, and children are named
// after it: the second child of the first window is "w0-c1".
Desktop desktopWithWindows(const std::vector<WindowShape>& windows) {
  Desktop desktop = resolveDesktop();
  desktop.nodes[kApp].windows.clear();
  for (std::size_t w = 0; w < windows.size(); ++w) {
    // Appended: GCC 12 warns falsely (-Wrestrict) on "..." + std::string at -O2 and above.
    const std::string window = std::string(1, 'w').append(std::to_string(w));
    desktop.nodes[kApp].windows.push_back(window);
    setTitle(desktop, window, window);
    for (std::size_t c = 0; c < windows[w].size(); ++c) {
      const std::string child = window + "-c" + std::to_string(c);
      const std::string& kind = windows[w][c];
      desktop.nodes[window].children.push_back(child);
      if (kind == "?") {
        // The stored role is bait: a search that used the value without checking the read's status
        // would count this child as a text area.
        desktop.nodes[child].attributes["AXRole"] = failedRead(-25204, text("AXTextArea"));
      } else if (kind == "#") {
        // The read succeeds but yields a number, so the search has to check the value's kind as
        // well as the status.
        desktop.nodes[child].attributes["AXRole"] = {0, Value{2.0}};
      } else if (kind == "nested") {
        // The window's direct child is then one AXGroup, and the two text areas sit a level below
        // it, where the search must not count them.
        setRole(desktop, child, "AXGroup");
        addTextArea(desktop, child, child + "-a", 300);
        addTextArea(desktop, child, child + "-b", 22);
      } else {
        setRole(desktop, child, kind);
      }
    }
  }
  return desktop;
}

// What one search left behind: the title of the window found, the attribute reads in order, and
// the platform objects still alive once the handles are gone.
struct LookResult {
  std::optional<std::string> title;
  std::vector<std::string> reads;
  std::int64_t liveObjects = 0;
};

LookResult lookForConsole(Desktop desktop) {
  simulated::SimulatedPlatform platform(std::move(desktop));
  LookResult result;
  {
    // The handles live in this inner block so that they are released before liveObjects is taken.
    // Anything still counted after the block is a leak of the search, not a handle the test holds.
    const auto application =
        platform::Owned<platform::Element>::adopt(platform, platform.createApplicationElement(kResolvePid));
    // Reading the title is this helper's own step and is journaled too, so after a successful
    // search the list of reads ends with one AXTitle read that the search did not make.
    if (const auto window = automation::console(platform, application)) result.title = platform::title(platform, window);
  }
  result.reads = linesOf(platform.journal(), {Call::Read});
  result.liveObjects = platform.liveObjects();
  return result;
}

class ConsoleWindowTest : public ::testing::TestWithParam<ConsoleLookCase> {};

// The release check runs for every shape, so a search that finds nothing must also let go of each
// window and child it fetched.
TEST_P(ConsoleWindowTest, ExactlyTwoDirectTextAreasPass) {
  const LookResult result = lookForConsole(desktopWithWindows(GetParam().windows));
  EXPECT_EQ(result.title, GetParam().expected);
  EXPECT_EQ(result.liveObjects, 0);
}

// Counts on both sides of two, and children that must not count. In NestedDoNotAddToDirect one
// direct and two nested text areas still make one. The two unreadable-role cases work as a pair:
// counting the failed read would turn 2 into 3 in the first and lose "w0", and turn 1 into 2 in
// the second and find a window wrongly. OtherCaseOrKindDoesNotCount has a single exact match,
// since lower case, a number and a trailing space all fail to match.
INSTANTIATE_TEST_SUITE_P(
    Windows, ConsoleWindowTest,
    ::testing::Values(
        ConsoleLookCase{"TwoAmongOtherRoles", {{"AXButton", "AXTextArea", "AXGroup", "AXTextArea", "AXScrollBar"}}, "w0"},
        ConsoleLookCase{"One", {{"AXTextArea", "AXButton"}}, std::nullopt},
        ConsoleLookCase{"Three", {{"AXTextArea", "AXTextArea", "AXTextArea"}}, std::nullopt},
        ConsoleLookCase{"TwoNestedInAGroup", {{"nested"}}, std::nullopt},
        ConsoleLookCase{"NestedDoNotAddToDirect", {{"AXTextArea", "nested"}}, std::nullopt},
        ConsoleLookCase{"UnreadableRoleSkippedLaterStillCount", {{"AXTextArea", "?", "AXTextArea"}}, "w0"},
        ConsoleLookCase{"UnreadableRoleDoesNotCount", {{"?", "AXTextArea"}}, std::nullopt},
        ConsoleLookCase{"OtherCaseOrKindDoesNotCount", {{"axtextarea", "AXTextArea", "#", "AXTextArea "}}, std::nullopt},
        ConsoleLookCase{"EarlierPassingWindowWins", {{"AXTextArea"}, {"AXTextArea", "AXTextArea"}, {"AXTextArea", "AXTextArea"}}, "w1"},
        ConsoleLookCase{"NoWindows", {}, std::nullopt}),
    CaseName());

// Pins the reads themselves, not just the result. The button in w0 rules that window out after one
// role, w1 passes on its two children, and w2 never appears in the list although it follows in the
// desktop.
TEST(ConsoleWindow, LooksNoFurtherThanTheFirstPassingWindowAndReadsEachChildOnce) {
  const LookResult result = lookForConsole(desktopWithWindows({{"AXButton"}, {"AXTextArea", "AXTextArea"}, {"AXTextArea"}}));
  EXPECT_THAT(result.reads, ElementsAre("read resolve AXWindows -> 0", "read w0 AXChildren -> 0", "read w0-c0 AXRole -> 0",
                                        "read w1 AXChildren -> 0", "read w1-c0 AXRole -> 0", "read w1-c1 AXRole -> 0",
                                        "read w1 AXTitle -> 0"));
}

// Both desktops hold a real Console, so finding it would mean a bad window list was used: the
// first read fails but still stores a list, the second succeeds with a bare element in place of a
// list.
TEST(ConsoleWindow, UnreadableWindowListFindsNothing) {
  Desktop unreadable = resolveDesktopWithConsoleOpen();
  unreadable.nodes[kApp].attributes["AXWindows"] = failedRead(-25204, list({element(kConsole)}));
  Desktop notAList = resolveDesktopWithConsoleOpen();
  notAList.nodes[kApp].attributes["AXWindows"] = {0, element(kConsole)};
  for (const Desktop& desktop : {unreadable, notAList}) {
    const LookResult result = lookForConsole(desktop);
    EXPECT_EQ(result.title, std::nullopt);
    EXPECT_EQ(result.liveObjects, 0);
  }
}

// ---- Opening the Console through a launch

std::vector<std::string> presses(const LaunchRun& run) { return linesOf(run.journal, {Call::Perform}); }
// Pauses show which path a launch took: 0.25 belongs to the menu presses, and 0.1 to the repeated
// looks for the window.
std::vector<std::string> pauses(const LaunchRun& run) { return linesOf(run.journal, {Call::Pause}); }

// Builds the expected pauses of a launch that polls for the window. The number counts 0.1 s
// pauses, not looks: a window found at the tenth look has nine pauses before it, so that test
// passes 9.
std::vector<std::string> pausesThen(std::vector<std::string> first, int looks, std::vector<std::string> last = {}) {
  for (int look = 0; look < looks; ++look) first.push_back("pause 0.1");
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

// With the window already there, the two 0.25 s menu pauses and the 0.1 s polling pauses drop out,
// leaving the settling pause and the one after Return. The journal must not even mention the menu
// bar.
TEST(OpenConsole, AlreadyOpenReadsNoMenuPressesNothingAndWaitsNot) {
  const LaunchRun run = runLauncher(resolveDesktopWithConsoleOpen());
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(pauses(run), ElementsAre("pause 0.5", "pause 0.4"));
  EXPECT_THAT(presses(run), ElementsAre("perform console AXRaise -> 0"));
  for (const std::string& line : allLines(run.journal)) EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("AXMenuBar")));
  EXPECT_EQ(run.liveObjects, 0);
}

// The full path through the menu: each press is followed by its own 0.25 s pause, and as the
// window is there at the first look, no 0.1 s pause follows.
TEST(OpenConsole, ThroughTheMenuPressesWorkspaceThenConsole) {
  const LaunchRun run = runLauncher(resolveDesktop());
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(presses(run), ElementsAre("perform workspace-item AXPress -> 0", "perform console-item AXPress -> 0",
                                        "perform console AXRaise -> 0"));
  EXPECT_THAT(pauses(run), ElementsAre("pause 0.5", "pause 0.25", "pause 0.25", "pause 0.4"));
  EXPECT_EQ(run.liveObjects, 0);
}

// One change to the usual desktop with the Console closed, and how the launch must then end. The
// presses carry their result codes, so a refused press is listed as well as one that worked.
struct MenuCase {
  const char* name;
  std::function<void(Desktop&)> change;
  std::optional<std::string_view> sentence;  // none: the launch succeeds
  std::vector<std::string> presses;          // every action performed, the raise included
  std::vector<std::string> pauses;
};

class OpenConsoleMenuTest : public ::testing::TestWithParam<MenuCase> {};

// A launch that cannot open the Console must show exactly one alert and stop before it sets an
// attribute or posts a key, so nothing is typed into some other window.
TEST_P(OpenConsoleMenuTest, EndsAsExpectedAfterExactlyTheseActions) {
  Desktop desktop = resolveDesktop();
  GetParam().change(desktop);
  const LaunchRun run = runLauncher(desktop);
  if (const auto sentence = GetParam().sentence) {
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(linesOf(run.journal, {Call::Alert}), ElementsAre(alertLine(*sentence)));
    EXPECT_THAT(linesOf(run.journal, {Call::SetAttribute, Call::PostKeyEvent}), IsEmpty());
  } else {
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(linesOf(run.journal, {Call::Alert}), IsEmpty());
  }
  EXPECT_EQ(presses(run), GetParam().presses);
  EXPECT_EQ(pauses(run), GetParam().pauses);
  EXPECT_EQ(run.liveObjects, 0);
}

// Journal lines hold the node, the action and the returned code, so comparing whole lines checks
// all three at once.
const std::string kPressWorkspace = "perform workspace-item AXPress -> 0";
const std::string kPressConsole = "perform console-item AXPress -> 0";
// Answered "cannot complete", as a menu press may be while its menu tracks.
const std::string kPressWorkspaceUnfinished = "perform workspace-item AXPress -> -25204";
const std::string kPressConsoleUnfinished = "perform console-item AXPress -> -25204";

// Changes the answers alone and leaves the desktop's reactions in place, so the Console can still
// appear after a press that reported -25204.
void pressesCannotComplete(Desktop& d) {
  d.nodes[kWorkspaceItem].actions["AXPress"] = -25204;
  d.nodes[kConsoleItem].actions["AXPress"] = -25204;
}

// The cases follow the order of the steps, and the expected lists show how far each launch got. A
// menu bar that is unreadable or of the wrong kind stops it before any press, as does a missing
// Workspace item. A missing Console item is noticed after Workspace was pressed, hence one press
// and one 0.25 s pause. Result codes -25200, -25202, -25206 and 1 end the launch at once, without
// the pause that follows a press, while -25204 lets it go on to look for the window.
INSTANTIATE_TEST_SUITE_P(
    Menu, OpenConsoleMenuTest,
    ::testing::Values(
        MenuCase{"MenuBarUnreadable", [](Desktop& d) { d.nodes[kApp].attributes["AXMenuBar"] = failedRead(-25204); },
                 sentences::kMenuBarUnavailable, {}, {"pause 0.5"}},
        MenuCase{"MenuBarErrorWithStoredElement",
                 [](Desktop& d) { d.nodes[kApp].attributes["AXMenuBar"] = failedRead(-25204, element(kMenuBar)); },
                 sentences::kMenuBarUnavailable, {}, {"pause 0.5"}},
        MenuCase{"MenuBarSuccessWithoutValue", [](Desktop& d) { d.nodes[kApp].attributes["AXMenuBar"] = {0, std::nullopt}; },
                 sentences::kMenuBarUnavailable, {}, {"pause 0.5"}},
        MenuCase{"MenuBarNotAnElement",
                 [](Desktop& d) { d.nodes[kApp].attributes["AXMenuBar"] = {0, list({element(kMenuBar)})}; },
                 sentences::kMenuBarUnavailable, {}, {"pause 0.5"}},
        MenuCase{"WorkspaceInOtherCase", [](Desktop& d) { setTitle(d, kWorkspaceItem, "workspace"); },
                 sentences::kMenuPathNotFound, {}, {"pause 0.5"}},
        MenuCase{"WorkspaceTranslated", [](Desktop& d) { setTitle(d, kWorkspaceItem, "Espace de travail"); },
                 sentences::kMenuPathNotFound, {}, {"pause 0.5"}},
        MenuCase{"MenuBarWithoutItems", [](Desktop& d) { d.nodes[kMenuBar].children.clear(); },
                 sentences::kMenuPathNotFound, {}, {"pause 0.5"}},
        MenuCase{"ConsoleItemMissing", [](Desktop& d) { setTitle(d, kConsoleItem, "Console..."); },
                 sentences::kMenuPathNotFound, {kPressWorkspace}, {"pause 0.5", "pause 0.25"}},
        MenuCase{"WorkspacePressFails", [](Desktop& d) { d.nodes[kWorkspaceItem].actions["AXPress"] = -25200; },
                 sentences::kCouldNotOpenConsole, {"perform workspace-item AXPress -> -25200"}, {"pause 0.5"}},
        MenuCase{"WorkspacePressInvalidElement", [](Desktop& d) { d.nodes[kWorkspaceItem].actions["AXPress"] = -25202; },
                 sentences::kCouldNotOpenConsole, {"perform workspace-item AXPress -> -25202"}, {"pause 0.5"}},
        MenuCase{"ConsolePressFails", [](Desktop& d) { d.nodes[kConsoleItem].actions["AXPress"] = 1; },
                 sentences::kCouldNotOpenConsole, {kPressWorkspace, "perform console-item AXPress -> 1"},
                 {"pause 0.5", "pause 0.25"}},
        MenuCase{"ConsolePressUnsupported", [](Desktop& d) { d.nodes[kConsoleItem].actions["AXPress"] = -25206; },
                 sentences::kCouldNotOpenConsole, {kPressWorkspace, "perform console-item AXPress -> -25206"},
                 {"pause 0.5", "pause 0.25"}},
        MenuCase{"ConsoleNeverAppears", [](Desktop& d) { d.reactions.clear(); }, sentences::kConsoleDidNotOpen,
                 {kPressWorkspace, kPressConsole}, pausesThen({"pause 0.5", "pause 0.25", "pause 0.25"}, 50)},
        // "Cannot complete" may have worked: the same pauses as after success,
        // and the look for the window decides.
        MenuCase{"PressesCannotCompleteConsoleAppears", pressesCannotComplete, std::nullopt,
                 {kPressWorkspaceUnfinished, kPressConsoleUnfinished, "perform console AXRaise -> 0"},
                 {"pause 0.5", "pause 0.25", "pause 0.25", "pause 0.4"}},
        MenuCase{"PressesCannotCompleteConsoleNeverAppears",
                 [](Desktop& d) {
                   pressesCannotComplete(d);
                   // Without reactions the presses bring up no window, so the launch goes through
                   // all 50 pauses and reports that the Console did not open, not that a press
                   // failed.
                   d.reactions.clear();
                 },
                 sentences::kConsoleDidNotOpen, {kPressWorkspaceUnfinished, kPressConsoleUnfinished},
                 pausesThen({"pause 0.5", "pause 0.25", "pause 0.25"}, 50)}),
    CaseName());

// Both items hold the same menu, so the Console opens through either one and the launch succeeds
// both ways. Only the name in the first press tells which item was chosen.
TEST(OpenConsole, EarlierOfTwoWorkspaceItemsIsPressed) {
  Desktop desktop = resolveDesktop();
  desktop.nodes[kMenuBar].children = {"file-item", "workspace-early", kWorkspaceItem};
  setTitle(desktop, "workspace-early", "Workspace");
  desktop.nodes["workspace-early"].children = {kWorkspaceMenu};
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(presses(run), ElementsAre("perform workspace-early AXPress -> 0", kPressConsole, "perform console AXRaise -> 0"));
}

TEST(OpenConsole, OneMenuDescentAppliesToBothTitlesAndOnlyToAMenu) {
  // A menu bar whose one child is a menu is looked through for "Workspace"
  // too; a lone item whose role cannot be read is itself the candidate.
  Desktop desktop = resolveDesktop();
  // Puts a menu between the bar and its items. The search has to go down one level here to reach
  // Workspace, just as it does below Workspace to reach Console.
  desktop.nodes[kMenuBar].children = {"bar-menu"};
  setRole(desktop, "bar-menu", "AXMenu");
  desktop.nodes["bar-menu"].children = {"file-item", kWorkspaceItem};
  desktop.nodes[kWorkspaceItem].children = {kConsoleItem};
  // Console is now the direct and only child of Workspace. Were the stored "AXMenu" believed
  // despite the failed read, the search would look inside the item instead of matching its title,
  // and the launch would fail.
  desktop.nodes[kConsoleItem].attributes["AXRole"] = failedRead(-25204, text("AXMenu"));
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(presses(run), ElementsAre(kPressWorkspace, kPressConsole, "perform console AXRaise -> 0"));
  EXPECT_EQ(run.liveObjects, 0);
}

// The counterpart of the case above: the role reads well but is not AXMenu, so the Console item
// below the group stays out of reach. Workspace has been pressed by the time this is known.
TEST(OpenConsole, LoneChildOfAnotherRoleIsNotLookedThrough) {
  Desktop desktop = resolveDesktop();
  setRole(desktop, kWorkspaceMenu, "AXGroup");
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(linesOf(run.journal, {Call::Alert}), ElementsAre(alertLine(sentences::kMenuPathNotFound)));
  EXPECT_THAT(presses(run), ElementsAre(kPressWorkspace));
}

TEST(OpenConsole, WindowAppearingAtTheTenthLookIsReturnedByThatLook) {
  Desktop desktop = resolveDesktop();
  // Tied to the number of looks rather than to time, so the test fixes which look finds the
  // window.
  desktop.reactions = {{.source = kConsoleItem, .target = kConsole, .afterLooks = 10}};
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 0);
  // Nine pauses separate ten looks, and the successful look adds none of its own: the 0.4 s pause
  // comes next among the pauses.
  EXPECT_EQ(pauses(run), pausesThen({"pause 0.5", "pause 0.25", "pause 0.25"}, 9, {"pause 0.4"}));
  // 0.5 s settle + 2 × 0.25 s + 9 × 0.1 s + 0.4 s after Return.
  EXPECT_EQ(run.elapsedMicroseconds, 500'000 + 500'000 + 900'000 + 400'000);
  EXPECT_EQ(run.liveObjects, 0);
}

TEST(OpenConsole, WindowAppearingAfterADelayIsSeenAtTheNextLook) {
  Desktop desktop = resolveDesktop();
  desktop.reactions = {{.source = kConsoleItem, .target = kConsole, .afterSeconds = 0.65}};  // 0.25 s already pass before the first look
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 0);
  // Looks fall 0.25, 0.35, 0.45, 0.55 and 0.65 s after the Console press. The fifth, after four
  // pauses, comes just as the delay ends and must already see the window.
  EXPECT_EQ(pauses(run), pausesThen({"pause 0.5", "pause 0.25", "pause 0.25"}, 4, {"pause 0.4"}));
}

// Bounds the wait in looks and in time. A pause follows each of the 50 looks, the last included,
// which makes 5 s of polling and 6 s for the whole launch.
TEST(OpenConsole, NeverAppearingWindowCostsExactlyFiftyLooks) {
  Desktop desktop = resolveDesktop();
  desktop.reactions.clear();
  const LaunchRun run = runLauncher(desktop);
  // Reads and presses are taken together to keep their order, so the count can start at the
  // Console press. The launch also looks for an open Console before it turns to the menu, and that
  // earlier window read must not be counted among the 50.
  const std::vector<std::string> reads = linesOf(run.journal, {Call::Read, Call::Perform});
  const auto afterPresses = std::find(reads.begin(), reads.end(), kPressConsole);
  ASSERT_NE(afterPresses, reads.end());
  EXPECT_EQ(std::count(afterPresses, reads.end(), "read resolve AXWindows -> 0"), 50);
  EXPECT_EQ(run.elapsedMicroseconds, 500'000 + 500'000 + 5'000'000);
}

}  // namespace
}  // namespace telmon::testing
