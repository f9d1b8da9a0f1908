#pragma once
// Key events for one process only. Return may reach Resolve and nothing else:
// it is sent straight to the window the launcher focused when that window
// still belongs to Resolve and no other window of Resolve's holds the X input
// focus, or typed as if on the keyboard only while the X input focus is in
// one of Resolve's windows; otherwise it is not delivered.

#include <X11/Xlib.h>

#include <optional>

#include "platform/linux/x11/x11_display.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

// The X keycode that types the keysym on this keyboard, or nothing.
std::optional<unsigned> keycodeFor(const XDisplay& display, KeySym keysym);

enum class KeyRoute {
  SentToWindow,    // XSendEvent to the window the launcher focused
  TypedIntoFocus,  // XTest, the input focus being in the process's window
  Refused,         // neither was safe, or the X server refused
};

// The press goes where it is safe (above).
KeyRoute pressKey(const XDisplay& display, std::optional<Window> launcherFocusedWindow, ProcessId pid,
                  unsigned keycode);

// The release goes the way its press went, wherever the focus is by then: the
// press itself may have moved it (Return ran the command, whose window of
// Resolve's takes the focus), and a key typed down that is not typed up stays
// held in the server, which repeats it into whatever has the focus. Nothing
// follows a press that was refused.
KeyRoute releaseKey(const XDisplay& display, KeyRoute pressed, std::optional<Window> launcherFocusedWindow,
                    unsigned keycode);

}  // namespace telmon::platform::linux_desktop
