/*
 * Answers the platform interface from a DesktopSimulation. A call unwraps the references it is
 * given to a node name, an index or a key, asks the simulation, and wraps what comes back in a new
 * heap object. Objects are reference counted by hand: each starts with one reference that belongs
 * to whoever receives it, and a list owns one reference to each of its items. The two counters
 * follow creation and deletion, so a forgotten release shows up as a live object.
 */
#include "platform/simulated/simulated_platform.hpp"

#include <array>
#include <cassert>
#include <utility>
#include <variant>

#include "platform/macos/macos_facts.hpp"

namespace telmon::simulated {

using platform::RawRef;
using platform::ValueKind;

namespace {
// Texts, element names and URLs are all strings. A wrapper type for each keeps them apart in the
// variant, so passing a URL where a text is expected throws std::bad_variant_access instead of
// reading the wrong thing.
struct TextObject {
  std::string text;
};
struct ElementObject {
  std::string node;
};
struct ListObject {
  std::vector<RawRef> items;  // one reference held for each item
};
// Holds only a position in the simulation's running applications; identifier, URL and pid are
// looked up through it at each call.
struct AppObject {
  std::size_t index;
};
struct UrlObject {
  std::string url;
};
struct EventObject {
  std::uint16_t key;
  bool down;
};
}  // namespace

struct SimulatedPlatform::Object {
  int references = 1;
  std::variant<TextObject, double, bool, ListObject, ElementObject, SizeValue, PointValue, AppObject,
               UrlObject, EventObject>
      content;
};

SimulatedPlatform::SimulatedPlatform(Desktop desktop) : simulation_(std::move(desktop)) {}

// Objects still alive here are leaks of the code under test: `liveObjects`
// shows them to the test, and the leak sanitizer names where they came from.
SimulatedPlatform::~SimulatedPlatform() = default;

// The new object's count comes from the caller's initializer, which is 1 throughout this code. The
// live count falls again in release, while the created count only grows.
RawRef SimulatedPlatform::make(Object object) {
  ++liveObjects_;
  ++objectsCreated_;
  return new Object(std::move(object));
}

// Precondition: `raw` came from make and has not been deleted yet. The cast cannot check this, and
// the assert covers null only in builds without NDEBUG.
SimulatedPlatform::Object& SimulatedPlatform::object(RawRef raw) {
  assert(raw != nullptr);
  return *static_cast<Object*>(const_cast<void*>(raw));
}

void SimulatedPlatform::retain(RawRef raw) { ++object(raw).references; }

// Dropping the last reference to a list also drops the list's reference to each item. With two
// items, one of them retained elsewhere, the list and one item are deleted, the live count falls
// by three minus one, that is two, and the retained item stays with one reference.
void SimulatedPlatform::release(RawRef raw) {
  Object& released = object(raw);
  if (--released.references > 0) return;
  if (auto* list = std::get_if<ListObject>(&released.content)) {
    // Has to come before the delete, because the item references are stored inside the object
    // being deleted.
    for (RawRef item : list->items) release(item);
  }
  delete &released;
  --liveObjects_;
}

void SimulatedPlatform::recordExit(int status) { simulation_.recordExit(status); }

void SimulatedPlatform::setAccessoryActivationPolicy() { simulation_.setActivationPolicy("accessory"); }

void SimulatedPlatform::activateIgnoringOtherApps() { simulation_.activateIgnoringOtherApps(); }

void SimulatedPlatform::runAlert(std::string_view messageText, std::string_view informativeText,
                                 std::string_view buttonTitle) {
  const std::array<std::string, 1> buttons{std::string(buttonTitle)};
  simulation_.runAlert(messageText, informativeText, buttons);
}

bool SimulatedPlatform::isProcessTrusted() { return simulation_.isProcessTrusted(); }

RawRef SimulatedPlatform::makeElement(const std::string& node) { return make({1, ElementObject{node}}); }

RawRef SimulatedPlatform::createApplicationElement(ProcessId pid) {
  return makeElement(simulation_.applicationElement(pid));
}

// The returned name lives inside the object, so it is valid only while the element is still
// referenced.
const std::string& SimulatedPlatform::nodeOf(RawRef element) {
  return std::get<ElementObject>(object(element).content).node;
}

// Builds nested values depth first: a list of the texts "a" and "b" creates three objects, and
// releasing the list once frees all three if nobody retained an item.
RawRef SimulatedPlatform::makeValue(const Value& value) {
  return std::visit(
      [this](const auto& content) -> RawRef {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return make({1, TextObject{content}});
        } else if constexpr (std::is_same_v<T, ListValue>) {
          ListObject list;
          // The item's initial reference passes to the list, so no retain is needed here.
          for (const Value& item : content.items) list.items.push_back(makeValue(item));
          return make({1, std::move(list)});
        } else if constexpr (std::is_same_v<T, ElementId>) {
          return makeElement(content.node);
        } else {
          // Numbers, booleans, sizes and points are variant alternatives themselves and need no
          // wrapper.
          return make({1, content});
        }
      },
      value.content);
}

