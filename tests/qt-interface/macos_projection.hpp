#pragma once
// Resolve's interface as a Mac shows it: Qt's Cocoa bridge over the widgets,
// AppKit's windows and its native menu bar, as the accessibility tree the
// simulated desktop (and the model of Apple's frameworks over it) answers.

#include "platform/simulated/desktop.hpp"
#include "qt_interface.hpp"

namespace telmon::qt_interface {

// Resolve running (pid 4242) with the plug-in script installed under
// /Users/editor; windows whose `open` is false appear once the menu item
// that opens them is pressed.
simulated::Desktop macosDesktop(const Interface& description);

}  // namespace telmon::qt_interface
