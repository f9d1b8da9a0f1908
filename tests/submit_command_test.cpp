// Command submission: choosing the command line, refusing to overwrite text,
// the script check, and typing the command with Return.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "automation/command_text.hpp"
#include "automation/launch_error.hpp"
#include "automation/sentences.hpp"
#include "automation/submit_command.hpp"
#include "platform/element_queries.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace sentences = automation::sentences;

// Comes from the same commandText the launcher uses, so the expected journal lines follow any
// change to the command's wording. kType further down is built from it while the file's constants
// are initialized, in order of definition, so this definition has to stay above it.
const std::string kCommand = automation::commandText(kScript);

// ---- Choosing the command line

// A text area's "AXSize": a height, or nothing for a read that fails (and
// still stores a size of height 1).
struct TextAreaShape {
  // Empty selects a failing read. The cases show such a text area ranking as shorter than one of
  // height 22, so it wins over a readable neighbour.
  std::optional<double> height;
  // Set only by the case that proves width plays no part in the choice.
  double width = 640;
};

// One arrangement of text areas, with both the winner and the reads that led to it. The reads are
// part of the expectation because two ways of searching could agree on the winner and still
// question the desktop differently.
struct ChoiceCase {
  const char* name;
  std::vector<TextAreaShape> textAreas;
  // Zero-based position in textAreas; the test turns 1 into the node name "ta1".
  int chosen;
  // Each comparison reads two sizes, the candidate's and then that of the best so far, so n text
  // areas give 2(n - 1) entries and a single one gives none.
  std::vector<int> sizeReads;  // which text areas' sizes are read, in order
};

// Builds a Console whose text areas are exactly the given ones, named "ta0", "ta1" and so on in
// order. An empty list leaves a Console with only its toolbar.
Desktop consoleWithTextAreas(const std::vector<TextAreaShape>& textAreas) {
  Desktop desktop = resolveDesktopWithConsoleOpen();
  // Replaces the whole child list, so the usual output area and command line no longer compete in
  // the choice.
  desktop.nodes[kConsole].children = {"console-toolbar"};
  for (std::size_t index = 0; index < textAreas.size(); ++index) {
    const std::string node = "ta" + std::to_string(index);
    addTextArea(desktop, kConsole, node, 0);
    const TextAreaShape& area = textAreas[index];
    // Assigned after addTextArea, so this is the size the reads get. A programmed read pairs a
    // result code with a value, which lets a failing read carry a size all the same.
    desktop.nodes[node].attributes["AXSize"] =
        area.height ? ProgrammedRead{0, sizeValue(area.width, *area.height)} : failedRead(-25204, sizeValue(1, 1));
  }
  return desktop;
}

class CommandLineChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// The first text area stays chosen unless a later one is strictly shorter: heights 300 and 22 move
// the choice to 1, while 22 and 22 leave it at 0. A comparison with NaN is false either way round,
// so NaN neither displaces the first area nor gets displaced from it.
INSTANTIATE_TEST_SUITE_P(Heights, CommandLineChoiceTest,
                         ::testing::Values(ChoiceCase{"TallFirst", {{300}, {22}}, 1, {1, 0}},
                                           ChoiceCase{"ShortFirst", {{22}, {300}}, 0, {1, 0}},
                                           ChoiceCase{"EqualHeights", {{22}, {22}}, 0, {1, 0}},
                                           ChoiceCase{"EqualHeightsOtherWidths", {{22, 900}, {22, 10}}, 0, {1, 0}},
                                           ChoiceCase{"FirstUnreadable", {{std::nullopt}, {22}}, 0, {1, 0}},
                                           ChoiceCase{"SecondUnreadable", {{22}, {std::nullopt}}, 1, {1, 0}},
                                           ChoiceCase{"NotANumber", {{22}, {NAN}}, 0, {1, 0}},
                                           ChoiceCase{"NotANumberFirst", {{NAN}, {22}}, 0, {1, 0}}),
                         CaseName());

