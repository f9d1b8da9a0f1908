// The process entry: the version probe, the single launch, the failure alert
// and the exit status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform/macos/macos_facts.hpp"
#include "automation/sentences.hpp"
#include "shell/run_launcher.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The output is compared as a whole, newline included, so a change of the version or wording in
// the launcher has to be made here as well.
constexpr const char* kVersionOutput = "Telmon Captions native launcher 1.2.1\n";

// Without permission a real launch ends early with status 1 and an alert, while the probe must
// still exit with 0. That contrast lets one desktop tell the two roads apart.
Desktop untrustedWithoutResolve() {
  Desktop desktop;
  desktop.trusted = false;
  return desktop;
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  bool isProbe;
};

class ArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// Both roads set the activation policy first. After it a probe makes no further platform call, so
// its whole journal is one line, while a launch goes on to ask for permission and is refused.
TEST_P(ArgumentsTest, OnlyTheExactArgumentAnywhereAsksForTheVersion) {
  const LaunchRun run = runLauncher(untrustedWithoutResolve(), GetParam().arguments);
  // Stops the test here if nothing was recorded, since front() on an empty vector is undefined.
  ASSERT_FALSE(run.journal.empty());
  EXPECT_EQ(run.journal.front().text, "activation-policy accessory") << "the policy is set before anything else";
  if (GetParam().isProbe) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardOutput, kVersionOutput);
    EXPECT_THAT(allLines(run.journal), ElementsAre("activation-policy accessory")) << "no launch, no alert";
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.standardOutput, IsEmpty());
    EXPECT_THAT(linesOf(run.journal, {Call::Trusted, Call::Alert}),
                ElementsAre("trusted? no", alertLine(platform::macos::kNoPermission)));
  }
  EXPECT_EQ(run.liveObjects, 0);
}

// An argument counts only if all of it equals the probe, so "--check=1" and "/bin/--check" do not.
// The program path is compared like the rest, which is why "--check" alone at index 0 is a probe.
// Giving it twice still prints the version once.
INSTANTIATE_TEST_SUITE_P(
    Probe, ArgumentsTest,
    ::testing::Values(ArgumentCase{"Alone", {kProgramPath, "--check"}, true},
                      ArgumentCase{"First", {kProgramPath, "--check", "-psn_0_1234", "x"}, true},
                      ArgumentCase{"Middle", {kProgramPath, "a", "--check", "b"}, true},
                      ArgumentCase{"Last", {kProgramPath, "--verbose", "--check"}, true},
                      ArgumentCase{"Twice", {kProgramPath, "--check", "--check"}, true},
                      ArgumentCase{"AsProgramPath", {"--check"}, true},
                      ArgumentCase{"NoArguments", {kProgramPath}, false},
                      ArgumentCase{"UpperCase", {kProgramPath, "--CHECK"}, false},
                      ArgumentCase{"WithValue", {kProgramPath, "--check=1"}, false},
                      ArgumentCase{"OneDash", {kProgramPath, "-check"}, false},
                      ArgumentCase{"TrailingBlank", {kProgramPath, "--check "}, false},
                      ArgumentCase{"PathEndingInProbe", {"/bin/--check"}, false}),
    CaseName());

// Activation of the launcher itself belongs to the failure alert, so a successful run must show
// neither call.
TEST(EntryPoint, SuccessfulLaunchExitsZeroAndPrintsNothing) {
  for (const Desktop& desktop : {resolveDesktop(), resolveDesktopWithConsoleOpen()}) {
    const LaunchRun run = runLauncher(desktop);
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.standardOutput, IsEmpty());
    EXPECT_THAT(linesOf(run.journal, {Call::Alert, Call::Activate}), IsEmpty());
  }
}

TEST(EntryPoint, FailureShowsOneAlertInFrontThenExitsOne) {
  Desktop desktop = resolveDesktop();
  // Takes away the last record, which leaves the launcher no Resolve to find, as the alert
  // expected below shows.
  desktop.runningApplications.pop_back();
  const LaunchRun run = runLauncher(desktop);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.standardOutput, IsEmpty());
  // Activation comes right before the alert, and the alert is the last call.
  const std::vector<std::string> lines = allLines(run.journal);
  // Guards the index below: size() is unsigned, so size() - 2 on a shorter list would wrap round
  // to a huge number.
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[lines.size() - 2], "activate ignoring other apps");
  EXPECT_EQ(lines.back(), alertLine(automation::sentences::kResolveNotRunning));
  EXPECT_EQ(linesOf(run.journal, {Call::Alert}).size(), 1U);
}

// A desktop whose accessibility service breaks down in the middle of the
// menu path, with an error of its own rather than a LaunchError.
class BreakingDesktop : public simulated::SimulatedPlatform {
 public:
  using SimulatedPlatform::SimulatedPlatform;
  // Only AXPress breaks; other actions, such as AXRaise, still get the simulated answer.
  platform::ResultCode performAction(platform::RawRef element, std::string_view action) override {
    if (action == "AXPress") throw std::runtime_error("The accessibility service stopped answering.");
    return SimulatedPlatform::performAction(element, action);
  }
};

// The shell function is called directly because the helper used elsewhere takes a Desktop, and
// here the platform itself has to be the overriding class. The exception must not leave
// runLauncher: its what() text becomes the alert and the status is 1.
TEST(EntryPoint, OtherFailureShowsItsOwnDescriptionAndReleasesEverything) {
  BreakingDesktop platform(resolveDesktop());
  std::ostringstream output;
  const std::vector<std::string> arguments{kProgramPath};
  EXPECT_EQ(shell::runLauncher(platform, arguments, output), 1);
  EXPECT_THAT(linesOf(platform.journal(), {Call::Alert}),
              ElementsAre(alertLine("The accessibility service stopped answering.")));
  // The exception passes through code that holds elements in the middle of the menu path, so 0
  // here shows that they are released during unwinding as well.
  EXPECT_EQ(platform.liveObjects(), 0);
}

}  // namespace
}  // namespace telmon::testing
