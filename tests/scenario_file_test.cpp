// Scenario files and the launcher executable that runs against them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "automation/sentences.hpp"
#include "platform/linux/linux_facts.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "support/program_run.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
namespace sentences = automation::sentences;

// ---- Parsing

TEST(ScenarioFile, ParsesEveryKindOfValueAndReaction) {
  // Elements may be named before they are described and may refer to each other in a circle: app
  // has w as its window and menu bar, while w lists app as its child. So names can be resolved
  // only once all elements are known. The second argument stands for the file name in messages.
  const Desktop desktop = simulated::parseScenario(R"({
    "trusted": false, "homeDirectory": "/Users/x", "existingPaths": ["/a"],
    "runningApplications": [{"pid": 7}, {"bundleIdentifier": "id", "bundleURL": "file:///r/", "pid": 8, "element": "app"}],
    "elements": {
      "app": {"windows": ["w"], "menuBar": "w", "actions": {"AXRaise": -1}, "writes": {"AXValue": -2}, "hidden": true},
      "w": {"children": ["app"], "attributes": {
        "AXTitle": "t", "AXNumber": 1.5, "AXFlag": true, "AXList": ["a", {"element": "app"}],
        "AXSize": {"size": [3, 4]}, "AXPosition": {"point": [5, 6]},
        "AXValue": {"result": -25204, "value": "stored"}, "AXEmpty": {"result": 0}}}
    },
    "reactions": [{"press": "w", "show": "app", "afterLooks": 2, "afterSeconds": 0.5},
                  {"read": "app", "attribute": "AXChildren", "afterReads": 3, "hide": "w"},
                  {"write": "w", "attribute": "AXValue", "focus": "app"}],
    "keyEventFailure": "keyUp"
  })", "inline");
  EXPECT_FALSE(desktop.trusted);
  EXPECT_EQ(desktop.homeDirectory, "/Users/x");
  // ASSERT stops the test here when the count is wrong; the indexing below would otherwise read
  // past the end of the vector.
  ASSERT_EQ(desktop.runningApplications.size(), 2U);
  // A key left out stays an empty optional, distinct from an empty string.
  EXPECT_FALSE(desktop.runningApplications[0].bundleIdentifier);
  EXPECT_EQ(desktop.runningApplications[1].bundleUrl, "file:///r/");
  const simulated::Node& window = desktop.nodes.at("w");
  // A read can fail and still carry a value: the object form sets the code and the value apart.
  // AXEmpty is the reverse, code 0 with nothing to hold.
  EXPECT_EQ(window.attributes.at("AXValue").code, -25204);
  EXPECT_EQ(std::get<std::string>(window.attributes.at("AXValue").value->content), "stored");
  EXPECT_FALSE(window.attributes.at("AXEmpty").value);
  EXPECT_EQ(std::get<simulated::SizeValue>(window.attributes.at("AXSize").value->content).height, 4);
  EXPECT_EQ(std::get<simulated::ListValue>(window.attributes.at("AXList").value->content).items.size(), 2U);
  EXPECT_TRUE(desktop.nodes.at("app").hidden);
  EXPECT_EQ(desktop.nodes.at("app").actions.at("AXRaise"), -1);
  ASSERT_EQ(desktop.reactions.size(), 3U);
  const simulated::Reaction& byPress = desktop.reactions[0];
  EXPECT_EQ(byPress.trigger, simulated::Reaction::Trigger::Press);
  EXPECT_EQ(byPress.source, "w");
  EXPECT_EQ(byPress.effect, simulated::Reaction::Effect::Show);
  EXPECT_EQ(byPress.target, "app");
  EXPECT_EQ(byPress.afterLooks, 2);
  EXPECT_EQ(byPress.afterSeconds, 0.5);
  const simulated::Reaction& byRead = desktop.reactions[1];
  EXPECT_EQ(byRead.trigger, simulated::Reaction::Trigger::Read);
  EXPECT_EQ(byRead.source, "app");
  EXPECT_EQ(byRead.attribute, "AXChildren");
  EXPECT_EQ(byRead.afterReads, 3);
  EXPECT_EQ(byRead.effect, simulated::Reaction::Effect::Hide);
  EXPECT_EQ(byRead.target, "w");
  const simulated::Reaction& byWrite = desktop.reactions[2];
  EXPECT_EQ(byWrite.trigger, simulated::Reaction::Trigger::Write);
  EXPECT_EQ(byWrite.source, "w");
  EXPECT_EQ(byWrite.attribute, "AXValue");
  EXPECT_EQ(byWrite.effect, simulated::Reaction::Effect::Focus);
  EXPECT_EQ(byWrite.target, "app");
  EXPECT_EQ(desktop.keyEventFailure, simulated::KeyEventFailure::KeyUp);
}

