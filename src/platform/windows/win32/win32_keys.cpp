#include "platform/windows/win32/win32_keys.hpp"

#include <array>

#include "platform/windows/win32/win32_windows.hpp"

namespace telmon::platform::windows_desktop {

ReturnDelivery returnDeliveryFor(DWORD owner, DWORD focusedWindowProcess, DWORD foregroundWindowProcess) {
  if (owner == 0) return ReturnDelivery::Refused;
  if (focusedWindowProcess == owner) return ReturnDelivery::ToFocusedWindow;
  if (foregroundWindowProcess == owner) return ReturnDelivery::Typed;
  return ReturnDelivery::Refused;
}

namespace {

// WM_KEYDOWN's and WM_KEYUP's lParam: repeat count 1, the key's scan code,
// and for the release the previous-state and transition bits.
LPARAM keyMessageParameter(bool release) {
  const auto scanCode = static_cast<LPARAM>(::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC));
  LPARAM parameter = 1 | (scanCode << 16);
  if (release) parameter |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
  return parameter;
}

bool postReturn(HWND focused) {
  return ::PostMessageW(focused, WM_KEYDOWN, VK_RETURN, keyMessageParameter(false)) &&
         ::PostMessageW(focused, WM_KEYUP, VK_RETURN, keyMessageParameter(true));
}

bool typeReturn() {
  std::array<INPUT, 2> keys{};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_RETURN;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // SendInput answers how many events it inserted; input blocked by another
  // thread or by integrity levels (UIPI) inserts none.
  return ::SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

}  // namespace

ResultCode pressReturnFor(DWORD owner, HWND focused) {
  switch (returnDeliveryFor(owner, processOfWindow(focused), processOfWindow(::GetForegroundWindow()))) {
    case ReturnDelivery::ToFocusedWindow:
      return postReturn(focused) ? kSuccess : kKeyRefused;
    case ReturnDelivery::Typed:
      return typeReturn() ? kSuccess : kKeyRefused;
    case ReturnDelivery::Refused:
      break;
  }
  return kKeyRefused;
}

}  // namespace telmon::platform::windows_desktop
