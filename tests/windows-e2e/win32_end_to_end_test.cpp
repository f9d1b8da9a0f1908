// The Win32 side of the launcher on a live Windows desktop (Wine's, on Xvfb):
// systemWin32Desktop() against a stand-in Resolve (Resolve.exe: "DaVinci
// Resolve" and its Console, whose EDIT controls log every key they receive)
// and a decoy of another process (Decoy.exe), all started here and ended
// here. Every wait is for a condition (a log line, a window, the foreground)
// and bounded.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/windows/win32/win32_desktop.hpp"
#include "platform/windows/win32/win32_handle.hpp"
#include "platform/windows/win32/win32_keys.hpp"
#include "platform/windows/win32/win32_message_loop.hpp"
#include "platform/windows/win32/win32_windows.hpp"

namespace telmon::platform::windows_desktop {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using namespace std::chrono_literals;

constexpr auto kConditionWait = 20s;
constexpr std::chrono::milliseconds kConditionPoll{20};

// Waits for `condition`, dispatching this thread's messages meanwhile.
bool waitFor(const std::function<bool()>& condition) {
  return pumpMessagesUntil(std::chrono::steady_clock::now() + kConditionWait, condition, kConditionPoll);
}

std::filesystem::path thisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

std::filesystem::path besideThisProgram(const wchar_t* name) { return thisProgram().parent_path() / name; }

// The window that has the keyboard focus in `window`'s thread.
HWND focusOfThreadOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

std::filesystem::path scratchFile(const std::string& stem) {
  return std::filesystem::temp_directory_path() /
         ("telmon-win32-e2e-" + stem + "-" + std::to_string(::GetCurrentProcessId()) + ".log");
}

std::vector<std::string> linesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The key lines of a log: everything after its "ready" line.
std::vector<std::string> keyLinesOf(const std::filesystem::path& file) {
  std::vector<std::string> lines = linesOf(file);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// A program of ours started with one argument, ended (if still running) when
// this goes out of scope.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const std::wstring& argument) {
    std::wstring commandLine = L"\"" + program.wstring() + L"\" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &started)) {
      process_ = UniqueHandle(started.hProcess);
      ::CloseHandle(started.hThread);
      pid_ = started.dwProcessId;
    }
  }
  ~ChildProcess() {
    if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.get(), 1);
      ::WaitForSingleObject(process_.get(), 5000);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] DWORD pid() const { return pid_; }
  [[nodiscard]] std::optional<DWORD> exitCodeWithin(std::chrono::milliseconds wait) const {
    DWORD code = 0;
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(wait.count())) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process_.get(), &code)) {
      return std::nullopt;
    }
    return code;
  }

 private:
  UniqueHandle process_;
  DWORD pid_ = 0;
};

// A stand-in once its windows exist: their handles, from its "ready" line.
struct StandIn {
  std::filesystem::path log;
  std::unique_ptr<ChildProcess> process;
  HWND main = nullptr;
  HWND console = nullptr;
  HWND commandLine = nullptr;
  HWND output = nullptr;

  static std::unique_ptr<StandIn> start(const wchar_t* program, const std::string& name) {
    auto standIn = std::make_unique<StandIn>();
    standIn->log = scratchFile(name);
    std::filesystem::remove(standIn->log);
    standIn->process = std::make_unique<ChildProcess>(besideThisProgram(program), standIn->log.wstring());
    if (standIn->process->pid() == 0) return nullptr;
    const bool ready = waitFor([&] {
      const std::vector<std::string> lines = linesOf(standIn->log);
      return !lines.empty() && lines.front().rfind("ready ", 0) == 0;
    });
    if (!ready) return nullptr;
    std::istringstream words(linesOf(standIn->log).front().substr(6));
    std::uintptr_t handles[4] = {};
    for (std::uintptr_t& handle : handles) words >> handle;
    standIn->main = reinterpret_cast<HWND>(handles[0]);
    standIn->console = reinterpret_cast<HWND>(handles[1]);
    standIn->commandLine = reinterpret_cast<HWND>(handles[2]);
    standIn->output = reinterpret_cast<HWND>(handles[3]);
    return standIn;
  }
  [[nodiscard]] ProcessId pid() const { return static_cast<ProcessId>(process->pid()); }
};

