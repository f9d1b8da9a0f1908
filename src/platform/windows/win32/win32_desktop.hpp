#pragma once
// The Win32 side of the Windows desktop: processes, top-level windows, the
// foreground, the Return key, the message box, the user's folders and the
// message loop. The adapter reaches Win32 only through this interface, so
// that a launch can run over a model of Windows as well as on Windows itself.
// Texts are UTF-16, as Windows has them; window handles are carried as
// integers (HWND values), processes by id.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace telmon::platform::windows_desktop {

using WindowHandle = std::uintptr_t;  // an HWND; 0 is none

struct ProcessEntry {
  ProcessId pid = 0;
  std::wstring executable;  // the file name of its executable, "Resolve.exe"
};

// The window the keyboard's input goes to now, the foreground window: its
// process (0 when no window is in the foreground), and whether it takes
// input (a window that a modal window of its program disabled does not).
struct ForegroundWindow {
  ProcessId pid = 0;
  bool enabled = false;
};

class Win32Desktop {
 public:
  virtual ~Win32Desktop() = default;

  // Every process, in pid order.
  virtual std::vector<ProcessEntry> processes() = 0;
  // The process's main window: its first visible, unowned top-level window;
  // 0 when it has none.
  virtual WindowHandle mainWindowOf(ProcessId pid) = 0;
  // Every visible top-level window of the process, owned ones (its dialogs,
  // a Qt window with a parent widget) included, in Z order (the topmost
  // first).
  virtual std::vector<WindowHandle> topLevelWindowsOf(ProcessId pid) = 0;
  virtual ForegroundWindow foregroundWindow() = 0;
  // Whether a popup window of Qt's is shown among the process's top-level
  // windows (a menu, a combo box's list): while one is, Qt sends it every key.
  virtual bool qtPopupShown(ProcessId pid) = 0;
  // Makes `window`, a top-level window of `owner`, the foreground window and
  // waits (bounded) until Windows says it is; false when Windows refused.
  virtual bool bringForward(WindowHandle window, ProcessId owner) = 0;
  // Return (key down, key up) to `focused`, the window of `owner` that has the
  // keyboard focus, or typed while the foreground window belongs to `owner`;
  // never to another process. kSuccess, or a failure code when refused.
  virtual ResultCode pressReturn(ProcessId owner, WindowHandle focused) = 0;
  // The launcher's own process is allowed to take the foreground (its alert).
  virtual void comeToFront() = 0;
  // A modal message box with one button, in front; returns once dismissed.
  virtual void showAlert(std::wstring_view messageText, std::wstring_view informativeText,
                         std::wstring_view buttonTitle) = 0;
  // The user's roaming application data folder; nullopt when it has none.
  virtual std::optional<std::wstring> roamingAppDataFolder() = 0;
  virtual bool fileExists(const std::wstring& path) = 0;  // a file or a folder
  // Dispatches the thread's messages until `seconds` have passed.
  virtual void pumpMessagesFor(double seconds) = 0;
};

// Windows itself (win32_system.cpp).
std::unique_ptr<Win32Desktop> systemWin32Desktop();

}  // namespace telmon::platform::windows_desktop
