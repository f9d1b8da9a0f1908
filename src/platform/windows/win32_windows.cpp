#include "platform/windows/win32_windows.hpp"

namespace telmon::platform::windows_desktop {

DWORD processOfWindow(HWND window) {
  if (window == nullptr) return 0;
  DWORD pid = 0;
  const DWORD thread = ::GetWindowThreadProcessId(window, &pid);
  return thread == 0 ? 0 : pid;  // no thread: not a window (any more)
}

namespace {

struct MainWindowSearch {
  DWORD pid = 0;
  HWND found = nullptr;
};

BOOL CALLBACK considerWindow(HWND window, LPARAM searchAddress) {
  auto& search = *reinterpret_cast<MainWindowSearch*>(searchAddress);
  // TRUE moves on to the next window; a visible dialog that has an owner is skipped here, though
  // collectWindow lists it.
  if (processOfWindow(window) != search.pid || !::IsWindowVisible(window) ||
      ::GetWindow(window, GW_OWNER) != nullptr) {
    return TRUE;
  }
  search.found = window;
  return FALSE;  // found: stop
}

}  // namespace

HWND firstMainWindowOf(DWORD pid) {
  MainWindowSearch search{pid, nullptr};
  // Stopping early makes EnumWindows return FALSE: not a failure.
  ::EnumWindows(&considerWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool isInForeground(HWND window) {
  HWND foreground = ::GetForegroundWindow();
  // GA_ROOTOWNER climbs the whole parent and owner chain, so a dialog opened from a dialog of
  // `window` counts too. The null test keeps a null `window` from matching when nothing is in the
  // foreground.
  return foreground != nullptr && (foreground == window || ::GetAncestor(foreground, GA_ROOTOWNER) == window);
}

}  // namespace telmon::platform::windows_desktop