HWND decoyEdit(const StandIn& decoy) { return ::FindWindowExW(decoy.main, nullptr, L"EDIT", nullptr); }

class Win32EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    resolve_ = StandIn::start(L"Resolve.exe", "resolve").release();
    decoy_ = StandIn::start(L"Decoy.exe", "decoy").release();
  }
  static void TearDownTestSuite() {
    delete resolve_;
    delete decoy_;
    resolve_ = nullptr;
    decoy_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(resolve_, nullptr) << "the stand-in Resolve did not start";
    ASSERT_NE(decoy_, nullptr) << "the decoy did not start";
  }

  // The foreground given to a stand-in's window, checked.
  void bringToFront(HWND window, const StandIn& owner) {
    ASSERT_TRUE(desktop_->bringForward(reinterpret_cast<WindowHandle>(window), owner.pid()));
    ASSERT_EQ(processOfWindow(::GetForegroundWindow()), owner.process->pid());
  }

  static StandIn* resolve_;
  static StandIn* decoy_;
  std::unique_ptr<Win32Desktop> desktop_ = systemWin32Desktop();
};
StandIn* Win32EndToEnd::resolve_ = nullptr;
StandIn* Win32EndToEnd::decoy_ = nullptr;

WindowHandle handle(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// How Return is delivered, from the processes of the focused window and of
// the foreground window: to another process never.
TEST(ReturnDelivery, FollowsTheProcessesOfTheFocusAndTheForeground) {
  constexpr DWORD kResolve = 4242;
  constexpr DWORD kOther = 77;
  struct Case {
    DWORD owner, focusedProcess, foregroundProcess;
    ReturnDelivery expected;
  };
  const Case cases[] = {
      {kResolve, kResolve, kResolve, ReturnDelivery::ToFocusedWindow},
      {kResolve, kResolve, kOther, ReturnDelivery::ToFocusedWindow},  // by handle: the foreground is not needed
      {kResolve, kOther, kResolve, ReturnDelivery::Typed},            // the named window is another's: typed
      {kResolve, 0, kResolve, ReturnDelivery::Typed},
      {kResolve, kOther, kOther, ReturnDelivery::Refused},
      {kResolve, 0, kOther, ReturnDelivery::Refused},
      {kResolve, 0, 0, ReturnDelivery::Refused},  // no foreground window
      {0, 0, 0, ReturnDelivery::Refused},         // no process at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(returnDeliveryFor(c.owner, c.focusedProcess, c.foregroundProcess), c.expected)
        << "owner " << c.owner << ", focus in " << c.focusedProcess << ", foreground " << c.foregroundProcess;
  }
}

TEST_F(Win32EndToEnd, FindsEachStandInByItsPidWithItsMainWindow) {
  const std::vector<ProcessEntry> processes = desktop_->processes();
  EXPECT_TRUE(std::is_sorted(processes.begin(), processes.end(),
                             [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; }));
  const auto entry = [&](ProcessId pid) {
    const auto found = std::find_if(processes.begin(), processes.end(), [pid](auto& p) { return p.pid == pid; });
    return found == processes.end() ? std::wstring(L"(none)") : found->executable;
  };
  EXPECT_EQ(entry(resolve_->pid()), L"Resolve.exe");
  EXPECT_EQ(entry(decoy_->pid()), L"Decoy.exe");
  EXPECT_EQ(entry(static_cast<ProcessId>(::GetCurrentProcessId())), thisProgram().filename().wstring());
  // The Console is Resolve's too, but owned by the main window: not its main window.
  EXPECT_EQ(desktop_->mainWindowOf(resolve_->pid()), handle(resolve_->main));
  EXPECT_EQ(desktop_->mainWindowOf(decoy_->pid()), handle(decoy_->main));
  EXPECT_EQ(desktop_->mainWindowOf(0), 0U);
}

// The process's windows as the adapter lists them: the owned Console among
// them (UI Automation shows an owned window under its owner, so the desktop's
// children would miss it), no other process's.
TEST_F(Win32EndToEnd, ListsEveryVisibleTopLevelWindowOfTheProcessOwnedOnesIncluded) {
  const std::vector<WindowHandle> resolveWindows = desktop_->topLevelWindowsOf(resolve_->pid());
  EXPECT_THAT(resolveWindows, ::testing::UnorderedElementsAre(handle(resolve_->main), handle(resolve_->console)));
  EXPECT_THAT(desktop_->topLevelWindowsOf(decoy_->pid()), ::testing::ElementsAre(handle(decoy_->main)));
  EXPECT_THAT(desktop_->topLevelWindowsOf(0), ::testing::IsEmpty());
  ::ShowWindow(resolve_->console, SW_HIDE);
  EXPECT_THAT(desktop_->topLevelWindowsOf(resolve_->pid()), ::testing::ElementsAre(handle(resolve_->main)))
      << "a hidden window is not listed";
  ::ShowWindow(resolve_->console, SW_SHOWNOACTIVATE);
}

TEST_F(Win32EndToEnd, BringsResolveForwardAndOnlyByItsOwnWindow) {
  bringToFront(decoy_->main, *decoy_);
  // A window named with another process as its owner is refused, and the foreground stays.
  EXPECT_FALSE(desktop_->bringForward(handle(decoy_->main), resolve_->pid()));
  EXPECT_FALSE(desktop_->bringForward(handle(resolve_->main), decoy_->pid()));
  EXPECT_EQ(processOfWindow(::GetForegroundWindow()), decoy_->process->pid());

  EXPECT_TRUE(desktop_->bringForward(handle(resolve_->main), resolve_->pid()));
  EXPECT_EQ(::GetForegroundWindow(), resolve_->main);
}

// The foreground window's process, and whether it takes input: a window that
// is disabled (Qt disables each window a modal one blocks) takes none.
TEST_F(Win32EndToEnd, ToldWhoseWindowIsInFrontAndWhetherItTakesInput) {
  bringToFront(decoy_->main, *decoy_);
  ForegroundWindow front = desktop_->foregroundWindow();
  EXPECT_EQ(front.pid, decoy_->pid());
  EXPECT_TRUE(front.enabled);
  bringToFront(resolve_->console, *resolve_);
  front = desktop_->foregroundWindow();
  EXPECT_EQ(front.pid, resolve_->pid());
  EXPECT_TRUE(front.enabled);
  ::EnableWindow(resolve_->console, FALSE);
  const ForegroundWindow blocked = desktop_->foregroundWindow();
  ::EnableWindow(resolve_->console, TRUE);
  EXPECT_EQ(blocked.pid, resolve_->pid());
  EXPECT_FALSE(blocked.enabled);
  EXPECT_TRUE(desktop_->foregroundWindow().enabled);
}

// A popup window of Qt's (a menu's, by its window class) counts while it is
// shown, and only for its own process.
TEST_F(Win32EndToEnd, ToldWhenAPopupWindowOfQtsIsShown) {
  HWND popup = nullptr;
  while ((popup = ::FindWindowExW(nullptr, popup, L"Qt5QWindowPopupDropShadowSaveBits", nullptr)) != nullptr &&
         processOfWindow(popup) != resolve_->process->pid()) {
  }
  ASSERT_NE(popup, nullptr) << "the stand-in's popup window";
  EXPECT_FALSE(desktop_->qtPopupShown(resolve_->pid())) << "hidden";
  ::ShowWindow(popup, SW_SHOWNOACTIVATE);
  const bool shown = desktop_->qtPopupShown(resolve_->pid());
  const bool decoys = desktop_->qtPopupShown(decoy_->pid());
  ::ShowWindow(popup, SW_HIDE);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(decoys);
  EXPECT_FALSE(desktop_->qtPopupShown(resolve_->pid())) << "hidden again";
  EXPECT_FALSE(desktop_->qtPopupShown(0));
}

TEST_F(Win32EndToEnd, MinimisedResolveIsRestoredAsItComesForward) {
  bringToFront(decoy_->main, *decoy_);
  ::ShowWindowAsync(resolve_->main, SW_MINIMIZE);
  ASSERT_TRUE(waitFor([&] { return ::IsIconic(resolve_->main) != FALSE; }));
  EXPECT_TRUE(desktop_->bringForward(handle(resolve_->main), resolve_->pid()));
  EXPECT_EQ(::GetForegroundWindow(), resolve_->main);
  EXPECT_TRUE(waitFor([&] { return ::IsIconic(resolve_->main) == FALSE; }));
}

TEST_F(Win32EndToEnd, GoneWindowIsNotBroughtForward) {
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(gone, nullptr);
  ASSERT_TRUE(::DestroyWindow(gone));
  bringToFront(resolve_->main, *resolve_);
  EXPECT_FALSE(desktop_->bringForward(handle(gone), static_cast<ProcessId>(::GetCurrentProcessId())));
  EXPECT_FALSE(desktop_->bringForward(0, resolve_->pid()));
  EXPECT_EQ(::GetForegroundWindow(), resolve_->main);
}

TEST_F(Win32EndToEnd, ReturnByHandleReachesTheCommandLineAlone) {
  bringToFront(decoy_->main, *decoy_);  // the handle needs no foreground
  const std::size_t before = keyLinesOf(resolve_->log).size();
  ASSERT_EQ(desktop_->pressReturn(resolve_->pid(), handle(resolve_->commandLine)), kSuccess);
  ASSERT_TRUE(waitFor([&] { return keyLinesOf(resolve_->log).size() >= before + 3; }));
  std::vector<std::string> received = keyLinesOf(resolve_->log);
  received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(before));
  // The stand-in's TranslateMessage makes the key down's character, as for a
  // typed Return; it is queued behind the key up when that was posted first.
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front(), "command-line WM_KEYDOWN 13");
  EXPECT_THAT(received, UnorderedElementsAre("command-line WM_KEYDOWN 13", "command-line WM_CHAR 13",
                                             "command-line WM_KEYUP 13"));
}

