#include "stand_in_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "wait_until.hpp"

extern char** environ;

namespace telmon::e2e {

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "telmon-e2e.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream stream(file);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

StandInProcess::StandInProcess(const std::filesystem::path& executable, const std::vector<std::string>& options,
                               const Environment& environment)
    : logPath_(folder_.path() / "stand-in.log"), decoyLogPath_(folder_.path() / "decoy.log") {
  std::vector<std::string> arguments{executable.string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"--log", logPath_.string(), "--decoy-log", decoyLogPath_.string()});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const bool replaced = std::ranges::any_of(environment, [&](const auto& pair) {
      return variable.starts_with(pair.first + "=");
    });
    if (!replaced) variables.emplace_back(variable);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  const int error = posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data());
  if (error != 0) throw std::runtime_error("cannot start " + executable.string() + ": " + std::strerror(error));
}

StandInProcess::~StandInProcess() {
  if (!running()) return;
  ::kill(pid_, SIGCONT);  // a stopped process cannot act on SIGTERM
  ::kill(pid_, SIGTERM);
  if (!waitUntil(std::chrono::seconds(5), [&] { return !running(); })) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

bool StandInProcess::running() {
  if (exitStatus_) return false;
  int status = 0;
  const pid_t result = ::waitpid(pid_, &status, WNOHANG);
  if (result == pid_ || result < 0) {
    exitStatus_ = status;
    return false;
  }
  return true;
}

void StandInProcess::signal(int number) const { ::kill(pid_, number); }

bool StandInProcess::waitForLogLine(const std::string& line, std::chrono::milliseconds timeout) const {
  return waitUntil(timeout, [&] {
    const std::vector<std::string> lines = logLines();
    return std::ranges::find(lines, line) != lines.end();
  });
}

}  // namespace telmon::e2e