// submitCommand called directly on a window of the application, as the launch
// would after finding the Console; `window` names the node.
struct Submission {
  // Holds the message of the LaunchError that ended the submission. It is also empty when no
  // window had the requested title, so a test expecting success has to check the journal for the
  // writes too.
  std::optional<std::string> failure;
  simulated::Journal journal;
  // Counted once every handle of the run has gone out of scope; anything but 0 means a platform
  // object was not released.
  std::int64_t liveObjects = 0;
};

// Skips the launcher's search for Resolve and its windows, so a test can hand submitCommand a
// Console that the search itself might not accept. Window titles in the desktop should be unique,
// because each window that matches gets a submission.
Submission submitTo(Desktop desktop, const std::string& window) {
  simulated::SimulatedPlatform platform(std::move(desktop));
  Submission result;
  {
    using namespace platform;
    // The handles live in an inner block so that they are released before the live objects are
    // counted below.
    const auto application = Owned<Element>::adopt(platform, platform.createApplicationElement(kResolvePid));
    const auto records = Owned<RunningAppList>::adopt(platform, platform.runningApplications());
    // Resolve is taken to be the last running application, which is entry 1 behind the Finder in
    // the usual desktop. The list must not be empty, and the borrowed record depends on `records`
    // staying alive through the call.
    const Borrowed<RunningApp> resolve(platform.listItem(records.get(), platform.listCount(records.get()) - 1));
    const ElementList appWindows = windows(platform, application);
    for (std::size_t index = 0; index < appWindows.size(); ++index) {
      if (title(platform, appWindows[index]) != window) continue;
      try {
        automation::submitCommand(platform, application, appWindows[index], resolve);
      } catch (const automation::LaunchError& failure) {
        // Only a LaunchError becomes a result. Another exception escapes and fails the test, so an
        // unexpected error can't pass for a refusal.
        result.failure = failure.message();
      }
    }
  }
  result.journal = platform.journal();
  result.liveObjects = platform.liveObjects();
  return result;
}

// submitTo picks the window by title, so the Console node is given one here first.
Submission submitToConsole(Desktop desktop) {
  setTitle(desktop, kConsole, "Console");
  return submitTo(std::move(desktop), "Console");
}

// Gives the node names in reading order, repeats included, since a repeated read is what shows
// that sizes are not remembered.
std::vector<std::string> sizeReadsOf(const simulated::Journal& journal) {
  std::vector<std::string> reads;
  for (const std::string& line : linesOf(journal, {Call::Read})) {
    // In "read ta1 AXSize -> 0" the name starts at 5, after "read ", and the next space is at 8,
    // so the three characters "ta1" are taken. The spaces around AXSize keep out attributes that
    // merely contain that word.
    if (line.find(" AXSize ") != std::string::npos) reads.push_back(line.substr(5, line.find(' ', 5) - 5));
  }
  return reads;
}

// Checks the choice through its effects: the chosen node is the one that gets the focus and the
// command.
TEST_P(CommandLineChoiceTest, SizesAreReadAfreshFurtherOneFirst) {
  const Submission result = submitToConsole(consoleWithTextAreas(GetParam().textAreas));
  EXPECT_EQ(result.failure, std::nullopt);
  const std::string chosen = "ta" + std::to_string(GetParam().chosen);
  // Exactly two writes are allowed, focus before text, so a stray write to a text area that lost
  // the choice fails the case.
  EXPECT_THAT(linesOf(result.journal, {Call::SetAttribute}),
              ElementsAre("set " + chosen + " AXFocused true -> 0", "set " + chosen + " AXValue \"" + kCommand + "\" -> 0"));
  std::vector<std::string> expectedReads;
  for (int index : GetParam().sizeReads) expectedReads.push_back("ta" + std::to_string(index));
  EXPECT_EQ(sizeReadsOf(result.journal), expectedReads);
  EXPECT_EQ(result.liveObjects, 0);
}

// With heights 40, 20 and 20, area 1 is compared with 0 and wins, then 2 is compared with 1 and
// only ties, giving reads 1, 0, 2, 1. With 40, 30 and 20 the reads are the same, but the last
// comparison moves the choice to 2.
INSTANTIATE_TEST_SUITE_P(MoreTextAreas, CommandLineChoiceTest,
                         ::testing::Values(ChoiceCase{"FortyTwentyTwenty", {{40}, {20}, {20}}, 1, {1, 0, 2, 1}},
                                           ChoiceCase{"ShrinkingThree", {{40}, {30}, {20}}, 2, {1, 0, 2, 1}},
                                           ChoiceCase{"OneTextAreaReadsNoSize", {{22}}, 0, {}}),
                         CaseName());

