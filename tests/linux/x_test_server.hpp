#pragma once
// A private X server for one test (Xvfb on a display it chooses itself), and
// a second client on it that plays the applications: it makes windows that
// name a process and a title, and sees the events they receive.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace telmon::testing {

class XvfbServer {
 public:
  // Throws std::runtime_error when no server could be started.
  XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  [[nodiscard]] const std::string& displayName() const { return displayName_; }

 private:
  pid_t pid_ = -1;
  std::string displayName_;
};

class WindowClient {
 public:
  explicit WindowClient(const std::string& displayName);
  WindowClient(const WindowClient&) = delete;
  WindowClient& operator=(const WindowClient&) = delete;
  ~WindowClient();

  [[nodiscard]] Display* get() const { return display_; }
  [[nodiscard]] Window root() const { return DefaultRootWindow(display_); }

  // A top-level window (or a child of `parent`) naming `pid` (0: none) and
  // titled `title`, listening to key and structure events; mapped windows
  // are waited for until they are viewable.
  Window makeWindow(pid_t pid, const std::string& title, bool mapped, unsigned width = 200, unsigned height = 100,
                    Window parent = None);
  void focus(Window window);
  void setWindowProperty(Window on, const char* name, Window value);

  // The next event of that type for that window, waited for a bounded time.
  std::optional<XEvent> nextEvent(Window window, int type, std::chrono::milliseconds bound);
  // Whether any event of that type reached the window by now (every request
  // of every client made before this call has been handled once it returns).
  bool received(Window window, int type);

 private:
  Display* display_;
};

}  // namespace telmon::testing
