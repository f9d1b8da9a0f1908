// A stand-in for Resolve on Windows, and for a program of someone else's (the
// decoy): the same windows under two executable names.
//   Resolve.exe LOG   a main window titled "DaVinci Resolve" and its Console:
//                     an output area and a command line, two EDIT controls
//   Decoy.exe LOG     a main window titled "Decoy" with one EDIT control
// Every key message an EDIT control receives is written to LOG as
// "<control> <message> <virtual key>" ("command-line WM_KEYDOWN 13"), after a
// first line "ready <main window> <Console> <command line> <output>" (window
// handles in decimal, 0 where the program has none). A window that is
// activated gives the keyboard focus to its last EDIT control. Resolve.exe
// also has a hidden popup window of the class Qt 5 gives a menu's window
// (kQtPopupClass), for the tests to show.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

#ifdef TELMON_STAND_IN_DECOY
constexpr bool kDecoy = true;
#else
constexpr bool kDecoy = false;
#endif

void logLine(FILE* log, const std::string& line) {
  std::fputs((line + "\n").c_str(), log);
  std::fflush(log);
}

const char* keyMessageName(UINT message) {
  switch (message) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_CHAR: return "WM_CHAR";
    default: return nullptr;
  }
}

// The EDIT controls' own procedure, with every key message logged first.
LRESULT CALLBACK loggingEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(edit, GWLP_USERDATA));
  if (const char* name = keyMessageName(message)) {
    const auto* control = static_cast<const char*>(::GetPropA(edit, "telmon-control"));
    logLine(static_cast<FILE*>(::GetPropA(edit, "telmon-log")),
            std::string(control) + " " + name + " " + std::to_string(wParam));
  }
  return ::CallWindowProcW(original, edit, message, wParam, lParam);
}

// The control's name and the log travel with it, as window properties.
HWND makeLoggingEdit(HWND parent, FILE* log, const char* name, DWORD style, int top, int height) {
  HWND edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 8, top,
                                560, height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SetPropA(edit, "telmon-control", const_cast<char*>(name));
  ::SetPropA(edit, "telmon-log", log);
  ::SetWindowLongPtrW(edit, GWLP_USERDATA,
                      ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&loggingEditProcedure)));
  return edit;
}

// Top-level windows: the focus goes to the EDIT control kept in GWLP_USERDATA.
LRESULT CALLBACK topLevelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        if (auto edit = reinterpret_cast<HWND>(::GetWindowLongPtrW(window, GWLP_USERDATA))) ::SetFocus(edit);
        return 0;
      }
      break;
    case WM_CLOSE:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND makeTopLevel(const wchar_t* title, HWND owner, int top) {
  return ::CreateWindowExW(0, L"TelmonStandIn", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, top, 600, 240, owner,
                           nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// The window class Qt 5 registers for a QMenu's window (qwindowscontext.cpp,
// registerWindowClass).
constexpr const wchar_t* kQtPopupClass = L"Qt5QWindowPopupDropShadowSaveBits";

std::string decimal(HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* log = std::fopen(argv[1], "w");
  if (log == nullptr) return 2;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &topLevelProcedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"TelmonStandIn";
  if (::RegisterClassW(&windowClass) == 0) return 3;

  HWND main = makeTopLevel(kDecoy ? L"Decoy" : L"DaVinci Resolve", nullptr, 40);
  HWND console = nullptr;
  HWND commandLine = nullptr;
  HWND output = nullptr;
  if (kDecoy) {
    ::SetWindowLongPtrW(main, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(makeLoggingEdit(main, log, "decoy-edit", ES_AUTOHSCROLL, 8, 28)));
  } else {
    // The Console is owned by the main window, as a tool window of Resolve's.
    console = makeTopLevel(L"Console", main, 320);
    output = makeLoggingEdit(console, log, "output", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 8, 120);
    commandLine = makeLoggingEdit(console, log, "command-line", ES_AUTOHSCROLL, 136, 28);
    ::SetWindowLongPtrW(console, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(commandLine));
    WNDCLASSW popupClass{};
    popupClass.lpfnWndProc = &::DefWindowProcW;
    popupClass.hInstance = ::GetModuleHandleW(nullptr);
    popupClass.lpszClassName = kQtPopupClass;
    if (::RegisterClassW(&popupClass) == 0 ||
        ::CreateWindowExW(WS_EX_TOOLWINDOW, kQtPopupClass, L"", WS_POPUP, 60, 60, 200, 100, main, nullptr,
                          ::GetModuleHandleW(nullptr), nullptr) == nullptr) {
      return 3;
    }
  }
  if (main == nullptr || (!kDecoy && (console == nullptr || commandLine == nullptr || output == nullptr))) return 3;
  logLine(log, "ready " + decimal(main) + " " + decimal(console) + " " + decimal(commandLine) + " " + decimal(output));

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  std::fclose(log);
  return 0;
}