platform::RawAttributeRead SimulatedPlatform::copyAttributeValue(RawRef element, std::string_view name) {
  const ProgrammedRead read = simulation_.readAttribute(nodeOf(element), name);
  // The value depends on the read alone, not on its code, so a failing read may still hand out an
  // object. When it is not null, the caller owns one reference to it.
  return {read.code, read.value ? makeValue(*read.value) : nullptr};
}

// Each read creates a fresh object, so two references to one element differ as pointers; the node
// names decide.
bool SimulatedPlatform::isSameElement(RawRef element, RawRef other) { return nodeOf(element) == nodeOf(other); }

ResultCode SimulatedPlatform::performAction(RawRef element, std::string_view action) {
  return simulation_.performAction(nodeOf(element), action);
}

ResultCode SimulatedPlatform::setAttributeTrue(RawRef element, std::string_view name) {
  return simulation_.writeAttribute(nodeOf(element), name, Value{true});
}

ResultCode SimulatedPlatform::setAttributeText(RawRef element, std::string_view name, std::string_view text) {
  return simulation_.writeAttribute(nodeOf(element), name, Value{std::string(text)});
}

ValueKind SimulatedPlatform::kindOf(RawRef value) {
  return std::visit(
      [](const auto& content) {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, TextObject>) return ValueKind::Text;
        if constexpr (std::is_same_v<T, ListObject>) return ValueKind::List;
        if constexpr (std::is_same_v<T, ElementObject>) return ValueKind::Element;
        // Sizes and points share one kind; readSize is what tells them apart.
        if constexpr (std::is_same_v<T, SizeValue> || std::is_same_v<T, PointValue>) {
          return ValueKind::AccessibilityValue;
        }
        if constexpr (std::is_same_v<T, double>) return ValueKind::Number;
        if constexpr (std::is_same_v<T, bool>) return ValueKind::Boolean;
        // Reached for applications, URLs and keyboard events.
        return ValueKind::Other;
      },
      object(value).content);
}

std::string SimulatedPlatform::text(RawRef value) { return std::get<TextObject>(object(value).content).text; }

std::size_t SimulatedPlatform::listCount(RawRef list) { return std::get<ListObject>(object(list).content).items.size(); }

// Lends the list's own reference: a caller that keeps the item longer than the list must retain
// it. An index past the end throws std::out_of_range.
RawRef SimulatedPlatform::listItem(RawRef list, std::size_t index) {
  return std::get<ListObject>(object(list).content).items.at(index);
}

void SimulatedPlatform::readSize(RawRef value, platform::Size& size) {
  // A point, or any other kind, leaves `size` as the caller set it.
  if (const auto* held = std::get_if<SizeValue>(&object(value).content)) size = {held->width, held->height};
}

RawRef SimulatedPlatform::runningApplications() {
  ListObject list;
  const std::size_t count = simulation_.runningApplicationCount();
  for (std::size_t index = 0; index < count; ++index) list.items.push_back(make({1, AppObject{index}}));
  return make({1, std::move(list)});
}

std::optional<std::string> SimulatedPlatform::bundleIdentifier(RawRef app) {
  return simulation_.bundleIdentifier(std::get<AppObject>(object(app).content).index);
}

// Null when the application has no URL; otherwise a new object that the caller must release.
RawRef SimulatedPlatform::bundleUrl(RawRef app) {
  std::optional<std::string> url = simulation_.bundleUrl(std::get<AppObject>(object(app).content).index);
  return url ? make({1, UrlObject{std::move(*url)}}) : nullptr;
}

ProcessId SimulatedPlatform::processIdentifier(RawRef app) {
  return simulation_.processIdentifier(std::get<AppObject>(object(app).content).index);
}

void SimulatedPlatform::openUrl(RawRef url) { simulation_.openUrl(std::get<UrlObject>(object(url).content).url); }

// When the simulation refuses the event, nothing is created or counted. The null result must not
// be handed to postToProcess, which needs a real object.
RawRef SimulatedPlatform::createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) {
  return simulation_.createKeyEvent(virtualKey, keyDown) ? make({1, EventObject{virtualKey, keyDown}}) : nullptr;
}

// Reads the key and its direction out of the event without taking it over; the caller still has to
// release it.
ResultCode SimulatedPlatform::postToProcess(ProcessId pid, RawRef event) {
  const auto& key = std::get<EventObject>(object(event).content);
  return simulation_.postKeyEvent(pid, key.key, key.down);
}

const platform::SystemFacts& SimulatedPlatform::systemFacts() { return platform::macos::kFacts; }

std::string SimulatedPlatform::homeDirectory() { return simulation_.homeDirectory(); }

bool SimulatedPlatform::fileExists(const std::string& path) { return simulation_.fileExists(path); }

void SimulatedPlatform::runEventLoopFor(double seconds) { simulation_.pause(seconds); }

}  // namespace telmon::simulated
