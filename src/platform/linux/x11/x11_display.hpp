#pragma once
// The adapter's own connection to the X server, and the trap that makes an X
// error a failed operation. Xlib's default error handler ends the process
// (a focus request for an unmapped window is enough); while a connection of
// ours is open, a handler that only records errors is installed instead, and
// an XErrorTrap collects the errors of the requests made during its life.
// Xlib's default handling of a connection that breaks (the X server gone)
// ends the process too, silently to the user: ours marks the connection lost
// instead, every later request on it does nothing, and the adapter asks
// `lost()` to end the launch with a sentence. That needs libX11 1.7's
// XSetIOErrorExitHandler; with an older libX11 (1.6, as RHEL 8 has) Xlib
// still ends the process once its handler returns, and the handler writes
// the display's last words to standard error first.

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telmon::platform::linux_desktop {

// libX11's XSetIOErrorExitHandler (1.7 and later), declared here: a build
// against older headers has no declaration of it.
using IOErrorExitHandler = void (*)(Display*, void*);
using IOErrorExitHandlerSetter = void (*)(Display*, IOErrorExitHandler, void*);

// XSetIOErrorExitHandler of the libX11 this process has loaded, or nothing
// when that one is older than 1.7.
IOErrorExitHandlerSetter loadedIOErrorExitHandlerSetter();

class XDisplay {
 public:
  // Opens the display named by DISPLAY (or `name`); nothing when there is
  // none. `lastWords` is written to standard error when the connection
  // breaks and `setter` is nothing, just before Xlib ends the process.
  static std::optional<XDisplay> open(const char* name = nullptr, std::string_view lastWords = {},
                                      IOErrorExitHandlerSetter setter = loadedIOErrorExitHandlerSetter());

  XDisplay(XDisplay&& other) noexcept;
  XDisplay& operator=(XDisplay&& other) noexcept;
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  ~XDisplay();

  [[nodiscard]] Display* get() const { return display_; }
  [[nodiscard]] Window root() const { return DefaultRootWindow(display_); }
  [[nodiscard]] Atom atom(const char* name) const { return XInternAtom(display_, name, False); }
  // The connection broke: the server went away (seen by a request since).
  [[nodiscard]] bool lost() const { return lost_ && *lost_; }
  // Asks the server for nothing and waits for its answer: true when it is gone.
  [[nodiscard]] bool checkLost() const;

 private:
  XDisplay(Display* display, IOErrorExitHandlerSetter setter);
  Display* display_ = nullptr;
  // Where Xlib's handler for a broken connection records it; on the heap, so
  // that it stays where Xlib was told while the object moves.
  std::unique_ptr<bool> lost_;
};

// Collects the X errors of one operation's requests: call `failed()` after
// the last of them. Traps nest; each sees only the errors of its own display
// that arrive while it is the innermost.
class XErrorTrap {
 public:
  explicit XErrorTrap(const XDisplay& display);
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  ~XErrorTrap();

  // Waits until the server has handled every request made so far, then tells
  // whether any of them failed.
  [[nodiscard]] bool failed();
  // The same without a round trip, after a request that waited for its reply
  // (an error comes instead of the reply, so it has been seen already).
  [[nodiscard]] bool failedAlready() const { return firstErrorCode_ != 0; }
  // The error code of the first failure (BadWindow, BadMatch...), or 0.
  [[nodiscard]] int firstErrorCode() const { return firstErrorCode_; }

 private:
  friend int recordXError(Display* display, XErrorEvent* event);

  Display* display_;
  XErrorTrap* outer_;
  XErrorHandler previousHandler_;
  int firstErrorCode_ = 0;
};

// ---- Window properties; each answers nothing when the window or the
// property is missing (an X error included).

std::optional<unsigned long> cardinalProperty(const XDisplay& display, Window window, const char* name);
std::optional<Window> windowProperty(const XDisplay& display, Window window, const char* name);
std::vector<Window> windowListProperty(const XDisplay& display, Window window, const char* name);
std::optional<std::string> stringProperty(const XDisplay& display, Window window, const char* name);
// Sets a STRING property; false on an X error.
bool setStringProperty(const XDisplay& display, Window window, const char* name, const std::string& value);
// _NET_WM_NAME (UTF-8), else WM_NAME; empty when it has none.
std::string windowTitle(const XDisplay& display, Window window);
// The window's children, bottom to top; empty when it is gone.
std::vector<Window> childWindows(const XDisplay& display, Window window);
// The window's parent (None for the root), or nothing when it cannot be read.
std::optional<Window> parentWindow(const XDisplay& display, Window window);

}  // namespace telmon::platform::linux_desktop
