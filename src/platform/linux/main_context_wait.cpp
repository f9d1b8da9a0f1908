#include "platform/linux/main_context_wait.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace telmon::platform::linux_desktop {

namespace {

// The longest one iteration may block, and the longest interval waited:
// an absurd request waits a day, not an overflowed clock's idea of time.
constexpr double kLongestIterationMilliseconds = 1000;
constexpr double kShortestIterationMilliseconds = 2;
constexpr double kLongestWaitSeconds = 86400;

// Wakes one blocking iteration of the context when the time left is up, so
// that an iteration never waits past the end of the interval.
class WakeUp {
 public:
  WakeUp(GMainContext* context, guint milliseconds) : source_(g_timeout_source_new(milliseconds)) {
    g_source_set_callback(source_, &WakeUp::fired, nullptr, nullptr);
    g_source_attach(source_, context);
  }
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;
  ~WakeUp() {
    g_source_destroy(source_);
    g_source_unref(source_);
  }

 private:
  static gboolean fired(gpointer) { return G_SOURCE_REMOVE; }  // waking the context is all it is for
  GSource* source_;
};

}  // namespace

void runMainContextFor(GMainContext* context, double seconds) {
  using Clock = std::chrono::steady_clock;
  using Milliseconds = std::chrono::duration<double, std::milli>;
  // Also false for NaN: there is no interval to wait.
  if (!(seconds > 0)) return;
  const Clock::time_point end =
      Clock::now() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds, kLongestWaitSeconds)));
  for (;;) {
    const double leftMilliseconds = Milliseconds(end - Clock::now()).count();
    // GLib's timeouts count whole milliseconds and may wake up to one late;
    // the last stretch is slept instead, too short for anything to wait on it.
    if (leftMilliseconds < kShortestIterationMilliseconds) break;
    const WakeUp wakeUp(context, static_cast<guint>(std::min(leftMilliseconds, kLongestIterationMilliseconds)) - 1);
    // Returns early whenever something else was handled; the clock decides.
    static_cast<void>(g_main_context_iteration(context, TRUE));
  }
  std::this_thread::sleep_until(end);
}

}  // namespace telmon::platform::linux_desktop
