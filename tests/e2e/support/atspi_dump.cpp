// telmon-atspi-dump PID [TIMEOUT_MS]: prints the accessibility tree of the
// application of process PID (role "name" [states] actions, text, size), once
// it is on the bus. For looking at what a program shows the launcher.

#include <cstdlib>
#include <iostream>

#include "atspi_probe.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: telmon-atspi-dump PID [TIMEOUT_MS]\n";
    return 2;
  }
  const auto pid = static_cast<pid_t>(std::atoi(argv[1]));
  const telmon::e2e::milliseconds timeout(argc > 2 ? std::atoi(argv[2]) : 5000);
  try {
    const telmon::e2e::AtspiProbe probe;
    std::cout << telmon::e2e::describeTree(probe.waitForApplication(pid, timeout));
  } catch (const std::exception& error) {
    std::cerr << "telmon-atspi-dump: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
