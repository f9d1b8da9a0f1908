/*
 * Builds the simulated desktop that launcher tests start from, and runs the launcher on it. The
 * desktop is a set of nodes that refer to one another by name, and the small helpers fill in their
 * attributes and children. A run goes to the simulated platform first; its results and the
 * unchanged starting desktop then go to the macOS and Windows checks. The remaining functions turn
 * journals and alerts into plain lines that tests can compare.
 */
#include "support/resolve_desktop.hpp"

#include <algorithm>
#include <sstream>

#include "shell/run_launcher.hpp"
#include "support/macos_adapter_check.hpp"
#include "support/windows_adapter_check.hpp"

namespace telmon::testing {

Value text(std::string content) { return {std::move(content)}; }
Value sizeValue(double width, double height) { return {simulated::SizeValue{width, height}}; }
Value pointValue(double x, double y) { return {simulated::PointValue{x, y}}; }
Value element(std::string node) { return {simulated::ElementId{std::move(node)}}; }
Value list(std::vector<Value> items) { return {simulated::ListValue{std::move(items)}}; }
ProgrammedRead failedRead(platform::ResultCode code, std::optional<Value> stored) { return {code, std::move(stored)}; }

void setTitle(Desktop& desktop, const std::string& node, std::string title) {
  // Assigning replaces an earlier read, so a test can call this on a finished desktop to change a
  // title.
  desktop.nodes[node].attributes["AXTitle"] = {platform::kSuccess, text(std::move(title))};
}

void setRole(Desktop& desktop, const std::string& node, std::string role) {
  desktop.nodes[node].attributes["AXRole"] = {platform::kSuccess, text(std::move(role))};
}

// The node is appended to the parent's children, so the order of calls sets the order of siblings.
void addTextArea(Desktop& desktop, const std::string& parent, const std::string& node, double height,
                 std::string content) {
  desktop.nodes[parent].children.push_back(node);
  setRole(desktop, node, "AXTextArea");
  desktop.nodes[node].attributes["AXSize"] = {platform::kSuccess, sizeValue(640, height)};
  desktop.nodes[node].attributes["AXValue"] = {platform::kSuccess, text(std::move(content))};
}

Desktop resolveDesktop() {
  Desktop desktop;
  desktop.trusted = true;
  desktop.homeDirectory = kHome;
  desktop.existingPaths.insert(kScript);
  // The last field ties an application to its node tree: Resolve gets kApp, while Finder has none.
  desktop.runningApplications = {
      {"com.apple.finder", "file:///System/Library/CoreServices/Finder.app/", 300, std::nullopt},
      {"com.blackmagic-design.DaVinciResolve", kResolveUrl, kResolvePid, kApp},
  };

  desktop.nodes[kApp].windows = {kMainWindow, kConsole};
  desktop.nodes[kApp].menuBar = kMenuBar;

  setTitle(desktop, kMainWindow, "DaVinci Resolve - Interview");
  setRole(desktop, kMainWindow, "AXWindow");
  setRole(desktop, "timeline", "AXGroup");
  desktop.nodes[kMainWindow].children = {"timeline"};

  setTitle(desktop, kConsole, "Console");
  setRole(desktop, kConsole, "AXWindow");
  // The window is in the application's list from the start and merely hidden, so opening it needs
  // no new nodes.
  desktop.nodes[kConsole].hidden = true;
  addTextArea(desktop, kConsole, kOutput, 300);
  setRole(desktop, "console-toolbar", "AXToolbar");
  // Appended, not assigned: addTextArea has already put the output area in this list. The children
  // end up as output, toolbar, command line, and the two text areas share a role but differ in
  // height, 300 against 22.
  desktop.nodes[kConsole].children.push_back("console-toolbar");
  addTextArea(desktop, kConsole, kCommandLine, 22);

  setRole(desktop, kMenuBar, "AXMenuBar");
  desktop.nodes[kMenuBar].children = {"file-item", kWorkspaceItem, "help-item"};
  setTitle(desktop, "file-item", "File");
  setTitle(desktop, kWorkspaceItem, "Workspace");
  setRole(desktop, kWorkspaceItem, "AXMenuBarItem");
  setTitle(desktop, "help-item", "Help");
  // From here the path to the Console runs menu bar, Workspace item, Workspace menu, Console item.
  desktop.nodes[kWorkspaceItem].children = {kWorkspaceMenu};
  setRole(desktop, kWorkspaceMenu, "AXMenu");
  desktop.nodes[kWorkspaceMenu].children = {"viewers-item", kConsoleItem};
  setTitle(desktop, "viewers-item", "Viewers");
  setTitle(desktop, kConsoleItem, "Console");

  // Links the menu item to the hidden window by their node names, so both must match the nodes
  // built above.
  desktop.reactions = {{.source = kConsoleItem, .target = kConsole}};
  return desktop;
}

Desktop resolveDesktopWithConsoleOpen() {
  Desktop desktop = resolveDesktop();
  desktop.nodes[kConsole].hidden = false;
  // With the window already showing, the menu item no longer needs its effect.
  desktop.reactions.clear();
  return desktop;
}

LaunchRun runLauncher(Desktop desktop, std::vector<std::string> arguments) {
  LaunchRun run;
  std::ostringstream output;
  // Copied before the move below, because the adapter checks must start from the desktop as it was
  // given, not as the launch left it.
  const Desktop given = desktop;
  {
    // The platform lives only in this block, so everything the test needs is taken from it after
    // the launch returns and before the block ends.
    simulated::SimulatedPlatform platform(std::move(desktop));
    run.status = shell::runLauncher(platform, arguments, output);
    run.journal = platform.journal();
    run.liveObjects = platform.liveObjects();
    run.elapsedMicroseconds = platform.elapsedMicroseconds();
    run.desktopAfter = platform.desktop();
  }
  run.standardOutput = output.str();
  // A mismatch in either check fails the calling test, yet the run is still returned.
  expectSameLaunchThroughMacosAdapter(given, arguments, run.status, run.standardOutput, run.journal);
  expectSameLaunchThroughWindowsAdapter(given, arguments, run.status, run.standardOutput, run.journal);
  return run;
}

std::vector<std::string> linesOf(const simulated::Journal& journal, std::initializer_list<Call> calls) {
  std::vector<std::string> lines;
  for (const simulated::JournalEntry& entry : journal) {
    // Lines keep the journal's order, whatever the order in `calls`; an empty `calls` gives no
    // lines.
    if (std::find(calls.begin(), calls.end(), entry.call) != calls.end()) lines.push_back(entry.text);
  }
  return lines;
}

std::vector<std::string> allLines(const simulated::Journal& journal) {
  std::vector<std::string> lines;
  for (const simulated::JournalEntry& entry : journal) lines.push_back(entry.text);
  return lines;
}

std::string alertLine(std::string_view sentence) {
  // "Done." gives: alert "Telmon Captions" "Done." [OK]
  return "alert \"Telmon Captions\" \"" + std::string(sentence) + "\" [OK]";
}

}  // namespace telmon::testing
