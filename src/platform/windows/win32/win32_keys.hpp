#pragma once
// The Return key, delivered only to the process it is meant for.

#include <windows.h>

#include "platform/platform.hpp"

namespace telmon::platform::windows_desktop {

// What a refused key press answers: the accessibility service's general
// failure, as the other desktops report a key they could not post.
inline constexpr ResultCode kKeyRefused = -25200;

// How the key reaches `owner`: by the focused window's handle when that
// window is `owner`'s, typed when `owner` has the foreground, or not at all.
enum class ReturnDelivery { ToFocusedWindow, Typed, Refused };

// Decided from the two windows' processes: never a key into another process.
ReturnDelivery returnDeliveryFor(DWORD owner, DWORD focusedWindowProcess, DWORD foregroundWindowProcess);

// Return (key down, then up) to `owner`: WM_KEYDOWN/WM_KEYUP posted to
// `focused`, or SendInput while the foreground window is `owner`'s.
// kSuccess, or kKeyRefused.
ResultCode pressReturnFor(DWORD owner, HWND focused);

}  // namespace telmon::platform::windows_desktop
