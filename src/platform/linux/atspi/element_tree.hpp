#pragma once
// The shape of an application's tree as the launcher reads it: its windows,
// an element's children with layout-only containers looked through, and a
// window's menu bar. Each read goes to the application afresh, a level of
// the tree at a time (element_tree.cpp).

#include <atspi/atspi-constants.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/atspi/accessible_ref.hpp"
#include "platform/linux/atspi/atspi_client.hpp"

namespace telmon::platform::linux_desktop {

// An element together with what finding it read: its role and name, for an
// element found among children whether it holds many lines, and its own
// children when the read asked for them in the same batch (empty when that
// could not be read, or was not asked for).
struct FoundElement {
  AccessibleRef accessible;
  AtspiRole role;
  std::optional<std::string> name;
  std::optional<bool> multiLine;
  std::optional<std::vector<AccessibleRef>> children;
};

// One child of an application as a read of its windows found it, hidden
// ones included (Qt lists a window it has hidden; never a popup).
struct ApplicationChild {
  AccessibleRef accessible;
  std::optional<AtspiRole> role;
  bool shown = false;  // visible or showing
};

// Whether a read of the windows also asks for each window's children.
enum class WindowRead { Alone, WithTheirChildren };

// Containers nested deeper than this are not looked into, as on Windows:
// deeper than any Console layout Qt gives (a QScrollArea's content widget is
// three unnamed containers down: tests/qt-interface/layouts/), and a bound on
// what a look at a window costs whose text areas lie deep or that has none
// (Resolve's panels nest a dozen levels), and on a tree that loops.
inline constexpr int kMaxContainerDepth = 6;

// The application's visible top-level children that are neither popups nor
// tooltips, in the application's order. Empty when the list cannot be read.
// `everyChild`, when given, receives every child as read.
std::optional<std::vector<FoundElement>> applicationWindows(AtspiClient& atspi, const AccessibleRef& application,
                                                            WindowRead read = WindowRead::Alone,
                                                            std::vector<ApplicationChild>* everyChild = nullptr);

// Whether a child of an application is a window the user sees: shown, and
// neither a popup nor a tooltip.
bool isShownWindow(std::optional<std::uint64_t> states, std::optional<AtspiRole> role);

// The children of `parent`, each unnamed pure container replaced by its own
// children, recursively, in order. A child that vanished while being read is
// left out; empty when the parent's own count cannot be read.
// With `enoughTextAreas`, no container is looked into once that many text
// areas are among the children read: those still unread stand as they are.
std::optional<std::vector<FoundElement>> flattenedChildren(
    AtspiClient& atspi, const AccessibleRef& parent,
    std::size_t enoughTextAreas = std::numeric_limits<std::size_t>::max());

// The menu bar among a window's flattened children nearest to the window
// (the earliest on a tie), or nothing, given the window's children as the
// windows' read found them. Containers are looked into only when no menu
// bar is found above them.
std::optional<FoundElement> nearestMenuBar(AtspiClient& atspi, ChildList windowChildren);

}  // namespace telmon::platform::linux_desktop
