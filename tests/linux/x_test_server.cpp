/*
 * Starts a throwaway Xvfb server as a child process and drives windows on it through an ordinary
 * Xlib connection. The server's constructor returns once the child has reported its display number
 * through a pipe; that display name is what a client needs to connect, so the server is made first
 * and should outlive its clients. Requests that change windows end in a round trip to the server,
 * so their effect is in place when the method returns. Waiting for events works on Xlib's own
 * queue, where events of other types or windows stay until asked for.
 */
#include "x_test_server.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <thread>
#include <vector>

namespace telmon::testing {

namespace {

constexpr int kStartTimeoutMilliseconds = 10000;

// Both ends of a pipe, closed on every path.
struct Pipe {
  std::array<int, 2> ends{-1, -1};
  Pipe() {
    if (::pipe(ends.data()) != 0) throw std::runtime_error("no pipe for Xvfb");
  }
  ~Pipe() {
    for (int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
  // The slot goes back to -1 so that the destructor does not close a number that may by then
  // belong to another descriptor.
  void closeEnd(int index) {
    ::close(ends[static_cast<std::size_t>(index)]);
    ends[static_cast<std::size_t>(index)] = -1;
  }
};

// Polls about every 10 ms and looks at least once, even with a zero bound. True means the child
// has been reaped, so its pid must not be signalled or waited for again.
bool waitForExit(pid_t pid, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  do {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace

XvfbServer::XvfbServer() {
  Pipe displayNumber;
  // Xvfb picks a free display itself and writes its number to this descriptor.
  const std::string writeEnd = std::to_string(displayNumber.ends[1]);
  std::vector<std::string> arguments{"Xvfb",   "-displayfd", writeEnd, "-screen", "0",      "640x480x24",
                                     "-nolisten", "tcp",     "-noreset"};
  std::vector<char*> argv;
  // These pointers lead into the strings of `arguments`, which must stay unchanged until the exec.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("Xvfb could not be started");
  if (pid_ == 0) {
    // The server ends with the test process, even one that crashed.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl; a changed parent pid shows that
    // it died before.
    if (::getppid() != parent) ::_exit(1);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::execvp("Xvfb", argv.data());
    ::_exit(127);
  }
  // With the parent's copy closed, a server that exits early gives end of file at once instead of
  // a full timeout.
  displayNumber.closeEnd(1);

  std::string number;
  pollfd readable{displayNumber.ends[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && ::poll(&readable, 1, kStartTimeoutMilliseconds) > 0) {
    char buffer[16];
    const ssize_t got = ::read(displayNumber.ends[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  // The newline proves the number is complete. A throwing constructor runs no destructor, so the
  // child is ended and reaped here.
  if (number.find('\n') == std::string::npos) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start or did not tell its display (is the xvfb package installed?)");
  }
  // "99\n" becomes ":99".
  displayName_ = std::string(1, ':').append(number, 0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
  ::kill(pid_, SIGTERM);
  if (!waitForExit(pid_, std::chrono::seconds(5))) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

WindowClient::WindowClient(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
  if (display_ == nullptr) throw std::runtime_error("cannot open " + displayName);
}

WindowClient::~WindowClient() { XCloseDisplay(display_); }

Window WindowClient::makeWindow(pid_t pid, const std::string& title, bool mapped, unsigned width, unsigned height,
                                Window parent) {
  const Window window = XCreateSimpleWindow(display_, parent == None ? root() : parent, 10, 10, width, height, 0, 0, 0);
  // Selected before mapping, or the MapNotify awaited below would not be delivered.
  XSelectInput(display_, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
  if (pid != 0) {
    // Xlib reads format 32 data as an array of long, even where long has 64 bits.
    const long value = pid;
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
  XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                  XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  if (mapped) {
    XMapWindow(display_, window);
    if (!nextEvent(window, MapNotify, std::chrono::seconds(5))) throw std::runtime_error("window never mapped");
  }
  XSync(display_, False);
  return window;
}

void WindowClient::focus(Window window) {
  XSetInputFocus(display_, window, RevertToNone, CurrentTime);
  XSync(display_, False);
}

void WindowClient::setWindowProperty(Window on, const char* name, Window value) {
  const long data = static_cast<long>(value);
  XChangeProperty(display_, on, XInternAtom(display_, name, False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&data), 1);
  XSync(display_, False);
}

std::optional<XEvent> WindowClient::nextEvent(Window window, int type, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  XFlush(display_);
  for (;;) {
    XEvent event;
    if (XCheckTypedWindowEvent(display_, window, type, &event)) return event;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Any traffic on the connection ends this wait, so the loop checks the queue again and waits
    // only for the time left.
    pollfd readable{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(left.count()));
  }
}

bool WindowClient::received(Window window, int type) {
  // The round trip brings in events the server sent before its reply. The check then removes the
  // event it finds, so a second call reports a further one.
  XSync(display_, False);
  XEvent event;
  return XCheckTypedWindowEvent(display_, window, type, &event) != 0;
}

}  // namespace telmon::testing
