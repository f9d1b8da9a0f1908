#pragma once
// Finding a process's X windows and bringing one forward. Qt 5 publishes no X
// window id through AT-SPI, so a window is found by the process id every
// client sets on it (_NET_WM_PID) and by its title.

#include <X11/Xlib.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/x11/x11_display.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

// A client window as the selection below needs it.
struct ClientWindow {
  Window id = None;
  ProcessId pid = 0;
  std::string title;
  bool viewable = false;
  long area = 0;  // width × height
};

// Every client window that names its process (_NET_WM_PID): the window
// manager's client list when it has one, else those found at the top of the
// tree or inside frames.
std::vector<ClientWindow> clientWindows(const XDisplay& display);

// The process's main window: the largest viewable one (the earliest on a tie).
std::optional<Window> mainWindow(std::span<const ClientWindow> windows, ProcessId pid);

// The process's window with this title, a viewable one if there is one.
std::optional<Window> windowTitled(std::span<const ClientWindow> windows, ProcessId pid, std::string_view title);

// The window itself, or the nearest of its ancestors, that names a process:
// the client window a focus or a child window belongs to.
struct OwningClient {
  Window window = None;
  ProcessId pid = 0;
};
std::optional<OwningClient> owningClient(const XDisplay& display, Window window);
std::optional<ProcessId> processOfWindow(const XDisplay& display, Window window);

// The client window holding the X input focus, when it names a process.
std::optional<OwningClient> focusedClient(const XDisplay& display);

// Whether an EWMH window manager runs: the root names a check window that
// names itself.
bool windowManagerRuns(const XDisplay& display);

// Whether the window is the one the desktop calls active: the window
// manager's _NET_ACTIVE_WINDOW when one runs (`managed`), else the client
// holding the X input focus.
bool windowIsActive(const XDisplay& display, Window window, bool managed);

// Asks for the window to become the active one: through the window manager
// (_NET_ACTIVE_WINDOW) when one runs, else by raising it and giving it the
// input focus. False when the request failed (an X error included).
bool activateWindow(const XDisplay& display, Window window);

}  // namespace telmon::platform::linux_desktop
