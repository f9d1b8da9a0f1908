#pragma once
// A model of UI Automation's client (IUIAutomation and the objects it hands
// out) and of the Win32 side (Win32Desktop), answering from a desktop of the
// simulated platform through the same DesktopSimulation, so that a launch
// through the real Windows adapter writes the same journal as the simulated
// platform. Tests only.
//
// The model is given the desktop as Windows has it (facts_translation.hpp
// makes one from a scenario). One launch at a time: begin(), the launch,
// finish(). Every COM object the model made is counted; finish() names those
// still referenced, and a Release past zero, or any call on a released
// object, aborts naming its class.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simulated/desktop_simulation.hpp"
#include "platform/windows/uia/uia_client.hpp"
#include "platform/windows/win32/win32_desktop.hpp"

namespace telmon::windows_model {

// What no scenario describes, for the model's own tests: Windows keeping the
// keyboard focus from the element SetFocus was called on (the foreground
// lock), values that are read-only, a user without a roaming folder, a
// Resolve that stops answering, another program in front when Return is due.
struct ModelOptions {
  bool focusWithheld = false;
  bool readOnlyValues = false;
  bool noRoamingFolder = false;
  bool namesTimeOut = false;  // get_CurrentName answers UIA_E_TIMEOUT
  // GetFocusedElement answers an element of another program (kOtherProgram).
  bool otherProgramFocused = false;
  // The foreground window is another program's (with the one above: that
  // program came in front; alone: it did between the two reads).
  bool otherProgramInFront = false;
};
// The pid of the program of those options.
inline constexpr platform::ProcessId kOtherProgram = 9999;

void begin(simulated::Desktop windowsDesktop, ModelOptions options = {});
const ModelOptions& modelOptions();
simulated::DesktopSimulation& simulation();

struct Outcome {
  simulated::Journal journal;
  simulated::Desktop desktopAfter;        // the desktop as the launch left it
  std::vector<std::string> objectsAlive;  // "ClassName node" of each COM object still referenced
  // Where each Return delivered went: the focused control, or the open menu
  // of Qt's that took it instead (win32_model.cpp).
  std::vector<std::string> returnReceivers;
  // Reads of an ExpandCollapseState (a round trip to Resolve each, with no
  // journal line: the simulated platform has nothing like it).
  int expandCollapseStateReads = 0;
};
Outcome finish();

[[noreturn]] void contractBroken(std::string_view what);

// The seam the adapter's factory is replaced with: CoCreateInstance's
// contract (E_POINTER for a null out parameter; the out parameter null on
// failure). The desktop not trusted stands for UI Automation that cannot be
// created: REGDB_E_CLASSNOTREG, as Wine 8.0 answers.
HRESULT createAutomation(IUIAutomation** automation);

std::unique_ptr<platform::windows_desktop::Win32Desktop> makeWin32Desktop();

// ---- Shared by the model's parts (model_state.cpp, uia_model.cpp, win32_model.cpp)

// Window handles the model hands out: an element's own (top-level windows
// only, as Qt's widgets have none) or a process's main window.
struct WindowTarget {
  std::string node;            // an element's window, or
  std::size_t record = 0;      // the main window of this running-application record,
  std::string bundleUrl;       // whose opening the scenario describes by this URL
  bool mainWindow = false;
  std::string application;     // a window of a process's list: its application element's node
  platform::ProcessId pid = 0; // and that process
};
platform::windows_desktop::WindowHandle handleFor(WindowTarget target);
const WindowTarget* windowTarget(platform::windows_desktop::WindowHandle handle);
// Whether `node` is `wanted` or has it among its descendants (the scenario's
// children; a node met twice is looked at once). Nothing holds the empty name.
bool holds(const std::string& node, const std::string& wanted);
// The node behind the application element of `pid`, as the simulation
// names it (without a journal line): Windows has no application element.
std::string applicationNodeOf(platform::ProcessId pid);
// The node that has the keyboard focus ("" for none).
std::string& focusedNode();
// The process in front, its application element and pid: the one whose
// window was last brought forward or had an element focused ("" and 0 before
// any).
std::string& foregroundApplication();
platform::ProcessId& foregroundPid();
// The node that holds the keyboard focus in `application`, as a read of its
// focused element would answer now ("" for none), without a journal line.
std::string focusedNodeOf(const std::string& application);
// The number the model's runtime identifiers give `node`, the same for the whole launch.
int runtimeNumberOf(const std::string& node);
// What the launch's Outcome reports, as the model's parts record it.
std::vector<std::string>& returnReceivers();
int& expandCollapseStateReads();

}  // namespace telmon::windows_model
