// telmon-desktop-probe: what scripts need to see on the accessibility bus.
//   wait-menu-bar PID TIMEOUT_MS   waits until PID's menu bar is on the bus
//   windows PID                    prints the titles of PID's showing windows
//   answer-alerts PID TIMEOUT_MS   until PID ends: prints each alert it shows
//                                  and dismisses it with "OK", as a user would
//   round-trips PID COUNT          the median, fastest and slowest of COUNT
//                                  calls to PID's application, each sent when
//                                  the last was answered (the benchmark's
//                                  floor: one answer that depends on another)

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>
#include <iostream>
#include <string>
#include <string_view>

#include "atspi_probe.hpp"
#include "wait_until.hpp"

namespace {

using namespace telmon::e2e;

int usage() {
  std::cerr << "usage: telmon-desktop-probe wait-menu-bar PID TIMEOUT_MS | windows PID | answer-alerts PID TIMEOUT_MS"
               " | round-trips PID COUNT\n";
  return 2;
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0; }

int answerAlerts(const AtspiProbe& probe, pid_t pid, milliseconds timeout) {
  const bool ended = waitUntil(timeout, [&] {
    if (!processRuns(pid)) return true;
    try {
      for (const TopLevel& window : probe.topLevels(pid)) {
        if (!window.showing || (window.role != "dialog" && window.role != "alert")) continue;
        const DialogContent dialog = probe.readDialog(window.element);
        std::cout << "alert \"" << dialog.title << "\":";
        for (const std::string& label : dialog.labels) std::cout << "\n  " << label;
        std::cout << "\n(dismissed with OK)" << std::endl;
        probe.pressButton(window.element, "OK");
      }
    } catch (const AtspiError&) {
      // The dialog went away while being read: look again.
    }
    return false;
  });
  return ended ? 0 : 1;
}

struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using MessagePtr = std::unique_ptr<DBusMessage, MessageUnref>;

// Asks the application's root for its role COUNT times, straight on the bus
// (libatspi would answer repeats from its cache), one call after another.
int roundTrips(const AtspiProbe& probe, pid_t pid, int count) {
  const std::optional<Accessible> application = probe.findApplication(pid);
  if (!application || count <= 0) return 1;
  DBusConnection* bus = atspi_get_a11y_bus();
  const char* busName = application->get()->parent.app->bus_name;
  std::vector<double> milliseconds;
  for (int call = 0; call < count; ++call) {
    const MessagePtr request(dbus_message_new_method_call(busName, application->get()->parent.path,
                                                          "org.a11y.atspi.Accessible", "GetRole"));
    DBusError error;
    dbus_error_init(&error);
    const auto start = std::chrono::steady_clock::now();
    const MessagePtr answer(dbus_connection_send_with_reply_and_block(bus, request.get(), 3000, &error));
    const auto end = std::chrono::steady_clock::now();
    if (!answer) {
      std::cerr << "telmon-desktop-probe: no answer: " << (error.message != nullptr ? error.message : "?") << '\n';
      dbus_error_free(&error);
      return 1;
    }
    milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::cout << "round trip ms: median " << milliseconds[milliseconds.size() / 2] << " fastest " << milliseconds.front()
            << " slowest " << milliseconds.back() << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view command = argv[1];
  const auto pid = static_cast<pid_t>(std::atoi(argv[2]));
  const milliseconds timeout(argc > 3 ? std::atoi(argv[3]) : 0);
  try {
    const AtspiProbe probe;
    if (command == "wait-menu-bar" && argc == 4) {
      probe.waitForMenuBar(pid, timeout);
      return 0;
    }
    if (command == "windows" && argc == 3) {
      for (const std::string& title : probe.windowTitles(pid)) std::cout << title << '\n';
      return 0;
    }
    if (command == "answer-alerts" && argc == 4) return answerAlerts(probe, pid, timeout);
    if (command == "round-trips" && argc == 4) return roundTrips(probe, pid, std::atoi(argv[3]));
  } catch (const std::exception& error) {
    std::cerr << "telmon-desktop-probe: " << error.what() << '\n';
    return 1;
  }
  return usage();
}