TEST_F(Win32EndToEnd, ReturnTypedWhileResolveHasTheForeground) {
  bringToFront(resolve_->console, *resolve_);
  // The Console's activation gives its command line the focus: typed keys go there.
  ASSERT_TRUE(waitFor([&] { return focusOfThreadOf(resolve_->console) == resolve_->commandLine; }));
  const std::size_t before = keyLinesOf(resolve_->log).size();
  ASSERT_EQ(desktop_->pressReturn(resolve_->pid(), 0), kSuccess);
  ASSERT_TRUE(waitFor([&] { return keyLinesOf(resolve_->log).size() >= before + 3; }));
  std::vector<std::string> received = keyLinesOf(resolve_->log);
  received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(before));
  EXPECT_THAT(received,
              ElementsAre("command-line WM_KEYDOWN 13", "command-line WM_CHAR 13", "command-line WM_KEYUP 13"));
}

// Where the foreground and the focused window are when the launcher presses
// Return for Resolve, and what must come of it: the decoy never gets a key.
struct DecoyCase {
  const char* name;
  bool decoyInForeground;
  bool focusedIsDecoys;  // else no focused window is known
  bool delivered;        // to Resolve's command line, typed
};

void PrintTo(const DecoyCase& c, std::ostream* out) { *out << c.name; }

