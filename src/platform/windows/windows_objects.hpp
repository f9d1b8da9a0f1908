#pragma once
// The objects the Windows adapter hands to the launcher as RawRefs: each one
// a reference-counted box around what it stands for (a UI Automation element
// and what it was found as, a value read, a process, a key event). COM
// references inside a box are released with the box.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/platform.hpp"
#include "platform/windows/uia/com_handles.hpp"
#include "platform/windows/uia/role_mapping.hpp"
#include "platform/windows/win32/win32_desktop.hpp"

namespace telmon::platform::windows_desktop {

// Resolve's process as the launcher's application element: its windows are
// the process's top-level windows (Win32), each as its UI Automation element.
struct ApplicationContent {
  ProcessId pid = 0;
  // The windows the last read of its windows listed: where its menu bar is
  // looked for. Not yet read: nothing.
  std::optional<std::vector<ComPtr<IUIAutomationElement>>> windows;
};

struct ElementContent {
  ComPtr<IUIAutomationElement> element;
  ProcessId pid = 0;
  Place place = Place::Inner;
  bool menuBar = false;                      // found as the application's menu bar
  ComPtr<IUIAutomationElement> window;       // the top-level window it was found under, if known
  std::wstring className;                    // its ClassName, cached when it was listed ("" otherwise)
  // Its ExpandCollapse pattern, once the adapter has expanded it (opened its menu).
  ComPtr<IUIAutomationExpandCollapsePattern> expanded;
  // Listed inside a menu the adapter opened: the ExpandCollapse pattern of the
  // item it expanded to open it (the outermost one, a menu-bar item's).
  ComPtr<IUIAutomationExpandCollapsePattern> openedBy;
};

struct TextContent {
  std::string text;
};
struct ListContent {
  std::vector<RawRef> items;  // one reference held for each
};
struct SizeContent {
  Size size;
};
struct ProcessContent {
  ProcessId pid = 0;
  std::optional<std::string> identifier;
};
// What "opening the bundle URL" of a process does on Windows: bring its
// main window forward.
struct BringForwardContent {
  ProcessId pid = 0;
  WindowHandle window = 0;
};
struct KeyEventContent {
  bool down = false;
};

class ObjectStore {
 public:
  ObjectStore() = default;
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;
  ~ObjectStore() = default;

  template <class Content>
  RawRef make(Content content) {
    ++live_;
    return new Object{1, std::move(content)};
  }

  void retain(RawRef raw) {
    if (raw != nullptr) ++object(raw).references;
  }

  void release(RawRef raw) {
    if (raw == nullptr) return;
    Object* released = &object(raw);
    if (--released->references > 0) return;
    std::vector<RawRef> items;
    if (auto* list = std::get_if<ListContent>(&released->content)) items = std::move(list->items);
    delete released;
    --live_;
    for (RawRef item : items) release(item);
  }

  template <class Content>
  Content* get(RawRef raw) {
    return raw == nullptr ? nullptr : std::get_if<Content>(&object(raw).content);
  }

  ValueKind kindOf(RawRef raw) {
    if (raw == nullptr) return ValueKind::Other;
    return std::visit(
        [](const auto& content) {
          using T = std::decay_t<decltype(content)>;
          if constexpr (std::is_same_v<T, TextContent>) return ValueKind::Text;
          if constexpr (std::is_same_v<T, ListContent>) return ValueKind::List;
          if constexpr (std::is_same_v<T, ElementContent>) return ValueKind::Element;
          if constexpr (std::is_same_v<T, ApplicationContent>) return ValueKind::Element;
          if constexpr (std::is_same_v<T, SizeContent>) return ValueKind::AccessibilityValue;
          return ValueKind::Other;
        },
        object(raw).content);
  }

  [[nodiscard]] std::int64_t liveObjects() const { return live_; }

 private:
  struct Object {
    int references;
    std::variant<ApplicationContent, ElementContent, TextContent, ListContent, SizeContent, ProcessContent,
                 BringForwardContent, KeyEventContent>
        content;
  };
  static Object& object(RawRef raw) { return *static_cast<Object*>(const_cast<void*>(raw)); }

  std::int64_t live_ = 0;
};

}  // namespace telmon::platform::windows_desktop
