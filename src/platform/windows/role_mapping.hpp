#pragma once
// The launcher's role names (macOS's) from UI Automation's control types.

#include <string>

namespace telmon::platform::windows_desktop {

// Where an element was found, which the control type alone does not tell:
// the items of a menu bar are MenuItem elements like the items of its menus.
enum class Place { TopLevel, MenuBarItem, Inner };

// Window → AXWindow; MenuBar → AXMenuBar; MenuItem → AXMenuBarItem (a menu
// bar's item) / AXMenuItem; Menu → AXMenu; Document → AXTextArea (Microsoft:
// multi-line text); Edit → AXTextField (Microsoft: a simple line of text);
// Button, Group, ToolBar, List, ScrollBar, Pane, Text → their AX names;
// anything else "uia:<number>".
std::string launcherRole(int controlType, Place place);

}  // namespace telmon::platform::windows_desktop
