// Desktops written as scenario files (the format of examples/README.md).

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/simulated/scenario_file.hpp"

namespace telmon::simulated {

using nlohmann::json;

namespace {

// Builds a tree of JSON values from a desktop, one helper for each nested part, and dumps it as
// indented text. What cannot be written ends in a ScenarioError: a failing key post before any
// work is done, a number that is not finite while the tree is built, malformed UTF-8 during the
// dump. The finished text is then parsed again by the loader, and an error it throws reaches the
// caller as well. Text is returned only after it has passed that parse.
[[noreturn]] void cannotWrite(const std::string& why) { throw ScenarioError("no scenario file can describe " + why); }

// The JSON library dumps NaN and the infinities as null without an error, so they have to be
// stopped before they enter the tree.
json number(double value) {
  if (!std::isfinite(value)) cannotWrite("a number that is not finite");
  return value;
}

json valueJson(const Value& value) {
  return std::visit(
      [](const auto& content) -> json {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
          return content;
        } else if constexpr (std::is_same_v<T, double>) {
          return number(content);
        } else if constexpr (std::is_same_v<T, ListValue>) {
          // A plain json would start as null; this makes an empty list come out as [].
          json items = json::array();
          for (const Value& item : content.items) items.push_back(valueJson(item));
          return items;
        } else if constexpr (std::is_same_v<T, ElementId>) {
          // The one-key object keeps a reference apart from a text: an element named "w" is
          // written {"element": "w"}, the text "w" just "w".
          return {{"element", content.node}};
        } else if constexpr (std::is_same_v<T, SizeValue>) {
          // The inner pair holds numbers, so it becomes an array: 800 by 600 gives {"size":
          // [800.0, 600.0]}.
          return {{"size", {number(content.width), number(content.height)}}};
        } else {
          return {{"point", {number(content.x), number(content.y)}}};
        }
      },
      value.content);
}

// A successful read with a value is the value itself; anything else names its result.
json readJson(const ProgrammedRead& read) {
  if (read.code == platform::kSuccess && read.value) return valueJson(*read.value);
  // Also taken by a success without a value, which is written as its result alone; a failure that
  // carries a value keeps both.
  json written = {{"result", read.code}};
  if (read.value) written["value"] = valueJson(*read.value);
  return written;
}

json nodeJson(const Node& node) {
  // A node with nothing set is still written, as {}, so that references to it find a description.
  json written = json::object();
  if (!node.attributes.empty()) {
    json attributes = json::object();
    for (const auto& [name, read] : node.attributes) attributes[name] = readJson(read);
    written["attributes"] = std::move(attributes);
  }
  if (!node.children.empty()) written["children"] = node.children;
  if (!node.windows.empty()) written["windows"] = node.windows;
  if (node.menuBar) written["menuBar"] = *node.menuBar;
  if (!node.actions.empty()) written["actions"] = node.actions;
  if (!node.writes.empty()) written["writes"] = node.writes;
  if (node.hidden) written["hidden"] = true;
  return written;
}

json reactionJson(const Reaction& reaction) {
  json written = json::object();
  // The key that holds the source also tells the trigger, so exactly one of press, read and write
  // appears.
  switch (reaction.trigger) {
    case Reaction::Trigger::Press: written["press"] = reaction.source; break;
    case Reaction::Trigger::Read:
      written["read"] = reaction.source;
      written["attribute"] = reaction.attribute;
      written["afterReads"] = reaction.afterReads;
      break;
    case Reaction::Trigger::Write:
      written["write"] = reaction.source;
      written["attribute"] = reaction.attribute;
      break;
  }
  switch (reaction.effect) {
    case Reaction::Effect::Show: written["show"] = reaction.target; break;
    case Reaction::Effect::Hide: written["hide"] = reaction.target; break;
    case Reaction::Effect::Focus: written["focus"] = reaction.target; break;
  }
  written["afterLooks"] = reaction.afterLooks;
  written["afterSeconds"] = number(reaction.afterSeconds);
  return written;
}

const char* keyEventFailureName(KeyEventFailure failure) {
  switch (failure) {
    case KeyEventFailure::KeyDown: return "keyDown";
    case KeyEventFailure::KeyUp: return "keyUp";
    case KeyEventFailure::None: break;
  }
  return "none";
}

}  // namespace

std::string scenarioText(const Desktop& desktop) {
  // The key post result has no key in the tree below, so any other value would be lost silently.
  if (desktop.keyPostResult != platform::kSuccess) cannotWrite("a key post that fails");
  json root = {{"trusted", desktop.trusted},
               {"homeDirectory", desktop.homeDirectory},
               {"existingPaths", desktop.existingPaths},
               {"keyEventFailure", keyEventFailureName(desktop.keyEventFailure)}};
  json apps = json::array();
  for (const RunningApplication& app : desktop.runningApplications) {
    json written = {{"pid", app.pid}};
    if (app.bundleIdentifier) written["bundleIdentifier"] = *app.bundleIdentifier;
    if (app.bundleUrl) written["bundleURL"] = *app.bundleUrl;
    if (app.element) written["element"] = *app.element;
    apps.push_back(std::move(written));
  }
  root["runningApplications"] = std::move(apps);
  json elements = json::object();
  for (const auto& [name, node] : desktop.nodes) elements[name] = nodeJson(node);
  root["elements"] = std::move(elements);
  json reactions = json::array();
  for (const Reaction& reaction : desktop.reactions) reactions.push_back(reactionJson(reaction));
  root["reactions"] = std::move(reactions);
  std::string text;
  try {
    // Strings enter the tree unchecked; dump is the step that throws type_error on malformed
    // UTF-8.
    text = root.dump(2);
  } catch (const json::type_error&) {
    cannotWrite("a text that is not UTF-8");
  }
  // The loader's checks (every element named is described, lists nest within
  // bounds, numbers fit) decide what else a file can hold.
  static_cast<void>(parseScenario(text, "the written scenario"));
  return text;
}

}  // namespace telmon::simulated
