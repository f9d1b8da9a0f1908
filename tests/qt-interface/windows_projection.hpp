#pragma once
// Resolve's interface as Windows shows it: Qt's UI Automation bridge over the
// widgets (qtbase, src/plugins/platforms/windows/uiautomation/), as the
// desktop the model of UI Automation (tests/windows-model) answers the
// Windows adapter from. What UI Automation reports beyond the AX attributes
// (class names, read-only, patterns) is carried on each node as its
// "uia:" attributes (tests/windows-model/uia_facts.hpp); a node's "AXRole"
// holds the name of its control type.

#include "platform/simulated/desktop.hpp"
#include "qt_interface.hpp"

namespace telmon::qt_interface {

// Resolve running as Resolve.exe (pid 4242), the plug-in script installed in
// the roaming folder of C:\Users\editor; windows whose `open` is false appear
// once the menu item that opens them is chosen.
simulated::Desktop windowsDesktop(const Interface& description);

}  // namespace telmon::qt_interface
