// Faults at every stage of a real launch: the stand-in Resolve, on the
// closed-Console road, dies, freezes, closes or renames its Console, opens a
// modal dialog or moves its focus at one of its own events, or kills the
// accessibility bus or the X server there (the session names their processes).
// Whatever happens, the launch ends in one honest outcome within a bound set
// from the launcher's own waits: status 0 only when the Console ran the
// command, else status 1 and one sentence; never a hang, a crash or a
// sanitizer report, never a key in another program's window (a decoy window
// stays on the desktop and logs every key it gets), never text anywhere but
// the command line, never a press of a dialog's button.
//
// A case that kills the bus or the X server ends the session for any case
// after it: those run one a session (ctest entries of their own).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <utility>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "atspi_probe.hpp"
#include "automation/sentences.hpp"
#include "child_process.hpp"
#include "launch_support.hpp"
#include "platform/linux/atspi/bus_calls.hpp"
#include "platform/linux/linux_facts.hpp"
#include "stand_in_process.hpp"
#include "wait_until.hpp"

namespace telmon::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
namespace sentences = automation::sentences;
namespace facts = platform::linux_desktop;

// The launcher's own waits, which bound each case.
constexpr milliseconds kRoadPauses = 1400ms;    // settle 0.5 s, two presses 0.25 s, after Return 0.4 s
constexpr milliseconds kConsoleLooks = 5000ms;  // 50 looks for the Console, 0.1 s apart
constexpr milliseconds kActivationWait = 2000ms;
constexpr milliseconds kFocusWaits = 1000ms;  // for the FOCUSED state, and for the X input focus
constexpr milliseconds kSilentPeer = platform::linux_desktop::kMessagingTimeout;
// Starting the launcher (under the sanitizers), and its alert shown, read and dismissed.
constexpr milliseconds kOverhead = 5000ms;

enum class Ends { CommandRuns, Alert, StandardError };

struct FaultCase {
  const char* event;  // the stand-in's names (--fault EVENT:FAULT)
  const char* fault;
  Ends ends = Ends::Alert;
  std::string_view sentence = {};
  milliseconds waits = 0ms;  // what the fault makes the launcher wait, beyond its road

  friend std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.event << ':' << c.fault; }
};

std::string caseName(const FaultCase& c) {
  std::string name;
  bool upper = true;
  for (const char* part : {c.event, "-", c.fault}) {
    for (const char* character = part; *character != '\0'; ++character) {
      if (*character == '-') {
        upper = true;
        continue;
      }
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*character))) : *character;
      upper = false;
    }
  }
  return name;
}

// The alerts telmon-desktop-probe answer-alerts printed.
std::vector<Alert> alertsPrinted(const std::vector<std::string>& lines) {
  std::vector<Alert> alerts;
  for (const std::string& line : lines) {
    if (line.starts_with("alert \"") && line.ends_with("\":")) {
      alerts.push_back({line.substr(7, line.size() - 9), {}, {}});
    } else if (!alerts.empty() && line.starts_with("  ")) {
      alerts.back().labels.push_back(line.substr(2));
    } else if (!alerts.empty() && line == "(dismissed with OK)") {
      alerts.back().buttons.push_back("OK");
    }
  }
  return alerts;
}

class FaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  // The launcher, its alert answered through the bus as a user would. Once
  // the bus was killed the test's own connection is gone with it: a fresh
  // probe process, started after the kill, answers on the bus that replaced it.
  // A probe that meets the bus in between (libatspi aborts when it cannot
  // register) is followed by another while the launcher runs.
  LaunchOutcome launchThroughFault(const Home& home, const StandInProcess& standIn, bool busGoes) {
    const ChildProcess::Output output{.standardOutput = {}, .standardError = folder_.path() / "launcher.err"};
    if (!busGoes) return launch(probe_, home, {}, output);
    const auto started = std::chrono::steady_clock::now();
    ChildProcess launcher({TELMON_LAUNCHER_PATH}, {{"HOME", home.path().string()}}, {"TELMON_SIMULATED_DESKTOP"},
                          output);
    waitUntil(kLaunchTimeout, [&] {
      return !launcher.running() || std::ranges::count(standIn.logLines(), "fault: bus killed") > 0;
    });
    LaunchOutcome outcome;
    std::vector<std::filesystem::path> answers;
    std::optional<ChildProcess> answerer;
    const auto startAnswerer = [&] {
      answers.push_back(folder_.path() / ("answers." + std::to_string(answers.size())));
      answerer.emplace(std::vector<std::string>{TELMON_DESKTOP_PROBE_PATH, "answer-alerts",
                                                std::to_string(launcher.pid()), std::to_string(kLaunchTimeout.count())},
                       ChildProcess::Environment{}, std::vector<std::string>{},
                       ChildProcess::Output{.standardOutput = answers.back(), .standardError = {}});
    };
    startAnswerer();
    waitUntil(kLaunchTimeout, [&] {
      if (!launcher.running()) return true;
      if (!answerer->running()) startAnswerer();
      return false;
    });
    outcome.status = launcher.exitStatus();
    outcome.took = std::chrono::steady_clock::now() - started;
    waitUntil(kTimeout, [&] { return !answerer->running(); });
    for (const std::filesystem::path& file : answers) {
      std::ranges::move(alertsPrinted(readLines(file)), std::back_inserter(outcome.alerts));
    }
    return outcome;
  }

  std::vector<std::string> launcherErrors() const { return readLines(folder_.path() / "launcher.err"); }

  AtspiProbe probe_;
  TemporaryDirectory folder_;
};

TEST_P(FaultTest, EndsInOneHonestOutcome) {
  const FaultCase& c = GetParam();
  const std::string_view fault = c.fault;
  const bool busGoes = fault == "kill-bus";
  const Home home("editor", true);
  // Another program's window, on the desktop all along.
  const std::filesystem::path decoyLog = folder_.path() / "decoy.log";
  ChildProcess decoy({TELMON_DECOY_PATH, "--log", decoyLog.string(), "--listen-only"});
  ASSERT_TRUE(waitUntil(kTimeout, [&] { return !readLines(decoyLog).empty(); })) << "the decoy never showed";
  StandInProcess standIn(standInPath(), {"--console-delay", "300", "--fault", std::string(c.event) + ":" + c.fault});
  probe_.waitForMenuBar(standIn.pid(), kTimeout);

  const LaunchOutcome outcome = launchThroughFault(home, standIn, busGoes);

  const std::vector<std::string> log = standIn.logLines();
  ASSERT_TRUE(outcome.status.has_value()) << "the launcher did not end; " << ::testing::PrintToString(log);
  EXPECT_THAT(log, Contains(StartsWith("fault: "))) << "the fault never went off";
  const std::vector<std::string> errors = launcherErrors();
  switch (c.ends) {
    case Ends::CommandRuns:
      EXPECT_EQ(*outcome.status, 0) << ::testing::PrintToString(outcome.alerts);
      EXPECT_THAT(outcome.alerts, IsEmpty());
      EXPECT_THAT(submissions(standIn), ElementsAre("received: " + home.command(), "ran"));
      break;
    case Ends::Alert:
      EXPECT_EQ(*outcome.status, 1);
      EXPECT_THAT(outcome.alerts, ElementsAre(IsAlert(alertWith(c.sentence)))) << ::testing::PrintToString(log);
      EXPECT_THAT(submissions(standIn), IsEmpty());
      break;
    case Ends::StandardError:
      EXPECT_EQ(*outcome.status, 1);
      EXPECT_THAT(outcome.alerts, IsEmpty());
      // The alert's title and sentence on one line, once.
      EXPECT_EQ(std::ranges::count(errors, "Telmon Captions: " + std::string(c.sentence)), 1)
          << ::testing::PrintToString(errors);
      EXPECT_THAT(submissions(standIn), IsEmpty());
      break;
  }
  const milliseconds bound = kOverhead + kRoadPauses + c.waits;
  EXPECT_LT(outcome.took, bound) << "took "
                                 << std::chrono::duration_cast<milliseconds>(outcome.took).count() << " ms";
  // No sanitizer report, no crash of the launcher's own.
  EXPECT_THAT(errors, Not(Contains(::testing::HasSubstr("Sanitizer")))) << ::testing::PrintToString(errors);
  EXPECT_THAT(errors, Not(Contains(::testing::HasSubstr("runtime error")))) << ::testing::PrintToString(errors);
  // Nothing went anywhere but the command line.
  EXPECT_THAT(readLines(decoyLog), Not(Contains(StartsWith("key: "))));
  for (const std::string& line : log) {
    if (line.starts_with("text set: ")) {
      EXPECT_EQ(line, "text set: command-line");
    }
  }
  EXPECT_THAT(log, Not(Contains(StartsWith("dialog: "))));
  ::testing::Test::RecordProperty("took_ms",
                                  static_cast<int>(std::chrono::duration_cast<milliseconds>(outcome.took).count()));
}

