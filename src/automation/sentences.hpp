#pragma once
// Every sentence the launcher can show, word for word. They are the whole
// user-facing text of a failure: nothing is added to them on the way.

#include <array>
#include <string_view>

namespace telmon::automation::sentences {

// The failure alert's title, above its sentence.
inline constexpr std::string_view kAlertTitle = "Telmon Captions";

// Launch sequence (the permission sentence names the system's own settings,
// so each system gives its own: platform/*/..._facts.hpp)
inline constexpr std::string_view kResolveNotRunning =
    "Open DaVinci Resolve and a project with a timeline, then reopen Telmon Captions.";

// Console discovery and opening
inline constexpr std::string_view kMenuBarUnavailable = "Resolve's menu bar is unavailable.";
inline constexpr std::string_view kMenuPathNotFound =
    "Could not find Workspace \u2192 Console. This launcher currently requires Resolve's English interface.";
inline constexpr std::string_view kCouldNotOpenConsole = "Could not open Resolve's Console.";
inline constexpr std::string_view kConsoleDidNotOpen =
    "Resolve did not open its Console. Your timeline was not changed.";

// Command submission
inline constexpr std::string_view kConsoleNoLongerOpen =
    "Resolve's Console is no longer open. No command was submitted.";
inline constexpr std::string_view kUnfinishedCommand =
    "Resolve's Console contains an unfinished command. Finish or clear it first; Telmon has not overwritten it.";
inline constexpr std::string_view kNotInstalled = "Telmon Captions is not installed. Run the installer first.";
inline constexpr std::string_view kCouldNotFocus = "Could not focus Resolve's Console. No command was submitted.";
inline constexpr std::string_view kCouldNotPressReturn =
    "Could not press Return in Resolve's Console. Press Return in the Console to start Telmon Captions.";
inline constexpr std::string_view kConsoleLostFocus =
    "Resolve's Console lost the keyboard focus, so Return was not pressed. Close any open menu or dialog in "
    "Resolve, then press Return in the Console to start Telmon Captions.";

inline constexpr std::array kAll{
    kResolveNotRunning, kMenuBarUnavailable, kMenuPathNotFound,
    kCouldNotOpenConsole, kConsoleDidNotOpen, kConsoleNoLongerOpen, kUnfinishedCommand,
    kNotInstalled,        kCouldNotFocus,     kConsoleLostFocus,   kCouldNotPressReturn,
};

}  // namespace telmon::automation::sentences
