/*
 * Turns a UI Automation control type into a macOS-style role name through one stateless switch,
 * where only menu items also depend on the place.
 */
#include "platform/windows/role_mapping.hpp"

#include <uiautomationclient.h>

namespace telmon::platform::windows_desktop {

std::string launcherRole(int controlType, Place place) {
  switch (controlType) {
    case UIA_WindowControlTypeId: return "AXWindow";
    case UIA_MenuBarControlTypeId: return "AXMenuBar";
    // TopLevel and Inner both give AXMenuItem.
    case UIA_MenuItemControlTypeId: return place == Place::MenuBarItem ? "AXMenuBarItem" : "AXMenuItem";
    case UIA_MenuControlTypeId: return "AXMenu";
    case UIA_DocumentControlTypeId: return "AXTextArea";
    case UIA_EditControlTypeId: return "AXTextField";
    case UIA_ButtonControlTypeId: return "AXButton";
    case UIA_GroupControlTypeId: return "AXGroup";
    // Shares the group's name, so the role alone cannot tell them apart.
    case UIA_PaneControlTypeId: return "AXGroup";
    case UIA_ToolBarControlTypeId: return "AXToolbar";
    case UIA_ListControlTypeId: return "AXList";
    case UIA_ScrollBarControlTypeId: return "AXScrollBar";
    case UIA_TextControlTypeId: return "AXStaticText";
    // Unlisted types stay distinguishable by number: Custom, 50025, gives "uia:50025".
    default: return "uia:" + std::to_string(controlType);
  }
}

}  // namespace telmon::platform::windows_desktop