// Covers a Console that lost its text areas between being found and being used: submitCommand
// looks for them again and reports the Console as closed.
TEST(SubmitCommand, NoTextAreaLeftWritesNothing) {
  Desktop desktop = consoleWithTextAreas({});
  const Submission result = submitToConsole(desktop);
  EXPECT_EQ(result.failure, sentences::kConsoleNoLongerOpen);
  // Perform and FileExists are in the list because the search for a command line comes before both
  // the raise and the script check.
  EXPECT_THAT(linesOf(result.journal, {Call::Perform, Call::SetAttribute, Call::CreateKeyEvent, Call::FileExists}),
              IsEmpty());
  EXPECT_EQ(result.liveObjects, 0);
}

// ---- The emptiness guard

struct GuardCase {
  const char* name;
  // Result code first, then the value, which may be missing even when the code is 0.
  ProgrammedRead commandLineValue;
  // True when the text must be kept and the launch must stop; false when the guard lets the launch
  // go on to the script check.
  bool refused;
};

class EmptinessGuardTest : public ::testing::TestWithParam<GuardCase> {};

// Runs the whole launcher with no script installed, so each case fails, and the alert tells which
// check stopped it: the unfinished command when the guard refused, the missing script when it let
// the text through. That shows the guard's answer without typing anything.
TEST_P(EmptinessGuardTest, OnlyBlankTextIsOverwritten) {
  Desktop desktop = resolveDesktopWithConsoleOpen();
  desktop.nodes[kCommandLine].attributes["AXValue"] = GetParam().commandLineValue;
  desktop.existingPaths.clear();  // an unfinished command is reported before a missing script
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(linesOf(run.journal, {Call::Alert}),
              ElementsAre(alertLine(GetParam().refused ? sentences::kUnfinishedCommand : sentences::kNotInstalled)));
  // Holds for both outcomes, since the script check also comes before the first write.
  EXPECT_THAT(linesOf(run.journal, {Call::SetAttribute, Call::CreateKeyEvent, Call::PostKeyEvent}), IsEmpty());
  if (GetParam().refused) {
    // A refusal must come before the script is looked up, so neither the home folder nor the file
    // may be asked about.
    EXPECT_THAT(linesOf(run.journal, {Call::FileExists, Call::HomeDirectory}), IsEmpty());
  }
  EXPECT_EQ(run.liveObjects, 0);
}

// A value that can't be read, is absent or is not text counts as blank, even when a failing read
// carries "print(1)". Readable text has to consist wholly of blanks. Malformed bytes are not
// decoded leniently: C0 A0 would give U+0020 under a careless decoder, yet it counts as text. The
// NUL case uses a sized string because a plain literal would end at the NUL and be empty.
INSTANTIATE_TEST_SUITE_P(
    Values, EmptinessGuardTest,
    ::testing::Values(
        GuardCase{"Empty", {0, text("")}, false},
        GuardCase{"AsciiBlanks", {0, text(" \t\n\r\v\f  ")}, false},
        GuardCase{"UnicodeBlanks",
                  {0, text("\u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A"
                           "\u2028\u2029\u202F\u205F\u3000")},
                  false},
        GuardCase{"Unreadable", failedRead(-25204, text("print(1)")), false},
        GuardCase{"Absent", {0, std::nullopt}, false},
        GuardCase{"NotText", {0, Value{42.0}}, false},
        GuardCase{"OneCharacter", {0, text("x")}, true},
        GuardCase{"OneCharacterAmongBlanks", {0, text(" \n x \t")}, true},
        GuardCase{"ZeroWidthSpaceIsNotBlank", {0, text("\u200B")}, true},
        GuardCase{"MongolianVowelSeparatorIsNotBlank", {0, text("\u180E")}, true},
        GuardCase{"NulIsNotBlank", {0, text(std::string(1, '\0'))}, true},
        GuardCase{"MalformedUtf8IsNotBlank", {0, text("\xC2")}, true},
        GuardCase{"EncodedSurrogateIsNotBlank", {0, text("\xED\xA0\x80")}, true},
        GuardCase{"OverlongSpaceIsNotBlank", {0, text("\xC0\xA0")}, true}),
    CaseName());

