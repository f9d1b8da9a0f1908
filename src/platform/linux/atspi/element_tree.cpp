#include "platform/linux/atspi/element_tree.hpp"

#include <utility>

#include "platform/linux/atspi/atspi_messages.hpp"
#include "platform/linux/atspi/bus_batch.hpp"
#include "platform/linux/atspi/role_mapping.hpp"

// The tree is read a level at a time, one batch of calls in flight together
// per level: every element's role, name and state, and its own children
// (GetChildren) in the same batch, so that the next level is known as soon
// as the batch is in. A read costs one latency for the first list and one
// per level it goes down, instead of several per element.
//
// Why that is safe: every call of a batch depends only on answers already
// in, and is sent afresh for this one read; the children asked for ahead
// serve only the next level of the same read (a container looked through, a
// menu bar searched for), and are dropped with it. Nothing read here is kept
// for a later read, so each read sees the tree as it is when it is made.

namespace telmon::platform::linux_desktop {

namespace {

using ChildList = std::optional<std::vector<AccessibleRef>>;
// One parent's children as a level's batch read them; empty when the
// parent's list could not be read.
using Described = std::optional<std::vector<FoundElement>>;

std::vector<ChildList> childLists(BusCalls& bus, const std::vector<AccessibleRef>& parents) {
  std::vector<OutgoingCall> calls;
  calls.reserve(parents.size());
  for (const AccessibleRef& parent : parents) calls.push_back(atspi_messages::getChildren(parent));
  const std::vector<DBusMessagePtr> lists = callTogether(bus, Peer::Application, std::move(calls));
  std::vector<ChildList> found;
  found.reserve(lists.size());
  for (const DBusMessagePtr& list : lists) found.push_back(atspi_messages::children(list.get()));
  return found;
}

// Every child of every list with its role, name, whether it holds many lines
// and its own children, all asked for in one batch; a child whose role cannot
// be read is left out. The name decides at once whether a container is
// looked through; whether a text holds many lines is fixed by the kind of
// element, as its role is.
std::vector<Described> describe(BusCalls& bus, std::vector<ChildList> lists) {
  constexpr std::size_t kCallsPerChild = 4;
  std::vector<OutgoingCall> calls;
  for (const ChildList& list : lists) {
    if (!list) continue;
    for (const AccessibleRef& child : *list) {
      calls.push_back(atspi_messages::getRole(child));
      calls.push_back(atspi_messages::getName(child));
      calls.push_back(atspi_messages::getState(child));
      calls.push_back(atspi_messages::getChildren(child));
    }
  }
  const std::vector<DBusMessagePtr> answers = callTogether(bus, Peer::Application, std::move(calls));

  std::vector<Described> result;
  result.reserve(lists.size());
  std::size_t answer = 0;
  for (ChildList& list : lists) {
    if (!list) {
      result.emplace_back();
      continue;
    }
    std::vector<FoundElement> read;
    for (AccessibleRef& child : *list) {
      const std::optional<AtspiRole> role = atspi_messages::role(answers[answer].get());
      std::optional<std::string> name = atspi_messages::name(answers[answer + 1].get());
      const std::optional<std::uint64_t> states = atspi_messages::states(answers[answer + 2].get());
      ChildList children = atspi_messages::children(answers[answer + 3].get());
      answer += kCallsPerChild;
      if (!role) continue;
      const bool multiLine = states && atspi_messages::hasState(*states, ATSPI_STATE_MULTI_LINE);
      read.push_back({std::move(child), *role, std::move(name), states ? std::optional(multiLine) : std::nullopt,
                      std::move(children)});
    }
    result.emplace_back(std::move(read));
  }
  return result;
}

// A layout container, looked through (lookThrough: some only without a name
// of their own; a named one is a part the user sees, and stays).
bool isLookedThrough(const FoundElement& element) {
  switch (lookThrough(element.role)) {
    case LookThrough::WhateverTheName:
      return true;
    case LookThrough::WhenUnnamed:
      return element.name && element.name->empty();
    case LookThrough::No:
      break;
  }
  return false;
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
      slot.element.children.reset();  // asked for this read only
      into.push_back(std::move(slot.element));
    }
  }
}

}  // namespace

