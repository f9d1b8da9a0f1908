#include "platform/windows/win32/win32_foreground.hpp"

#include "platform/windows/win32/win32_message_loop.hpp"
#include "platform/windows/win32/win32_windows.hpp"

namespace telmon::platform::windows_desktop {

namespace {

// How often the foreground window is looked at while waiting.
constexpr std::chrono::milliseconds kForegroundPoll{10};

}  // namespace

bool bringToForeground(HWND window, DWORD owner, std::chrono::milliseconds wait) {
  if (owner == 0 || processOfWindow(window) != owner) return false;
  if (isInForeground(window)) return true;
  // SetForegroundWindow activates a minimised window without restoring it.
  // Asynchronous: a program that does not answer must not stop the launcher.
  if (::IsIconic(window)) ::ShowWindowAsync(window, SW_RESTORE);
  if (!::SetForegroundWindow(window)) return false;
  return pumpMessagesUntil(std::chrono::steady_clock::now() + wait, [window] { return isInForeground(window); },
                           kForegroundPoll);
}

}  // namespace telmon::platform::windows_desktop