// The json is passed straight to parseScenario, and problem is matched as a substring, so a case
// can quote just the telling part and leave out the rest of the message.
struct MalformedCase {
  const char* name;
  const char* json;
  const char* problem;  // part of the message
};

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScenarioTest, IsOneLineNamingTheFileAndTheProblem) {
  try {
    simulated::parseScenario(GetParam().json, "bad.json");
    // FAIL returns from the test at once. An exception of another type is not caught below and
    // fails the test as well, so the parser has to turn the errors of its JSON reader into
    // ScenarioError.
    FAIL() << "accepted";
  } catch (const simulated::ScenarioError& error) {
    const std::string message = error.what();
    // The prefix is the name given as second argument, a colon and a space. Where one key is at
    // fault its path follows, as in elements.a.children, with list items counted from 0.
    EXPECT_THAT(message, AllOf(::testing::StartsWith("bad.json: "), HasSubstr(GetParam().problem)));
    EXPECT_THAT(message, Not(HasSubstr("\n")));
  }
}

// A reaction needs exactly one cause and exactly one effect: naming none and naming two give the
// same message. ReadsCountedForAPress shows that a known key is refused too when it does not
// belong to the cause, and UnknownElementInValue that element names inside a list value are looked
// up like those in children.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedScenarioTest,
    ::testing::Values(MalformedCase{"NotJson", "{\"trusted\": tru", "not valid JSON"},
                      MalformedCase{"Empty", "", "not valid JSON"},
                      MalformedCase{"NotAnObject", "[1]", "must be an object"},
                      MalformedCase{"UnknownKey", "{\"trustd\": true}", "unknown key \"trustd\""},
                      MalformedCase{"WrongType", "{\"trusted\": 1}", "trusted: must be true or false"},
                      MalformedCase{"MissingPid", "{\"runningApplications\": [{}]}", "runningApplications[0]: needs a \"pid\""},
                      MalformedCase{"PidOutOfRange", "{\"runningApplications\": [{\"pid\": 9999999999}]}",
                                    "runningApplications[0].pid: must be an integer from -2147483648 to 2147483647"},
                      MalformedCase{"UnknownElement", "{\"elements\": {\"a\": {\"children\": [\"b\"]}}}",
                                    "elements.a.children: names the unknown element \"b\""},
                      MalformedCase{"UnknownElementInValue",
                                    "{\"elements\": {\"a\": {\"attributes\": {\"AXParent\": [{\"element\": \"z\"}]}}}}",
                                    "unknown element \"z\""},
                      MalformedCase{"BadValue", "{\"elements\": {\"a\": {\"attributes\": {\"AXSize\": {\"size\": [1]}}}}}",
                                    "elements.a.attributes.AXSize.size: must be a list of two numbers"},
                      MalformedCase{"NullValue", "{\"elements\": {\"a\": {\"attributes\": {\"AXTitle\": null}}}}",
                                    "elements.a.attributes.AXTitle: must be"},
                      MalformedCase{"BadKeyFailure", "{\"keyEventFailure\": \"sometimes\"}", "keyEventFailure: must be"},
                      MalformedCase{"ReactionWithoutShow", "{\"elements\": {\"a\": {}}, \"reactions\": [{\"press\": \"a\"}]}",
                                    "reactions[0]: needs one of \"show\", \"hide\" and \"focus\""},
                      MalformedCase{"ReactionWithoutCause", "{\"elements\": {\"a\": {}}, \"reactions\": [{\"show\": \"a\"}]}",
                                    "reactions[0]: needs one of \"press\", \"read\" and \"write\""},
                      MalformedCase{"ReactionPressedAndRead",
                                    "{\"elements\": {\"a\": {}}, \"reactions\": [{\"press\": \"a\", \"read\": \"a\", "
                                    "\"attribute\": \"AXTitle\", \"show\": \"a\"}]}",
                                    "reactions[0]: needs one of \"press\", \"read\" and \"write\""},
                      MalformedCase{"ReactionShowingAndHiding",
                                    "{\"elements\": {\"a\": {}}, \"reactions\": [{\"press\": \"a\", \"show\": \"a\", \"hide\": \"a\"}]}",
                                    "reactions[0]: needs one of \"show\", \"hide\" and \"focus\""},
                      MalformedCase{"ReadWithoutAttribute",
                                    "{\"elements\": {\"a\": {}}, \"reactions\": [{\"read\": \"a\", \"hide\": \"a\"}]}",
                                    "reactions[0]: needs an \"attribute\" with \"read\""},
                      MalformedCase{"ReadsCountedForAPress",
                                    "{\"elements\": {\"a\": {}}, \"reactions\": [{\"press\": \"a\", \"afterReads\": 2, \"hide\": \"a\"}]}",
                                    "reactions[0]: \"afterReads\" goes only with \"read\""},
                      MalformedCase{"WriteWithoutAttribute",
                                    "{\"elements\": {\"a\": {}}, \"reactions\": [{\"write\": \"a\", \"focus\": \"a\"}]}",
                                    "reactions[0]: needs an \"attribute\" with \"write\""},
                      MalformedCase{"ReactionReadingAnUnknownElement",
                                    "{\"elements\": {\"a\": {}}, \"reactions\": [{\"read\": \"z\", \"attribute\": \"AXTitle\", "
                                    "\"hide\": \"a\"}]}",
                                    "reactions[0].read: names the unknown element \"z\""},
                      MalformedCase{"DescriptionNotText", "{\"description\": [\"notes\"]}", "description: must be a string"}),
    CaseName());

