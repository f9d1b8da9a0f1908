#pragma once
// Reads of the host application's interface. A query borrows the element it is
// given, reads one attribute, and never fails: whatever cannot be read, has no
// value or holds a value of another kind reads as nothing, an empty list, empty
// text or a zero size, and the caller decides what that means.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/handle.hpp"
#include "platform/platform.hpp"

namespace telmon::platform {

// A list of elements as the platform returned it. It owns the list, which owns
// its items: an item kept past the list's life needs `keep`.
class ElementList {
 public:
  ElementList() = default;
  ElementList(Platform& platform, Owned<AttributeValue> list);

  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] Borrowed<Element> operator[](std::size_t index) const;
  // A reference of the caller's own to one item.
  [[nodiscard]] Owned<Element> keep(std::size_t index) const;

 private:
  Platform* platform_ = nullptr;
  Owned<AttributeValue> list_;
  std::size_t count_ = 0;
};

// The attribute's value, owned by the caller, or nothing.
Owned<AttributeValue> attribute(Platform& platform, Borrowed<Element> element, std::string_view name);

ElementList children(Platform& platform, Borrowed<Element> element);
ElementList windows(Platform& platform, Borrowed<Element> element);

std::string title(Platform& platform, Borrowed<Element> element);
std::string role(Platform& platform, Borrowed<Element> element);
std::string value(Platform& platform, Borrowed<Element> element);

Size size(Platform& platform, Borrowed<Element> element);

// The application's menu bar, owned by the caller, or nothing.
Owned<Element> menuBar(Platform& platform, Borrowed<Element> application);

// Waits the whole interval, handling the event loop meanwhile.
void pause(Platform& platform, double seconds);

}  // namespace telmon::platform
