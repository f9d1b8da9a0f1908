#pragma once
// Top-level windows and the process each belongs to.

#include <windows.h>

#include <vector>

#include "platform/platform.hpp"

namespace telmon::platform::windows_desktop {

// The process a window belongs to; 0 for no window.
DWORD processOfWindow(HWND window);

// The first visible, unowned top-level window of `pid` in Z order (the
// topmost); null when it has none.
HWND firstMainWindowOf(DWORD pid);

// Every visible top-level window of `pid`, owned or not, in Z order.
std::vector<HWND> visibleTopLevelWindowsOf(DWORD pid);

// Whether the foreground window is `window` or one it owns (its dialog).
bool isInForeground(HWND window);

}  // namespace telmon::platform::windows_desktop
