// The Linux launcher's desktop module: loaded from beside the executable for
// a launch only. A launcher whose module is missing or broken says so on
// standard error and exits 1; the version probe never needs it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/linux_facts.hpp"
#include "support/program_run.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

namespace fs = std::filesystem;
using testing::PrintTo;  // table cases print as their names
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kModule = "libtelmon-linux-desktop.so";

struct ModuleCase {
  const char* name;
  // What stands beside the copied launcher under the module's name.
  std::function<void(const fs::path& module)> place;
  std::vector<std::string> arguments;
  int status;
  std::string standardOutput;
  // Empty: nothing on standard error. Else its first line, and a word of the loader's reason on the second.
  std::string firstErrorLine;
  std::string reason;
};

void nothing(const fs::path&) {}
// Longer than an ELF header, so that the loader reads it as one.
void notALibrary(const fs::path& module) { std::ofstream(module) << std::string(256, '#') << '\n'; }
void libraryWithoutTheEntry(const fs::path& module) { fs::copy_file(TELMON_NOT_A_DESKTOP_MODULE, module); }
void theBuiltModule(const fs::path& module) { fs::copy_file(TELMON_DESKTOP_MODULE, module); }
void moduleWithoutItsLibrary(const fs::path& module) { fs::copy_file(TELMON_MODULE_WITH_MISSING_DEPENDENCY, module); }

class DesktopModuleTest : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(DesktopModuleTest, LauncherCopiedBesideIt) {
  const fs::path folder = temporaryFile("launcher-alone");
  fs::create_directories(folder);
  const fs::path launcher = folder / "telmon-captions-launcher";
  fs::copy_file(TELMON_LAUNCHER_PATH, launcher);
  GetParam().place(folder / kModule);
  std::vector<std::string> arguments{launcher.string()};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());

  // No scenario and no display: the real desktop, where there is none.
  const ProgramRun run = runProgram(launcher.string(), arguments, std::nullopt);
  fs::remove_all(folder);

  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.standardOutput, GetParam().standardOutput);
  if (GetParam().firstErrorLine.empty()) {
    EXPECT_EQ(run.standardError, "");
  } else {
    const std::size_t lineEnd = run.standardError.find('\n');
    EXPECT_EQ(run.standardError.substr(0, lineEnd), GetParam().firstErrorLine);
    EXPECT_THAT(run.standardError.substr(lineEnd + 1), StartsWith("  "));
    EXPECT_THAT(run.standardError.substr(lineEnd + 1), HasSubstr(GetParam().reason));
  }
}

const std::string kUnavailable(platform::linux_desktop::kDesktopModuleUnavailable);
const std::string kLibraryMissing(platform::linux_desktop::kDesktopLibraryMissing);
const std::string kNoDisplayLine = std::string(platform::linux_desktop::kNoDisplay) + "\n";

INSTANTIATE_TEST_SUITE_P(
    Module, DesktopModuleTest,
    ::testing::Values(
        ModuleCase{"MissingLaunch", nothing, {}, 1, "", kUnavailable, kModule},
        ModuleCase{"NotALibraryLaunch", notALibrary, {}, 1, "", kUnavailable, "invalid ELF header"},
        ModuleCase{"WithoutTheEntryLaunch", libraryWithoutTheEntry, {}, 1, "", kUnavailable,
                   "telmon_run_on_linux_desktop"},
        // Reinstalling would not help: the sentence says what would, the loader's reason names the library.
        ModuleCase{"LibraryMissingLaunch", moduleWithoutItsLibrary, {}, 1, "", kLibraryMissing,
                   TELMON_TEST_DEPENDENCY_NAME},
        ModuleCase{"MissingVersionProbe", nothing, {"--check"}, 0, "Telmon Captions native launcher 1.2.1\n", "", ""},
        ModuleCase{"NotALibraryVersionProbe", notALibrary, {"--check"}, 0, "Telmon Captions native launcher 1.2.1\n",
                   "", ""}),
    CaseName());

// The module copied along: the launch runs in it, and without a display
// ends with that sentence, as the launcher in the build folder does.
TEST(DesktopModule, CopiedAlongTheLaunchRunsInIt) {
  const fs::path folder = temporaryFile("launcher-with-module");
  fs::create_directories(folder);
  const fs::path launcher = folder / "telmon-captions-launcher";
  fs::copy_file(TELMON_LAUNCHER_PATH, launcher);
  theBuiltModule(folder / kModule);
  const ProgramRun run = runProgram(launcher.string(), {launcher.string()}, std::nullopt);
  fs::remove_all(folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, kNoDisplayLine);
}

}  // namespace
}  // namespace telmon::testing
