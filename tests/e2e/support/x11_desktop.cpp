/*
 * Looks at and drives the windows of an X display as a separate client. Searches walk the window
 * tree from the root and match windows by the process id and title found in their properties. Keys
 * go out in two ways: as an event sent to a chosen window, or as simulated keyboard input that the
 * server delivers itself. Windows may vanish between two requests, so X errors are ignored and
 * each lookup treats a failed request as nothing found.
 */
#include "x11_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

#include "wait_until.hpp"

namespace telmon::e2e {
namespace {

// Xlib's default error handler ends the process; a window that went away
// between two calls is an ordinary event for a test that polls.
int ignoreError(Display*, XErrorEvent*) { return 0; }

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

struct Property {
  XData data;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
};

// Gives nothing when the request fails or the window lacks the property; in the latter case Xlib
// still reports Success, but with type None.
std::optional<Property> readProperty(Display* display, Window window, Atom name) {
  Property property;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so at most 1024 * 4 = 4096 bytes are read and a longer
  // value is cut there.
  if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &property.type, &property.format,
                         &property.count, &after, &data) != Success) {
    return std::nullopt;
  }
  property.data.reset(data);
  if (property.type == None || !property.data) return std::nullopt;
  return property;
}

// Appends the descendants of window, each ahead of its own children; window itself is not added. A
// window that is already gone adds nothing.
void collectTree(Display* display, Window window, std::vector<Window>& windows) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  const std::unique_ptr<Window, XFreeDeleter> owned(children);
  for (unsigned int index = 0; index < count; ++index) {
    windows.push_back(children[index]);
    collectTree(display, children[index], windows);
  }
}

}  // namespace

X11Desktop::X11Desktop() : display_(XOpenDisplay(nullptr)) {
  if (!display_) throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
  // The handler applies to the whole process, not just to this connection.
  XSetErrorHandler(ignoreError);
}

X11Desktop::~X11Desktop() = default;

std::optional<pid_t> X11Desktop::windowPid(Window window) const {
  const auto property = readProperty(display(), window, XInternAtom(display(), "_NET_WM_PID", False));
  if (!property || property->format != 32 || property->count < 1) return std::nullopt;
  // Format 32 properties come as longs.
  return static_cast<pid_t>(*reinterpret_cast<const long*>(property->data.get()));
}

std::optional<std::string> X11Desktop::windowTitle(Window window) const {
  // _NET_WM_NAME holds UTF-8 and is preferred; WM_NAME serves windows that set only the older
  // property. Format 8 means bytes, so count is the title's length.
  for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
    const auto property = readProperty(display(), window, XInternAtom(display(), name, False));
    if (property && property->format == 8) {
      return std::string(reinterpret_cast<const char*>(property->data.get()), property->count);
    }
  }
  return std::nullopt;
}

bool X11Desktop::isViewable(Window window) const {
  XWindowAttributes attributes{};
  // IsViewable requires the ancestors to be mapped as well, so a mapped window inside an unmapped
  // one does not count.
  return XGetWindowAttributes(display(), window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::vector<Window> X11Desktop::findWindows(pid_t pid, const std::string& title) const {
  std::vector<Window> all;
  collectTree(display(), DefaultRootWindow(display()), all);
  std::vector<Window> found;
  for (const Window window : all) {
    // An empty optional never equals a plain value, so windows without a process id or a title are
    // left out.
    if (windowPid(window) == pid && windowTitle(window) == title) found.push_back(window);
  }
  return found;
}

std::optional<Window> X11Desktop::waitForWindow(pid_t pid, const std::string& title,
                                                std::chrono::milliseconds timeout) const {
  std::optional<Window> result;
  waitUntil(timeout, [&] {
    // Several windows may share the process id and title; the first viewable one in tree order is
    // taken.
    for (const Window window : findWindows(pid, title)) {
      if (isViewable(window)) {
        result = window;
        return true;
      }
    }
    return false;
  });
  return result;
}

// Addresses the window directly, whether or not it has the input focus. The receiver can tell such
// events from real ones by their send_event flag.
void X11Desktop::sendKey(Window window, unsigned long keysym) const {
  XKeyEvent event{};
  event.display = display();
  event.window = window;
  event.root = DefaultRootWindow(display());
  event.subwindow = None;
  event.time = CurrentTime;
  event.same_screen = True;
  event.keycode = XKeysymToKeycode(display(), keysym);
  for (const int type : {KeyPress, KeyRelease}) {
    event.type = type;
    XEvent wrapped{};
    wrapped.xkey = event;
    XSendEvent(display(), window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &wrapped);
  }
  // Flushes the requests and waits until the server has handled them, so they do not linger in
  // Xlib's buffer.
  XSync(display(), False);
}

// The server treats these as real key strokes, so they go wherever the focus or a key grab directs
// them, not to a window named here.
void X11Desktop::typeKey(unsigned long keysym) const {
  const auto keycode = XKeysymToKeycode(display(), keysym);
  XTestFakeKeyEvent(display(), keycode, True, CurrentTime);
  XTestFakeKeyEvent(display(), keycode, False, CurrentTime);
  XSync(display(), False);
}

Window X11Desktop::inputFocus() const {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display(), &focus, &revert);
  return focus;
}

std::optional<pid_t> X11Desktop::inputFocusPid() const {
  // The focus may rest on an inner window without a process id, so the walk climbs through the
  // parents until one has it. None and PointerRoot are special values, not windows to query.
  for (Window window = inputFocus(); window != None && window != PointerRoot;) {
    if (const auto pid = windowPid(window)) return pid;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display(), window, &root, &parent, &children, &count) == 0) return std::nullopt;
    if (children != nullptr) XFree(children);
    // Below the root there is nothing left to ask. Had the focus been on the root itself, its
    // parent would be None and the loop's condition would end the walk.
    if (parent == root) return std::nullopt;
    window = parent;
  }
  return std::nullopt;
}

}  // namespace telmon::e2e