// Looks at the desktop after the run rather than at the journal: the stored text must equal the
// command exactly, so none of the old blanks may remain before or after it.
TEST(SubmitCommand, BlankCommandLineIsReplacedWhole) {
  Desktop desktop = resolveDesktopWithConsoleOpen();
  desktop.nodes[kCommandLine].attributes["AXValue"] = {0, text("  \n\t ")};
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 0);
  const auto& stored = run.desktopAfter.nodes.at(kCommandLine).attributes.at("AXValue").value;
  // Stops the test here if no value is stored, as the next line dereferences it.
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(std::get<std::string>(stored->content), kCommand);
}

// ---- Acting on Resolve

struct ActionCase {
  const char* name;
  // Applied to a desktop whose Console is already open, just before the launcher runs.
  std::function<void(Desktop&)> change;
  // Empty means the launch succeeds with status 0; otherwise it is the single alert expected along
  // with status 1.
  std::optional<std::string_view> sentence;
  std::vector<std::string> actions;  // raise, writes and key events, in order
};

class ActingOnResolveTest : public ::testing::TestWithParam<ActionCase> {};

// A desktop change: the keyboard focus moves to `node` as soon as the command
// is written into the command line (a dialog node is added when it is new).
std::function<void(Desktop&)> focusMovesOnTyping(std::string node) {
  // The node name is captured by value because the returned function runs after this call's
  // parameter is gone.
  return [node](Desktop& desktop) {
    // try_emplace leaves a node that already exists, such as the Workspace menu, with its children
    // and attributes intact.
    desktop.nodes.try_emplace(node);
    // Tied to the write of AXValue, the reaction falls between typing and Return, the gap that the
    // launcher's last focus check covers.
    desktop.reactions.push_back({.source = kCommandLine, .target = node, .trigger = simulated::Reaction::Trigger::Write,
                                 .attribute = "AXValue", .effect = simulated::Reaction::Effect::Focus});
  };
}

// Each case compares the full ordered list of raise, writes and key events, so it shows both where
// the launch stopped and that nothing further was done to Resolve.
TEST_P(ActingOnResolveTest, StopsAtTheFirstFailedWrite) {
  Desktop desktop = resolveDesktopWithConsoleOpen();
  GetParam().change(desktop);
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, GetParam().sentence ? 1 : 0);
  if (GetParam().sentence) {
    EXPECT_THAT(linesOf(run.journal, {Call::Alert}), ElementsAre(alertLine(*GetParam().sentence)));
  }
  // Includes calls that failed, with their result codes, so the last entry of a failing case is
  // often the failure itself.
  EXPECT_EQ(linesOf(run.journal, {Call::Perform, Call::SetAttribute, Call::CreateKeyEvent, Call::PostKeyEvent}),
            GetParam().actions);
  EXPECT_EQ(run.liveObjects, 0);
}

// Journal lines for the steps when they succeed; a case spells out a line itself only when that
// step fails.
const std::string kRaise = "perform console AXRaise -> 0";
const std::string kFocus = "set command-line AXFocused true -> 0";
const std::string kType = "set command-line AXValue \"" + kCommand + "\" -> 0";

