#pragma once
// One run of the stand-in Resolve for a test: started with the case's
// options, its log (and its decoy's) in a private folder, and ended when the
// object goes (SIGTERM, then SIGKILL after a bounded wait), on every path.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"

namespace telmon::e2e {

// A folder of its own under the temporary directory, removed with its contents.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<std::string> readLines(const std::filesystem::path& file);  // empty when there is no file

class StandInProcess {
 public:
  using Environment = ChildProcess::Environment;  // set in the child, on top of ours

  // Starts the executable with options, followed by --log and --decoy-log in a private folder.
  StandInProcess(const std::filesystem::path& executable, const std::vector<std::string>& options,
                 const Environment& environment = {});

  pid_t pid() const { return process_->pid(); }
  bool running() { return process_->running(); }
  void signal(int number) const { process_->signal(number); }  // SIGSTOP, SIGCONT…

  const std::filesystem::path& logPath() const { return logPath_; }
  std::vector<std::string> logLines() const { return readLines(logPath_); }
  std::vector<std::string> decoyLogLines() const { return readLines(decoyLogPath_); }
  // Waits until the log holds that exact line.
  bool waitForLogLine(const std::string& line, std::chrono::milliseconds timeout) const;

 private:
  TemporaryDirectory folder_;
  std::filesystem::path logPath_;
  std::filesystem::path decoyLogPath_;
  // Ended before its folder is removed.
  std::optional<ChildProcess> process_;
};

}  // namespace telmon::e2e
