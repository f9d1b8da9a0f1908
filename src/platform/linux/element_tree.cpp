#include "platform/linux/element_tree.hpp"

#include <utility>

#include "platform/linux/atspi_messages.hpp"
#include "platform/linux/bus_batch.hpp"
#include "platform/linux/role_mapping.hpp"

// The tree is read a level at a time: the children of every element of a
// level in one batch, their roles, names and states in the next. The calls of
// a batch depend on nothing but answers already in, and each is sent afresh
// for this read, so a level costs two latencies instead of several per
// element and sees what a read one element at a time would see.

namespace telmon::platform::linux_desktop {

namespace {

using Children = std::optional<std::vector<FoundElement>>;

// The children of each parent whose children could be read, each with its
// role, name and whether it holds many lines; a child whose role cannot be
// read is left out. The three are asked of every child together: the name
// decides at once whether a container is looked through, and whether a text
// holds many lines is fixed by the kind of element, as its role is.
std::vector<Children> directChildren(BusCalls& bus, const std::vector<AtspiAccessible*>& parents) {
  std::vector<OutgoingCall> listCalls;
  listCalls.reserve(parents.size());
  for (AtspiAccessible* parent : parents) listCalls.push_back(atspi_messages::getChildren(parent));
  const std::vector<DBusMessagePtr> lists = callTogether(bus, Peer::Application, std::move(listCalls));

  std::vector<std::optional<std::vector<GObjectRef<AtspiAccessible>>>> found;
  std::vector<OutgoingCall> calls;
  for (const DBusMessagePtr& list : lists) {
    found.push_back(atspi_messages::children(list.get()));
    if (!found.back()) continue;
    for (const GObjectRef<AtspiAccessible>& child : *found.back()) {
      calls.push_back(atspi_messages::getRole(child.get()));
      calls.push_back(atspi_messages::getName(child.get()));
      calls.push_back(atspi_messages::getState(child.get()));
    }
  }
  const std::vector<DBusMessagePtr> answers = callTogether(bus, Peer::Application, std::move(calls));

  std::vector<Children> result;
  std::size_t answer = 0;
  for (auto& childrenOfParent : found) {
    if (!childrenOfParent) {
      result.emplace_back();
      continue;
    }
    std::vector<FoundElement> read;
    for (GObjectRef<AtspiAccessible>& child : *childrenOfParent) {
      const std::optional<AtspiRole> role = atspi_messages::role(answers[answer].get());
      std::optional<std::string> name = atspi_messages::name(answers[answer + 1].get());
      const std::optional<std::uint64_t> states = atspi_messages::states(answers[answer + 2].get());
      answer += 3;
      if (!role) continue;
      const bool multiLine = states && atspi_messages::hasState(*states, ATSPI_STATE_MULTI_LINE);
      read.push_back({std::move(child), *role, std::move(name), states ? std::optional(multiLine) : std::nullopt});
    }
    result.emplace_back(std::move(read));
  }
  return result;
}

// A pure container with no name of its own, looked through (a named one is
// a part the user sees, and stays).
bool isLookedThrough(const FoundElement& element) {
  return isPureContainer(element.role) && element.name && element.name->empty();
}

// One element of a flattened read: kept, or replaced by its own children.
struct Slot {
  FoundElement element;
  bool replaced = false;
  std::vector<Slot> children;
};

std::vector<Slot> slotsOf(std::vector<FoundElement> elements) {
  std::vector<Slot> slots;
  slots.reserve(elements.size());
  for (FoundElement& element : elements) slots.push_back({std::move(element), false, {}});
  return slots;
}

void emit(std::vector<Slot>& slots, std::vector<FoundElement>& into) {
  for (Slot& slot : slots) {
    if (slot.replaced) {
      emit(slot.children, into);
    } else {
      into.push_back(std::move(slot.element));
    }
  }
}

}  // namespace

std::optional<std::vector<FoundElement>> applicationWindows(BusCalls& bus, AtspiAccessible* application) {
  std::vector<OutgoingCall> listCall;
  listCall.push_back(atspi_messages::getChildren(application));
  const std::vector<DBusMessagePtr> list = callTogether(bus, Peer::Application, std::move(listCall));
  std::optional<std::vector<GObjectRef<AtspiAccessible>>> children = atspi_messages::children(list.front().get());
  if (!children) return std::nullopt;
  // The state and the role of every child together: a hidden window (Qt
  // keeps them as children) is left out by its state.
  std::vector<OutgoingCall> calls;
  for (const GObjectRef<AtspiAccessible>& child : *children) {
    calls.push_back(atspi_messages::getState(child.get()));
    calls.push_back(atspi_messages::getRole(child.get()));
  }
  const std::vector<DBusMessagePtr> answers = callTogether(bus, Peer::Application, std::move(calls));
  std::vector<FoundElement> windows;
  for (std::size_t index = 0; index < children->size(); ++index) {
    const std::optional<std::uint64_t> states = atspi_messages::states(answers[2 * index].get());
    if (!states || !(atspi_messages::hasState(*states, ATSPI_STATE_VISIBLE) ||
                     atspi_messages::hasState(*states, ATSPI_STATE_SHOWING))) {
      continue;
    }
    const std::optional<AtspiRole> role = atspi_messages::role(answers[2 * index + 1].get());
    if (!role || !canBeWindow(*role)) continue;
    windows.push_back({std::move((*children)[index]), *role, std::nullopt, std::nullopt});
  }
  return windows;
}

std::optional<std::vector<FoundElement>> flattenedChildren(BusCalls& bus, AtspiAccessible* parent) {
  Children direct = std::move(directChildren(bus, {parent}).front());
  if (!direct) return std::nullopt;
  std::vector<Slot> top = slotsOf(std::move(*direct));
  // The slots of one depth, each looked through at most down to the limit.
  std::vector<Slot*> level;
  for (Slot& slot : top) level.push_back(&slot);
  for (int depth = 0; depth < kMaxContainerDepth && !level.empty(); ++depth) {
    std::vector<Slot*> containers;
    std::vector<AtspiAccessible*> parents;
    for (Slot* slot : level) {
      if (!isLookedThrough(slot->element)) continue;
      slot->replaced = true;
      containers.push_back(slot);
      parents.push_back(slot->element.accessible.get());
    }
    std::vector<Children> inner = directChildren(bus, parents);
    std::vector<Slot*> next;
    for (std::size_t index = 0; index < containers.size(); ++index) {
      // A container whose children cannot be read stands for nothing.
      if (!inner[index]) continue;
      containers[index]->children = slotsOf(std::move(*inner[index]));
      for (Slot& slot : containers[index]->children) next.push_back(&slot);
    }
    level = std::move(next);
  }
  std::vector<FoundElement> flattened;
  emit(top, flattened);
  return flattened;
}

std::optional<FoundElement> nearestMenuBar(BusCalls& bus, AtspiAccessible* window) {
  std::vector<GObjectRef<AtspiAccessible>> level;
  level.push_back(GObjectRef<AtspiAccessible>::share(window));
  for (int depth = 0; depth <= kMaxContainerDepth && !level.empty(); ++depth) {
    std::vector<AtspiAccessible*> parents;
    for (const GObjectRef<AtspiAccessible>& parent : level) parents.push_back(parent.get());
    std::vector<Children> children = directChildren(bus, parents);
    // A menu bar anywhere at this depth wins over one deeper down.
    std::vector<GObjectRef<AtspiAccessible>> next;
    for (Children& ofParent : children) {
      if (!ofParent) continue;
      for (FoundElement& child : *ofParent) {
        if (child.role == ATSPI_ROLE_MENU_BAR) return std::move(child);
        if (isLookedThrough(child)) next.push_back(std::move(child.accessible));
      }
    }
    level = std::move(next);
  }
  return std::nullopt;
}

}  // namespace telmon::platform::linux_desktop
