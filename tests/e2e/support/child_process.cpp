/*
 * Runs a program for as long as an object lives. The constructor builds the child's environment,
 * arguments and output redirections, then spawns it; these helpers are needed only until
 * posix_spawn returns. From then on exitStatus() polls and reaps the child and keeps the result,
 * running() is read from it, and the destructor polls through both before it resorts to SIGKILL.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "wait_until.hpp"

extern char** environ;

namespace telmon::e2e {

namespace {

// This process's environment, less what is unset or set anew, plus what is set.
std::vector<std::string> environmentFor(const ChildProcess::Environment& set, const std::vector<std::string>& unset) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    // The "=" keeps a name from matching a longer one: PATH drops PATH=/bin but not PATH_EXTRA=1.
    const auto named = [&](const std::string& name) { return variable.starts_with(name + "="); };
    const bool dropped = std::ranges::any_of(unset, named) ||
                         std::ranges::any_of(set, [&](const auto& pair) { return named(pair.first); });
    if (!dropped) variables.emplace_back(variable);
  }
  // Added without a look at unset, so a name in both lists ends up set.
  for (const auto& [name, value] : set) variables.push_back(name + "=" + value);
  return variables;
}

// The pointers borrow from strings, which must outlive the result and stay unchanged; exec needs
// the closing null.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& string : strings) pointers.push_back(string.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What the child's descriptors are made at its start: the files of Output.
class FileActions {
 public:
  explicit FileActions(const ChildProcess::Output& output) {
    posix_spawn_file_actions_init(&actions_);
    redirect(STDOUT_FILENO, output.standardOutput);
    redirect(STDERR_FILENO, output.standardError);
  }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  void redirect(int descriptor, const std::filesystem::path& file) {
    // With no action added, the child inherits the descriptor.
    if (file.empty()) return;
    // O_APPEND lets both descriptors name one file without overwriting each other.
    posix_spawn_file_actions_addopen(&actions_, descriptor, file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  posix_spawn_file_actions_t actions_{};
};

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments, const Environment& set,
                           const std::vector<std::string>& unset, const Output& output) {
  std::vector<std::string> variables = environmentFor(set, unset);
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(variables);
  const FileActions actions(output);
  // The path is used as given, without a search in PATH. Failure comes back as the return value,
  // not in errno.
  const int error = posix_spawn(&pid_, argv[0], actions.get(), nullptr, argv.data(), envp.data());
  if (error != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
}

ChildProcess::~ChildProcess() {
  if (!running()) return;
  ::kill(pid_, SIGCONT);  // a stopped process cannot act on SIGTERM
  ::kill(pid_, SIGTERM);
  // Polling also reaps, so a child that ends in time needs no further wait.
  if (!waitUntil(std::chrono::seconds(5), [&] { return !running(); })) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

bool ChildProcess::running() { return !exitStatus().has_value(); }

std::optional<int> ChildProcess::exitStatus() {
  // A child can be reaped only once, so a later waitpid would lose its status.
  if (exitStatus_) return exitStatus_;
  int status = 0;
  const pid_t result = ::waitpid(pid_, &status, WNOHANG);
  if (result == pid_) {
    // Exit code 3 reads as 3, death by SIGKILL (9) as 137. While the child runs waitpid gives 0,
    // and nothing is stored.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else if (result < 0) {
    exitStatus_ = -1;  // not our child any more: nothing left to wait for
  }
  return exitStatus_;
}

void ChildProcess::signal(int number) const { ::kill(pid_, number); }

}  // namespace telmon::e2e
