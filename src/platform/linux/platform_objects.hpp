#pragma once
// The platform objects the Linux desktop hands to the launcher: elements
// (an AT-SPI accessible and what is known of where it was found), texts,
// lists, sizes, running-process records, bring-forward records and key
// events. Each is reference-counted; the store counts the live ones, so a
// test or a driver can prove that a launch left none behind.

#include <atspi/atspi-constants.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/linux/atspi/accessible_ref.hpp"
#include "platform/linux/atspi/role_mapping.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

struct ElementContent {
  static constexpr ValueKind kKind = ValueKind::Element;
  // Empty for an application that has gone: every read of it fails.
  std::optional<AccessibleRef> accessible;
  ProcessId pid = 0;
  Place place = Place::Inner;
  // The top-level window the element was found in (itself for a window; empty
  // for the application): its X window is looked up by that window's title.
  std::optional<AccessibleRef> window;
  // An AT-SPI role never changes for the life of an object, so it is read at
  // most once, and neither does whether a text holds many lines (the kind of
  // editor): both come with the children read that found the element, when
  // it was. Every other attribute is read afresh each time.
  std::optional<AtspiRole> role;
  std::optional<bool> multiLine;
  // The menu the element was found in, for an item of a menu.
  std::optional<AccessibleRef> menu;
};

struct TextContent {
  static constexpr ValueKind kKind = ValueKind::Text;
  std::string text;
};

// Holds one reference to each item, given back when the list goes.
struct ListContent {
  static constexpr ValueKind kKind = ValueKind::List;
  std::vector<RawRef> items;
};

struct SizeContent {
  static constexpr ValueKind kKind = ValueKind::AccessibilityValue;
  Size size;
};

// One running process, as the launcher's running-applications list shows it.
struct ProcessContent {
  static constexpr ValueKind kKind = ValueKind::Other;
  ProcessId pid = 0;
  std::string identifier;  // the file name of the process's executable
};

// What "opening" Resolve's bundle means here: activating its main X window.
struct BringForwardContent {
  static constexpr ValueKind kKind = ValueKind::Other;
  ProcessId pid = 0;
};

struct KeyEventContent {
  static constexpr ValueKind kKind = ValueKind::Other;
  unsigned keycode = 0;  // an X keycode
  bool down = false;
};

class PlatformObject {
 public:
  PlatformObject() = default;
  PlatformObject(const PlatformObject&) = delete;
  PlatformObject& operator=(const PlatformObject&) = delete;
  virtual ~PlatformObject() = default;

  [[nodiscard]] virtual ValueKind kind() const = 0;
  // The references this object holds to others, handed over as it goes.
  virtual std::vector<RawRef> takeHeldReferences() { return {}; }

 private:
  friend class ObjectStore;
  int references_ = 1;
};

template <class Content>
class ContentObject final : public PlatformObject {
 public:
  explicit ContentObject(Content initial) : content(std::move(initial)) {}
  [[nodiscard]] ValueKind kind() const override { return Content::kKind; }
  std::vector<RawRef> takeHeldReferences() override {
    if constexpr (std::is_same_v<Content, ListContent>) return std::exchange(content.items, {});
    return {};
  }

  Content content;
};

class ObjectStore {
 public:
  ObjectStore() = default;
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // A new object with one reference, for the caller.
  template <class Content>
  RawRef make(Content content) {
    ++live_;
    ++created_;
    return static_cast<const PlatformObject*>(new ContentObject<Content>(std::move(content)));
  }

  void retain(RawRef object);
  void release(RawRef object);

  // The object's content, or null when the object holds another kind.
  template <class Content>
  Content* get(RawRef object) const {
    auto* holder = dynamic_cast<ContentObject<Content>*>(base(object));
    return holder != nullptr ? &holder->content : nullptr;
  }
  [[nodiscard]] ValueKind kindOf(RawRef object) const;

  [[nodiscard]] std::int64_t liveObjects() const { return live_; }
  [[nodiscard]] std::int64_t objectsCreated() const { return created_; }

 private:
  static PlatformObject* base(RawRef object) {
    return const_cast<PlatformObject*>(static_cast<const PlatformObject*>(object));
  }

  std::int64_t live_ = 0;
  std::int64_t created_ = 0;
};

}  // namespace telmon::platform::linux_desktop
