#include "platform/linux/session/pause.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace telmon::platform::linux_desktop {

namespace {
constexpr double kLongestWaitSeconds = 86400;
}  // namespace

void pauseFor(double seconds) {
  // Also false for NaN: there is no interval to wait.
  if (!(seconds > 0)) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end =
      Clock::now() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds, kLongestWaitSeconds)));
  // sleep_until goes on sleeping after a signal interrupts it.
  std::this_thread::sleep_until(end);
}

}  // namespace telmon::platform::linux_desktop
