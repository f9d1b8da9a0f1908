// Win32Desktop on Windows itself: the calls each operation makes.

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string_view>

#include "platform/windows/win32/win32_desktop.hpp"
#include "platform/windows/win32/win32_foreground.hpp"
#include "platform/windows/win32/win32_keys.hpp"
#include "platform/windows/win32/win32_message_loop.hpp"
#include "platform/windows/win32/win32_processes.hpp"
#include "platform/windows/win32/win32_windows.hpp"

namespace telmon::platform::windows_desktop {

namespace {

HWND windowOf(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
WindowHandle handleOf(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// Memory the shell allocated for a caller (a known folder's path).
struct CoTaskMemory {
  void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};
using ShellText = std::unique_ptr<wchar_t, CoTaskMemory>;

class SystemWin32Desktop final : public Win32Desktop {
 public:
  std::vector<ProcessEntry> processes() override { return runningProcesses(); }

  WindowHandle mainWindowOf(ProcessId pid) override {
    return pid <= 0 ? 0 : handleOf(firstMainWindowOf(static_cast<DWORD>(pid)));
  }

  std::vector<WindowHandle> topLevelWindowsOf(ProcessId pid) override {
    std::vector<WindowHandle> handles;
    if (pid <= 0) return handles;
    for (HWND window : visibleTopLevelWindowsOf(static_cast<DWORD>(pid))) handles.push_back(handleOf(window));
    return handles;
  }

  // GetForegroundWindow, GetWindowThreadProcessId and IsWindowEnabled (the
  // window's WS_DISABLED style, which Qt sets on a window a modal window
  // blocks): answered by Windows, nothing is asked of the program.
  ForegroundWindow foregroundWindow() override {
    HWND window = ::GetForegroundWindow();
    if (window == nullptr) return {};
    return {static_cast<ProcessId>(processOfWindow(window)), ::IsWindowEnabled(window) != FALSE};
  }

  // Qt registers the window class of every Qt::Popup window under a name
  // holding "QWindowPopup" (qwindowscontext.cpp, registerWindowClass: the
  // version's prefix, "QWindow", "Popup", then the style's words), and hides
  // a popup when it closes. EnumWindows and GetClassNameW: answered by
  // Windows, nothing is asked of the program.
  bool qtPopupShown(ProcessId pid) override {
    if (pid <= 0) return false;
    for (HWND window : visibleTopLevelWindowsOf(static_cast<DWORD>(pid))) {
      std::array<wchar_t, 256> className{};
      const int length = ::GetClassNameW(window, className.data(), static_cast<int>(className.size()));
      if (length > 0 && std::wstring_view(className.data(), static_cast<std::size_t>(length)).find(L"QWindowPopup") !=
                            std::wstring_view::npos) {
        return true;
      }
    }
    return false;
  }

  bool bringForward(WindowHandle window, ProcessId owner) override {
    return owner > 0 && bringToForeground(windowOf(window), static_cast<DWORD>(owner));
  }

  ResultCode pressReturn(ProcessId owner, WindowHandle focused) override {
    return owner <= 0 ? kKeyRefused : pressReturnFor(static_cast<DWORD>(owner), windowOf(focused));
  }

  // Nothing to do before the alert exists: Windows has no call that lets a
  // process take the foreground for a window it has not made yet. The message
  // box asks for the foreground itself and stays above other windows
  // (showAlert), under the foreground lock's rules.
  void comeToFront() override {}

  // MessageBoxW: the message as its caption, the informative text as its
  // text. Its one button is the system's own OK, in the user's language;
  // `buttonTitle` names it as the launcher's other desktops do ("OK").
  void showAlert(std::wstring_view messageText, std::wstring_view informativeText,
                 std::wstring_view buttonTitle) override {
    static_cast<void>(buttonTitle);
    const std::wstring caption(messageText);
    const std::wstring text(informativeText);
    ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
  }

  std::optional<std::wstring> roamingAppDataFolder() override {
    wchar_t* path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path);
    const ShellText owned(path);  // freed on every path, a failed call's too
    if (FAILED(result) || owned == nullptr) return std::nullopt;
    return std::wstring(owned.get());
  }

  bool fileExists(const std::wstring& path) override {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  void pumpMessagesFor(double seconds) override {
    if (!(seconds > 0)) return;
    // Bounded so that the conversion to the clock's ticks cannot overflow: a
    // pause of the launch is a fraction of a second.
    const double boundedSeconds = std::min(seconds, 3600.0);
    windows_desktop::pumpMessagesFor(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(boundedSeconds)));
  }
};

}  // namespace

std::unique_ptr<Win32Desktop> systemWin32Desktop() { return std::make_unique<SystemWin32Desktop>(); }

}  // namespace telmon::platform::windows_desktop
