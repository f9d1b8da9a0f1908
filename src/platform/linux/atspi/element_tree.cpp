#include "platform/linux/atspi/element_tree.hpp"

#include <utility>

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

// One parent's children as a level's batch read them; empty when the
// parent's list could not be read.
using Described = std::optional<std::vector<FoundElement>>;

std::vector<ChildList> childLists(AtspiClient& atspi, const std::vector<AccessibleRef>& parents) {
  AtspiBatch batch = atspi.batch(Peer::Application);
  std::vector<Asked<ChildList>> asked;
  asked.reserve(parents.size());
  for (const AccessibleRef& parent : parents) asked.push_back(batch.children(parent));
  const AtspiAnswers answers = batch.send();
  std::vector<ChildList> found;
  found.reserve(asked.size());
  for (const Asked<ChildList>& list : asked) found.push_back(answers[list]);
  return found;
}

// What a level's batch asks of each child, in this order.
struct ChildAsked {
  Asked<std::optional<AtspiRole>> role;
  Asked<std::optional<std::string>> name;
  Asked<std::optional<std::uint64_t>> states;
  Asked<ChildList> children;
};

// Every child of every list with its role, name, whether it holds many lines
// and its own children, all asked for in one batch; a child whose role cannot
// be read is left out. The name decides at once whether a container is
// looked through; whether a text holds many lines is fixed by the kind of
// element, as its role is.
std::vector<Described> describe(AtspiClient& atspi, std::vector<ChildList> lists) {
  AtspiBatch batch = atspi.batch(Peer::Application);
  std::vector<ChildAsked> asked;
  for (const ChildList& list : lists) {
    if (!list) continue;
    // A braced list is evaluated in order: role, name, state, children.
    for (const AccessibleRef& child : *list) {
      asked.push_back({batch.role(child), batch.name(child), batch.states(child), batch.children(child)});
    }
  }
  const AtspiAnswers answers = batch.send();

  std::vector<Described> result;
  result.reserve(lists.size());
  std::size_t next = 0;
  for (ChildList& list : lists) {
    if (!list) {
      result.emplace_back();
      continue;
    }
    std::vector<FoundElement> read;
    for (AccessibleRef& child : *list) {
      const ChildAsked& of = asked[next++];
      const std::optional<AtspiRole> role = answers[of.role];
      std::optional<std::string> name = answers[of.name];
      const std::optional<std::uint64_t> states = answers[of.states];
      ChildList children = answers[of.children];
      if (!role) continue;
      const bool multiLine = states && hasState(*states, ATSPI_STATE_MULTI_LINE);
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
  return states && (hasState(*states, ATSPI_STATE_VISIBLE) || hasState(*states, ATSPI_STATE_SHOWING)) && role &&
         canBeWindow(*role);
}

std::optional<std::vector<FoundElement>> applicationWindows(AtspiClient& atspi, const AccessibleRef& application,
                                                            WindowRead read,
                                                            std::vector<ApplicationChild>* everyChild) {
  std::vector<ChildList> list = childLists(atspi, {application});
  ChildList children = std::move(list.front());
  if (!children) return std::nullopt;
  // The state, role and name of every child together (a hidden window, which
  // Qt keeps as a child, is left out by its state), and its children when
  // the caller goes on into the windows.
  struct WindowAsked {
    Asked<std::optional<std::uint64_t>> states;
    Asked<std::optional<AtspiRole>> role;
    Asked<std::optional<std::string>> name;
    std::optional<Asked<ChildList>> children;
  };
  AtspiBatch batch = atspi.batch(Peer::Application);
  std::vector<WindowAsked> asked;
  asked.reserve(children->size());
  for (const AccessibleRef& child : *children) {
    // In order: state, role, name, then the children.
    WindowAsked of{batch.states(child), batch.role(child), batch.name(child), std::nullopt};
    if (read == WindowRead::WithTheirChildren) of.children = batch.children(child);
    asked.push_back(of);
  }
  const AtspiAnswers answers = batch.send();
  std::vector<FoundElement> windows;
  if (everyChild != nullptr) everyChild->clear();
  for (std::size_t index = 0; index < children->size(); ++index) {
    const WindowAsked& of = asked[index];
    const std::optional<std::uint64_t> states = answers[of.states];
    const std::optional<AtspiRole> role = answers[of.role];
    const bool shown = isShownWindow(states, role);
    if (everyChild != nullptr) everyChild->push_back({(*children)[index], role, shown});
    if (!shown) continue;
    windows.push_back({std::move((*children)[index]), *role, answers[of.name], std::nullopt,
                       of.children ? answers[*of.children] : std::nullopt});
  }
  return windows;
}

std::optional<std::vector<FoundElement>> flattenedChildren(AtspiClient& atspi, const AccessibleRef& parent,
                                                           std::size_t enoughTextAreas) {
  std::vector<Described> direct = describe(atspi, childLists(atspi, {parent}));
  if (!direct.front()) return std::nullopt;
  std::vector<Slot> top = slotsOf(std::move(*direct.front()));
  // The slots of one depth, each looked through at most down to the limit.
  std::vector<Slot*> level;
  for (Slot& slot : top) level.push_back(&slot);
  std::size_t textAreas = 0;
  const auto countTextAreas = [&textAreas](const std::vector<Slot*>& slots) {
    for (const Slot* slot : slots) {
      if (isTextArea(slot->element.role, slot->element.multiLine.value_or(false))) ++textAreas;
    }
  };
  countTextAreas(level);
  for (int depth = 0; depth < kMaxContainerDepth && !level.empty() && textAreas < enoughTextAreas; ++depth) {
    std::vector<Slot*> containers;
    std::vector<ChildList> lists;
    for (Slot* slot : level) {
      if (!isLookedThrough(slot->element)) continue;
      slot->replaced = true;
      containers.push_back(slot);
      lists.push_back(std::move(slot->element.children));
    }
    std::vector<Described> inner = describe(atspi, std::move(lists));
    std::vector<Slot*> next;
    for (std::size_t index = 0; index < containers.size(); ++index) {
      // A container whose children cannot be read stands for nothing.
      if (!inner[index]) continue;
      containers[index]->children = slotsOf(std::move(*inner[index]));
      for (Slot& slot : containers[index]->children) next.push_back(&slot);
    }
    countTextAreas(next);
    level = std::move(next);
  }
  std::vector<FoundElement> flattened;
  emit(top, flattened);
  return flattened;
}

std::optional<FoundElement> nearestMenuBar(AtspiClient& atspi, ChildList windowChildren) {
  std::vector<ChildList> lists;
  lists.push_back(std::move(windowChildren));
  for (int depth = 0; depth <= kMaxContainerDepth && !lists.empty(); ++depth) {
    std::vector<Described> children = describe(atspi, std::move(lists));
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
