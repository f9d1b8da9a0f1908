#include "platform/linux/atspi/role_mapping.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <string_view>

namespace telmon::platform::linux_desktop {

namespace {
constexpr std::string_view kAtspiRoleNames[] = {
#include "atspi_role_names.inc"
};
}  // namespace

std::string atspiRoleName(AtspiRole role) {
  const auto index = static_cast<std::size_t>(role);
  // A role newer than the header the launcher was built with.
  if (index >= std::size(kAtspiRoleNames)) return std::to_string(static_cast<int>(role));
  return std::string(kAtspiRoleNames[index]);
}

bool isTextRole(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
      return true;
    default:
      return false;
  }
}

bool isTextArea(AtspiRole role, bool multiLine) {
  return isTextRole(role) && multiLine && role != ATSPI_ROLE_PASSWORD_TEXT;
}

std::string launcherRole(Place place, AtspiRole role, bool multiLine) {
  switch (place) {
    case Place::Application:
      return "AXApplication";
    case Place::TopLevel:
      return "AXWindow";
    case Place::MenuBarItem:
      return "AXMenuBarItem";
    case Place::Inner:
      break;
  }
  if (isTextRole(role)) return isTextArea(role, multiLine) ? "AXTextArea" : "AXTextField";
  switch (role) {
    case ATSPI_ROLE_MENU_BAR:
      return "AXMenuBar";
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU:
      return "AXMenu";
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
      return "AXMenuItem";
    default:
      break;
  }
  return "atspi:" + atspiRoleName(role);
}

LookThrough lookThrough(AtspiRole role) {
  // What Qt's AT-SPI bridge makes of the containers its Cocoa bridge hides
  // whatever their names (Client, Pane, Border, ToolBar: qcocoaaccessibility.mm,
  // shouldBeIgnored), by its role table (5.15 linuxaccessibility/bridge.cpp,
  // 6.x qspiaccessiblebridge.cpp): Client (a plain QWidget, a QScrollArea and
  // its viewport) is FILLER, Border (a bare QFrame) FRAME, ToolBar (named by
  // its window title) TOOL_BAR. Pane is PANEL, and so is Grouping (a
  // QGroupBox, which a Mac keeps): only an unnamed panel, not a titled group
  // box, is looked through. A QSplitter (SPLIT_PANE) stays on macOS; here an
  // unnamed one is looked through on purpose: it only divides one window
  // between its panes.
  switch (role) {
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_TOOL_BAR:
      return LookThrough::WhateverTheName;
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_SPLIT_PANE:
      return LookThrough::WhenUnnamed;
    default:
      return LookThrough::No;
  }
}

bool isWritable(std::uint64_t states) {
  // A read-only QLineEdit reports EDITABLE as well as READ_ONLY, and Qt's
  // SetTextContents writes into it all the same: READ_ONLY decides.
  const auto has = [states](AtspiStateType state) { return (states >> static_cast<unsigned>(state) & 1U) != 0; };
  return has(ATSPI_STATE_EDITABLE) && !has(ATSPI_STATE_READ_ONLY);
}

bool canBeWindow(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_TOOL_TIP:
    case ATSPI_ROLE_POPUP_MENU:
    case ATSPI_ROLE_MENU:
      return false;
    default:
      return true;
  }
}

bool isPressAction(std::string_view actionName) {
  constexpr std::array<std::string_view, 5> kPressNames{"press", "click", "activate", "showmenu", "toggle"};
  return std::ranges::any_of(kPressNames, [actionName](std::string_view pressName) {
    return std::ranges::equal(actionName, pressName, [](char given, char wanted) {
      return std::tolower(static_cast<unsigned char>(given)) == wanted;
    });
  });
}

}  // namespace telmon::platform::linux_desktop
