#pragma once
// The launcher's role names (macOS's) from UI Automation's control types, and
// which containers a window's children are read through. Resolve is a Qt
// program: what UI Automation shows of it is Qt's UI Automation bridge
// (qtbase, src/plugins/platforms/windows/uiautomation/), so these rules follow
// what that bridge reports.

#include <string>
#include <string_view>

namespace telmon::platform::windows_desktop {

// Where an element was found, which the control type alone does not tell:
// the items of a menu bar are MenuItem elements like the items of its menus.
enum class Place { TopLevel, MenuBarItem, Inner };

// Window → AXWindow; MenuBar → AXMenuBar; MenuItem → AXMenuBarItem (a menu
// bar's item) / AXMenuItem; Menu → AXMenu; Document → AXTextArea; Edit →
// AXTextArea or AXTextField by the widget's class (textRoleOfClass); Text →
// AXStaticText, or the editor's role when the class is one of Qt's editors;
// Button, Group, Pane, ToolBar, List, ScrollBar → their AX names; anything
// else "uia:<number>". `className` is the element's ClassName ("" when not
// known); only Edit and Text look at it (needsClassName).
std::string launcherRole(int controlType, Place place, std::wstring_view className);

// Whether launcherRole looks at the class name for this control type.
bool needsClassName(int controlType);

// Whether a window's children are read through this element, listing its
// children in its place: an unnamed Group, Custom, Pane or ToolBar, the
// containers Qt's macOS bridge hides. A named group (a QGroupBox's title)
// stays, as it does on macOS.
bool isLookedThrough(int controlType, std::wstring_view name);

}  // namespace telmon::platform::windows_desktop
