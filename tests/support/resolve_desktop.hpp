#pragma once
// A typical desktop for the launcher's tests: Resolve running and trusted, its
// Console closed but reachable through "Workspace" → "Console", the plug-in
// script installed. Each test changes only what its case is about.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string_view>
#include <string>
#include <vector>

#include "platform/simulated/desktop.hpp"
#include "platform/simulated/journal.hpp"
#include "platform/simulated/simulated_platform.hpp"

namespace telmon::testing {

using simulated::Call;
using simulated::Desktop;
using simulated::ProgrammedRead;
using simulated::Value;

inline constexpr platform::ProcessId kResolvePid = 4242;
inline constexpr const char* kResolveUrl = "file:///Applications/DaVinci%20Resolve/DaVinci%20Resolve.app/";
inline constexpr const char* kHome = "/Users/editor";
inline constexpr const char* kScript =
    "/Users/editor/Library/Application Support/Blackmagic Design/DaVinci Resolve/Fusion/Scripts/Utility/"
    "Telmon Captions.lua";
inline constexpr const char* kProgramPath = "/Applications/TelmonCaptionsLauncher.app/Contents/MacOS/TelmonCaptionsLauncher";

// Node names of the typical desktop.
inline constexpr const char* kApp = "resolve";
inline constexpr const char* kMainWindow = "main-window";
inline constexpr const char* kConsole = "console";
inline constexpr const char* kOutput = "console-output";
inline constexpr const char* kCommandLine = "command-line";
inline constexpr const char* kMenuBar = "menu-bar";
inline constexpr const char* kWorkspaceItem = "workspace-item";
inline constexpr const char* kWorkspaceMenu = "workspace-menu";
inline constexpr const char* kConsoleItem = "console-item";

Value text(std::string content);
Value sizeValue(double width, double height);
Value pointValue(double x, double y);
Value element(std::string node);
Value list(std::vector<Value> items);
ProgrammedRead failedRead(platform::ResultCode code, std::optional<Value> stored = std::nullopt);

// Gives `node` an "AXTitle" / "AXRole" read, creating the node when new.
void setTitle(Desktop& desktop, const std::string& node, std::string title);
void setRole(Desktop& desktop, const std::string& node, std::string role);
// A text area with a height (and a fixed width) and an "AXValue".
void addTextArea(Desktop& desktop, const std::string& parent, const std::string& node, double height,
                 std::string content = "");

// Resolve running with its Console closed; pressing "Console" opens it at
// the first look.
Desktop resolveDesktop();
// The same with the Console window already open.
Desktop resolveDesktopWithConsoleOpen();

struct LaunchRun {
  int status = -1;
  std::string standardOutput;
  simulated::Journal journal;
  std::int64_t liveObjects = 0;
  std::int64_t elapsedMicroseconds = 0;
  Desktop desktopAfter;
};

// Runs the launcher's whole process on `desktop`.
LaunchRun runLauncher(Desktop desktop, std::vector<std::string> arguments = {kProgramPath});

// The journal's lines of the given calls, in order.
std::vector<std::string> linesOf(const simulated::Journal& journal, std::initializer_list<Call> calls);
std::vector<std::string> allLines(const simulated::Journal& journal);

// Names each case of a table after its `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

// Cases of a table print as their name rather than as bytes.
template <class Case>
  requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& tableCase, std::ostream* out) {
  *out << tableCase.name;
}

// The one alert line the journal holds for `sentence`.
std::string alertLine(std::string_view sentence);

}  // namespace telmon::testing
