// Scenario files and the launcher executable that runs against them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "automation/sentences.hpp"
#include "platform/linux/linux_facts.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
namespace sentences = automation::sentences;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// ---- Parsing

TEST(ScenarioFile, ParsesEveryKindOfValueAndReaction) {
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
    "reactions": [{"press": "w", "show": "app", "afterLooks": 2, "afterSeconds": 0.5}],
    "keyEventFailure": "keyUp"
  })", "inline");
  EXPECT_FALSE(desktop.trusted);
  EXPECT_EQ(desktop.homeDirectory, "/Users/x");
  ASSERT_EQ(desktop.runningApplications.size(), 2U);
  EXPECT_FALSE(desktop.runningApplications[0].bundleIdentifier);
  EXPECT_EQ(desktop.runningApplications[1].bundleUrl, "file:///r/");
  const simulated::Node& window = desktop.nodes.at("w");
  EXPECT_EQ(window.attributes.at("AXValue").code, -25204);
  EXPECT_EQ(std::get<std::string>(window.attributes.at("AXValue").value->content), "stored");
  EXPECT_FALSE(window.attributes.at("AXEmpty").value);
  EXPECT_EQ(std::get<simulated::SizeValue>(window.attributes.at("AXSize").value->content).height, 4);
  EXPECT_EQ(std::get<simulated::ListValue>(window.attributes.at("AXList").value->content).items.size(), 2U);
  EXPECT_TRUE(desktop.nodes.at("app").hidden);
  EXPECT_EQ(desktop.nodes.at("app").actions.at("AXRaise"), -1);
  ASSERT_EQ(desktop.reactions.size(), 1U);
  EXPECT_EQ(desktop.reactions[0].afterLooks, 2);
  EXPECT_EQ(desktop.keyEventFailure, simulated::KeyEventFailure::KeyUp);
}

struct MalformedCase {
  const char* name;
  const char* json;
  const char* problem;  // part of the message
};

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScenarioTest, IsOneLineNamingTheFileAndTheProblem) {
  try {
    simulated::parseScenario(GetParam().json, "bad.json");
    FAIL() << "accepted";
  } catch (const simulated::ScenarioError& error) {
    const std::string message = error.what();
    EXPECT_THAT(message, AllOf(::testing::StartsWith("bad.json: "), HasSubstr(GetParam().problem)));
    EXPECT_THAT(message, Not(HasSubstr("\n")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedScenarioTest,
    ::testing::Values(MalformedCase{"NotJson", "{\"trusted\": tru", "not valid JSON"},
                      MalformedCase{"Empty", "", "not valid JSON"},
                      MalformedCase{"NotAnObject", "[1]", "must be an object"},
                      MalformedCase{"UnknownKey", "{\"trustd\": true}", "unknown key \"trustd\""},
                      MalformedCase{"WrongType", "{\"trusted\": 1}", "trusted: must be true or false"},
                      MalformedCase{"MissingPid", "{\"runningApplications\": [{}]}", "runningApplications[0]: needs a \"pid\""},
                      MalformedCase{"PidOutOfRange", "{\"runningApplications\": [{\"pid\": 9999999999}]}", "out of range"},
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
                                    "reactions[0]: needs \"press\" and \"show\""}),
    CaseName());

TEST(ScenarioFile, UnreadableFileIsNamed) {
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

// ---- The executable against the example scenarios

struct ProcessRun {
  int status = -1;
  std::string standardOutput;
  std::string standardError;
};

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

ProcessRun runExecutable(const std::optional<std::string>& scenario, const std::string& arguments = "") {
  const std::filesystem::path directory = ::testing::TempDir();
  // ctest runs tests side by side, each in a process of its own.
  static int runs = 0;
  const std::string stem = "launcher-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
  const std::filesystem::path out = directory / (stem + ".out");
  const std::filesystem::path err = directory / (stem + ".err");
  const std::string environment =
      scenario ? "TELMON_SIMULATED_DESKTOP=" + quoted(*scenario)
               : std::string("unset TELMON_SIMULATED_DESKTOP DISPLAY WAYLAND_DISPLAY;");
  const std::string command = (scenario ? "env " : "") + environment + " " + quoted(TELMON_LAUNCHER_PATH) + " " +
                              arguments + " >" + quoted(out) + " 2>" + quoted(err);
  const int raw = std::system(command.c_str());
  ProcessRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.standardOutput = readFile(out);
  run.standardError = readFile(err);
  return run;
}

std::string example(const char* name) { return std::string(TELMON_EXAMPLES_DIR) + "/" + name; }

struct ExampleCase {
  const char* name;
  const char* file;
  int status;
  std::vector<std::string> mustShow;
};

class ExampleScenarioTest : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleScenarioTest, RunsToItsOutcomeOnTheSimulatedScreen) {
  const ProcessRun run = runExecutable(example(GetParam().file));
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.standardOutput, "");
  for (const std::string& line : GetParam().mustShow) EXPECT_THAT(run.standardError, HasSubstr("| " + line + "\n"));
  EXPECT_THAT(run.standardError, HasSubstr("| exit " + std::to_string(GetParam().status) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleScenarioTest,
    ::testing::Values(
        ExampleCase{"ConsoleClosed", "console-closed.json", 0,
                    {"perform workspace-item AXPress -> 0", "perform console-item AXPress -> 0",
                     "set command-line AXValue \"dofile(\"" + std::string(kScript) + "\")\" -> 0",
                     "post-key-event 36 up to 4242"}},
        ExampleCase{"ConsoleOpen", "console-open.json", 0, {"post-key-event 36 up to 4242"}},
        ExampleCase{"PluginWindowOpen", "plugin-window-open.json", 0, {"perform plugin-window AXRaise -> 0"}},
        ExampleCase{"ResolveNotRunning", "resolve-not-running.json", 1, {alertLine(sentences::kResolveNotRunning)}}),
    CaseName());

TEST(Executable, ConsoleOpenExampleTouchesNoMenu) {
  const ProcessRun run = runExecutable(example("console-open.json"));
  EXPECT_THAT(run.standardError, Not(HasSubstr("AXPress")));
}

// Without a scenario the launcher drives the real desktop; with no display
// at all there is none, and no alert can be shown: the sentence goes to
// standard error.
TEST(Executable, WithoutAScenarioOrADisplayTheSentenceGoesToStandardError) {
  const ProcessRun run = runExecutable(std::nullopt);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, "Telmon Captions: " + std::string(platform::linux_desktop::kNoDisplay) + "\n");
}

TEST(Executable, VersionProbePrintsOnlyTheVersionLine) {
  const ProcessRun run = runExecutable(std::nullopt, "--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "Telmon Captions native launcher 1.2.1\n");
}

TEST(Executable, MalformedScenarioIsOneLineAndStatusTwo) {
  const std::filesystem::path bad =
      std::filesystem::path(::testing::TempDir()) / ("broken scenario " + std::to_string(::getpid()) + ".json");
  std::ofstream(bad) << "{\"runningApplications\": [{\"pid\": \"4242\"}]}";
  const ProcessRun run = runExecutable(bad.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, "telmon-captions-launcher: bad scenario " + bad.string() +
                                   ": runningApplications[0].pid: must be an integer\n");
  const ProcessRun missing = runExecutable("/nonexistent.json");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.standardError, "telmon-captions-launcher: bad scenario /nonexistent.json: cannot be read\n");
}

}  // namespace
}  // namespace telmon::testing