// A failed raise is tolerated, but a failed focus ends the launch before any text is written. A
// missing script gives an empty list because it is checked before the raise. When the key-up can't
// be made, the key-down has already been posted, so it stays in the expected list.
INSTANTIATE_TEST_SUITE_P(
    Writes, ActingOnResolveTest,
    ::testing::Values(
        ActionCase{"Success", [](Desktop&) {}, std::nullopt,
                   {kRaise, kFocus, kType, "create-key-event 36 down", "post-key-event 36 down to 4242",
                    "create-key-event 36 up", "post-key-event 36 up to 4242"}},
        ActionCase{"FailedRaiseGoesOn", [](Desktop& d) { d.nodes[kConsole].actions["AXRaise"] = -25200; }, std::nullopt,
                   {"perform console AXRaise -> -25200", kFocus, kType, "create-key-event 36 down",
                    "post-key-event 36 down to 4242", "create-key-event 36 up", "post-key-event 36 up to 4242"}},
        ActionCase{"FocusFails", [](Desktop& d) { d.nodes[kCommandLine].writes["AXFocused"] = -25200; },
                   sentences::kCouldNotFocus, {kRaise, "set command-line AXFocused true -> -25200"}},
        ActionCase{"TypingFails", [](Desktop& d) { d.nodes[kCommandLine].writes["AXValue"] = -25205; },
                   sentences::kCouldNotFocus,
                   {kRaise, kFocus, "set command-line AXValue \"" + kCommand + "\" -> -25205"}},
        ActionCase{"KeyDownCannotBeMade", [](Desktop& d) { d.keyEventFailure = simulated::KeyEventFailure::KeyDown; },
                   sentences::kCouldNotPressReturn, {kRaise, kFocus, kType, "create-key-event 36 down -> none"}},
        ActionCase{"KeyUpCannotBeMade", [](Desktop& d) { d.keyEventFailure = simulated::KeyEventFailure::KeyUp; },
                   sentences::kCouldNotPressReturn,
                   {kRaise, kFocus, kType, "create-key-event 36 down", "post-key-event 36 down to 4242",
                    "create-key-event 36 up -> none"}},
        // Return that could reach another process is not sent: the first
        // refused post ends the launch, and no key-up follows it.
        ActionCase{"ReturnCannotBeDeliveredToResolveAlone", [](Desktop& d) { d.keyPostResult = -25200; },
                   sentences::kCouldNotPressReturn,
                   {kRaise, kFocus, kType, "create-key-event 36 down", "post-key-event 36 down to 4242 -> -25200"}},
        ActionCase{"ScriptMissing", [](Desktop& d) { d.existingPaths.clear(); }, sentences::kNotInstalled, {}},
        // Right before Return, the command line must still hold Resolve's
        // focus: a dialog (or an open menu) that took it would get the key.
        ActionCase{"DialogTakesTheFocusAsTheCommandIsTyped", focusMovesOnTyping("save-dialog-button"),
                   sentences::kConsoleLostFocus, {kRaise, kFocus, kType}},
        ActionCase{"MenuOpensAsTheCommandIsTyped", focusMovesOnTyping(kWorkspaceMenu), sentences::kConsoleLostFocus,
                   {kRaise, kFocus, kType}},
        // The Console closed as the command was typed: that is what the user is told.
        ActionCase{"ConsoleClosesAsTheCommandIsTyped",
                   [](Desktop& d) {
                     // Hides the Console itself instead of moving the focus, at the same moment as
                     // the cases above. The different sentence shows that the launcher tells a
                     // closed Console from one that merely lost the focus.
                     d.reactions.push_back({.source = kCommandLine, .target = kConsole,
                                            .trigger = simulated::Reaction::Trigger::Write, .attribute = "AXValue",
                                            .effect = simulated::Reaction::Effect::Hide});
                   },
                   sentences::kConsoleNoLongerOpen, {kRaise, kFocus, kType}},
        ActionCase{"FocusedElementUnreadable",
                   [](Desktop& d) { d.nodes[kApp].attributes["AXFocusedUIElement"] = failedRead(-25204); },
                   sentences::kConsoleLostFocus, {kRaise, kFocus, kType}},
        ActionCase{"FocusedElementNotAnElement",
                   [](Desktop& d) { d.nodes[kApp].attributes["AXFocusedUIElement"] = {0, text("command-line")}; },
                   sentences::kConsoleLostFocus, {kRaise, kFocus, kType}},
        // Each read gives a reference of its own: the same element compares
        // by what it names.
        ActionCase{"FocusedElementReadAsAnotherReference",
                   [](Desktop& d) { d.nodes[kApp].attributes["AXFocusedUIElement"] = {0, Value{simulated::ElementId{kCommandLine}}}; },
                   std::nullopt,
                   {kRaise, kFocus, kType, "create-key-event 36 down", "post-key-event 36 down to 4242",
                    "create-key-event 36 up", "post-key-event 36 up to 4242"}}),
    CaseName());

