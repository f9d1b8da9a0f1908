// The launch sequence up to the Console: permission, finding Resolve, bringing
// it forward, the settle, and the plug-in window check.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/macos/macos_facts.hpp"
#include "automation/sentences.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace sentences = automation::sentences;

// The two identifiers the launcher accepts, matched exactly: the records below include a
// lower-case spelling and one with "Studio" added, and both are passed over.
constexpr const char* kResolveId = "com.blackmagic-design.DaVinciResolve";
constexpr const char* kLiteId = "com.blackmagic-design.DaVinciResolveLite";

// Resolve's record; its pid's tree is the typical one.
simulated::RunningApplication resolveRecord(const char* bundleIdentifier, platform::ProcessId pid,
                                            std::optional<std::string> url = kResolveUrl) {
  // Every record leads to the same node whatever its pid, so the pid in the journal, 77 or 88, is
  // what tells which record was chosen.
  return {bundleIdentifier, std::move(url), pid, kApp};
}

// The whole journal is compared, not a selection, so any query about running applications, windows
// or keys after the refusal would fail the test.
TEST(LaunchSequence, WithoutPermissionNothingElseIsAsked) {
  Desktop desktop = resolveDesktop();
  desktop.trusted = false;
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(allLines(run.journal),
              ElementsAre("activation-policy accessory", "trusted? no", "activate ignoring other apps",
                          alertLine(platform::macos::kNoPermission)));
}

TEST(LaunchSequence, SentencesAreExactlyAsShownToTheUser) {
  // Counted in characters, not bytes: the arrows are U+2192.
  auto characters = [](std::string_view utf8) {
    // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 are those that begin a
    // character. The arrow is E2 86 92: E2 masked with C0 gives C0 and is counted, 86 and 92 give
    // 80 and are not, so three bytes count as one.
    return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  EXPECT_EQ(characters(platform::macos::kNoPermission), 196);
  EXPECT_EQ(characters(sentences::kResolveNotRunning), 80);
  // The blank after \x92 also ends the escape; a hex escape goes on for as long as hex digits
  // follow.
  EXPECT_NE(platform::macos::kNoPermission.find(" \xE2\x86\x92 Privacy & Security \xE2\x86\x92 "), std::string_view::npos);
  EXPECT_NE(platform::macos::kNoPermission.find("Resolve's visible"), std::string_view::npos);
}

struct RecordsCase {
  const char* name;
  std::vector<simulated::RunningApplication> records;
  // Status 1 also selects the check for the "not running" alert in the test body.
  int expectedStatus;
  std::vector<std::string> expectedRecordCalls;  // every record property read, in order
};

class RunningResolveTest : public ::testing::TestWithParam<RecordsCase> {};

// The desktop has its Console open, so a launch that finds a record can run to its end with status
// 0. When none is found, the launcher must fail before the settle pause and before any element is
// read.
TEST_P(RunningResolveTest, FirstListedRecordOfEitherEditionIsChosen) {
  Desktop desktop = resolveDesktopWithConsoleOpen();
  desktop.runningApplications = GetParam().records;
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, GetParam().expectedStatus);
  EXPECT_EQ(linesOf(run.journal, {Call::BundleIdentifier, Call::BundleUrl, Call::OpenUrl, Call::ProcessIdentifier,
                                  Call::CreateApplicationElement}),
            GetParam().expectedRecordCalls);
  if (GetParam().expectedStatus == 1) {
    EXPECT_THAT(linesOf(run.journal, {Call::Alert}), ElementsAre(alertLine(sentences::kResolveNotRunning)));
    EXPECT_THAT(linesOf(run.journal, {Call::Pause, Call::Read}), IsEmpty());
  }
  EXPECT_EQ(run.liveObjects, 0);
}