TEST(ScenarioFile, UnreadableFileIsNamed) {
  // The inner handler checks the text and throws again, because EXPECT_THROW passes only when the
  // exception leaves the block; swallowing it there would fail the test.
  EXPECT_THROW(
      {
        try {
          simulated::loadScenarioFile("/nonexistent/scenario.json");
        } catch (const simulated::ScenarioError& error) {
          EXPECT_STREQ(error.what(), "/nonexistent/scenario.json: cannot be read");
          throw;
        }
      },
      simulated::ScenarioError);
}

// ---- Writing

// A written desktop loads as the same desktop: every example, and a desktop
// using every kind of value, read and reaction.
TEST(ScenarioFile, WrittenDesktopLoadsAsTheSame) {
  std::vector<Desktop> desktops;
  for (const auto& entry : std::filesystem::directory_iterator(TELMON_EXAMPLES_DIR)) {
    if (entry.path().extension() == ".json") desktops.push_back(simulated::loadScenarioFile(entry.path().string()));
  }
  // Guards the loop below: with an empty or wrong folder the examples would drop out and the test
  // would still pass on the last desktop alone.
  ASSERT_GE(desktops.size(), 5U);
  Desktop everything = resolveDesktop();
  everything.trusted = false;
  everything.keyEventFailure = simulated::KeyEventFailure::KeyUp;
  // One list mixes text, number, flag, element, size and point. The text has a quote, a backslash
  // and a letter outside ASCII, which the writer must escape or encode, and 4e300 is a number no
  // float can hold. The code beside the list makes this a failed read that still has a value.
  everything.nodes[kConsole].attributes["AXMixed"] = {
      -25204, list({text("é\"\\"), Value{1.5}, Value{false}, element(kApp), sizeValue(1, 2), pointValue(-3, 4e300)})};
  everything.nodes[kConsole].attributes["AXNothing"] = failedRead(0);
  everything.nodes[kConsole].actions["AXRaise"] = -25200;
  everything.nodes[kCommandLine].writes["AXValue"] = -25205;
  // 0.35 has no exact binary form, so the writer must give enough digits for an equal double to
  // come back.
  everything.reactions.push_back({.source = kConsole, .target = kCommandLine, .afterLooks = 2, .afterSeconds = 0.35,
                                  .trigger = simulated::Reaction::Trigger::Read, .attribute = "AXChildren",
                                  .afterReads = 3, .effect = simulated::Reaction::Effect::Hide});
  everything.reactions.push_back({.source = kCommandLine, .target = kOutput, .trigger = simulated::Reaction::Trigger::Write,
                                  .attribute = "AXValue", .effect = simulated::Reaction::Effect::Focus});
  // Just a pid, and a negative one: the other three fields must come back as empty optionals.
  everything.runningApplications.push_back({std::nullopt, std::nullopt, -1, std::nullopt});
  desktops.push_back(everything);
  for (const Desktop& desktop : desktops) {
    // Desktops are compared, not texts, so the writer may change its spacing or key order freely
    // as long as the parser reads the same desktop back.
    EXPECT_EQ(simulated::parseScenario(simulated::scenarioText(desktop), "written"), desktop);
  }
}

