#pragma once
// The stand-in Resolve's command-line options: how it behaves in each test case.

#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace telmon::stand_in {

// Something that happens in the stand-in during a launch, which a fault can
// be keyed to (`--fault EVENT:FAULT`).
// Each one happens only after the stand-in is ready: its own setting up
// (an open Console, the focus in it) sets nothing off.
enum class Event {
  MenuShown,           // a menu of a menu bar opened
  ConsoleChosen,       // the menu item that opens the Console was pressed
  ConsoleShown,        // the Console window was shown
  CommandLineFocused,  // the Console's command line got the keyboard focus
  TextSet,             // another program set the text of an editor that takes text
  ReturnHandled,       // Return in the command line: the line was taken and run
};

// What goes wrong at that event, once, the first time it happens.
enum class Fault {
  Die,             // the process ends at once (SIGKILL to itself)
  Freeze,          // stops handling anything for kFreeze, then goes on
  CloseConsole,    // the Console window closes
  ModalDialog,     // an application-modal dialog opens over the Console
  RenameConsole,   // the Console window takes another title
  FocusElsewhere,  // the keyboard focus moves to the main window
  ReopenMenu,      // the menu holding the item that opens the Console opens again
  KillBus,         // the accessibility bus's daemon is killed (TELMON_SESSION_A11Y_BUS_PID)
  KillXServer,     // the X server is killed (TELMON_SESSION_X_SERVER_PID)
};

// Longer than any one wait of the launcher for an answer (3 s), so that a
// freeze is a Resolve that does not answer, not one that answers late.
inline constexpr std::chrono::milliseconds kFreeze{5000};

struct FaultAt {
  Event event;
  Fault fault;
  friend bool operator==(const FaultAt&, const FaultAt&) = default;
};

struct Options {
  std::chrono::milliseconds consoleDelay{200};  // between choosing "Console" and its window
  bool consoleNeverOpens = false;
  bool consoleOpen = false;  // the Console is open from the start
  std::optional<std::string> commandLineText;  // already in the Console's command line
  bool german = false;
  bool accessibility = true;  // false: never joins the accessibility bus
  bool decoyStealsFocus = false;
  // After "Console" is chosen its menu stays open until it is hidden (Escape,
  // or its menu-bar item's ShowMenu): nothing else closes it, as in a Qt
  // where nothing closes a popup whose item was triggered.
  bool menuStaysOpen = false;
  std::vector<FaultAt> faults;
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
    "               [--decoy-steals-focus] [--decoy-log FILE] [--log FILE]\n"
    "               [--menu-stays-open] [--fault EVENT:FAULT]...\n"
    "  EVENT: menu-shown, console-chosen, console-shown, command-line-focused, text-set, return-handled\n"
    "  FAULT: die, freeze, close-console, modal-dialog, rename-console, focus-elsewhere, reopen-menu,\n"
    "         kill-bus, kill-x-server\n";

}  // namespace telmon::stand_in
