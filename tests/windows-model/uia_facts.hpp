#pragma once
// What UI Automation reports of an element beyond the scenario's AX
// attributes, carried on the simulated node as attributes of their own
// ("uia:..."), which the launcher never asks for: the model of UI Automation
// reads them from the desktop directly, without a journal line, as a client's
// call brings them along with another (a cached property) or as Windows knows
// them without asking the program (a pattern's presence).
//
// A node with a class name is one Qt's UI Automation bridge shows
// (tests/qt-interface/windows_projection.cpp): its "AXRole" holds the name of
// its control type ("Edit", "Group"...). A node without one is a scenario in
// macOS's shape (examples, tests, generated desktops), which the model shows
// as described at the top of uia_model.cpp.

#include <string_view>

namespace telmon::windows_model::uia_facts {

// Text: the widget's class (Qt: metaObject()->className()).
inline constexpr std::string_view kClassName = "uia:ClassName";
// Boolean: the Value pattern's IsReadOnly (Qt: state().readOnly).
inline constexpr std::string_view kIsReadOnly = "uia:IsReadOnly";
// Boolean: the element offers the ExpandCollapse pattern.
inline constexpr std::string_view kExpandCollapse = "uia:ExpandCollapse";
// Boolean: the element offers the Invoke pattern.
inline constexpr std::string_view kInvoke = "uia:Invoke";
// Boolean: a menu item holding a submenu: Invoke triggers its action and
// opens nothing (it is performed as "Invoke", which no reaction follows);
// only Expand opens the submenu (performed as "AXPress").
inline constexpr std::string_view kSubmenu = "uia:Submenu";
// Boolean: the element offers the Value pattern (Qt: every element but a
// StaticText one).
inline constexpr std::string_view kValue = "uia:Value";

// Boolean: a top-level window that is application modal (a QDialog shown
// with exec(), Qt::ApplicationModal): while it is shown, Qt blocks every
// other window of its program and disables each (qwindowswindow.cpp,
// windowEvent on WindowBlocked: WS_DISABLED).
inline constexpr std::string_view kModal = "uia:Modal";

}  // namespace telmon::windows_model::uia_facts