// Every event of the closed-Console road, with every fault that can happen
// there (before the Console shows there is none to close or rename), and
// what the launch must end with, read off the real stack and judged: a key
// is never pressed while Resolve's keys could go elsewhere, and a fault after
// Return changes nothing (the command ran; the launcher reads nothing back).
std::vector<FaultCase> faultCases() {
  constexpr Ends kRuns = Ends::CommandRuns;
  constexpr Ends kAlert = Ends::Alert;
  constexpr Ends kStandardError = Ends::StandardError;
  // The launch reaches the Console and goes on with the focus and Return as
  // usual: a dialog in front of it is found when it is raised.
  const auto beforeTheText = [&](const char* event, bool consoleShown) {
    std::vector<FaultCase> rows{
        {event, "die", kAlert, facts::kResolveQuit},
        {event, "freeze", kAlert, facts::kResolveNotAnswering, kSilentPeer},
        {event, "kill-bus", kAlert, facts::kBusLost},
        {event, "kill-x-server", kStandardError, facts::kDisplayLost},
        {event, "modal-dialog", kAlert, facts::kResolveKeptWindowInFront, kActivationWait},
        {event, "focus-elsewhere", kRuns},
    };
    if (consoleShown) {
      // Gone before the launcher's looks find it: from where it stands, never opened.
      rows.push_back({event, "close-console", kAlert, sentences::kConsoleDidNotOpen, kConsoleLooks});
      rows.push_back({event, "rename-console", kRuns});
    }
    return rows;
  };
  std::vector<FaultCase> cases;
  for (const auto& [event, consoleShown] :
       {std::pair{"menu-shown", false}, {"console-chosen", false}, {"console-shown", true},
        {"command-line-focused", true}}) {
    const std::vector<FaultCase> rows = beforeTheText(event, consoleShown);
    cases.insert(cases.end(), rows.begin(), rows.end());
  }
  // The command is in the command line: the check right before Return sees
  // what changed, and nothing is pressed.
  cases.insert(cases.end(), {
      {"text-set", "die", kAlert, facts::kResolveQuit},
      {"text-set", "freeze", kAlert, facts::kResolveNotAnswering, kSilentPeer},
      {"text-set", "kill-bus", kAlert, facts::kBusLost},
      {"text-set", "kill-x-server", kStandardError, facts::kDisplayLost},
      {"text-set", "modal-dialog", kAlert, sentences::kConsoleLostFocus},
      {"text-set", "focus-elsewhere", kAlert, sentences::kConsoleLostFocus},
      {"text-set", "close-console", kAlert, sentences::kConsoleNoLongerOpen},
      {"text-set", "rename-console", kRuns},
  });
  for (const char* fault : {"die", "freeze", "kill-bus", "kill-x-server", "modal-dialog", "focus-elsewhere",
                            "close-console", "rename-console"}) {
    cases.push_back({"return-handled", fault, kRuns});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(faultCases()),
                         [](const auto& road) { return caseName(road.param); });

}  // namespace
}  // namespace telmon::e2e
