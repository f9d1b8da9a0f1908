// The pause: the whole interval, by the monotonic clock; none for an interval
// that is not positive.

#include "platform/linux/session/pause.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace telmon::platform::linux_desktop {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(Pause, WaitsTheWholeInterval) {
  for (const double seconds : {0.001, 0.03}) {
    const Clock::time_point start = Clock::now();
    pauseFor(seconds);
    EXPECT_GE(secondsSince(start), seconds);
  }
}

TEST(Pause, NoIntervalWaitsNothing) {
  // An interval taken for a wait would add up to seconds.
  const Clock::time_point start = Clock::now();
  for (const double seconds : {0.0, -1.0, -1e300, std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::infinity()}) {
    pauseFor(seconds);
  }
  EXPECT_LT(secondsSince(start), 0.5);
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
