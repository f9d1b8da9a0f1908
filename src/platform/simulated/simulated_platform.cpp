#include "platform/simulated/simulated_platform.hpp"

#include "platform/macos/macos_facts.hpp"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <utility>
#include <variant>

namespace telmon::simulated {

using platform::RawRef;
using platform::ValueKind;

namespace {
struct TextObject {
  std::string text;
};
struct ElementObject {
  std::string node;
};
struct ListObject {
  std::vector<RawRef> items;  // one reference held for each item
};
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

std::string formatSeconds(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", seconds);
  return buffer;
}

const char* yesNo(bool answer) { return answer ? "yes" : "no"; }

// A delay on the virtual clock, in microseconds; one longer than the clock
// can count never ends.
std::optional<std::int64_t> delayMicroseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  const double micros = std::round(seconds * 1e6);
  if (micros >= std::ldexp(1.0, 63)) return std::nullopt;
  return static_cast<std::int64_t>(micros);
}

const char* upDown(bool down) { return down ? "down" : "up"; }
}  // namespace

struct SimulatedPlatform::Object {
  int references = 1;
  std::variant<TextObject, double, bool, ListObject, ElementObject, SizeValue, PointValue, AppObject,
               UrlObject, EventObject>
      content;
};

SimulatedPlatform::SimulatedPlatform(Desktop desktop) : desktop_(std::move(desktop)) {
  for (const Reaction& reaction : desktop_.reactions) {
    reactions_.push_back({reaction, delayMicroseconds(reaction.afterSeconds)});
  }
}

// Objects still alive here are leaks of the code under test: `liveObjects`
// shows them to the test, and the leak sanitizer names where they came from.
SimulatedPlatform::~SimulatedPlatform() = default;

RawRef SimulatedPlatform::make(Object object) {
  ++liveObjects_;
  ++objectsCreated_;
  return new Object(std::move(object));
}

SimulatedPlatform::Object& SimulatedPlatform::object(RawRef raw) {
  assert(raw != nullptr);
  return *static_cast<Object*>(const_cast<void*>(raw));
}

void SimulatedPlatform::retain(RawRef raw) { ++object(raw).references; }

void SimulatedPlatform::release(RawRef raw) {
  Object& released = object(raw);
  if (--released.references > 0) return;
  if (auto* list = std::get_if<ListObject>(&released.content)) {
    for (RawRef item : list->items) release(item);
  }
  delete &released;
  --liveObjects_;
}

void SimulatedPlatform::note(Call call, std::string text) { journal_.push_back({call, std::move(text)}); }

void SimulatedPlatform::recordExit(int status) { note(Call::Exit, "exit " + std::to_string(status)); }

void SimulatedPlatform::setAccessoryActivationPolicy() { note(Call::ActivationPolicy, "activation-policy accessory"); }

void SimulatedPlatform::activateIgnoringOtherApps() { note(Call::Activate, "activate ignoring other apps"); }

void SimulatedPlatform::runAlert(std::string_view messageText, std::string_view informativeText,
                                 std::string_view buttonTitle) {
  note(Call::Alert, "alert \"" + std::string(messageText) + "\" \"" + std::string(informativeText) + "\" [" +
                        std::string(buttonTitle) + "]");
}

bool SimulatedPlatform::isProcessTrusted() {
  note(Call::Trusted, std::string("trusted? ") + yesNo(desktop_.trusted));
  return desktop_.trusted;
}

RawRef SimulatedPlatform::makeElement(const std::string& node) { return make({1, ElementObject{node}}); }

RawRef SimulatedPlatform::createApplicationElement(ProcessId pid) {
  note(Call::CreateApplicationElement, "create-application-element " + std::to_string(pid));
  for (const RunningApplication& app : desktop_.runningApplications) {
    if (app.pid == pid && app.element) return makeElement(*app.element);
  }
  // Like the real service, an element comes back even for a process with no
  // accessibility tree; reading it then fails.
  return makeElement("pid:" + std::to_string(pid));
}

Node* SimulatedPlatform::findNode(const std::string& id) {
  auto found = desktop_.nodes.find(id);
  return found == desktop_.nodes.end() ? nullptr : &found->second;
}

const std::string& SimulatedPlatform::nodeOf(RawRef element) {
  return std::get<ElementObject>(object(element).content).node;
}

RawRef SimulatedPlatform::makeValue(const Value& value) {
  return std::visit(
      [this](const auto& content) -> RawRef {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return make({1, TextObject{content}});
        } else if constexpr (std::is_same_v<T, ListValue>) {
          ListObject list;
          for (const Value& item : content.items) list.items.push_back(makeValue(item));
          return make({1, std::move(list)});
        } else if constexpr (std::is_same_v<T, ElementId>) {
          return makeElement(content.node);
        } else {
          return make({1, content});
        }
      },
      value.content);
}