// What no file can hold is refused by name rather than written as something else.
TEST(ScenarioFile, DesktopNoFileCanDescribeIsRefused) {
  // Each case makes one change to a fresh desktop. The three bytes follow the pattern of UTF-8 but
  // stand for a surrogate, which UTF-8 forbids; NaN has no JSON number; and a child that names no
  // element would be refused on loading, so the writer refuses it already.
  const std::vector<std::pair<std::string, std::function<void(Desktop&)>>> cases{
      {"a key post that fails", [](Desktop& d) { d.keyPostResult = -25200; }},
      {"a text that is not UTF-8", [](Desktop& d) { setTitle(d, kConsole, "\xED\xA0\x80"); }},
      {"a number that is not finite",
       [](Desktop& d) { d.nodes[kConsole].attributes["AXSize"] = {0, sizeValue(std::nan(""), 1)}; }},
      {"unknown element \"nowhere\"", [](Desktop& d) { d.nodes[kConsole].children.push_back("nowhere"); }},
  };
  for (const auto& [why, change] : cases) {
    Desktop desktop = resolveDesktop();
    change(desktop);
    // ThrowsMessage needs something to call, so the call is wrapped in a lambda; the cast drops
    // the text it would return.
    EXPECT_THAT([&] { static_cast<void>(simulated::scenarioText(desktop)); },
                ::testing::ThrowsMessage<simulated::ScenarioError>(HasSubstr(why)));
  }
}

// ---- The executable against the example scenarios

ProgramRun runExecutable(const std::optional<std::string>& scenario, std::vector<std::string> arguments = {}) {
  // The program's own path goes first, as argv[0], so callers pass just the real arguments. The
  // scenario travels apart from them; nullopt runs the launcher without one.
  arguments.insert(arguments.begin(), TELMON_LAUNCHER_PATH);
  return runProgram(TELMON_LAUNCHER_PATH, arguments, scenario);
}

std::string example(const char* name) { return std::string(TELMON_EXAMPLES_DIR) + "/" + name; }

// status is expected twice, as the exit code of the process and in the exit line on standard
// error; mustShow holds lines without the bar that precedes them there.
struct ExampleCase {
  const char* name;
  const char* file;
  int status;
  std::vector<std::string> mustShow;
};

class ExampleScenarioTest : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleScenarioTest, RunsToItsOutcomeOnTheSimulatedScreen) {
  const ProgramRun run = runExecutable(example(GetParam().file));
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.standardOutput, "");
  // The bar before and the newline after pin the line at both ends, so a result of -> 0 cannot
  // match the start of a longer one. The order of the lines is not checked.
  for (const std::string& line : GetParam().mustShow) EXPECT_THAT(run.standardError, HasSubstr("| " + line + "\n"));
  EXPECT_THAT(run.standardError, HasSubstr("| exit " + std::to_string(GetParam().status) + "\n"));
}

// ConsoleClosed goes through the menu: the workspace item and the console item are pressed, dofile
// with the script path is written to the command line, and the key goes up for pid 4242.
// ConsoleCloses ends with status 1 although the read it quotes returns 0: reading the children
// succeeds, yet the launch still ends in the sentence.
INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleScenarioTest,
    ::testing::Values(
        ExampleCase{"ConsoleClosed", "console-closed.json", 0,
                    {"perform workspace-item AXPress -> 0", "perform console-item AXPress -> 0",
                     "set command-line AXValue \"dofile(\"" + std::string(kScript) + "\")\" -> 0",
                     "post-key-event 36 up to 4242"}},
        ExampleCase{"ConsoleOpen", "console-open.json", 0, {"post-key-event 36 up to 4242"}},
        ExampleCase{"PluginWindowOpen", "plugin-window-open.json", 0, {"perform plugin-window AXRaise -> 0"}},
        ExampleCase{"ResolveNotRunning", "resolve-not-running.json", 1, {alertLine(sentences::kResolveNotRunning)}},
        ExampleCase{"ConsoleCloses", "console-closes.json", 1,
                    {"read console AXChildren -> 0", alertLine(sentences::kConsoleNoLongerOpen)}}),
    CaseName());

