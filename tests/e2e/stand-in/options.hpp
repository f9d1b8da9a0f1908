#pragma once
// The stand-in Resolve's command-line options: how it behaves in each test case.

#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace telmon::stand_in {

struct Options {
  std::chrono::milliseconds consoleDelay{200};  // between choosing "Console" and its window
  bool consoleNeverOpens = false;
  bool consoleOpen = false;  // the Console is open from the start
  std::optional<std::string> commandLineText;  // already in the Console's command line
  bool german = false;
  bool accessibility = true;  // false: never joins the accessibility bus
  bool decoyStealsFocus = false;
  std::string interfacePath;  // a description of Resolve's interface; empty: the stand-in's own
  std::string logPath;       // empty: no log
  std::string decoyLogPath;  // empty: the log's path followed by ".decoy"
};

struct OptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name; throws OptionError on anything it does not know.
Options parseOptions(std::span<const char* const> arguments);

inline constexpr const char* kUsage =
    "usage: resolve [--interface FILE] [--console-delay MS] [--console-never-opens] [--console-open]\n"
    "               [--command-line-text TEXT] [--german] [--accessibility on|off]\n"
    "               [--decoy-steals-focus] [--decoy-log FILE] [--log FILE]\n";

}  // namespace telmon::stand_in