RawRef SimulatedPlatform::visibleList(const std::vector<std::string>& ids) {
  ListObject list;
  for (const std::string& id : ids) {
    const Node* node = findNode(id);
    if (node == nullptr || !node->hidden) list.items.push_back(makeElement(id));
  }
  return make({1, std::move(list)});
}

platform::RawAttributeRead SimulatedPlatform::copyAttributeValue(RawRef element, std::string_view name) {
  ++attributeReads_;
  const std::string node = nodeOf(element);
  const std::string attributeName(name);
  if (attributeName == "AXWindows") {
    for (PendingReaction& pending : reactions_) {
      if (pending.started && !pending.happened) ++pending.looksSinceStart;
    }
    settleReactions();
  }
  platform::RawAttributeRead read{kAttributeUnsupported, nullptr};
  if (const Node* found = findNode(node); found == nullptr) {
    read.code = kCannotComplete;
  } else if (auto explicitRead = found->attributes.find(attributeName); explicitRead != found->attributes.end()) {
    read.code = explicitRead->second.code;
    if (explicitRead->second.value) read.value = makeValue(*explicitRead->second.value);
  } else if (attributeName == "AXChildren") {
    read = {platform::kSuccess, visibleList(found->children)};
  } else if (attributeName == "AXWindows") {
    read = {platform::kSuccess, visibleList(found->windows)};
  } else if (attributeName == "AXMenuBar" && found->menuBar) {
    read = {platform::kSuccess, makeElement(*found->menuBar)};
  }
  note(Call::Read, "read " + node + " " + attributeName + " -> " + std::to_string(read.code));
  // The read that starts a reaction still answers as the desktop was.
  for (PendingReaction& pending : reactions_) {
    if (pending.reaction.trigger == Reaction::Trigger::Read && pending.reaction.source == node &&
        pending.reaction.attribute == attributeName && !pending.started &&
        ++pending.readsSeen >= pending.reaction.afterReads) {
      start(pending);
    }
  }
  settleReactions();
  return read;
}

ResultCode SimulatedPlatform::performAction(RawRef element, std::string_view action) {
  const std::string node = nodeOf(element);
  ResultCode code = kCannotComplete;
  if (const Node* found = findNode(node)) {
    auto programmed = found->actions.find(std::string(action));
    code = programmed == found->actions.end() ? platform::kSuccess : programmed->second;
  }
  note(Call::Perform, "perform " + node + " " + std::string(action) + " -> " + std::to_string(code));
  if ((code == platform::kSuccess || code == kCannotComplete) && action == "AXPress") {
    for (PendingReaction& pending : reactions_) {
      if (pending.reaction.trigger == Reaction::Trigger::Press && pending.reaction.source == node &&
          !pending.started) {
        start(pending);
      }
    }
    settleReactions();
  }
  return code;
}

void SimulatedPlatform::start(PendingReaction& pending) {
  pending.started = true;
  pending.startedAtMicros = clockMicros_;
}

void SimulatedPlatform::settleReactions() {
  for (PendingReaction& pending : reactions_) {
    if (!pending.started || pending.happened || !pending.delayMicros) continue;
    if (pending.looksSinceStart >= pending.reaction.afterLooks &&
        clockMicros_ - pending.startedAtMicros >= *pending.delayMicros) {
      pending.happened = true;
      if (Node* target = findNode(pending.reaction.target)) {
        target->hidden = pending.reaction.effect == Reaction::Effect::Hide;
      }
    }
  }
}

ResultCode SimulatedPlatform::write(RawRef element, std::string_view name, const std::string& shown, Value stored) {
  const std::string node = nodeOf(element);
  ResultCode code = kCannotComplete;
  if (Node* found = findNode(node)) {
    auto programmed = found->writes.find(std::string(name));
    code = programmed == found->writes.end() ? platform::kSuccess : programmed->second;
    if (code == platform::kSuccess) found->attributes[std::string(name)] = {platform::kSuccess, std::move(stored)};
  }
  note(Call::SetAttribute, "set " + node + " " + std::string(name) + " " + shown + " -> " + std::to_string(code));
  return code;
}

ResultCode SimulatedPlatform::setAttributeTrue(RawRef element, std::string_view name) {
  return write(element, name, "true", Value{true});
}

ResultCode SimulatedPlatform::setAttributeText(RawRef element, std::string_view name, std::string_view text) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "..." + std::string at -O2.
  std::string shown(1, '"');
  shown.append(text).push_back('"');
  return write(element, name, shown, Value{std::string(text)});
}

