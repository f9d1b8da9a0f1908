#include "platform/linux/x11/x11_display.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace telmon::platform::linux_desktop {

namespace {

// Xlib's handler takes no context of its own, so the innermost trap of this
// thread is where an error goes.
thread_local XErrorTrap* innermostTrap = nullptr;

// Frees what Xlib allocated.
struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

// The raw bytes of a property of the given type and format, or nothing.
std::optional<std::vector<unsigned char>> rawProperty(const XDisplay& display, Window window, Atom property,
                                                      Atom type, int format, long maxLength) {
  XErrorTrap trap(display);
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long items = 0;
  unsigned long bytesAfter = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display.get(), window, property, 0, maxLength, False, type, &actualType,
                                        &actualFormat, &items, &bytesAfter, &data);
  const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (trap.failedAlready() || status != Success || actualType != type || actualFormat != format || data == nullptr) {
    return std::nullopt;
  }
  // Format 32 items are longs in Xlib's memory, whatever the server's size.
  const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
  return std::vector<unsigned char>(data, data + items * itemSize);
}

std::optional<unsigned long> firstLong(const std::optional<std::vector<unsigned char>>& bytes) {
  if (!bytes || bytes->size() < sizeof(long)) return std::nullopt;
  long value = 0;
  std::copy_n(bytes->data(), sizeof(long), reinterpret_cast<unsigned char*>(&value));
  return static_cast<unsigned long>(value);
}

}  // namespace

int recordXError(Display* display, XErrorEvent* event) {
  XErrorTrap* trap = innermostTrap;
  if (trap != nullptr && trap->display_ == display && trap->firstErrorCode_ == 0) {
    trap->firstErrorCode_ = event->error_code;
  }
  return 0;  // an error ends the operation that caused it, never the process
}

