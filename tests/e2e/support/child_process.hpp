#pragma once
// A program a test starts: spawned with the test's environment plus the
// case's own variables (and without the ones it removes), and ended when the
// object goes (SIGCONT and SIGTERM, then SIGKILL after a bounded wait), on
// every path.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace telmon::e2e {

class ChildProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;
  // Files the child's standard output and error go to; empty: the test's own.
  struct Output {
    std::filesystem::path standardOutput;
    std::filesystem::path standardError;
  };

  // arguments[0] is the program's path.
  ChildProcess(std::vector<std::string> arguments, const Environment& set = {},
               const std::vector<std::string>& unset = {}, const Output& output = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }
  bool running();
  void signal(int number) const;  // SIGSTOP, SIGCONT…
  // Its exit status once it has ended (128 + the signal that ended it), or nothing while it runs.
  std::optional<int> exitStatus();

 private:
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
};

}  // namespace telmon::e2e
