#include "platform/windows/win32/win32_message_loop.hpp"

#include <windows.h>

#include <algorithm>

namespace telmon::platform::windows_desktop {

namespace {

void dispatchWaitingMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// Returns when a message arrives for the thread or `wait` has passed (or a
// day: the caller's loop goes on waiting). Every message was removed before,
// so none already queued can go unnoticed.
void waitForMessages(std::chrono::steady_clock::duration wait) {
  const std::chrono::milliseconds longest = std::chrono::hours(24);
  const auto milliseconds =
      std::clamp(std::chrono::ceil<std::chrono::milliseconds>(wait), std::chrono::milliseconds(0), longest);
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds.count()), QS_ALLINPUT);
}

}  // namespace

bool pumpMessagesUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done,
                       std::chrono::milliseconds pollInterval) {
  for (;;) {
    dispatchWaitingMessages();
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    waitForMessages(std::min<std::chrono::steady_clock::duration>(deadline - now, pollInterval));
  }
}

void pumpMessagesFor(std::chrono::steady_clock::duration interval) {
  const auto wholeInterval = std::chrono::ceil<std::chrono::milliseconds>(interval);
  pumpMessagesUntil(std::chrono::steady_clock::now() + interval, [] { return false; }, wholeInterval);
}

}  // namespace telmon::platform::windows_desktop