TEST(Executable, ConsoleOpenExampleTouchesNoMenu) {
  const ProgramRun run = runExecutable(example("console-open.json"));
  // A menu item is chosen by AXPress, as in console-closed.json, so its absence from the whole
  // output shows that the open console was used directly.
  EXPECT_THAT(run.standardError, Not(HasSubstr("AXPress")));
}

#ifndef _WIN32
// Without a scenario the launcher drives the real desktop; with no display
// at all there is none, and no alert can be shown: the sentence goes to
// standard error. (Linux only: a Windows session always has its desktop.)
TEST(Executable, WithoutAScenarioOrADisplayTheSentenceGoesToStandardError) {
  const ProgramRun run = runExecutable(std::nullopt);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, std::string(platform::linux_desktop::kNoDisplay) + "\n");
}
#endif

TEST(Executable, VersionProbePrintsOnlyTheVersionLine) {
  const ProgramRun run = runExecutable(std::nullopt, {"--check"});
  EXPECT_EQ(run.status, 0);
  // The version is spelled out in full, here and in VersionProbeLoadsNoScenario, so a new version
  // of the launcher has to change both tests.
  EXPECT_EQ(run.standardOutput, "Telmon Captions native launcher 1.2.1\n");
}

TEST(Executable, MalformedScenarioIsOneLineAndStatusTwo) {
  // The space in the name shows that the path is passed and printed whole; the process id keeps
  // runs at the same time from sharing the file.
  const std::filesystem::path bad =
      std::filesystem::path(::testing::TempDir()) / ("broken scenario " + std::to_string(currentProcessId()) + ".json");
  // A number in quotes is not converted, even when it would be a valid pid. The temporary stream
  // closes at the end of the statement, before the launcher starts.
  std::ofstream(bad) << "{\"runningApplications\": [{\"pid\": \"4242\"}]}";
  const ProgramRun run = runExecutable(bad.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, "telmon-captions-launcher: bad scenario " + bad.string() +
                                   ": runningApplications[0].pid: must be an integer from -2147483648 to 2147483647\n");
  // A file that cannot be read ends like one with bad content: status 2, apart from the 1 that a
  // launch ending in an alert gives.
  const ProgramRun missing = runExecutable("/nonexistent.json");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.standardError, "telmon-captions-launcher: bad scenario /nonexistent.json: cannot be read\n");
}

// ---- Files that must be refused, each with the one line it prints

std::string nestedLists(int depth, std::string_view innermost = "0") {
  // nestedLists(3) gives [[[0]]]: depth counts the brackets, not the 0 within.
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(innermost) +
         std::string(static_cast<std::size_t>(depth), ']');
}

std::string repeated(std::string_view text, int times) {
  std::string result;
  // repeated("[0]", 2) gives [0][0]; zero or fewer times gives an empty text.
  for (int time = 0; time < times; ++time) result += text;
  return result;
}

// The pid is text pasted in as it is, so a case can write a number that 64 bits cannot hold, such
// as 18446744073709551616.
std::string withPid(std::string_view pid) {
  return R"({"runningApplications": [{"bundleIdentifier": "com.blackmagic-design.DaVinciResolve", "pid": )" +
         std::string(pid) + "}]}";
}

std::string withElement(std::string_view element) { return R"({"elements": {"a": )" + std::string(element) + "}}"; }

std::string withAttribute(std::string_view value) {
  return withElement(R"({"attributes": {"AXList": )" + std::string(value) + "}}");
}

// Takes the fields without braces. Element a is there so that press, read, show and hide can name
// it, and the message comes from the field under test alone.
std::string withReaction(std::string_view fields) {
  return R"({"elements": {"a": {}}, "reactions": [{)" + std::string(fields) + "}]}";
}

// content is a std::string because the helpers above put the cases together, some with 100,000
// levels of brackets. Unlike the problem of MalformedCase, line is the whole message after the
// file name.
struct BadFileCase {
  const char* name;
  std::string content;
  std::string line;  // what follows "bad scenario FILE: "
};

class BadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileTest, PrintsItsOneLineAndExitsTwo) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                     ("bad-" + std::string(GetParam().name) + "-" + std::to_string(currentProcessId()) + ".json");
  std::ofstream(file, std::ios::binary) << GetParam().content;
  const ProgramRun run = runExecutable(file.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.standardOutput, "");
  // Compared as a whole, so no journal, exit line or second message may appear beside the refusal.
  EXPECT_EQ(run.standardError, "telmon-captions-launcher: bad scenario " + file.string() + ": " + GetParam().line + "\n");
  std::filesystem::remove(file);
}

