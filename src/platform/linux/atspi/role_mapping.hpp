#pragma once
// How AT-SPI's roles, states and action names read as the launcher's names.
// Pure functions: no bus involved.

#include <atspi/atspi-constants.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace telmon::platform::linux_desktop {

// Where an element was found. Some of the launcher's role names depend on it,
// and AT-SPI would need a further round trip to tell.
enum class Place {
  Application,  // the application itself
  TopLevel,     // one of the application's windows
  MenuBarItem,  // a direct child of a menu bar
  Inner,        // anything else inside a window
};

// AT-SPI's own name for the role ("push button"); its number for a role the
// launcher was built without.
std::string atspiRoleName(AtspiRole role);

// Roles whose launcher name depends on the element's MULTI_LINE state.
bool isTextRole(AtspiRole role);

// Whether an element inside a window reads as a text area ("AXTextArea"):
// a text role holding many lines (never a password field).
bool isTextArea(AtspiRole role, bool multiLine);

// The launcher's role name for an element found at `place` with `role`;
// `multiLine` matters only for text roles. A role with no launcher
// counterpart reads as "atspi:<AT-SPI's role name>", which no comparison of
// the launcher matches.
std::string launcherRole(Place place, AtspiRole role, bool multiLine);

// Layout containers stand for their children, so that a window's children
// read as its parts whatever Qt's nesting (a central widget, a scroll area,
// a frame, a tool bar, a splitter), as Qt shows them on a Mac. Some only
// when unnamed: a named panel is a titled group box, a part the user sees.
enum class LookThrough { No, WhenUnnamed, WhateverTheName };
LookThrough lookThrough(AtspiRole role);

// Whether a text element with these states (AT-SPI's bit set) may be written.
bool isWritable(std::uint64_t states);

// Whether an application's child with this role can be one of its windows
// (popups and tooltips are not).
bool canBeWindow(AtspiRole role);

// Whether pressing the element means running the action of this name.
bool isPressAction(std::string_view actionName);

}  // namespace telmon::platform::linux_desktop
