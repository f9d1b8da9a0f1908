#pragma once
// The launcher's thread's message loop, run for a bounded time: while it
// waits, messages sent to its windows (its message box, a COM apartment's
// hidden window) are dispatched, as Windows asks of a thread that owns
// windows.

#include <chrono>
#include <functional>

namespace telmon::platform::windows_desktop {

// Dispatches the thread's messages until `done` says so (checked after each
// round of messages and at least every `pollInterval`) or `deadline` passes.
// True when `done` said so.
bool pumpMessagesUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done,
                       std::chrono::milliseconds pollInterval);

// Dispatches the thread's messages until the whole interval has passed.
void pumpMessagesFor(std::chrono::steady_clock::duration interval);

}  // namespace telmon::platform::windows_desktop
