#pragma once
// The stand-in's log, which the tests read: one line per event, written
// through at once, so that a test sees each line as soon as it happened.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace telmon::stand_in {

class EventLog {
 public:
  explicit EventLog(const std::string& path);  // an empty path: nothing is written
  void write(std::string_view line);

 private:
  struct Close {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Close> file_;
};

}  // namespace telmon::stand_in