// Pins the tail of a successful launch: the process identifier is asked for again before each
// post, and the closing wait is the very last call.
TEST(SubmitCommand, SuccessEndsWithReturnThenTheWaitAndNothingAfter) {
  const LaunchRun run = runLauncher(resolveDesktopWithConsoleOpen());
  const std::vector<std::string> lines = allLines(run.journal);
  // Guards the iterator arithmetic below, which would step before the start of a shorter journal.
  ASSERT_GE(lines.size(), 7U);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 7, lines.end()),
              ElementsAre("create-key-event 36 down", "process-identifier #1 -> 4242", "post-key-event 36 down to 4242",
                          "create-key-event 36 up", "process-identifier #1 -> 4242", "post-key-event 36 up to 4242",
                          "pause 0.4"));
  // The clock is virtual, so the total is exact: 0.5 s after opening Resolve plus 0.4 s after
  // Return makes 900,000 microseconds. The Console is already open, so the 0.25 s menu waits don't
  // occur.
  EXPECT_EQ(run.elapsedMicroseconds, 500'000 + 400'000);
  EXPECT_THAT(linesOf(run.journal, {Call::Pause}), ElementsAre("pause 0.5", "pause 0.4"));
}

// ---- The road of one launch, Console closed

TEST(SubmitCommand, WholeLaunchWithTheConsoleClosed) {
  // Compares the journal of a launch call for call, so an added, dropped or reordered read fails
  // here even if the outcome is unchanged. The smaller tests filter the journal and would miss
  // that.
  const LaunchRun run = runLauncher(resolveDesktop());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.liveObjects, 0);
  // The Console's children are read twice after the menu press, first to recognize the window and
  // then by the submission, which looks for the command line afresh. Its size is read before the
  // output area's because the later candidate goes first. The focus is read between typing and the
  // key-down, so that check is as late as it can be.
  EXPECT_THAT(
      allLines(run.journal),
      ElementsAre(
          "activation-policy accessory", "trusted? yes", "running-applications",
          "bundle-identifier #0 -> com.apple.finder", "bundle-identifier #1 -> com.blackmagic-design.DaVinciResolve",
          std::string("bundle-url #1 -> ") + kResolveUrl, std::string("open-url ") + kResolveUrl, "pause 0.5",
          "process-identifier #1 -> 4242", "create-application-element 4242",
          // no plug-in window
          "read resolve AXWindows -> 0", "read main-window AXTitle -> 0",
          // no Console window yet
          "read resolve AXWindows -> 0", "read main-window AXChildren -> 0", "read timeline AXRole -> 0",
          // Workspace → Console
          "read resolve AXMenuBar -> 0", "read menu-bar AXChildren -> 0", "read file-item AXTitle -> 0",
          "read workspace-item AXTitle -> 0", "perform workspace-item AXPress -> 0", "pause 0.25",
          "read workspace-item AXChildren -> 0", "read workspace-menu AXRole -> 0", "read workspace-menu AXChildren -> 0",
          "read viewers-item AXTitle -> 0", "read console-item AXTitle -> 0", "perform console-item AXPress -> 0",
          "pause 0.25",
          // the Console window appears
          "read resolve AXWindows -> 0", "read main-window AXChildren -> 0", "read timeline AXRole -> 0",
          "read console AXChildren -> 0", "read console-output AXRole -> 0", "read console-toolbar AXRole -> 0",
          "read command-line AXRole -> 0",
          // the command line, its emptiness, the script
          "read console AXChildren -> 0", "read console-output AXRole -> 0", "read console-toolbar AXRole -> 0",
          "read command-line AXRole -> 0", "read command-line AXSize -> 0", "read console-output AXSize -> 0",
          "read command-line AXValue -> 0", std::string("home-directory -> ") + kHome,
          std::string("file-exists ") + kScript + " -> yes",
          // typing and Return
          "perform console AXRaise -> 0", kFocus, kType, "read resolve AXFocusedUIElement -> 0",
          "create-key-event 36 down", "process-identifier #1 -> 4242", "post-key-event 36 down to 4242",
          "create-key-event 36 up", "process-identifier #1 -> 4242", "post-key-event 36 up to 4242", "pause 0.4"));
}

}  // namespace
}  // namespace telmon::testing
