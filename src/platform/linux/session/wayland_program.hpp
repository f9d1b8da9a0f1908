#pragma once
// Whether a Qt program was started to draw on a Wayland compositor rather than
// through X. Qt chooses its display backend once, at start, from its
// environment (Qt 6's qguiapplication.cpp, createPlatformIntegration):
// QT_QPA_PLATFORM, when not empty, lists the backends to try in order
// (`wayland;xcb`, each with `:` arguments); otherwise Qt 6 puts its Wayland
// backend first whenever WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is
// `wayland` (Qt 5 keeps xcb). A program on its Wayland backend has no X
// window at all, so nothing can be posted to it through X.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

// The variables Qt chooses its backend by; nothing: unset.
struct QtPlatformEnvironment {
  std::optional<std::string> qpaPlatform;     // QT_QPA_PLATFORM
  std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string> sessionType;     // XDG_SESSION_TYPE
};

// Whether Qt 6, started with this environment, tries its Wayland backend first.
bool qtTriesWaylandFirst(const QtPlatformEnvironment& environment);

// The environment the process was started with (procRoot/PID/environ);
// all unset when it cannot be read.
QtPlatformEnvironment qtPlatformEnvironmentOf(const std::filesystem::path& procRoot, ProcessId pid);

}  // namespace telmon::platform::linux_desktop
