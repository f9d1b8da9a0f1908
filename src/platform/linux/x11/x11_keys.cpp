/*
 * Delivers a key press and its release to one process, either as an event sent to a window or
 * through XTest into the focus. pressKey picks the route and returns it; releaseKey needs that
 * KeyRoute handed back, since nothing is remembered here. Both routes make their request under an
 * XErrorTrap, so an X error becomes Refused.
 */
#include "platform/linux/x11/x11_keys.hpp"

#include <X11/extensions/XTest.h>

#include "platform/linux/x11/x11_windows.hpp"

namespace telmon::platform::linux_desktop {

namespace {

bool sendToWindow(const XDisplay& display, Window window, unsigned keycode, bool keyDown) {
  XErrorTrap trap(display);
  XEvent event{};
  XKeyEvent& key = event.xkey;
  key.type = keyDown ? KeyPress : KeyRelease;
  key.display = display.get();
  key.window = window;
  key.root = display.root();
  key.subwindow = None;
  key.time = CurrentTime;
  key.x = key.y = key.x_root = key.y_root = 1;
  key.state = 0;
  key.keycode = keycode;
  key.same_screen = True;
  // Not propagated: only the clients listening on that very window get it.
  const Status sent =
      XSendEvent(display.get(), window, False, keyDown ? KeyPressMask : KeyReleaseMask, &event);
  // The status only tells whether the event could be encoded; a window that is gone shows up as an
  // X error, which failed() waits for.
  return sent != 0 && !trap.failed();
}

bool typeKey(const XDisplay& display, unsigned keycode, bool keyDown) {
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) return false;
  XErrorTrap trap(display);
  const Status typed = XTestFakeKeyEvent(display.get(), keycode, keyDown ? True : False, CurrentTime);
  return typed != 0 && !trap.failed();
}

bool typeIntoFocus(const XDisplay& display, ProcessId pid, unsigned keycode) {
  const std::optional<OwningClient> focus = focusedClient(display);
  // XTest names no window and the server gives the key to whatever has the focus, so the focus
  // must belong to pid before anything is typed.
  if (!focus || focus->pid != pid) return false;
  return typeKey(display, keycode, true);
}

}  // namespace

std::optional<unsigned> keycodeFor(const XDisplay& display, KeySym keysym) {
  const KeyCode keycode = XKeysymToKeycode(display.get(), keysym);
  // Xlib answers 0 when no key carries the keysym.
  if (keycode == 0) return std::nullopt;
  return keycode;
}

KeyRoute pressKey(const XDisplay& display, std::optional<Window> launcherFocusedWindow, ProcessId pid,
                  unsigned keycode) {
  // When the window's process cannot be told, the empty answer equals no pid and the focus route
  // is tried instead.
  if (launcherFocusedWindow && processOfWindow(display, *launcherFocusedWindow) == pid) {
    // Qt hands a key to its own window that holds the X input focus,
    // whichever of its windows the event was sent to (qxcbkeyboard.cpp):
    // while another window of the process has it (a dialog of Resolve's),
    // the key would go there, so it goes nowhere.
    const std::optional<OwningClient> focus = focusedClient(display);
    // With launcher window 5, focus in window 7 of the same process refuses the key; focus in
    // another process, or nowhere, still lets it go to 5.
    if (focus && focus->pid == pid && focus->window != *launcherFocusedWindow) return KeyRoute::Refused;
    return sendToWindow(display, *launcherFocusedWindow, keycode, true) ? KeyRoute::SentToWindow
                                                                        : KeyRoute::Refused;
  }
  return typeIntoFocus(display, pid, keycode) ? KeyRoute::TypedIntoFocus : KeyRoute::Refused;
}

KeyRoute releaseKey(const XDisplay& display, KeyRoute pressed, std::optional<Window> launcherFocusedWindow,
                    unsigned keycode) {
  switch (pressed) {
    case KeyRoute::SentToWindow:
      if (!launcherFocusedWindow) return KeyRoute::Refused;
      return sendToWindow(display, *launcherFocusedWindow, keycode, false) ? KeyRoute::SentToWindow
                                                                           : KeyRoute::Refused;
    case KeyRoute::TypedIntoFocus:
      // Calls typeKey directly, because the focus test in typeIntoFocus could leave the key held
      // down.
      return typeKey(display, keycode, false) ? KeyRoute::TypedIntoFocus : KeyRoute::Refused;
    case KeyRoute::Refused:
      break;
  }
  return KeyRoute::Refused;
}

}  // namespace telmon::platform::linux_desktop
