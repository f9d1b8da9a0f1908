/*
 * Adapts its own copy of a description to one road, leaving the caller's as it was, and maps words
 * to roads.
 */
#include "launch_roads.hpp"

#include <utility>

namespace telmon::qt_interface {

Interface onRoad(Interface description, Road road) {
  if (road == Road::ConsoleOpen) {
    for (Window& window : description.windows) {
      // Without a window of this id, the description comes back unchanged.
      if (window.id == "console") window.open = true;
    }
  }
  if (road == Road::PluginWindowOpen) {
    Window plugin;
    plugin.id = kPluginWindowId;
    plugin.className = "QWidget";
    plugin.title = "TELMON CAPTIONS · Captions";
    plugin.owner = "main-window";
    plugin.width = 480;
    plugin.height = 600;
    // Goes last in the list, open by Window's default.
    description.windows.push_back(std::move(plugin));
  }
  return description;
}

std::optional<Road> roadNamed(std::string_view name) {
  if (name == "closed") return Road::ConsoleClosed;
  if (name == "open") return Road::ConsoleOpen;
  if (name == "plugin") return Road::PluginWindowOpen;
  return std::nullopt;
}

}  // namespace telmon::qt_interface
