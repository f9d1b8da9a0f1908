// The launcher's macOS main and adapter, run over the model of Apple's
// frameworks, against the same scenario files as the simulated launcher: the
// two executables must give the same status, the same standard output and
// the same journal. (Every whole launch of the other tests is compared the
// same way, one desktop at a time: support/macos_adapter_check.hpp.)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/program_run.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names
using ::testing::HasSubstr;
using ::testing::StartsWith;

ProgramRun run(const char* program, const std::optional<std::string>& scenario,
               const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{kProgramPath};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProgram(program, argv, scenario);
}

struct SameRunCase {
  const char* name;
  std::string scenario;
  std::vector<std::string> arguments;
};

class BothLaunchersTest : public ::testing::TestWithParam<SameRunCase> {};

TEST_P(BothLaunchersTest, EndTheSameWay) {
  const ProgramRun simulated = run(TELMON_LAUNCHER_PATH, GetParam().scenario, GetParam().arguments);
  const ProgramRun macos = run(TELMON_MACOS_MODEL_LAUNCHER, GetParam().scenario, GetParam().arguments);
  EXPECT_EQ(macos.status, simulated.status);
  EXPECT_EQ(macos.standardOutput, simulated.standardOutput);
  EXPECT_EQ(macos.standardError, simulated.standardError);
  // Not two empty runs: both got as far as the journal's last line.
  EXPECT_THAT(macos.standardError, HasSubstr("| exit " + std::to_string(simulated.status) + "\n"));
}

std::string example(const char* name) { return std::string(TELMON_EXAMPLES_DIR) + "/" + name; }

INSTANTIATE_TEST_SUITE_P(
    Examples, BothLaunchersTest,
    ::testing::Values(SameRunCase{"ConsoleClosed", example("console-closed.json"), {}},
                      SameRunCase{"ConsoleCloses", example("console-closes.json"), {}},
                      SameRunCase{"ConsoleOpen", example("console-open.json"), {}},
                      SameRunCase{"PluginWindowOpen", example("plugin-window-open.json"), {}},
                      SameRunCase{"DialogBeforeReturn", example("dialog-before-return.json"), {}},
                      SameRunCase{"ResolveNotRunning", example("resolve-not-running.json"), {}},
                      SameRunCase{"IgnoredArguments", example("console-open.json"), {"--Check", "-check", "x"}},
                      SameRunCase{"VersionProbe", example("console-closed.json"), {"--verbose", "--check"}},
                      SameRunCase{"VersionProbeLoadsNoScenario", "/nonexistent.json", {"--check"}}),
    CaseName());

// A scenario that cannot be used stops both the same way, before any call.
TEST(BothLaunchers, RefuseABadScenarioWithOneLine) {
  const std::string bad = temporaryFile("bad-macos-scenario") + ".json";
  std::ofstream(bad) << "{\"trusted\": 1}";
  for (const std::string& scenario : {bad, std::string("/nonexistent.json")}) {
    const ProgramRun simulated = run(TELMON_LAUNCHER_PATH, scenario, {});
    const ProgramRun macos = run(TELMON_MACOS_MODEL_LAUNCHER, scenario, {});
    EXPECT_EQ(macos.status, 2) << scenario;
    EXPECT_EQ(macos.standardError, simulated.standardError) << scenario;
    EXPECT_THAT(macos.standardError, StartsWith("telmon-captions-launcher: bad scenario " + scenario + ": "));
  }
  std::filesystem::remove(bad);
}

}  // namespace
}  // namespace telmon::testing
