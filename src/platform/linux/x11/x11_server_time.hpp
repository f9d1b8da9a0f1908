#pragma once
// A timestamp of the X server's own clock, for requests that window managers
// judge by time (_NET_ACTIVE_WINDOW): 0 ("CurrentTime") there is what mutter
// calls a buggy client. The server tells its time only in events, so a
// property of a small window of ours is changed by nothing (a zero-length
// append) and the PropertyNotify's time is read. Asking costs no round trip
// of its own when the caller makes one before reading the time: the event
// arrives with that reply.

#include <X11/Xlib.h>

#include "platform/linux/x11/x11_display.hpp"

namespace telmon::platform::linux_desktop {

class ServerTime {
 public:
  // Asks for the time now (requests only, nothing waited for).
  explicit ServerTime(const XDisplay& display);
  ServerTime(const ServerTime&) = delete;
  ServerTime& operator=(const ServerTime&) = delete;
  ~ServerTime();

  // The server's time when it handled the request; waits for it only when
  // it has not arrived yet. CurrentTime when the server sent none.
  [[nodiscard]] Time time();

 private:
  const XDisplay& display_;
  Window window_ = None;
  Atom property_ = None;
};

}  // namespace telmon::platform::linux_desktop
