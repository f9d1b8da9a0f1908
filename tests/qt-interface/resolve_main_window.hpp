#pragma once
// Resolve's main window at its real size (tests and benchmarks only): pages
// side by side in a splitter, each a nest of panels holding viewers, timeline
// tracks, media-pool cells and inspector sections, as many widgets as asked
// and always the same ones for a seed. Three multi-line notes sit near the
// top, through unnamed containers only, so the main window never passes for
// a Console (which shows exactly two text areas) however the rest is drawn.

#include <cstdint>
#include <vector>

#include "qt_interface.hpp"

namespace telmon::qt_interface {

// The fewest widgets a main window is made of: the workspace, the notes'
// frame with its three notes, and the pages' splitter.
inline constexpr int kFewestMainWindowWidgets = 6;

// The main window's widgets, `count` in all (at every depth); throws
// std::invalid_argument below kFewestMainWindowWidgets.
std::vector<Widget> resolveMainWindowWidgets(int count, std::uint32_t seed);

// The widgets of this list at every depth.
int widgetCount(const std::vector<Widget>& widgets);

// `base` with the widgets of its window "main-window" replaced by a
// generated main window's; throws std::invalid_argument when it has none.
Interface withGeneratedMainWindow(Interface base, int count, std::uint32_t seed);

}  // namespace telmon::qt_interface
