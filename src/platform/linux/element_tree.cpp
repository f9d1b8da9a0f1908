#include "platform/linux/element_tree.hpp"

#include <utility>

#include "platform/linux/atspi_reads.hpp"
#include "platform/linux/role_mapping.hpp"

namespace telmon::platform::linux_desktop {

namespace {

// A pure container with no name of its own (a named one is a part the user
// sees, and stays).
bool isLookedThrough(BusCalls& bus, const FoundElement& element) {
  if (!isPureContainer(element.role)) return false;
  const std::optional<std::string> name = atspi_reads::name(bus, element.accessible.get());
  return name && name->empty();
}

// Every child whose role can be read, in order.
std::optional<std::vector<FoundElement>> directChildren(BusCalls& bus, AtspiAccessible* parent) {
  const std::optional<int> count = atspi_reads::childCount(bus, Peer::Application, parent);
  if (!count) return std::nullopt;
  std::vector<FoundElement> children;
  for (int index = 0; index < *count; ++index) {
    GObjectRef<AtspiAccessible> child = atspi_reads::childAt(bus, Peer::Application, parent, index);
    if (!child) continue;
    const std::optional<AtspiRole> role = atspi_reads::role(bus, child.get());
    if (!role) continue;
    children.push_back({std::move(child), *role});
  }
  return children;
}

void appendFlattened(BusCalls& bus, AtspiAccessible* parent, int depth, std::vector<FoundElement>& into) {
  std::optional<std::vector<FoundElement>> children = directChildren(bus, parent);
  if (!children) return;
  for (FoundElement& child : *children) {
    if (depth < kMaxContainerDepth && isLookedThrough(bus, child)) {
      appendFlattened(bus, child.accessible.get(), depth + 1, into);
    } else {
      into.push_back(std::move(child));
    }
  }
}

}  // namespace

std::optional<std::vector<FoundElement>> applicationWindows(BusCalls& bus, AtspiAccessible* application) {
  const std::optional<int> count = atspi_reads::childCount(bus, Peer::Application, application);
  if (!count) return std::nullopt;
  std::vector<FoundElement> windows;
  for (int index = 0; index < *count; ++index) {
    GObjectRef<AtspiAccessible> child = atspi_reads::childAt(bus, Peer::Application, application, index);
    if (!child) continue;
    // The state first: a hidden window (Qt keeps them as children) costs no
    // role read.
    const GObjectRef<AtspiStateSet> states = atspi_reads::states(bus, child.get());
    if (!states || !(atspi_state_set_contains(states.get(), ATSPI_STATE_VISIBLE) ||
                     atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING))) {
      continue;
    }
    const std::optional<AtspiRole> role = atspi_reads::role(bus, child.get());
    if (!role || !canBeWindow(*role)) continue;
    windows.push_back({std::move(child), *role});
  }
  return windows;
}

std::optional<std::vector<FoundElement>> flattenedChildren(BusCalls& bus, AtspiAccessible* parent) {
  std::optional<std::vector<FoundElement>> children = directChildren(bus, parent);
  if (!children) return std::nullopt;
  std::vector<FoundElement> flattened;
  for (FoundElement& child : *children) {
    if (isLookedThrough(bus, child)) {
      appendFlattened(bus, child.accessible.get(), 1, flattened);
    } else {
      flattened.push_back(std::move(child));
    }
  }
  return flattened;
}

std::optional<FoundElement> nearestMenuBar(BusCalls& bus, AtspiAccessible* window) {
  std::vector<GObjectRef<AtspiAccessible>> level;
  level.push_back(GObjectRef<AtspiAccessible>::share(window));
  for (int depth = 0; depth <= kMaxContainerDepth && !level.empty(); ++depth) {
    // Containers are only collected here; their names are read once no
    // menu bar was found at this depth.
    std::vector<FoundElement> containers;
    for (const GObjectRef<AtspiAccessible>& parent : level) {
      std::optional<std::vector<FoundElement>> children = directChildren(bus, parent.get());
      if (!children) continue;
      for (FoundElement& child : *children) {
        if (child.role == ATSPI_ROLE_MENU_BAR) return std::move(child);
        if (isPureContainer(child.role)) containers.push_back(std::move(child));
      }
    }
    std::vector<GObjectRef<AtspiAccessible>> next;
    for (FoundElement& container : containers) {
      if (isLookedThrough(bus, container)) next.push_back(std::move(container.accessible));
    }
    level = std::move(next);
  }
  return std::nullopt;
}

}  // namespace telmon::platform::linux_desktop
