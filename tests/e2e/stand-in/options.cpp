/*
 * Turns the argument list into an Options value, or throws OptionError at the first argument it
 * can't accept. One loop matches each name and hands its value, where it takes one, to a small
 * parser for durations, switches or event and fault pairs. Two tables map the words of a fault
 * argument to enum values and also supply the lists in the error messages. Checks that involve
 * several options come after the loop, so the order of the arguments doesn't affect them.
 */
#include "options.hpp"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

namespace telmon::stand_in {
namespace {

// The whole text must be one number: from_chars stops at the first character it can't use, so
// "200ms" leaves `end` short of the text's end and is refused. Empty text and overflow come back
// as `error`; "-5" parses and needs the sign check.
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

// The array's size must match its entries: a larger one would add an entry with an empty name,
// which an empty word would then match.
constexpr std::array<std::pair<std::string_view, Event>, 6> kEvents{{
    {"menu-shown", Event::MenuShown},
    {"console-chosen", Event::ConsoleChosen},
    {"console-shown", Event::ConsoleShown},
    {"command-line-focused", Event::CommandLineFocused},
    {"text-set", Event::TextSet},
    {"return-handled", Event::ReturnHandled},
}};
constexpr std::array<std::pair<std::string_view, Fault>, 9> kFaults{{
    {"die", Fault::Die},
    {"freeze", Fault::Freeze},
    {"close-console", Fault::CloseConsole},
    {"modal-dialog", Fault::ModalDialog},
    {"rename-console", Fault::RenameConsole},
    {"focus-elsewhere", Fault::FocusElsewhere},
    {"reopen-menu", Fault::ReopenMenu},
    {"kill-bus", Fault::KillBus},
    {"kill-x-server", Fault::KillXServer},
}};

template <class Value, std::size_t Count>
std::optional<Value> named(const std::array<std::pair<std::string_view, Value>, Count>& table, std::string_view name) {
  for (const auto& [known, value] : table) {
    if (known == name) return value;
  }
  return std::nullopt;
}

template <class Value, std::size_t Count>
std::string namesOf(const std::array<std::pair<std::string_view, Value>, Count>& table) {
  std::string names;
  for (const auto& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.first);
  return names;
}

// Splits at the first colon: "text-set:die" gives TextSet and Die. Without a colon the whole text
// is the event name and the fault name is empty, which no table entry matches, so it throws.
FaultAt parseFault(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::string_view eventName = text.substr(0, colon);
  const std::string_view faultName = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  const std::optional<Event> event = named(kEvents, eventName);
  if (!event) throw OptionError("unknown event: " + std::string(eventName) + " (events: " + namesOf(kEvents) + ")");
  const std::optional<Fault> fault = named(kFaults, faultName);
  if (!fault) throw OptionError("unknown fault: " + std::string(faultName) + " (faults: " + namesOf(kFaults) + ")");
  return {*event, *fault};
}

}  // namespace

Options parseOptions(std::span<const char* const> arguments) {
  Options options;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view name = arguments[index];
    // Steps `index` onto the value, so the loop doesn't read it as an option next. It takes the
    // next argument whatever it looks like, even one starting with dashes.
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
    } else if (name == "--menu-stays-open") {
      options.menuStaysOpen = true;
    } else if (name == "--fault") {
      // Repeats add up here, in the order given; for other options with a value the last one wins.
      options.faults.push_back(parseFault(value()));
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
  // Must come before the check below, which then fails only when neither path was given.
  if (options.decoyLogPath.empty() && !options.logPath.empty()) options.decoyLogPath = options.logPath + ".decoy";
  if (options.decoyStealsFocus && options.decoyLogPath.empty()) {
    throw OptionError("--decoy-steals-focus needs --decoy-log or --log");
  }
  return options;
}

}  // namespace telmon::stand_in
