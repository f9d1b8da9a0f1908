// Running a program on Linux and macOS: posix_spawn, its standard streams to files.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/program_run.hpp"

extern char** environ;

namespace telmon::testing {

namespace {

// Asks for '=' right after the name, so "DISPLAY" matches "DISPLAY=:0" but not "DISPLAYS=1". An
// equal prefix means the entry has at least `length` characters, so reading entry[length] stays
// within it.
bool starts(const char* entry, const char* name) {
  const std::size_t length = std::strlen(name);
  return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

}  // namespace

int currentProcessId() { return static_cast<int>(::getpid()); }

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::optional<std::string>& scenario) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The inherited value goes even when a scenario is given, so the entry added below is the one
    // the child finds.
    const bool dropped = starts(*entry, "TELMON_SIMULATED_DESKTOP") ||
                         (!scenario && (starts(*entry, "DISPLAY") || starts(*entry, "WAYLAND_DISPLAY")));
    if (!dropped) environment.emplace_back(*entry);
  }
  if (scenario) environment.push_back("TELMON_SIMULATED_DESKTOP=" + *scenario);
  // The list points into the strings' own buffers, so `texts` must outlive it and stay unchanged.
  // The closing null marks the end of the array for posix_spawn.
  auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
  };
  // A copy, because argv takes pointers to writable characters and `arguments` is const.
  std::vector<std::string> argumentTexts = arguments;
  std::vector<char*> argv = pointers(argumentTexts);
  std::vector<char*> envp = pointers(environment);

  const std::string out = temporaryFile("program.out");
  const std::string err = temporaryFile("program.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  // posix_spawn returns the error number itself, which is why strerror gets `spawned` and not
  // errno.
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  if (spawned != 0) {
    run.standardError = "cannot start " + program + ": " + std::strerror(spawned);
    return run;
  }
  int raw = 0;
  // A signal can interrupt the wait before the child ends; EINTR means wait again.
  while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
  }
  // exit(3) gives 3; a child ended by a signal gives -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.standardOutput = readWholeFile(out);
  run.standardError = readWholeFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace telmon::testing
