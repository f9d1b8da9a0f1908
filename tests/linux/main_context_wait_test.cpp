// The pause: the GLib main context runs until the whole interval has passed.

#include "platform/linux/main_context_wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace telmon::platform::linux_desktop {
namespace {

using Clock = std::chrono::steady_clock;

// A private context with its own sources, so that nothing else runs.
class WaitTest : public ::testing::Test {
 protected:
  WaitTest() : context_(g_main_context_new()) {}
  ~WaitTest() override { g_main_context_unref(context_); }

  // A source of the test's own, counting its dispatches; removed with the fixture.
  guint attach(GSource* source, int* dispatches) {
    g_source_set_callback(
        source,
        [](gpointer counter) -> gboolean {
          ++*static_cast<int*>(counter);
          return G_SOURCE_CONTINUE;
        },
        dispatches, nullptr);
    const guint id = g_source_attach(source, context_);
    g_source_unref(source);
    return id;
  }

  static double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  GMainContext* context_;
};

TEST_F(WaitTest, ABusyContextDoesNotEndTheWaitEarly) {
  // Always ready: every iteration returns at once.
  int idleRuns = 0;
  attach(g_idle_source_new(), &idleRuns);
  const Clock::time_point start = Clock::now();
  runMainContextFor(context_, 0.05);
  EXPECT_GE(secondsSince(start), 0.05);
  EXPECT_GT(idleRuns, 1) << "the context's events were not handled during the wait";
}

TEST_F(WaitTest, AQuietContextStillWaitsTheWholeInterval) {
  const Clock::time_point start = Clock::now();
  runMainContextFor(context_, 0.03);
  EXPECT_GE(secondsSince(start), 0.03);
}

TEST_F(WaitTest, TimersThatFallDuringTheWaitFire) {
  int timerRuns = 0;
  attach(g_timeout_source_new(10), &timerRuns);
  runMainContextFor(context_, 0.055);
  // Due at 10, 20, 30, 40 and 50 ms; a loaded machine may fire fewer.
  EXPECT_GE(timerRuns, 1);
  EXPECT_LE(timerRuns, 5);
}

TEST_F(WaitTest, NoIntervalRunsNothing) {
  int idleRuns = 0;
  attach(g_idle_source_new(), &idleRuns);
  for (const double seconds : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::infinity()}) {
    runMainContextFor(context_, seconds);
  }
  EXPECT_EQ(idleRuns, 0);
}

TEST_F(WaitTest, LeavesNoSourceOfItsOwnBehind) {
  runMainContextFor(context_, 0.01);
  // Only the wait's wake-ups could be pending; a ready one would dispatch here.
  EXPECT_FALSE(g_main_context_pending(context_));
  int idleRuns = 0;
  const guint id = attach(g_idle_source_new(), &idleRuns);
  g_source_destroy(g_main_context_find_source_by_id(context_, id));
  EXPECT_FALSE(g_main_context_pending(context_));
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