// In the successful cases the process identifier is read three times, once before the application
// element is created and twice after, so an added or dropped read changes the result. With Lite
// listed before the full edition, no line for #1 appears: the search stops at the first match.
// Records without an identifier are skipped without a look at their URL, even where one is set.
INSTANTIATE_TEST_SUITE_P(
    Records, RunningResolveTest,
    ::testing::Values(
        RecordsCase{"NothingRunning", {}, 1, {}},
        RecordsCase{"OnlyOtherApplications",
                    {{"com.apple.finder", std::nullopt, 1, std::nullopt},
                     {"com.blackmagic-design.davinciresolve", std::nullopt, 2, std::nullopt},
                     {"com.blackmagic-design.DaVinciResolveStudio", std::nullopt, 3, std::nullopt}},
                    1,
                    {"bundle-identifier #0 -> com.apple.finder", "bundle-identifier #1 -> com.blackmagic-design.davinciresolve",
                     "bundle-identifier #2 -> com.blackmagic-design.DaVinciResolveStudio"}},
        RecordsCase{"LiteOnly",
                    {resolveRecord(kLiteId, 77)},
                    0,
                    {std::string("bundle-identifier #0 -> ") + kLiteId, std::string("bundle-url #0 -> ") + kResolveUrl,
                     std::string("open-url ") + kResolveUrl, "process-identifier #0 -> 77",
                     "create-application-element 77", "process-identifier #0 -> 77", "process-identifier #0 -> 77"}},
        RecordsCase{"LiteListedBeforeFull",
                    {resolveRecord(kLiteId, 77), resolveRecord(kResolveId, 88)},
                    0,
                    {std::string("bundle-identifier #0 -> ") + kLiteId, std::string("bundle-url #0 -> ") + kResolveUrl,
                     std::string("open-url ") + kResolveUrl, "process-identifier #0 -> 77",
                     "create-application-element 77", "process-identifier #0 -> 77", "process-identifier #0 -> 77"}},
        RecordsCase{"RecordsWithoutIdentifierPassedOver",
                    {{std::nullopt, "file:///x.app/", 5, std::nullopt},
                     {std::nullopt, std::nullopt, 6, std::nullopt},
                     resolveRecord(kResolveId, 88)},
                    0,
                    {"bundle-identifier #0 -> none", "bundle-identifier #1 -> none",
                     std::string("bundle-identifier #2 -> ") + kResolveId, std::string("bundle-url #2 -> ") + kResolveUrl,
                     std::string("open-url ") + kResolveUrl, "process-identifier #2 -> 88",
                     "create-application-element 88", "process-identifier #2 -> 88", "process-identifier #2 -> 88"}},
        RecordsCase{"NoBundleUrlOpensNothing",
                    {resolveRecord(kResolveId, 88, std::nullopt)},
                    0,
                    {std::string("bundle-identifier #0 -> ") + kResolveId, "bundle-url #0 -> none",
                     "process-identifier #0 -> 88", "create-application-element 88", "process-identifier #0 -> 88",
                     "process-identifier #0 -> 88"}}),
    CaseName());

// The pause does not depend on the open: a record without a URL opens nothing, yet the launcher
// still waits 0.5 before it creates the application element.
TEST(LaunchSequence, SettleComesAfterTheOpenAndBeforeAnyRead) {
  for (const bool withUrl : {true, false}) {
    Desktop desktop = resolveDesktopWithConsoleOpen();
    if (!withUrl) desktop.runningApplications.back().bundleUrl.reset();
    const LaunchRun run = runLauncher(desktop);
    const std::vector<std::string> lines =
        linesOf(run.journal, {Call::OpenUrl, Call::Pause, Call::CreateApplicationElement, Call::Read});
    // Position of the pause in the filtered lines: 1 when the open-url line stands before it, 0
    // when there is none.
    const std::size_t first = withUrl ? 1 : 0;
    // Asks for at least one line beyond the two checked below, so the run must really have gone on
    // after creating the element. With a URL that means four lines or more, without one three or
    // more.
    ASSERT_GT(lines.size(), first + 2);
    if (withUrl) {
      EXPECT_EQ(lines[0], std::string("open-url ") + kResolveUrl);
    }
    EXPECT_EQ(lines[first], "pause 0.5");
    EXPECT_EQ(lines[first + 1], "create-application-element 4242");
  }
}

struct TitleCase {
  const char* title;
  bool matches;
};

class PluginWindowTitleTest : public ::testing::TestWithParam<TitleCase> {};

