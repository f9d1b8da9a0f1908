/*
 * Runs a child process whose two logs lie in a fresh temporary folder, and polls one of them for
 * an expected line. The folder must exist before the log paths are formed, and both paths before
 * the process starts, since they are passed to it as arguments. Waiting reads the log file again
 * on each poll.
 */
#include "stand_in_process.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "wait_until.hpp"

namespace telmon::e2e {

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "telmon-e2e.XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error_code, remove_all reports a failure there instead of throwing out of the
  // destructor.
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
  process_.emplace(std::move(arguments), environment);
}

bool StandInProcess::waitForLogLine(const std::string& line, std::chrono::milliseconds timeout) const {
  return waitUntil(timeout, [&] {
    // A line logged before the call counts too, as the whole file is searched.
    const std::vector<std::string> lines = logLines();
    return std::ranges::find(lines, line) != lines.end();
  });
}

}  // namespace telmon::e2e
