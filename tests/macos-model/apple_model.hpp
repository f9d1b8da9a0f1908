#pragma once
// A model of the Apple frameworks the macOS adapter calls (Core Foundation,
// Accessibility, Quartz events, AppKit), for tests only. Each call behaves as
// Apple documents it and answers from a simulated desktop, whose journal
// records every call exactly as the simulated platform's does; so a launch
// through the real macOS adapter can be compared line for line with the same
// launch on the simulated platform.
//
// Apple's functions take no context, so the model keeps the one launch in
// progress in process-wide state; a process runs one launch at a time.

#include <string>
#include <string_view>
#include <vector>

#include "platform/simulated/desktop.hpp"
#include "platform/simulated/desktop_simulation.hpp"

namespace telmon::macos_model {

// Starts a launch on `desktop`: the frameworks answer from it until `finish`.
void begin(simulated::Desktop desktop);

// The desktop of the launch in progress; a framework call outside a launch
// breaks the model's contract.
simulated::DesktopSimulation& simulation();

struct Outcome {
  simulated::Journal journal;
  // Every model object still alive (its class name), which the adapter owned
  // and did not release.
  std::vector<std::string> objectsAlive;
};

// Ends the launch: its journal and what was left alive. Objects released for
// the last time are only freed here, so that a release after the last one is
// caught rather than landing in freed memory.
Outcome finish();

// A call that Apple documents as a crash or a programming error (a null
// reference retained, an object released once too often, an index out of
// range): the model says what and aborts, as the real frameworks would.
[[noreturn]] void contractBroken(std::string_view what);

}  // namespace telmon::macos_model
