/*
 * Appends each line to a file and flushes it at once, keeping what the file already held; with an
 * empty path no file is opened and write does nothing.
 */
#include "event_log.hpp"

#include <stdexcept>

namespace telmon::stand_in {

EventLog::EventLog(const std::string& path) {
  if (path.empty()) return;
  file_.reset(std::fopen(path.c_str(), "a"));
  if (!file_) throw std::runtime_error("cannot open the log " + path);
}

void EventLog::write(std::string_view line) {
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_.get());
  std::fputc('\n', file_.get());
  std::fflush(file_.get());
}

}  // namespace telmon::stand_in
