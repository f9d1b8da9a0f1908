// The running processes, and whether one still runs, read from a /proc made for the test.

#include "platform/linux/session/process_state.hpp"
#include "platform/linux/session/processes.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace telmon::platform::linux_desktop {
namespace {

namespace fs = std::filesystem;

// The tests build a small process tree in the temporary directory, one folder per process, and
// pass its root to the functions that list, reorder and probe processes. The fixture starts each
// test with an empty root and removes it afterwards. A folder has to be added before its environ
// or stat file is written, since writing a file does not create it. A few checks read the real
// /proc instead, and a table at the end covers executable names without touching the disk.
class FakeProc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps test programs running at the same time apart, and the test's name keeps the
    // tests of one program apart.
    root_ = fs::temp_directory_path() / ("telmon-proc-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left this folder behind; an exe link still in it would make
    // create_symlink throw.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A process whose exe link points at `executable` (none: no link, as for a
  // kernel thread).
  void addProcess(const std::string& name, const std::string& executable) {
    fs::create_directories(root_ / name);
    // The target need not exist, so these paths work on a machine without those programs.
    if (!executable.empty()) fs::create_symlink(executable, root_ / name / "exe");
  }

  // Takes a view rather than a C string, because the block holds NUL bytes between its entries.
  void setEnvironment(const std::string& name, std::string_view block) {
    std::ofstream(root_ / name / "environ", std::ios::binary) << block;
  }

  fs::path root_;
};

// The pids are added out of order and chosen so that sorting by text would show: as text they run
// 10, 100, 2, 9, as numbers 2, 9, 10, 100.
TEST_F(FakeProc, ListsTheUsersProcessesInNumericPidOrder) {
  addProcess("10", "/opt/resolve/bin/resolve");
  addProcess("9", "/usr/bin/bash");
  addProcess("100", "/usr/lib/xorg/Xorg");
  addProcess("2", "/sbin/init");
  const std::vector<ProcessRecord> processes = processesOf(root_, ::geteuid());
  ASSERT_EQ(processes.size(), 4U);
  EXPECT_EQ(processes[0].pid, 2);
  EXPECT_EQ(processes[1].pid, 9);
  EXPECT_EQ(processes[2].pid, 10);
  EXPECT_EQ(processes[2].executableName, "resolve");
  EXPECT_EQ(processes[3].pid, 100);
  EXPECT_EQ(processes[3].executableName, "Xorg");
}

// The folders self, 7x, -3 and 0 do have an exe link, so only their names can rule them out; 12
// has a valid name and fails for want of the link.
TEST_F(FakeProc, LeavesOutWhatIsNoProcessOrHasNoReadableExecutable) {
  addProcess("self", "/usr/bin/telmon");  // /proc's own links and files
  addProcess("7x", "/usr/bin/resolve");
  addProcess("-3", "/usr/bin/resolve");
  addProcess("0", "/usr/bin/resolve");
  addProcess("12", "");  // a kernel thread: no executable
  addProcess("13", "/opt/resolve/bin/resolve");
  std::filesystem::create_directories(root_ / "sys");
  const std::vector<ProcessRecord> processes = processesOf(root_, ::geteuid());
  ASSERT_EQ(processes.size(), 1U);
  EXPECT_EQ(processes[0].pid, 13);
}

TEST_F(FakeProc, ListsNoProcessOfAnotherUser) {
  addProcess("10", "/opt/resolve/bin/resolve");
  // The folders belong to the user running the test, so the next user id owns none of them.
  EXPECT_TRUE(processesOf(root_, ::geteuid() + 1).empty());
}

TEST_F(FakeProc, AResolveOnTheLaunchersDisplayComesFirstElseTheOrderStays) {
  using namespace std::string_view_literals;
  addProcess("5", "/opt/resolve/bin/resolve");  // another session's, on :1
  addProcess("6", "/opt/resolve/bin/resolve");  // without an environment to read
  addProcess("7", "/usr/bin/bash");              // on :0, but no Resolve
  addProcess("8", "/opt/resolve/bin/resolve");  // on :0
  addProcess("9", "/opt/resolve/bin/resolve");  // on :0 as well
  setEnvironment("5", "DISPLAY=:1\0"sv);
  setEnvironment("7", "DISPLAY=:0\0"sv);
  // The sv suffix keeps the length past the first NUL; as a plain C string this block would end
  // after HOME=/h and lose its DISPLAY.
  setEnvironment("8", "HOME=/h\0DISPLAY=:0.0\0"sv);
  setEnvironment("9", "DISPLAY=:0\0"sv);
  constexpr std::string_view names[] = {"resolve"};
  const auto order = [&](std::string_view display) {
    // Listed afresh on each call, so that one reordering cannot carry over into the next
    // expectation.
    std::vector<ProcessRecord> processes = processesOf(root_, ::geteuid());
    preferProcessesOnDisplay(processes, names, root_, display);
    std::vector<ProcessId> pids;
    for (const ProcessRecord& process : processes) pids.push_back(process.pid);
    return pids;
  };
  // From 5, 6, 7, 8, 9 the matches 8 and 9 move to the front, 8 because :0.0 is screen 0 of
  // display :0. The rest keep their order, 7 among them, since bash is not in names.
  EXPECT_EQ(order(":0"), (std::vector<ProcessId>{8, 9, 5, 6, 7}));
  EXPECT_EQ(order(":1"), (std::vector<ProcessId>{5, 6, 7, 8, 9}));
  EXPECT_EQ(order(":2"), (std::vector<ProcessId>{5, 6, 7, 8, 9})) << "none on it: the lowest pid first, as before";
  // An empty display matches nothing, not even process 6, which has no environment.
  EXPECT_EQ(order(""), (std::vector<ProcessId>{5, 6, 7, 8, 9}));
}

// The state after the command's closing parenthesis decides; the command
// itself may hold anything, parentheses and a state letter included.
TEST_F(FakeProc, ALiveProcessIsOneWithAStatThatIsNotOfAnEndedProcess) {
  const std::vector<std::pair<std::string, bool>> stats{
      {"41 (resolve) S 1 41 41 0 -1", true},
      {"42 (resolve) R 1 42 42 0 -1", true},
      {"43 (resolve) T 1 43 43 0 -1", true},  // stopped, not ended
      {"44 (resolve) Z 1 44 44 0 -1", false},
      {"45 (resolve) X 1 45 45 0 -1", false},
      {"46 (a) Z (b) S 1 46 46 0 -1", true},
      {"47 (a) S (b) Z 1 47 47 0 -1", false},
      {"48 (resolve)", false},  // cut short
      {"", false},
  };
  for (const auto& [stat, lives] : stats) {
    // The folder is named by the first two characters of the line, so the pids in this table must
    // keep two digits; the empty line goes under 49.
    const std::string pid = stat.empty() ? "49" : stat.substr(0, 2);
    // Added without an exe link, so the answer has to come from the stat file.
    addProcess(pid, "");
    std::ofstream(root_ / pid / "stat") << stat << '\n';
    EXPECT_EQ(processLives(root_, std::stoi(pid)), lives) << stat;
  }
  EXPECT_FALSE(processLives(root_, 50)) << "no entry";
  EXPECT_TRUE(processLives("/proc", ::getpid()));
}

// A root that cannot be opened gives an empty list, not an exception.
TEST(Proc, AMissingProcFolderListsNothing) {
  EXPECT_TRUE(processesOf("/nonexistent/telmon-proc", ::geteuid()).empty());
}

TEST(Proc, ThisProcessIsListedUnderItsExecutablesName) {
  const std::vector<ProcessRecord> processes = processesOf("/proc", ::geteuid());
  const auto self = std::ranges::find(processes, ::getpid(), &ProcessRecord::pid);
  ASSERT_NE(self, processes.end());
  // The expected name is read from the link itself, so the test does not depend on what its
  // program is called.
  EXPECT_EQ(self->executableName, fs::read_symlink("/proc/self/exe").filename().string());
}

struct NameCase {
  const char* target;
  const char* name;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.target; }

class ExecutableNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExecutableNameTest, IsTheFileNameOfTheTarget) {
  EXPECT_EQ(executableName(GetParam().target), GetParam().name);
}

// Only the folder and the deleted mark are cut off: an extension and a space inside the name stay,
// and a target without a slash is returned whole.
INSTANTIATE_TEST_SUITE_P(Table, ExecutableNameTest,
                         ::testing::Values(NameCase{"/opt/resolve/bin/resolve", "resolve"},
                                           // Replaced on disk by an update while running.
                                           NameCase{"/opt/resolve/bin/resolve (deleted)", "resolve"},
                                           NameCase{"/opt/resolve/bin/resolve.bin", "resolve.bin"},
                                           NameCase{"/opt/my resolve/bin/Resolve Studio", "Resolve Studio"},
                                           NameCase{"resolve", "resolve"}));

}  // namespace
}  // namespace telmon::platform::linux_desktop
