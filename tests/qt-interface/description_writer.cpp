/*
 * Builds one ordered JSON tree from an Interface and prints it: descriptionText fills the top
 * level, each window brings in its menu bar and widgets, and widgets recurse into their children.
 * Names, texts and sizes are left out while empty or zero. Nothing is kept between calls, so the
 * text depends on the argument alone.
 */
#include "description_writer.hpp"

#include <nlohmann/json.hpp>

namespace telmon::qt_interface {

namespace {

// Insertion order: the keys come out as the README lists them.
using Json = nlohmann::ordered_json;

Json sizeOf(double width, double height) { return Json::array({width, height}); }

// The class is written even when empty, the other fields only when set; children keep their order.
Json widgetJson(const Widget& widget) {
  Json object;
  if (!widget.id.empty()) object["id"] = widget.id;
  object["class"] = widget.className;
  if (!widget.name.empty()) object["name"] = widget.name;
  if (widget.readOnly) object["readOnly"] = true;
  // Left out only when both sides are zero: 0 by 20 is still written, as [0.0, 20.0].
  if (widget.width != 0 || widget.height != 0) object["size"] = sizeOf(widget.width, widget.height);
  if (!widget.text.empty()) object["text"] = widget.text;
  if (!widget.widgets.empty()) {
    Json& children = object["widgets"] = Json::array();
    for (const Widget& child : widget.widgets) children.push_back(widgetJson(child));
  }
  return object;
}

Json menuBarJson(const std::vector<Menu>& menus) {
  Json bar = Json::array();
  for (const Menu& menu : menus) {
    Json items = Json::array();
    for (const MenuItem& item : menu.items) {
      Json entry{{"title", item.title}};
      if (item.opens) entry["opens"] = *item.opens;
      items.push_back(std::move(entry));
    }
    bar.push_back(Json{{"title", menu.title}, {"items", std::move(items)}});
  }
  return bar;
}

Json windowJson(const Window& window) {
  Json object{{"id", window.id}, {"class", window.className}};
  if (!window.title.empty()) object["title"] = window.title;
  if (window.owner) object["owner"] = *window.owner;
  // Written only when false, since a Window starts out open.
  if (!window.open) object["open"] = false;
  if (window.width != 0 || window.height != 0) object["size"] = sizeOf(window.width, window.height);
  if (!window.menuBar.empty()) object["menuBar"] = menuBarJson(window.menuBar);
  if (!window.widgets.empty()) {
    Json& widgets = object["widgets"] = Json::array();
    for (const Widget& widget : window.widgets) widgets.push_back(widgetJson(widget));
  }
  return object;
}

// Writes just the field that belongs to the outcome, so a commandLine left in a Sentence verdict
// never reaches the text. With `platform` set, why is written even when empty.
Json expectationJson(const Expectation& expected, bool platform) {
  Json object;
  switch (expected.outcome) {
    case Expectation::Outcome::Launch:
      object["outcome"] = "launch";
      object["commandLine"] = expected.commandLine;
      break;
    case Expectation::Outcome::PluginWindow:
      object["outcome"] = "plugin-window";
      object["window"] = expected.window;
      break;
    case Expectation::Outcome::Sentence:
      object["outcome"] = "sentence";
      object["sentence"] = expected.sentence;
      break;
  }
  if (platform) object["why"] = expected.why;
  return object;
}

std::string versionText(const QtVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

}  // namespace

std::string descriptionText(const Interface& description) {
  Json top;
  if (!description.description.empty()) top["description"] = description.description;
  top["qt"] = versionText(description.qt);
  // Fill this before adding "expect" below: ordered_json keeps its members in a vector, so a new
  // key can move them and leave this reference dangling.
  Json& windows = top["windows"] = Json::array();
  for (const Window& window : description.windows) windows.push_back(windowJson(window));
  Json& expect = top["expect"] = expectationJson(description.expect, false);
  if (!description.platformExpect.empty()) {
    Json& platforms = expect["platforms"] = Json::object();
    // std::map iterates in key order: linux comes before windows, whichever was inserted first.
    for (const auto& [name, verdict] : description.platformExpect) platforms[name] = expectationJson(verdict, true);
  }
  // Indents one space per level; dump throws if a string is not valid UTF-8.
  return top.dump(1) + "\n";
}

}  // namespace telmon::qt_interface
