#include "platform/windows/win32/win32_windows.hpp"

#include <utility>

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
  if (processOfWindow(window) != search.pid || !::IsWindowVisible(window) ||
      ::GetWindow(window, GW_OWNER) != nullptr) {
    return TRUE;
  }
  search.found = window;
  return FALSE;  // found: stop
}

struct WindowsOfProcess {
  DWORD pid = 0;
  std::vector<HWND> found;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM searchAddress) {
  auto& search = *reinterpret_cast<WindowsOfProcess*>(searchAddress);
  if (processOfWindow(window) == search.pid && ::IsWindowVisible(window)) search.found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> visibleTopLevelWindowsOf(DWORD pid) {
  WindowsOfProcess search{pid, {}};
  ::EnumWindows(&collectWindow, reinterpret_cast<LPARAM>(&search));
  return std::move(search.found);
}

HWND firstMainWindowOf(DWORD pid) {
  MainWindowSearch search{pid, nullptr};
  // Stopping early makes EnumWindows return FALSE: not a failure.
  ::EnumWindows(&considerWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool isInForeground(HWND window) {
  HWND foreground = ::GetForegroundWindow();
  return foreground != nullptr && (foreground == window || ::GetAncestor(foreground, GA_ROOTOWNER) == window);
}

}  // namespace telmon::platform::windows_desktop
