/*
 * Reads accessibility attributes by name and turns the platform's untyped values into typed
 * results. The one read of the platform is in `attribute`; the list, text, size and menu bar
 * queries go through it and test the value's kind before using it as that kind. Ownership travels
 * in `Owned` handles: a list moves into the `ElementList` returned, a menu bar moves to the
 * caller, and a text or size value is released once its content has been taken.
 */
#include "platform/element_queries.hpp"

#include <utility>

namespace telmon::platform {

// The count is taken from `list_`, since `list` has been moved from by then. This relies on
// `list_` being declared before `count_` in the class. An empty handle counts as 0 without asking
// the platform.
ElementList::ElementList(Platform& platform, Owned<AttributeValue> list)
    : platform_(&platform), list_(std::move(list)), count_(list_ ? platform.listCount(list_.get()) : 0) {}

// The index is not checked here: it must be below `size()`, which also rules out a
// default-constructed list, whose `platform_` is null.
Borrowed<Element> ElementList::operator[](std::size_t index) const {
  return Borrowed<Element>(platform_->listItem(list_.get(), index));
}

Owned<Element> ElementList::keep(std::size_t index) const { return Owned<Element>::retain(*platform_, (*this)[index]); }

Owned<AttributeValue> attribute(Platform& platform, Borrowed<Element> element, std::string_view name) {
  RawAttributeRead read = platform.copyAttributeValue(element.get(), name);
  // Adopted before the code is looked at: a value stored beside an error is
  // released by the handle like any other.
  auto value = Owned<AttributeValue>::adopt(platform, read.value);
  if (read.code != kSuccess) return {};
  return value;
}

namespace {

// The shared body of `children` and `windows`.
ElementList listRead(Platform& platform, Borrowed<Element> element, std::string_view name) {
  Owned<AttributeValue> value = attribute(platform, element, name);
  if (!value || platform.kindOf(value.get()) != ValueKind::List) return {};
  const std::size_t count = platform.listCount(value.get());
  // One item of another kind empties the whole result, so callers can use the items as elements
  // without testing them again.
  for (std::size_t index = 0; index < count; ++index) {
    if (platform.kindOf(platform.listItem(value.get(), index)) != ValueKind::Element) return {};
  }
  return ElementList(platform, std::move(value));
}

// The shared body of `title`, `role` and `value`.
std::string textRead(Platform& platform, Borrowed<Element> element, std::string_view name) {
  Owned<AttributeValue> read = attribute(platform, element, name);
  if (!read || platform.kindOf(read.get()) != ValueKind::Text) return {};
  return platform.text(read.get());
}

}  // namespace

ElementList children(Platform& platform, Borrowed<Element> element) { return listRead(platform, element, "AXChildren"); }

ElementList windows(Platform& platform, Borrowed<Element> element) { return listRead(platform, element, "AXWindows"); }

std::string title(Platform& platform, Borrowed<Element> element) { return textRead(platform, element, "AXTitle"); }

std::string role(Platform& platform, Borrowed<Element> element) { return textRead(platform, element, "AXRole"); }

std::string value(Platform& platform, Borrowed<Element> element) { return textRead(platform, element, "AXValue"); }

Size size(Platform& platform, Borrowed<Element> element) {
  Size result;
  Owned<AttributeValue> read = attribute(platform, element, "AXSize");
  if (read && platform.kindOf(read.get()) == ValueKind::AccessibilityValue) platform.readSize(read.get(), result);
  return result;
}

Owned<Element> menuBar(Platform& platform, Borrowed<Element> application) {
  Owned<AttributeValue> read = attribute(platform, application, "AXMenuBar");
  if (!read || platform.kindOf(read.get()) != ValueKind::Element) return {};
  // Hands over the reference `read` held, without a retain: `read` is empty afterwards and
  // releases nothing.
  return std::move(read).as<Element>();
}

void pause(Platform& platform, double seconds) { platform.runEventLoopFor(seconds); }

}  // namespace telmon::platform
