#pragma once
// The X side of the end-to-end tests: finding a program's windows (Qt 5 gives
// no X window id through AT-SPI, so windows are found by _NET_WM_PID and
// title), sending keys, and reading who has the input focus.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telmon::e2e {

class X11Desktop {
 public:
  X11Desktop();  // opens $DISPLAY; Xlib errors are recorded instead of ending the process
  ~X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  Display* display() const { return display_.get(); }

  std::optional<pid_t> windowPid(Window window) const;  // _NET_WM_PID
  std::optional<std::string> windowTitle(Window window) const;  // _NET_WM_NAME, else WM_NAME
  bool isViewable(Window window) const;
  // Every window of the tree (frames of a window manager included) that names pid and title.
  std::vector<Window> findWindows(pid_t pid, const std::string& title) const;
  // The first viewable window of pid with that title, once there is one; nullopt after the timeout.
  std::optional<Window> waitForWindow(pid_t pid, const std::string& title, std::chrono::milliseconds timeout) const;

  // A synthetic key press and release sent to the window itself (XSendEvent):
  // it reaches that window's program whoever has the focus.
  void sendKey(Window window, unsigned long keysym) const;
  // A key press and release through XTest: it goes wherever the input focus is.
  void typeKey(unsigned long keysym) const;
  Window inputFocus() const;
  // The process that owns the focus window (or the nearest ancestor naming a process).
  std::optional<pid_t> inputFocusPid() const;

 private:
  struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  std::unique_ptr<Display, CloseDisplay> display_;
};

}  // namespace telmon::e2e