bool isShownWindow(std::optional<std::uint64_t> states, std::optional<AtspiRole> role) {
  return states &&
         (atspi_messages::hasState(*states, ATSPI_STATE_VISIBLE) ||
          atspi_messages::hasState(*states, ATSPI_STATE_SHOWING)) &&
         role && canBeWindow(*role);
}

std::optional<std::vector<FoundElement>> applicationWindows(BusCalls& bus, const AccessibleRef& application,
                                                            WindowRead read,
                                                            std::vector<ApplicationChild>* everyChild) {
  std::vector<ChildList> list = childLists(bus, {application});
  std::optional<std::vector<AccessibleRef>> children = std::move(list.front());
  if (!children) return std::nullopt;
  // The state, role and name of every child together (a hidden window, which
  // Qt keeps as a child, is left out by its state), and its children when
  // the caller goes on into the windows.
  const bool withChildren = read == WindowRead::WithTheirChildren;
  const std::size_t perChild = withChildren ? 4 : 3;
  std::vector<OutgoingCall> calls;
  for (const AccessibleRef& child : *children) {
    calls.push_back(atspi_messages::getState(child));
    calls.push_back(atspi_messages::getRole(child));
    calls.push_back(atspi_messages::getName(child));
    if (withChildren) calls.push_back(atspi_messages::getChildren(child));
  }
  const std::vector<DBusMessagePtr> answers = callTogether(bus, Peer::Application, std::move(calls));
  std::vector<FoundElement> windows;
  if (everyChild != nullptr) everyChild->clear();
  for (std::size_t index = 0; index < children->size(); ++index) {
    const std::size_t first = perChild * index;
    const std::optional<std::uint64_t> states = atspi_messages::states(answers[first].get());
    const std::optional<AtspiRole> role = atspi_messages::role(answers[first + 1].get());
    const bool shown = isShownWindow(states, role);
    if (everyChild != nullptr) everyChild->push_back({(*children)[index], role, shown});
    if (!shown) continue;
    windows.push_back({std::move((*children)[index]), *role, atspi_messages::name(answers[first + 2].get()),
                       std::nullopt,
                       withChildren ? atspi_messages::children(answers[first + 3].get()) : std::nullopt});
  }
  return windows;
}

std::optional<std::vector<FoundElement>> flattenedChildren(BusCalls& bus, const AccessibleRef& parent) {
  std::vector<Described> direct = describe(bus, childLists(bus, {parent}));
  if (!direct.front()) return std::nullopt;
  std::vector<Slot> top = slotsOf(std::move(*direct.front()));
  // The slots of one depth, each looked through at most down to the limit.
  std::vector<Slot*> level;
  for (Slot& slot : top) level.push_back(&slot);
  for (int depth = 0; depth < kMaxContainerDepth && !level.empty(); ++depth) {
    std::vector<Slot*> containers;
    std::vector<ChildList> lists;
    for (Slot* slot : level) {
      if (!isLookedThrough(slot->element)) continue;
      slot->replaced = true;
      containers.push_back(slot);
      lists.push_back(std::move(slot->element.children));
    }
    std::vector<Described> inner = describe(bus, std::move(lists));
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

std::optional<FoundElement> nearestMenuBar(BusCalls& bus,
                                           std::optional<std::vector<AccessibleRef>> windowChildren) {
  std::vector<ChildList> lists;
  lists.push_back(std::move(windowChildren));
  for (int depth = 0; depth <= kMaxContainerDepth && !lists.empty(); ++depth) {
    std::vector<Described> children = describe(bus, std::move(lists));
    lists.clear();
    // A menu bar anywhere at this depth wins over one deeper down.
    for (Described& ofParent : children) {
      if (!ofParent) continue;
      for (FoundElement& child : *ofParent) {
        if (child.role == ATSPI_ROLE_MENU_BAR) {
          child.children.reset();
          return std::move(child);
        }
        if (isLookedThrough(child)) lists.push_back(std::move(child.children));
      }
    }
  }
  return std::nullopt;
}

}  // namespace telmon::platform::linux_desktop