const std::string kPidRange = "must be an integer from -2147483648 to 2147483647";
// Pids and result codes share the signed 32-bit range. This copies the string above, which works
// because these objects are initialized from top to bottom within one file.
const std::string kCodeRange = kPidRange;
const std::string kDelayRange = "must be a number of seconds from 0 to 1000000000";
// The limit is inclusive: 16 lists within each other load, as AcceptsTheEdgesOfEveryRange shows,
// and the 17th is refused.
const std::string kTooDeep = "lists nest more than 16 deep";

// 18446744073709547374 is 2^64 - 4242, so a parser that narrowed it would see pid -4242;
// 18446744073709551615 would likewise become -1. In the nesting cases the path has 16 indexes
// because the outermost list is AXList itself: the 17th list is reached after 16 steps.
// ListsDeepAfterAWideOne spends one of them on [1], which leaves 15. The lists 100,000 deep end in
// the same message as 17, so the depth of the input must not exhaust the stack first.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        // Numbers beyond what they set are refused, never wrapped.
        BadFileCase{"PidWrappingToANegativePid", withPid("18446744073709547374"), "runningApplications[0].pid: " + kPidRange},
        BadFileCase{"PidOfTwoToTheSixtyThree", withPid("9223372036854775808"), "runningApplications[0].pid: " + kPidRange},
        BadFileCase{"PidJustAboveTheRange", withPid("2147483648"), "runningApplications[0].pid: " + kPidRange},
        BadFileCase{"PidJustBelowTheRange", withPid("-2147483649"), "runningApplications[0].pid: " + kPidRange},
        BadFileCase{"PidBeyondSixtyFourBits", withPid("18446744073709551616"), "runningApplications[0].pid: " + kPidRange},
        BadFileCase{"PidNotWhole", withPid("4242.5"), "runningApplications[0].pid: " + kPidRange},
        BadFileCase{"LooksWrapping", withReaction(R"("press": "a", "show": "a", "afterLooks": 18446744073709551615)"),
                    "reactions[0].afterLooks: must be an integer from 0 to 2147483647"},
        BadFileCase{"LooksNegative", withReaction(R"("press": "a", "show": "a", "afterLooks": -1)"),
                    "reactions[0].afterLooks: must be an integer from 0 to 2147483647"},
        BadFileCase{"ReadsZero", withReaction(R"("read": "a", "attribute": "AXTitle", "afterReads": 0, "hide": "a")"),
                    "reactions[0].afterReads: must be an integer from 1 to 2147483647"},
        BadFileCase{"ReadResultWrapping", withElement(R"({"attributes": {"AXTitle": {"result": 18446744073709551615}}})"),
                    "elements.a.attributes.AXTitle.result: " + kCodeRange},
        BadFileCase{"ActionResultWrapping", withElement(R"({"actions": {"AXPress": 9223372036854775808}})"),
                    "elements.a.actions.AXPress: " + kCodeRange},
        BadFileCase{"WriteResultBelowTheRange", withElement(R"({"writes": {"AXValue": -2147483649}})"),
                    "elements.a.writes.AXValue: " + kCodeRange},
        // A delay the virtual clock cannot count is refused, not shown at once.
        BadFileCase{"DelayBeyondTheClock", withReaction(R"("press": "a", "show": "a", "afterSeconds": 1e13)"),
                    "reactions[0].afterSeconds: " + kDelayRange},
        BadFileCase{"DelayLargestNumber", withReaction(R"("press": "a", "show": "a", "afterSeconds": 1.7976931348623157e308)"),
                    "reactions[0].afterSeconds: " + kDelayRange},
        BadFileCase{"DelayNegative", withReaction(R"("press": "a", "show": "a", "afterSeconds": -0.5)"),
                    "reactions[0].afterSeconds: " + kDelayRange},
        // Nesting is bounded, and refused at the level that goes too deep.
        BadFileCase{"ListsSeventeenDeep", withAttribute(nestedLists(17)),
                    "elements.a.attributes.AXList" + repeated("[0]", 16) + ": " + kTooDeep},
        BadFileCase{"ListsAHundredThousandDeep", withAttribute(nestedLists(100'000)),
                    "elements.a.attributes.AXList" + repeated("[0]", 16) + ": " + kTooDeep},
        BadFileCase{"ListsDeepBesideAnError", withAttribute(R"({"result": -25204, "value": )" + nestedLists(100'000) + "}"),
                    "elements.a.attributes.AXList.value" + repeated("[0]", 16) + ": " + kTooDeep},
        BadFileCase{"ListsDeepAfterAWideOne", withAttribute("[" + nestedLists(3) + ", " + nestedLists(100'000) + "]"),
                    "elements.a.attributes.AXList[1]" + repeated("[0]", 15) + ": " + kTooDeep},
        BadFileCase{"ObjectsAHundredThousandDeepInTheDescription",
                    R"({"description": )" + repeated(R"({"a": )", 100'000) + "0" + repeated("}", 100'000) + "}",
                    "description: must be a string"},
        // Whatever a key holds, the line stays one line.
        BadFileCase{"ControlCharacterInAKey", "{\"tr\\u000Austed\": true}", "scenario: unknown key \"tr\\u000Austed\""},
        BadFileCase{"ControlCharacterInAnElementName", withPid("1").insert(1, R"("elements": {"a\r\nb": {"hidden": 1}}, )"),
                    "elements.a\\u000D\\u000Ab.hidden: must be true or false"}),
    CaseName());

// The edges of every range are accepted.
TEST(ScenarioFile, AcceptsTheEdgesOfEveryRange) {
  // The counterpart of BadFileTest: one step past these values is refused there, as with pid
  // 2147483648 or 17 lists. The least value differs by key, 0 for a delay and the 32-bit minimum
  // for a code.
  const Desktop desktop = simulated::parseScenario(
      R"({"runningApplications": [{"pid": -2147483648}, {"pid": 2147483647}],
          "elements": {"a": {"attributes": {"AXTitle": {"result": -2147483648}, "AXList": )" + nestedLists(16) + R"(},
                             "actions": {"AXPress": 2147483647}}},
          "reactions": [{"press": "a", "show": "a", "afterLooks": 2147483647, "afterSeconds": 1000000000},
                        {"read": "a", "attribute": "AXTitle", "afterReads": 2147483647, "hide": "a", "afterSeconds": 0}]})",
      "edges.json");
  EXPECT_EQ(desktop.runningApplications[0].pid, -2147483648);
  EXPECT_EQ(desktop.runningApplications[1].pid, 2147483647);
  EXPECT_EQ(desktop.nodes.at("a").attributes.at("AXTitle").code, -2147483648);
  EXPECT_EQ(desktop.nodes.at("a").actions.at("AXPress"), 2147483647);
  EXPECT_EQ(desktop.reactions[0].afterLooks, 2147483647);
  EXPECT_EQ(desktop.reactions[0].afterSeconds, 1e9);
  EXPECT_EQ(desktop.reactions[1].afterReads, 2147483647);
  // Walks down through the first item of each list, counting lists until the 0 inside is reached.
  // The pointer leads into desktop, which must stay unchanged meanwhile; at(0) throws on an empty
  // list instead of reading past it.
  const Value* level = &*desktop.nodes.at("a").attributes.at("AXList").value;
  int depth = 0;
  while (const auto* list = std::get_if<simulated::ListValue>(&level->content)) level = &list->items.at(0), ++depth;
  EXPECT_EQ(depth, 16);
}

// The version probe loads no scenario: no file can stop it.
TEST(Executable, VersionProbeLoadsNoScenario) {
  const std::filesystem::path broken =
      std::filesystem::path(::testing::TempDir()) / ("broken probe " + std::to_string(currentProcessId()) + ".json");
  std::ofstream(broken) << "{\"trusted\": tru";
  // Without --check both scenarios are refused: one is cut off in mid-word, the other does not
  // exist. Status 0 here shows that the argument is acted on before the scenario.
  for (const std::string& scenario : {broken.string(), std::string("/nonexistent.json")}) {
    const ProgramRun run = runExecutable(scenario, {"--check"});
    EXPECT_EQ(run.status, 0) << scenario;
    EXPECT_EQ(run.standardOutput, "Telmon Captions native launcher 1.2.1\n") << scenario;
    EXPECT_THAT(run.standardError, Not(HasSubstr("bad scenario"))) << scenario;
  }
  std::filesystem::remove(broken);
}

}  // namespace
}  // namespace telmon::testing