namespace {

// Xlib's default prints a line and ends the process; both handlers return, so
// the request that met the broken connection returns with nothing, and so
// does every later one (Xlib marks the display). The sentence is the
// launcher's to give.
int ignoreBrokenConnection(Display*) { return 0; }

void recordBrokenConnection(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

// What an older libX11's handler writes before Xlib ends the process. Its
// handler is given no context, so the words are kept here, once per process
// (the launcher opens one display).
std::string& lastWordsOfTheProcess() {
  static std::string words;
  return words;
}

// On a libX11 before 1.7: Xlib calls exit(1) once this returns, and the
// launcher's own sentence is said first, as a failed launch says it.
int sayLastWords(Display*) {
  const std::string& words = lastWordsOfTheProcess();
  std::size_t written = 0;
  while (written < words.size()) {
    const ssize_t count = ::write(STDERR_FILENO, words.data() + written, words.size() - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

struct LibraryCloser {
  void operator()(void* handle) const { ::dlclose(handle); }
};

}  // namespace

IOErrorExitHandlerSetter loadedIOErrorExitHandlerSetter() {
  // The libX11 already loaded with this code: RTLD_NOLOAD loads nothing, and
  // the handle only keeps it loaded while it is asked.
  const std::unique_ptr<void, LibraryCloser> library(::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD));
  if (!library) return nullptr;
  return reinterpret_cast<IOErrorExitHandlerSetter>(::dlsym(library.get(), "XSetIOErrorExitHandler"));
}

std::optional<XDisplay> XDisplay::open(const char* name, std::string_view lastWords,
                                       IOErrorExitHandlerSetter setter) {
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return std::nullopt;
  XSetErrorHandler(recordXError);
  lastWordsOfTheProcess() = lastWords;
  return XDisplay(display, setter);
}

XDisplay::XDisplay(Display* display, IOErrorExitHandlerSetter setter)
    : display_(display), lost_(std::make_unique<bool>(false)) {
  if (setter == nullptr) {
    XSetIOErrorHandler(sayLastWords);
    return;
  }
  XSetIOErrorHandler(ignoreBrokenConnection);
  setter(display_, recordBrokenConnection, lost_.get());
}

XDisplay::XDisplay(XDisplay&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)), lost_(std::move(other.lost_)) {}

XDisplay& XDisplay::operator=(XDisplay&& other) noexcept {
  if (this != &other) {
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = std::exchange(other.display_, nullptr);
    lost_ = std::move(other.lost_);
  }
  return *this;
}

bool XDisplay::checkLost() const {
  if (!lost()) XSync(display_, False);
  return lost();
}

XDisplay::~XDisplay() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// No synchronisation on the way in or out: every operation of the adapter
// ends with `failed()`, so no request of an earlier one is still unanswered,
// and one round trip per operation is all a trap costs.
XErrorTrap::XErrorTrap(const XDisplay& display) : display_(display.get()), outer_(innermostTrap) {
  previousHandler_ = XSetErrorHandler(recordXError);
  innermostTrap = this;
}

XErrorTrap::~XErrorTrap() {
  innermostTrap = outer_;
  XSetErrorHandler(previousHandler_);
}

bool XErrorTrap::failed() {
  XSync(display_, False);
  return firstErrorCode_ != 0;
}

std::optional<unsigned long> cardinalProperty(const XDisplay& display, Window window, const char* name) {
  return firstLong(rawProperty(display, window, display.atom(name), XA_CARDINAL, 32, 1));
}

std::optional<Window> windowProperty(const XDisplay& display, Window window, const char* name) {
  const std::optional<unsigned long> value =
      firstLong(rawProperty(display, window, display.atom(name), XA_WINDOW, 32, 1));
  if (!value || *value == None) return std::nullopt;
  return static_cast<Window>(*value);
}

std::vector<Window> windowListProperty(const XDisplay& display, Window window, const char* name) {
  constexpr long kLongestList = 65536;
  const std::optional<std::vector<unsigned char>> bytes =
      rawProperty(display, window, display.atom(name), XA_WINDOW, 32, kLongestList);
  if (!bytes) return {};
  std::vector<Window> windows(bytes->size() / sizeof(long));
  for (std::size_t index = 0; index < windows.size(); ++index) {
    long value = 0;
    std::copy_n(bytes->data() + index * sizeof(long), sizeof(long), reinterpret_cast<unsigned char*>(&value));
    windows[index] = static_cast<Window>(value);
  }
  return windows;
}

std::optional<std::string> stringProperty(const XDisplay& display, Window window, const char* name) {
  constexpr long kLongestString = 4096;  // in 32-bit units
  const std::optional<std::vector<unsigned char>> bytes =
      rawProperty(display, window, display.atom(name), XA_STRING, 8, kLongestString);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool setStringProperty(const XDisplay& display, Window window, const char* name, const std::string& value) {
  XErrorTrap trap(display);
  XChangeProperty(display.get(), window, display.atom(name), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
  return !trap.failed();
}

std::string windowTitle(const XDisplay& display, Window window) {
  constexpr long kLongestTitle = 4096;  // in 32-bit units
  if (auto utf8 = rawProperty(display, window, display.atom("_NET_WM_NAME"), display.atom("UTF8_STRING"), 8,
                              kLongestTitle)) {
    return std::string(utf8->begin(), utf8->end());
  }
  XErrorTrap trap(display);
  XTextProperty property{};
  if (XGetWMName(display.get(), window, &property) == 0 || property.value == nullptr) return {};
  const std::unique_ptr<unsigned char, XFreeDeleter> ownedValue(property.value);
  char** list = nullptr;
  int count = 0;
  std::string title;
  if (Xutf8TextPropertyToTextList(display.get(), &property, &list, &count) >= Success && list != nullptr) {
    if (count > 0 && list[0] != nullptr) title = list[0];
    XFreeStringList(list);
  }
  return trap.failedAlready() ? std::string() : title;
}

namespace {

struct TreeLinks {
  Window parent = None;
  std::vector<Window> children;
};

// One XQueryTree: the window's parent and children, or nothing after an error.
std::optional<TreeLinks> treeLinks(const XDisplay& display, Window window) {
  XErrorTrap trap(display);
  Window root = None;
  TreeLinks links;
  Window* children = nullptr;
  unsigned int count = 0;
  const Status status = XQueryTree(display.get(), window, &root, &links.parent, &children, &count);
  const std::unique_ptr<Window, XFreeDeleter> owned(children);
  if (trap.failedAlready() || status == 0) return std::nullopt;
  if (children != nullptr) links.children.assign(children, children + count);
  return links;
}

}  // namespace

std::vector<Window> childWindows(const XDisplay& display, Window window) {
  std::optional<TreeLinks> links = treeLinks(display, window);
  return links ? std::move(links->children) : std::vector<Window>();
}

std::optional<Window> parentWindow(const XDisplay& display, Window window) {
  const std::optional<TreeLinks> links = treeLinks(display, window);
  if (!links) return std::nullopt;
  return links->parent;
}

}  // namespace telmon::platform::linux_desktop
