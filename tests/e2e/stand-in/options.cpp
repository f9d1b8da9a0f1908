#include "options.hpp"

#include <charconv>
#include <string_view>

namespace telmon::stand_in {
namespace {

std::chrono::milliseconds parseMilliseconds(std::string_view text) {
  long long value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
    throw OptionError("not a number of milliseconds: " + std::string(text));
  }
  return std::chrono::milliseconds(value);
}

bool parseSwitch(std::string_view text) {
  if (text == "on") return true;
  if (text == "off") return false;
  throw OptionError("expected on or off: " + std::string(text));
}

}  // namespace

Options parseOptions(std::span<const char* const> arguments) {
  Options options;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view name = arguments[index];
    const auto value = [&]() -> std::string_view {
      if (index + 1 >= arguments.size()) throw OptionError(std::string(name) + " needs a value");
      return arguments[++index];
    };
    if (name == "--console-delay") {
      options.consoleDelay = parseMilliseconds(value());
    } else if (name == "--console-never-opens") {
      options.consoleNeverOpens = true;
    } else if (name == "--console-open") {
      options.consoleOpen = true;
    } else if (name == "--command-line-text") {
      options.commandLineText = std::string(value());
    } else if (name == "--german") {
      options.german = true;
    } else if (name == "--accessibility") {
      options.accessibility = parseSwitch(value());
    } else if (name == "--decoy-steals-focus") {
      options.decoyStealsFocus = true;
    } else if (name == "--decoy-log") {
      options.decoyLogPath = value();
    } else if (name == "--interface") {
      options.interfacePath = value();
    } else if (name == "--log") {
      options.logPath = value();
    } else {
      throw OptionError("unknown option: " + std::string(name));
    }
  }
  if (options.decoyLogPath.empty() && !options.logPath.empty()) options.decoyLogPath = options.logPath + ".decoy";
  if (options.decoyStealsFocus && options.decoyLogPath.empty()) {
    throw OptionError("--decoy-steals-focus needs --decoy-log or --log");
  }
  return options;
}

}  // namespace telmon::stand_in