// Status 0 is expected on both roads, so it cannot tell whether the title matched. The raised
// window does: "plugin" for a match, "console" otherwise. A match must also end the launch without
// setting an attribute or posting a key.
TEST_P(PluginWindowTitleTest, PrefixIsExactAndCaseSensitive) {
  Desktop desktop = resolveDesktopWithConsoleOpen();
  // Put in second place, so the search has to go past the first window to reach it. The Console
  // stays in the list for the titles that do not match.
  desktop.nodes[kApp].windows.insert(desktop.nodes[kApp].windows.begin() + 1, "plugin");
  setTitle(desktop, "plugin", GetParam().title);
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> raised = linesOf(run.journal, {Call::Perform});
  if (GetParam().matches) {
    EXPECT_THAT(raised, ElementsAre("perform plugin AXRaise -> 0"));
    EXPECT_THAT(linesOf(run.journal, {Call::SetAttribute, Call::PostKeyEvent}), IsEmpty());
  } else {
    EXPECT_THAT(raised, ElementsAre("perform console AXRaise -> 0")) << "the Console road ran instead";
  }
  EXPECT_EQ(run.liveObjects, 0);
}

// The prefix is "TELMON CAPTIONS", one blank and the middle dot; anything may follow, or nothing.
// Two blanks before the dot, a full stop in its place, or a blank in front of the title each break
// the match. These cases have no names, so GoogleTest numbers them by position, and a row added in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Titles, PluginWindowTitleTest,
                         ::testing::Values(TitleCase{"TELMON CAPTIONS \u00B7", true},
                                           TitleCase{"TELMON CAPTIONS \u00B7 Interview", true},
                                           TitleCase{"TELMON CAPTIONS \u00B7\u00B7", true},
                                           TitleCase{"Telmon Captions \u00B7 Interview", false},
                                           TitleCase{"TELMON CAPTIONS", false},
                                           TitleCase{"TELMON CAPTIONS Interview", false},
                                           TitleCase{"TELMON CAPTIONS . Interview", false},
                                           TitleCase{"TELMON CAPTIONS  \u00B7", false},
                                           TitleCase{"Project \u2014 TELMON CAPTIONS \u00B7", false},
                                           TitleCase{" TELMON CAPTIONS \u00B7", false},
                                           TitleCase{"", false}));

// Two windows match, and the order of the list decides. The expected lines end with the raise of
// plugin-a: the titles of plugin-b and the Console are not read, and the failed raise is neither
// repeated nor followed by a try at the next window.
TEST(LaunchSequence, PluginWindowFoundEndsTheLaunchAtTheFirstMatch) {
  Desktop desktop = resolveDesktop();
  desktop.nodes[kApp].windows = {kMainWindow, "plugin-a", "plugin-b", kConsole};
  setTitle(desktop, "plugin-a", "TELMON CAPTIONS \u00B7 A");
  setTitle(desktop, "plugin-b", "TELMON CAPTIONS \u00B7 B");
  desktop.nodes["plugin-a"].actions["AXRaise"] = -25200;  // a failed raise still completes the launch
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(linesOf(run.journal, {Call::Read, Call::Perform, Call::Pause}),
              ElementsAre("pause 0.5", "read resolve AXWindows -> 0", "read main-window AXTitle -> 0",
                          "read plugin-a AXTitle -> 0", "perform plugin-a AXRaise -> -25200"));
  EXPECT_THAT(linesOf(run.journal, {Call::Alert}), IsEmpty());
  EXPECT_EQ(run.liveObjects, 0);
}

// Neither kind of unusable title may stop the launch or count as a match. Both desktops have the
// Console open, so raising it is the proof that the launcher went on.
TEST(LaunchSequence, UnreadableWindowListOrTitlesGoOnToTheConsole) {
  Desktop unreadableTitle = resolveDesktopWithConsoleOpen();
  // The stored text would match the prefix, so a reader that ignored the error code would raise
  // the main window instead.
  unreadableTitle.nodes[kMainWindow].attributes["AXTitle"] = failedRead(-25204, text("TELMON CAPTIONS \u00B7"));
  Desktop numberTitle = resolveDesktopWithConsoleOpen();
  // A successful read of the wrong type: the number has to be treated as an empty title, which
  // does not match.
  numberTitle.nodes[kMainWindow].attributes["AXTitle"] = {0, Value{1.0}};
  for (const Desktop& desktop : {unreadableTitle, numberTitle}) {
    const LaunchRun run = runLauncher(desktop);
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(linesOf(run.journal, {Call::Perform}), ElementsAre("perform console AXRaise -> 0"));
    EXPECT_EQ(run.liveObjects, 0);
  }
}

}  // namespace
}  // namespace telmon::testing
