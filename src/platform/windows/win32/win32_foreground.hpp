#pragma once
// Bringing a window of another process to the foreground, under the
// foreground lock: Windows lets a process set the foreground window only
// when it is the foreground process, was started by it, received the last
// input event, or no window is in the foreground (and no menu is open, and
// the foreground process has not locked it with LockSetForegroundWindow).
// Otherwise SetForegroundWindow is refused and Windows flashes the window's
// taskbar button instead; no documented call gets round that (the one that
// lets a process take the foreground, AllowSetForegroundWindow, is for the
// foreground process to call, not for the one asking), so a refusal is
// reported, for the launch to end with a sentence.

#include <windows.h>

#include <chrono>

namespace telmon::platform::windows_desktop {

// How long Windows gets to make the window the foreground window once it has
// accepted the request: the target's thread activates it when it next reads
// its messages, which a busy program may do late.
inline constexpr std::chrono::milliseconds kForegroundWait{2000};

// Makes `window`, a top-level window of `owner`, the foreground window
// (restoring it first when minimised) and waits, at most `wait` and
// dispatching the thread's messages, until Windows reports it (or a window it
// owns) there. False when it is not `owner`'s window or Windows refused.
bool bringToForeground(HWND window, DWORD owner, std::chrono::milliseconds wait = kForegroundWait);

}  // namespace telmon::platform::windows_desktop
