// telmon-desktop-probe: what scripts need to see on the accessibility bus.
//   wait-menu-bar PID TIMEOUT_MS   waits until PID's menu bar is on the bus
//   windows PID                    prints the titles of PID's showing windows
//   answer-alerts PID TIMEOUT_MS   until PID ends: prints each alert it shows
//                                  and dismisses it with "OK", as a user would

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "atspi_probe.hpp"
#include "wait_until.hpp"

namespace {

using namespace telmon::e2e;

int usage() {
  std::cerr << "usage: telmon-desktop-probe wait-menu-bar PID TIMEOUT_MS | windows PID | answer-alerts PID TIMEOUT_MS\n";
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
  } catch (const std::exception& error) {
    std::cerr << "telmon-desktop-probe: " << error.what() << '\n';
    return 1;
  }
  return usage();
}
