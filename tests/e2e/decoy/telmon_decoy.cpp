// telmon-decoy: a window of a process other than Resolve's, for the case in
// which something else takes the focus while the launcher types. It logs every
// key it receives (`key: <keysym>`), so a test can prove none reached it.
//   telmon-decoy --log FILE [--title TITLE] [--listen-only]
// Standard input takes requests, one a line: `focus` makes the decoy take the
// X input focus and answer `focused` (or `not focused`) on standard output. It
// says `ready` once its window is mapped, and ends when standard input closes;
// with --listen-only it reads no requests and runs until it is ended (a
// window a test leaves on the desktop, where a stray key could land).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using DisplayHandle = std::unique_ptr<Display, CloseDisplay>;
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

void writeLine(std::FILE* file, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  std::fflush(file);
}

// Xlib's default handler ends the process; a failed focus request is an answer, not a crash.
int ignoreError(Display*, XErrorEvent*) { return 0; }

Window createWindow(Display* display, const std::string& title) {
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 700, 600, 320, 200, 1,
                                            BlackPixel(display, screen), WhitePixel(display, screen));
  XSelectInput(display, window, KeyPressMask | FocusChangeMask | StructureNotifyMask);
  XStoreName(display, window, title.c_str());
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(display, window, &hints);
  XMapRaised(display, window);
  return window;
}

bool waitUntilMapped(Display* display, Window window, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    XEvent event;
    if (XCheckTypedWindowEvent(display, window, MapNotify, &event)) return true;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 50);
  }
  return false;
}

bool takeFocus(Display* display, Window window) {
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == window;
}

void logEvents(Display* display, std::FILE* log) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == KeyPress) {
      const KeySym keysym = XLookupKeysym(&event.xkey, 0);
      const char* name = XKeysymToString(keysym);
      writeLine(log, std::string("key: ") + (name != nullptr ? name : "NoSymbol"));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string logPath;
  std::string title = "Decoy";
  bool listenOnly = false;
  bool understood = true;
  for (int index = 1; index < argc; ++index) {
    const std::string_view name = argv[index];
    if (name == "--listen-only") {
      listenOnly = true;
    } else if (name == "--log" && index + 1 < argc) {
      logPath = argv[++index];
    } else if (name == "--title" && index + 1 < argc) {
      title = argv[++index];
    } else {
      understood = false;
    }
  }
  if (logPath.empty() || !understood) {
    std::cerr << "usage: telmon-decoy --log FILE [--title TITLE] [--listen-only]\n";
    return 2;
  }
  const FileHandle log(std::fopen(logPath.c_str(), "a"));
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!log || !display) {
    std::cerr << "telmon-decoy: cannot open " << (log ? "the display" : logPath) << '\n';
    return 1;
  }
  XSetErrorHandler(ignoreError);
  const Window window = createWindow(display.get(), title);
  if (!waitUntilMapped(display.get(), window, std::chrono::seconds(10))) {
    std::cerr << "telmon-decoy: the window was never mapped\n";
    return 1;
  }
  writeLine(log.get(), "ready");
  writeLine(stdout, "ready");

  std::string pending;
  for (;;) {
    logEvents(display.get(), log.get());
    pollfd sources[2] = {{ConnectionNumber(display.get()), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(sources, listenOnly ? 1 : 2, -1) < 0) continue;
    if (listenOnly) continue;
    if ((sources[1].revents & (POLLIN | POLLHUP)) == 0) continue;
    char buffer[256];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) return 0;  // the stand-in is gone
    pending.append(buffer, static_cast<std::size_t>(count));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      if (pending.compare(0, end, "focus") != 0) continue;
      const bool focused = takeFocus(display.get(), window);
      writeLine(log.get(), focused ? "focused" : "not focused");
      writeLine(stdout, focused ? "focused" : "not focused");
    }
  }
}
