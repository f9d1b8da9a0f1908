#include "platform/linux/x11/x11_server_time.hpp"

#include <X11/Xatom.h>

namespace telmon::platform::linux_desktop {

namespace {

// Matches the PropertyNotify of our window's property, whatever else is queued.
struct Wanted {
  Window window;
  Atom property;
};

Bool isOurNotify(Display* /*display*/, XEvent* event, XPointer argument) {
  const auto* wanted = reinterpret_cast<const Wanted*>(argument);
  return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
                 event->xproperty.atom == wanted->property
             ? True
             : False;
}

}  // namespace

// No trap of its own: its requests wait for nothing, and a window it cannot
// make only means that no time comes (CurrentTime, as before).
ServerTime::ServerTime(const XDisplay& display) : display_(display) {
  XSetWindowAttributes attributes{};
  // Never mapped and override-redirect: no window manager takes it for a client.
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(display.get(), display.root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                          CWOverrideRedirect | CWEventMask, &attributes);
  // A predefined atom: naming one of our own would cost a round trip.
  property_ = XA_WM_NAME;
  XChangeProperty(display.get(), window_, property_, XA_STRING, 8, PropModeAppend, nullptr, 0);
}

ServerTime::~ServerTime() {
  if (window_ == None) return;
  // Sent with the connection's next request: no write of its own.
  XDestroyWindow(display_.get(), window_);
}

Time ServerTime::time() {
  Wanted wanted{window_, property_};
  XEvent event{};
  if (XCheckIfEvent(display_.get(), &event, isOurNotify, reinterpret_cast<XPointer>(&wanted)) == False) {
    // Not here yet: one round trip brings it, or tells that it never comes.
    XSync(display_.get(), False);
    if (XCheckIfEvent(display_.get(), &event, isOurNotify, reinterpret_cast<XPointer>(&wanted)) == False) {
      return CurrentTime;
    }
  }
  return event.xproperty.time;
}

}  // namespace telmon::platform::linux_desktop
