#pragma once
// Resolve on Linux, as the launcher recognises and drives it, and the
// sentences that only the Linux desktop can give (those of a silent bus
// peer, kBusUnavailable and kResolveNotAnswering, in bus_sentences.hpp).

#include <array>
#include <string_view>

#include "platform/linux/atspi/bus_sentences.hpp"
#include "platform/system_facts.hpp"

namespace telmon::platform::linux_desktop {

// The file name of the running executable (/opt/resolve/bin/resolve).
inline constexpr std::array<std::string_view, 1> kResolveExecutableNames{"resolve"};

// Resolve's per-user scripts folder on Linux.
inline constexpr std::string_view kScriptRelativePath =
    ".local/share/DaVinciResolve/Fusion/Scripts/Utility/Telmon Captions.lua";

// A Qt 5 program joins the accessibility bus only if the bus was there when
// it started; restarted now that the bus answers, Resolve joins.
inline constexpr std::string_view kResolveNotOnBus =
    "DaVinci Resolve was started before the desktop's accessibility bus was available, so Telmon Captions cannot "
    "see its windows. Quit Resolve and start it again, then reopen Telmon Captions.";

// Under Wayland the bus launcher may publish the bus to Wayland programs only
// (no AT_SPI_BUS on Xwayland's root), and Resolve, an X11 program, then never
// joins. The launcher has published it for the rest of the session.
inline constexpr std::string_view kBusPublishedForXPrograms =
    "Your desktop did not tell X11 programs such as DaVinci Resolve where its accessibility bus is, so Resolve "
    "could not join it. Telmon Captions has now told them for this session: quit Resolve and start it again, then "
    "reopen Telmon Captions.";

// The desktop was asked to bring one of Resolve's windows to the front and
// another of Resolve's own kept the focus: Qt keeps an application-modal
// dialog in front of the windows it blocks.
inline constexpr std::string_view kResolveKeptWindowInFront =
    "DaVinci Resolve kept another of its windows in front, such as an open dialog, so no command was submitted. "
    "Close any open dialog in Resolve, then reopen Telmon Captions.";

// Resolve's process ended during the launch (its calls went unanswered and
// it runs no more).
inline constexpr std::string_view kResolveQuit =
    "DaVinci Resolve quit before Telmon Captions could start. Open Resolve and a project with a timeline, then "
    "reopen Telmon Captions.";

// The accessibility bus's daemon went away during the launch: Resolve's
// connection to it went with it, and only a restarted Resolve joins the bus
// the desktop starts in its place.
inline constexpr std::string_view kBusLost =
    "The desktop's accessibility bus stopped before Telmon Captions could start, so no command was submitted. "
    "Quit DaVinci Resolve and start it again, then reopen Telmon Captions.";

// Written to standard error: the X server went away during the launch, and
// with it the desktop where an alert could be shown.
inline constexpr std::string_view kDisplayLost =
    "The connection to the X display was lost before Telmon Captions could start, so no command was submitted. "
    "Start DaVinci Resolve and Telmon Captions again from your desktop session.";

// The desktop was asked to bring one of Resolve's windows to the front and
// did not (sway without its IPC marks the window urgent instead).
inline constexpr std::string_view kActivationRefused =
    "Your desktop did not let Telmon Captions bring DaVinci Resolve's window to the front, so no command was "
    "submitted. Allow programs to activate windows in your desktop's settings (sway: focus_on_window_activation "
    "focus), then reopen Telmon Captions.";

// Resolve draws on the Wayland compositor itself (Qt 6 on its Wayland
// backend): it has no X window, and the launcher presses keys only through X.
// The command is left in the Console, one Return away.
inline constexpr std::string_view kResolveIsWaylandProgram =
    "DaVinci Resolve runs as a native Wayland program, so Telmon Captions could not press Return in its Console. "
    "Press Return in the Console now to start Telmon Captions. To launch it in one step, start Resolve under "
    "Xwayland (QT_QPA_PLATFORM=xcb).";

// Written to standard error, as without a display no alert can be shown.
inline constexpr std::string_view kNoDisplay =
    "Telmon Captions needs a graphical desktop, but no X display could be opened. Start it from your desktop "
    "session, where DISPLAY is set.";

// Written to standard error, followed by the loader's reason, when the
// desktop module (desktop_module.hpp) does not load, so no alert can be
// shown: the module is missing or broken; a library it links is not
// installed; the system is older than the oldest the launcher is built for
// (the shipped binaries need glibc 2.28 and libX11 1.6).
inline constexpr std::string_view kDesktopModuleUnavailable =
    "Telmon Captions is incomplete: its desktop library libtelmon-linux-desktop.so could not be loaded. Reinstall "
    "Telmon Captions.";
inline constexpr std::string_view kDesktopLibraryMissing =
    "Telmon Captions needs a library that is not installed on this system (named below). Install it with your "
    "system's package manager, then reopen Telmon Captions.";
inline constexpr std::string_view kSystemTooOld =
    "This system is older than Telmon Captions supports: it needs glibc 2.28 and libX11 1.6 or later (what is "
    "missing is named below). Update the system, then reopen Telmon Captions.";

inline constexpr SystemFacts kFacts{kResolveExecutableNames, kScriptRelativePath, kBusUnavailable, '/'};

}  // namespace telmon::platform::linux_desktop
