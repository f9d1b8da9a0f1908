#pragma once
// The Linux desktop as a module of its own, libtelmon-linux-desktop.so: the
// adapter with the D-Bus and X11 libraries it links (AT-SPI spoken over
// D-Bus), and the launch run on it. The launcher loads it (a private library,
// platform/linux/alert/private_library.hpp) only when a launch needs the
// desktop: the version probe and the simulated desktop load none of it.
//
// Only plain C values cross between the launcher and the module: in a
// Release build each links its own copy of the C++ library (so that neither
// loads the shared one), so no C++ object, and no exception, may pass from
// one to the other.

namespace telmon::shell {

inline constexpr const char* kDesktopModule = "libtelmon-linux-desktop.so";
inline constexpr const char* kDesktopRunFunction = "telmon_run_on_linux_desktop";

}  // namespace telmon::shell

extern "C" {

// runLauncher on the real desktop (the accessibility bus, X11, a GTK alert)
// with the full argument list, the program's own path first; the exit status.
int telmon_run_on_linux_desktop(int argumentCount, const char* const* arguments) noexcept;

}
