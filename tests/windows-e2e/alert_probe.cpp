// Finds the message box a process shows, writes what it says, presses OK.
//   AlertProbe.exe PID OUTPUT
// Waits (at most 20 s) for a dialog window (class #32770) of process PID,
// writes "caption <caption>", "text <message>" and "button <its text>" to
// OUTPUT as UTF-8 lines, then presses the box's one button as a click does.
// Exit status 0 once pressed, 1 when no box appeared in time, 2 for bad
// arguments.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

namespace {

struct BoxSearch {
  DWORD pid = 0;
  HWND box = nullptr;
};

BOOL CALLBACK considerWindow(HWND window, LPARAM searchAddress) {
  auto& search = *reinterpret_cast<BoxSearch*>(searchAddress);
  DWORD pid = 0;
  wchar_t className[16] = {};
  if (::GetWindowThreadProcessId(window, &pid) == 0 || pid != search.pid || !::IsWindowVisible(window) ||
      ::GetClassNameW(window, className, 16) == 0 || std::wcscmp(className, L"#32770") != 0) {
    return TRUE;
  }
  search.box = window;
  return FALSE;
}

HWND findBox(DWORD pid) {
  BoxSearch search{pid, nullptr};
  ::EnumWindows(&considerWindow, reinterpret_cast<LPARAM>(&search));
  return search.box;
}

BOOL CALLBACK considerChild(HWND child, LPARAM buttonAddress) {
  wchar_t className[16] = {};
  if (::GetClassNameW(child, className, 16) == 0 || _wcsicmp(className, L"Button") != 0) return TRUE;
  *reinterpret_cast<HWND*>(buttonAddress) = child;
  return FALSE;
}

std::wstring textOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const auto pid = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  // Polled: the box belongs to another process, whose window creation sends
  // this one no notice.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  HWND box = findBox(pid);
  while (box == nullptr && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    box = findBox(pid);
  }
  if (box == nullptr) return 1;

  HWND button = nullptr;
  ::EnumChildWindows(box, &considerChild, reinterpret_cast<LPARAM>(&button));
  // The message's static control has the identifier 0xFFFF in a message box.
  HWND message = ::GetDlgItem(box, 0xFFFF);
  FILE* output = std::fopen(argv[2], "wb");
  if (output == nullptr || button == nullptr) return 1;
  std::fprintf(output, "caption %s\ntext %s\nbutton %s\n", utf8(textOf(box)).c_str(),
               utf8(message != nullptr ? textOf(message) : L"").c_str(), utf8(textOf(button)).c_str());
  std::fclose(output);
  // What a click on the button sends its dialog.
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return 0;
}
