#include "platform/linux/x11/x11_windows.hpp"

#include <X11/Xatom.h>

#include "platform/linux/x11/x11_server_time.hpp"

namespace telmon::platform::linux_desktop {

namespace {

// Root → window manager frame → (an inner frame) → client.
constexpr int kDeepestClient = 3;

// Source indication 2: the request comes from a pager-like tool acting for
// the user, which window managers honour without focus-stealing checks.
constexpr long kSourceIsPager = 2;

std::optional<ClientWindow> describeClient(const XDisplay& display, Window window) {
  const std::optional<unsigned long> pid = cardinalProperty(display, window, "_NET_WM_PID");
  if (!pid) return std::nullopt;
  ClientWindow client;
  client.id = window;
  client.pid = static_cast<ProcessId>(*pid);
  client.title = windowTitle(display, window);
  XErrorTrap trap(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display.get(), window, &attributes) != 0 && !trap.failedAlready()) {
    client.viewable = attributes.map_state == IsViewable;
    client.area = static_cast<long>(attributes.width) * attributes.height;
  }
  return client;
}

// Without a window manager's list: the tree, each window that names no
// process looked into, as a manager's frame would hold its client.
void collectClients(const XDisplay& display, Window parent, int depth, std::vector<ClientWindow>& into) {
  for (Window window : childWindows(display, parent)) {
    if (std::optional<ClientWindow> client = describeClient(display, window)) {
      into.push_back(std::move(*client));
    } else if (depth < kDeepestClient) {
      collectClients(display, window, depth + 1, into);
    }
  }
}

}  // namespace

std::vector<ClientWindow> clientWindows(const XDisplay& display) {
  std::vector<ClientWindow> windows;
  // A window manager lists its clients itself (in the order they were
  // mapped), which spares walking its many frame and decoration windows.
  if (windowManagerRuns(display)) {
    for (Window window : windowListProperty(display, display.root(), "_NET_CLIENT_LIST")) {
      if (std::optional<ClientWindow> client = describeClient(display, window)) windows.push_back(std::move(*client));
    }
    if (!windows.empty()) return windows;
  }
  collectClients(display, display.root(), 1, windows);
  return windows;
}

std::optional<Window> mainWindow(std::span<const ClientWindow> windows, ProcessId pid) {
  const ClientWindow* best = nullptr;
  for (const ClientWindow& window : windows) {
    if (window.pid != pid || !window.viewable) continue;
    if (best == nullptr || window.area > best->area) best = &window;
  }
  if (best == nullptr) return std::nullopt;
  return best->id;
}

std::optional<Window> windowTitled(std::span<const ClientWindow> windows, ProcessId pid, std::string_view title) {
  std::optional<Window> hidden;
  for (const ClientWindow& window : windows) {
    if (window.pid != pid || window.title != title) continue;
    if (window.viewable) return window.id;
    if (!hidden) hidden = window.id;
  }
  return hidden;
}

std::optional<OwningClient> owningClient(const XDisplay& display, Window window) {
  for (Window current = window; current != None && current != display.root();) {
    if (const std::optional<unsigned long> pid = cardinalProperty(display, current, "_NET_WM_PID")) {
      return OwningClient{current, static_cast<ProcessId>(*pid)};
    }
    const std::optional<Window> parent = parentWindow(display, current);
    if (!parent) return std::nullopt;
    current = *parent;
  }
  return std::nullopt;
}

std::optional<ProcessId> processOfWindow(const XDisplay& display, Window window) {
  const std::optional<OwningClient> client = owningClient(display, window);
  if (!client) return std::nullopt;
  return client->pid;
}

std::optional<OwningClient> focusedClient(const XDisplay& display) {
  Window focus = None;
  int revertTo = 0;
  XGetInputFocus(display.get(), &focus, &revertTo);
  if (focus == None || focus == PointerRoot) return std::nullopt;
  return owningClient(display, focus);
}

bool windowManagerRuns(const XDisplay& display) {
  const std::optional<Window> check = windowProperty(display, display.root(), "_NET_SUPPORTING_WM_CHECK");
  // A stale property from a manager that has gone names a window that no
  // longer exists, or that does not name itself.
  return check && windowProperty(display, *check, "_NET_SUPPORTING_WM_CHECK") == check;
}

bool windowIsActive(const XDisplay& display, Window window, bool managed) {
  if (managed) {
    if (const std::optional<Window> active = windowProperty(display, display.root(), "_NET_ACTIVE_WINDOW")) {
      return *active == window;
    }
  }
  const std::optional<OwningClient> focused = focusedClient(display);
  return focused && focused->window == window;
}

bool activateWindow(const XDisplay& display, Window window) {
  // Asked first, so that the manager check's round trips bring the answer.
  ServerTime now(display);
  if (windowManagerRuns(display)) {
    XErrorTrap trap(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = display.atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourceIsPager;
    event.xclient.data.l[1] = static_cast<long>(now.time());
    event.xclient.data.l[2] = None;
    const Status sent = XSendEvent(display.get(), display.root(), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return sent != 0 && !trap.failed();
  }
  XErrorTrap trap(display);
  XRaiseWindow(display.get(), window);
  XSetInputFocus(display.get(), window, RevertToParent, CurrentTime);
  return !trap.failed();
}

}  // namespace telmon::platform::linux_desktop