class ReturnBesideADecoy : public Win32EndToEnd, public ::testing::WithParamInterface<DecoyCase> {};

TEST_P(ReturnBesideADecoy, NeverReachesTheDecoy) {
  const DecoyCase& c = GetParam();
  if (c.decoyInForeground) {
    bringToFront(decoy_->main, *decoy_);
  } else {
    bringToFront(resolve_->console, *resolve_);
    ASSERT_TRUE(waitFor([&] { return focusOfThreadOf(resolve_->console) == resolve_->commandLine; }));
  }
  const std::size_t decoyBefore = keyLinesOf(decoy_->log).size();
  const std::size_t resolveBefore = keyLinesOf(resolve_->log).size();
  const ResultCode pressed =
      desktop_->pressReturn(resolve_->pid(), c.focusedIsDecoys ? handle(decoyEdit(*decoy_)) : 0);
  EXPECT_EQ(pressed, c.delivered ? kSuccess : kKeyRefused);
  if (c.delivered) {
    EXPECT_TRUE(waitFor([&] { return keyLinesOf(resolve_->log).size() >= resolveBefore + 3; }));
  }
  // A marker key posted to the decoy's control after the press: once it is
  // logged, anything the press had sent the decoy would be logged before it.
  ASSERT_TRUE(::PostMessageW(decoyEdit(*decoy_), WM_KEYDOWN, VK_F2, 1));
  ASSERT_TRUE(waitFor([&] { return keyLinesOf(decoy_->log).size() > decoyBefore; }));
  std::vector<std::string> decoyReceived = keyLinesOf(decoy_->log);
  decoyReceived.erase(decoyReceived.begin(), decoyReceived.begin() + static_cast<std::ptrdiff_t>(decoyBefore));
  EXPECT_THAT(decoyReceived, ElementsAre("decoy-edit WM_KEYDOWN 113"));
  if (!c.delivered) {
    EXPECT_EQ(keyLinesOf(resolve_->log).size(), resolveBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnBesideADecoy,
    ::testing::Values(DecoyCase{"DecoyFocusedAndInFront", true, true, false},
                      DecoyCase{"DecoyInFrontNoFocusKnown", true, false, false},
                      DecoyCase{"DecoysWindowNamedWhileResolveIsInFront", false, true, true}),
    [](const ::testing::TestParamInfo<DecoyCase>& tested) { return std::string(tested.param.name); });

TEST_F(Win32EndToEnd, AlertIsShownUntilItsButtonIsPressed) {
  const std::filesystem::path seen = scratchFile("alert");
  std::filesystem::remove(seen);
  ChildProcess probe(besideThisProgram(L"AlertProbe.exe"),
                     std::to_wstring(::GetCurrentProcessId()) + L"\" \"" + seen.wstring());
  ASSERT_NE(probe.pid(), 0U);
  bringToFront(resolve_->main, *resolve_);  // the alert comes above Resolve
  desktop_->comeToFront();
  // Returns only once the probe has pressed the button.
  desktop_->showAlert(L"Telmon Captions", L"DaVinci Resolve \u2192 Console \u00B7 not open.", L"OK");
  EXPECT_EQ(probe.exitCodeWithin(20s), std::optional<DWORD>(0));
  // In front of Resolve, which had the foreground.
  EXPECT_THAT(linesOf(seen),
              ElementsAre("caption Telmon Captions", "text DaVinci Resolve \u2192 Console \u00B7 not open.",
                          "button OK", "foreground yes"));
}

TEST_F(Win32EndToEnd, RoamingFolderExistsAndFilesAreTold) {
  const std::optional<std::wstring> folder = desktop_->roamingAppDataFolder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(std::filesystem::path(*folder).is_absolute());
  EXPECT_TRUE(desktop_->fileExists(*folder));
  EXPECT_FALSE(desktop_->fileExists(*folder + L"\\no such file.lua"));
  const std::filesystem::path file = scratchFile("exists");
  std::ofstream(file) << "x";
  EXPECT_TRUE(desktop_->fileExists(file.wstring()));
  std::filesystem::remove(file);
  EXPECT_FALSE(desktop_->fileExists(file.wstring()));
}

// A window of this thread's that counts the messages it is sent.
LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    ++*reinterpret_cast<int*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(Win32EndToEnd, PumpingDispatchesMessagesForTheWholeInterval) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &countingProcedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TelmonCountingWindow";
  ::RegisterClassW(&windowClass);
  HWND window = ::CreateWindowExW(0, L"TelmonCountingWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  int received = 0;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));
  ::PostMessageW(window, WM_APP, 0, 0);
  const auto started = std::chrono::steady_clock::now();
  desktop_->pumpMessagesFor(0.25);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);  // never shorter than asked
  EXPECT_EQ(received, 1);
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace telmon::platform::windows_desktop