ValueKind SimulatedPlatform::kindOf(RawRef value) {
  return std::visit(
      [](const auto& content) {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, TextObject>) return ValueKind::Text;
        if constexpr (std::is_same_v<T, ListObject>) return ValueKind::List;
        if constexpr (std::is_same_v<T, ElementObject>) return ValueKind::Element;
        if constexpr (std::is_same_v<T, SizeValue> || std::is_same_v<T, PointValue>) {
          return ValueKind::AccessibilityValue;
        }
        if constexpr (std::is_same_v<T, double>) return ValueKind::Number;
        if constexpr (std::is_same_v<T, bool>) return ValueKind::Boolean;
        return ValueKind::Other;
      },
      object(value).content);
}

std::string SimulatedPlatform::text(RawRef value) { return std::get<TextObject>(object(value).content).text; }

std::size_t SimulatedPlatform::listCount(RawRef list) { return std::get<ListObject>(object(list).content).items.size(); }

RawRef SimulatedPlatform::listItem(RawRef list, std::size_t index) {
  return std::get<ListObject>(object(list).content).items.at(index);
}

void SimulatedPlatform::readSize(RawRef value, platform::Size& size) {
  if (const auto* held = std::get_if<SizeValue>(&object(value).content)) size = {held->width, held->height};
}

RawRef SimulatedPlatform::runningApplications() {
  note(Call::RunningApplications, "running-applications");
  ListObject list;
  for (std::size_t index = 0; index < desktop_.runningApplications.size(); ++index) {
    list.items.push_back(make({1, AppObject{index}}));
  }
  return make({1, std::move(list)});
}

namespace {
std::string recordName(std::size_t index) { return std::string(1, '#').append(std::to_string(index)); }
}  // namespace

std::optional<std::string> SimulatedPlatform::bundleIdentifier(RawRef app) {
  const std::size_t index = std::get<AppObject>(object(app).content).index;
  const auto& identifier = desktop_.runningApplications.at(index).bundleIdentifier;
  note(Call::BundleIdentifier, "bundle-identifier " + recordName(index) + " -> " + identifier.value_or("none"));
  return identifier;
}

RawRef SimulatedPlatform::bundleUrl(RawRef app) {
  const std::size_t index = std::get<AppObject>(object(app).content).index;
  const auto& url = desktop_.runningApplications.at(index).bundleUrl;
  note(Call::BundleUrl, "bundle-url " + recordName(index) + " -> " + url.value_or("none"));
  return url ? make({1, UrlObject{*url}}) : nullptr;
}

ProcessId SimulatedPlatform::processIdentifier(RawRef app) {
  const std::size_t index = std::get<AppObject>(object(app).content).index;
  const ProcessId pid = desktop_.runningApplications.at(index).pid;
  note(Call::ProcessIdentifier, "process-identifier " + recordName(index) + " -> " + std::to_string(pid));
  return pid;
}

void SimulatedPlatform::openUrl(RawRef url) {
  note(Call::OpenUrl, "open-url " + std::get<UrlObject>(object(url).content).url);
}

RawRef SimulatedPlatform::createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) {
  const bool fails = (keyDown && desktop_.keyEventFailure == KeyEventFailure::KeyDown) ||
                     (!keyDown && desktop_.keyEventFailure == KeyEventFailure::KeyUp);
  note(Call::CreateKeyEvent, "create-key-event " + std::to_string(virtualKey) + " " + upDown(keyDown) +
                                 (fails ? " -> none" : ""));
  return fails ? nullptr : make({1, EventObject{virtualKey, keyDown}});
}

ResultCode SimulatedPlatform::postToProcess(ProcessId pid, RawRef event) {
  const auto& key = std::get<EventObject>(object(event).content);
  const ResultCode result = desktop_.keyPostResult;
  note(Call::PostKeyEvent, "post-key-event " + std::to_string(key.key) + " " + upDown(key.down) + " to " +
                               std::to_string(pid) + (result == platform::kSuccess ? "" : " -> " + std::to_string(result)));
  return result;
}

const platform::SystemFacts& SimulatedPlatform::systemFacts() { return platform::macos::kFacts; }

std::string SimulatedPlatform::homeDirectory() {
  note(Call::HomeDirectory, "home-directory -> " + desktop_.homeDirectory);
  return desktop_.homeDirectory;
}

bool SimulatedPlatform::fileExists(const std::string& path) {
  const bool exists = desktop_.existingPaths.contains(path);
  note(Call::FileExists, "file-exists " + path + " -> " + yesNo(exists));
  return exists;
}

void SimulatedPlatform::runEventLoopFor(double seconds) {
  note(Call::Pause, "pause " + formatSeconds(seconds));
  if (seconds > 0) clockMicros_ += static_cast<std::int64_t>(std::llround(seconds * 1e6));
  settleReactions();
}

}  // namespace telmon::simulated
