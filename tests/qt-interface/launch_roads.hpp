#pragma once
// The three roads a launch takes through Resolve's interface, each made from
// a description of it: the Console closed (opened through its menu), the
// Console already open, the plug-in's window already open.

#include <optional>
#include <string_view>

#include "qt_interface.hpp"

namespace telmon::qt_interface {

enum class Road { ConsoleClosed, ConsoleOpen, PluginWindowOpen };

// The window the plug-in's script opens, as the stand-in shows it.
inline constexpr const char* kPluginWindowId = "plugin-window";

// The description with the Console's window open (ConsoleOpen) or with the
// plug-in's window added, owned by the main window (PluginWindowOpen).
Interface onRoad(Interface description, Road road);

// "closed", "open", "plugin"; nothing for another word.
std::optional<Road> roadNamed(std::string_view name);

}  // namespace telmon::qt_interface
