// The launch in progress, and what the model checks when it ends.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "apple_model.hpp"
#include "model_parts.h"

namespace telmon::macos_model {
namespace {

std::optional<simulated::DesktopSimulation>& current() {
  static auto* const launch = new std::optional<simulated::DesktopSimulation>;
  return *launch;
}

}  // namespace

void contractBroken(std::string_view what) {
  std::fprintf(stderr, "macOS model: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

void begin(simulated::Desktop desktop) {
  // GNUstep's AppKit would answer instead of the model's classes (its
  // NSWorkspace finds no running applications): it must never be loaded.
  if (NSClassFromString(@"NSResponder") != nil) {
    contractBroken("GNUstep's AppKit is loaded: the model's AppKit classes would not be the ones answering");
  }
  if (current()) contractBroken("a launch began while another was in progress");
  // Foundation's own objects the adapter is handed (a home directory URL, its
  // path) are not the model's to count: with zombies on, GNUstep keeps each
  // one after its last release and says so on standard error if it is sent a
  // message again, which the journal's comparison then shows.
  NSZombieEnabled = YES;
  static const bool constantsInstalled = (installConstants(), true);
  static_cast<void>(constantsInstalled);
  current().emplace(std::move(desktop));
}

simulated::DesktopSimulation& simulation() {
  if (!current()) contractBroken("a framework was called outside a launch");
  return *current();
}

Outcome finish() {
  Outcome outcome{simulation().journal(), {}};
  resetApplication();
  resetRunLoop();
  outcome.objectsAlive = sweepObjects();
  current().reset();
  return outcome;
}

}  // namespace telmon::macos_model

// GCC's Objective-C runtime and GNUstep's Foundation keep allocations for the
// life of the process (class tables, method lists, caches) that they never
// free and the leak sanitizer, seeing through their frameless code only as
// far as their malloc, reports at exit. Model objects are not among them: the
// model counts its own (finish() names every one left alive).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libobjc.so\n"
         "leak:libgnustep-base.so\n";
}
