// scripts/install-packages.sh when another package manager holds a lock: it
// says so, waits (bounded) and then runs apt-get with apt's own lock timeout.
// apt-get and dpkg-query are stand-ins that only record their arguments; apt's
// configuration (APT_CONFIG) puts the locks in a directory of the test's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content, fs::perms permissions = fs::perms::owner_read |
                                                                                        fs::perms::owner_write) {
  std::ofstream(path, std::ios::binary) << content;
  fs::permissions(path, permissions);
}

std::vector<std::string> linesOfFile(const fs::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A machine of the test's own: apt's lock directories, stand-in tools, and a
// write lock on one of the locks, held by this process like another package
// manager would hold it.
class LockedMachine {
 public:
  explicit LockedMachine(const std::string& heldLock)
      : root_(fs::path(::testing::TempDir()) / ("apt-locks-" + std::to_string(::getpid()) + "-" + std::to_string(++made_))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "lists");
    fs::create_directories(root_ / "dpkg");
    fs::create_directories(root_ / "bin");
    for (const char* lock : {"lists/lock", "dpkg/lock-frontend", "dpkg/lock"}) writeFile(root_ / lock, "");
    writeFile(root_ / "apt.conf",
              "Dir::State::Lists \"" + (root_ / "lists").string() + "/\";\nDir::State::status \"" +
                  (root_ / "dpkg" / "status").string() + "\";\n");
    const auto executable = fs::perms::owner_all;
    writeFile(root_ / "bin" / "apt-get", "#!/bin/sh\nprintf '%s\\n' \"$*\" >>\"" + log().string() + "\"\n", executable);
    writeFile(root_ / "bin" / "dpkg-query", "#!/bin/sh\nexit 1\n", executable);

    lockDescriptor_ = ::open((root_ / heldLock).c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (lockDescriptor_ < 0 || ::fcntl(lockDescriptor_, F_SETLK, &whole) != 0) ADD_FAILURE() << "cannot lock " << heldLock;
  }
  ~LockedMachine() {
    release();
    fs::remove_all(root_);
  }
  LockedMachine(const LockedMachine&) = delete;
  LockedMachine& operator=(const LockedMachine&) = delete;

  void release() {
    if (lockDescriptor_ >= 0) ::close(lockDescriptor_);
    lockDescriptor_ = -1;
  }

  // The script, started with its standard output and error on one pipe.
  FILE* start(int timeoutSeconds) const {
    const std::string command = "env PATH='" + (root_ / "bin").string() + ":'\"$PATH\" APT_CONFIG='" +
                                (root_ / "apt.conf").string() + "' TELMON_APT_LOCK_TIMEOUT=" +
                                std::to_string(timeoutSeconds) + " bash '" + TELMON_INSTALL_SCRIPT +
                                "' some-package 2>&1";
    return ::popen(command.c_str(), "r");
  }

  [[nodiscard]] fs::path log() const { return root_ / "apt-get.log"; }

 private:
  static inline int made_ = 0;
  fs::path root_;
  int lockDescriptor_ = -1;
};

// The next line of the script's output, or nothing once it has ended.
std::optional<std::string> nextLine(FILE* output) {
  std::string line;
  for (int c = std::fgetc(output); c != EOF; c = std::fgetc(output)) {
    if (c == '\n') return line;
    line.push_back(static_cast<char>(c));
  }
  if (line.empty()) return std::nullopt;
  return line;
}

int exitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

struct LockCase {
  const char* name;
  const char* lock;
};

class HeldLockTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(HeldLockTest, SaysItWaitsThenRunsAptGetWithItsLockTimeout) {
  LockedMachine machine(GetParam().lock);
  FILE* output = machine.start(60);
  ASSERT_NE(output, nullptr);
  std::vector<std::string> before;
  std::optional<std::string> line;
  // Until the script says it waits; if it never does, it ends and the pipe closes.
  while ((line = nextLine(output)) && line->find("waiting") == std::string::npos) before.push_back(*line);
  ASSERT_TRUE(line) << "it never said it waits; it printed: " << ::testing::PrintToString(before);
  EXPECT_THAT(*line, HasSubstr(GetParam().lock));
  EXPECT_THAT(*line, HasSubstr("at most 60 s"));
  EXPECT_FALSE(fs::exists(machine.log())) << "apt-get ran while the lock was held";

  machine.release();
  while (nextLine(output)) {
  }
  EXPECT_EQ(exitStatus(::pclose(output)), 0);
  EXPECT_THAT(linesOfFile(machine.log()),
              ElementsAre("-o DPkg::Lock::Timeout=60 update -qq",
                          "-o DPkg::Lock::Timeout=60 install -y -qq --no-install-recommends some-package"));
}

INSTANTIATE_TEST_SUITE_P(Locks, HeldLockTest,
                         ::testing::Values(LockCase{"PackageLists", "lists/lock"},
                                           LockCase{"DpkgFrontEnd", "dpkg/lock-frontend"},
                                           LockCase{"Dpkg", "dpkg/lock"}),
                         CaseName());

TEST(HeldLock, WaitIsBoundedAndEndsInOneClearLine) {
  LockedMachine machine("dpkg/lock-frontend");
  FILE* output = machine.start(1);
  ASSERT_NE(output, nullptr);
  std::vector<std::string> lines;
  while (const auto line = nextLine(output)) lines.push_back(*line);
  EXPECT_NE(exitStatus(::pclose(output)), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), HasSubstr("still locked after 1 s"));
  EXPECT_FALSE(fs::exists(machine.log())) << "apt-get ran while the lock was held";
}

TEST(HeldLock, NoLockHeldRunsAptGetAtOnceWithItsLockTimeout) {
  LockedMachine machine("dpkg/lock");
  machine.release();
  FILE* output = machine.start(60);
  ASSERT_NE(output, nullptr);
  std::vector<std::string> lines;
  while (const auto line = nextLine(output)) lines.push_back(*line);
  EXPECT_EQ(exitStatus(::pclose(output)), 0);
  EXPECT_THAT(lines, ElementsAre("installing: some-package"));
  EXPECT_THAT(linesOfFile(machine.log()),
              ElementsAre("-o DPkg::Lock::Timeout=60 update -qq",
                          "-o DPkg::Lock::Timeout=60 install -y -qq --no-install-recommends some-package"));
}

}  // namespace
}  // namespace telmon::testing
