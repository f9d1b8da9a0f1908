// Runs one whole launch against the real Linux desktop (AT-SPI and X11)
// and reports what the adapter did: the exit status, the alert's sentence
// (if any), the bus round trips made (calls sent together count once) and
// the messages sent, the objects left alive, how Return was
// delivered, the wall time and the launcher's own part of it (the wall time
// minus the pauses the launch sequence prescribes) with the CPU time it used. Used to try the adapter on a live session:
//   telmon_linux_drive [--trace [--peers PID,PID...]] [--timeout-ms N]
// --peers: each traced call also tells the CPU time those processes spent meanwhile.
// The alert is written to standard output instead of being shown.

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/linux_facts.hpp"
#include "platform/linux/linux_platform.hpp"
#include "shell/run_launcher.hpp"
#include "tracing_platform.hpp"

namespace {

using telmon::platform::linux_desktop::AlertPresenter;
using telmon::platform::linux_desktop::KeyRoute;

class PrintedAlert final : public AlertPresenter {
 public:
  void prepareProcess() override {}
  void comeToFront() override {}
  void showAlert(std::string_view messageText, std::string_view informativeText,
                 std::string_view buttonTitle) override {
    std::cout << "alert: " << messageText << " | " << informativeText << " | [" << buttonTitle << "]\n";
  }
};

const char* routeName(const std::optional<KeyRoute>& route) {
  if (!route) return "none";
  switch (*route) {
    case KeyRoute::SentToWindow: return "sent to the focused window";
    case KeyRoute::TypedIntoFocus: return "typed into the input focus";
    case KeyRoute::Refused: return "refused";
  }
  return "?";
}

// User and system CPU time of this process so far.
double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace telmon::platform::linux_desktop;
  LinuxPlatformOptions options;
  const std::vector<std::string> arguments(argv, argv + argc);
  bool trace = false;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    if (arguments[index] == "--trace") trace = true;
  }
  std::vector<pid_t> peers;
  for (std::size_t index = 1; index + 1 < arguments.size(); ++index) {
    if (arguments[index] == "--peers") {
      std::istringstream list(arguments[index + 1]);
      for (std::string pid; std::getline(list, pid, ',');) {
        if (!pid.empty()) peers.push_back(static_cast<pid_t>(std::stoi(pid)));
      }
    }
    if (arguments[index] == "--timeout-ms") options.messagingTimeout = std::chrono::milliseconds(std::stoi(arguments[index + 1]));
  }
  int status = 0;
  std::int64_t liveObjects = 0;
  {
    LinuxPlatform platform(std::make_unique<PrintedAlert>(), options);
    if (!platform.connectDisplay()) {
      std::cerr << kNoDisplay << '\n';
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuAtStart = cpuSeconds();
    const std::vector<std::string> programOnly{arguments.front()};
    telmon::testing::TracingPlatform tracing(platform, std::cout, telmon::testing::PeerCpu(peers));
    status = trace ? telmon::shell::runLauncher(tracing, programOnly, std::cout)
                   : telmon::shell::runLauncher(platform, programOnly, std::cout);
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuAtStart;
    if (trace) tracing.writePeersSummary();
    liveObjects = platform.liveObjects();
    std::cout << "status: " << status << "\nbus calls: " << platform.busCalls()
              << "\nbus messages: " << platform.busMessages()
              << "\nobjects made: " << platform.objectsCreated() << "\nobjects alive: " << liveObjects
              << "\nreturn: " << routeName(platform.lastKeyRoute()) << "\nseconds: " << elapsed
              << "\ncpu milliseconds: " << cpu * 1000
              << "\nown milliseconds: " << (elapsed - platform.requestedPauseSeconds()) * 1000 << '\n';
  }
  return liveObjects == 0 ? status : 3;
}
