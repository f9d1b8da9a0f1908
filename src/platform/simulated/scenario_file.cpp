#include "platform/simulated/scenario_file.hpp"

#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

namespace telmon::simulated {

using nlohmann::json;

namespace {

// A problem found while reading; the file's name is put before it once, at the top.
struct Problem {
  std::string text;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw Problem{where + ": " + what}; }

void onlyKeys(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) fail(where, "must be an object");
  for (const auto& [key, unused] : object.items()) {
    bool known = false;
    for (std::string_view name : allowed) known = known || key == name;
    if (!known) fail(where, "unknown key \"" + key + "\"");
  }
}

std::string asString(const json& value, const std::string& where) {
  if (!value.is_string()) fail(where, "must be a string");
  return value.get<std::string>();
}

double asNumber(const json& value, const std::string& where) {
  if (!value.is_number()) fail(where, "must be a number");
  return value.get<double>();
}

template <class Integer>
Integer asInteger(const json& value, const std::string& where) {
  if (!value.is_number_integer()) fail(where, "must be an integer");
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<Integer>::min() || number > std::numeric_limits<Integer>::max()) {
    fail(where, "is out of range");
  }
  return static_cast<Integer>(number);
}

bool asBool(const json& value, const std::string& where) {
  if (!value.is_boolean()) fail(where, "must be true or false");
  return value.get<bool>();
}

std::vector<std::string> asStrings(const json& value, const std::string& where) {
  if (!value.is_array()) fail(where, "must be a list of strings");
  std::vector<std::string> strings;
  for (std::size_t index = 0; index < value.size(); ++index) {
    strings.push_back(asString(value[index], where + "[" + std::to_string(index) + "]"));
  }
  return strings;
}

std::pair<double, double> asPair(const json& value, const std::string& where) {
  if (!value.is_array() || value.size() != 2) fail(where, "must be a list of two numbers");
  return {asNumber(value[0], where), asNumber(value[1], where)};
}

Value asValue(const json& value, const std::string& where) {
  if (value.is_string()) return {value.get<std::string>()};
  if (value.is_boolean()) return {value.get<bool>()};
  if (value.is_number()) return {value.get<double>()};
  if (value.is_array()) {
    ListValue list;
    for (std::size_t index = 0; index < value.size(); ++index) {
      list.items.push_back(asValue(value[index], where + "[" + std::to_string(index) + "]"));
    }
    return {std::move(list)};
  }
  if (value.is_object() && value.size() == 1) {
    if (value.contains("element")) return {ElementId{asString(value["element"], where + ".element")}};
    if (value.contains("size")) {
      const auto [width, height] = asPair(value["size"], where + ".size");
      return {SizeValue{width, height}};
    }
    if (value.contains("point")) {
      const auto [x, y] = asPair(value["point"], where + ".point");
      return {PointValue{x, y}};
    }
  }
  fail(where, "must be a text, number, Boolean, list, {\"element\"}, {\"size\"} or {\"point\"}");
}

ProgrammedRead asRead(const json& value, const std::string& where) {
  if (value.is_object() && value.contains("result")) {
    onlyKeys(value, where, {"result", "value"});
    ProgrammedRead read{asInteger<ResultCode>(value["result"], where + ".result"), std::nullopt};
    if (value.contains("value")) read.value = asValue(value["value"], where + ".value");
    return read;
  }
  return {platform::kSuccess, asValue(value, where)};
}

std::map<std::string, ResultCode> asCodes(const json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "must be an object of result codes");
  std::map<std::string, ResultCode> codes;
  for (const auto& [name, code] : value.items()) codes[name] = asInteger<ResultCode>(code, where + "." + name);
  return codes;
}

Node asNode(const json& value, const std::string& where) {
  onlyKeys(value, where, {"attributes", "children", "windows", "menuBar", "actions", "writes", "hidden"});
  Node node;
  if (value.contains("attributes")) {
    const json& attributes = value["attributes"];
    if (!attributes.is_object()) fail(where + ".attributes", "must be an object");
    for (const auto& [name, read] : attributes.items()) {
      node.attributes[name] = asRead(read, where + ".attributes." + name);
    }
  }
  if (value.contains("children")) node.children = asStrings(value["children"], where + ".children");
  if (value.contains("windows")) node.windows = asStrings(value["windows"], where + ".windows");
  if (value.contains("menuBar")) node.menuBar = asString(value["menuBar"], where + ".menuBar");
  if (value.contains("actions")) node.actions = asCodes(value["actions"], where + ".actions");
  if (value.contains("writes")) node.writes = asCodes(value["writes"], where + ".writes");
  if (value.contains("hidden")) node.hidden = asBool(value["hidden"], where + ".hidden");
  return node;
}

RunningApplication asApplication(const json& value, const std::string& where) {
  onlyKeys(value, where, {"bundleIdentifier", "bundleURL", "pid", "element"});
  RunningApplication app;
  if (value.contains("bundleIdentifier")) app.bundleIdentifier = asString(value["bundleIdentifier"], where + ".bundleIdentifier");
  if (value.contains("bundleURL")) app.bundleUrl = asString(value["bundleURL"], where + ".bundleURL");
  if (!value.contains("pid")) fail(where, "needs a \"pid\"");
  app.pid = asInteger<ProcessId>(value["pid"], where + ".pid");
  if (value.contains("element")) app.element = asString(value["element"], where + ".element");
  return app;
}

Reaction asReaction(const json& value, const std::string& where) {
  onlyKeys(value, where, {"press", "show", "afterLooks", "afterSeconds"});
  if (!value.contains("press") || !value.contains("show")) fail(where, "needs \"press\" and \"show\"");
  Reaction reaction{asString(value["press"], where + ".press"), asString(value["show"], where + ".show")};
  if (value.contains("afterLooks")) reaction.afterLooks = asInteger<int>(value["afterLooks"], where + ".afterLooks");
  if (value.contains("afterSeconds")) reaction.afterSeconds = asNumber(value["afterSeconds"], where + ".afterSeconds");
  return reaction;
}

KeyEventFailure asKeyEventFailure(const json& value, const std::string& where) {
  const std::string name = asString(value, where);
  if (name == "none") return KeyEventFailure::None;
  if (name == "keyDown") return KeyEventFailure::KeyDown;
  if (name == "keyUp") return KeyEventFailure::KeyUp;
  fail(where, "must be \"none\", \"keyDown\" or \"keyUp\"");
}

// Every element a scenario names must be one it defines: a typo would
// otherwise turn silently into an element whose every read fails.
void checkReferences(const Desktop& desktop) {
  auto check = [&](const std::string& id, const std::string& where) {
    if (!desktop.nodes.contains(id)) fail(where, "names the unknown element \"" + id + "\"");
  };
  auto checkValue = [&](auto& self, const Value& value, const std::string& where) -> void {
    if (const auto* element = std::get_if<ElementId>(&value.content)) check(element->node, where);
    if (const auto* list = std::get_if<ListValue>(&value.content)) {
      for (const Value& item : list->items) self(self, item, where);
    }
  };
  for (const RunningApplication& app : desktop.runningApplications) {
    if (app.element) check(*app.element, "runningApplications");
  }
  for (const auto& [id, node] : desktop.nodes) {
    const std::string where = "elements." + id;
    for (const std::string& child : node.children) check(child, where + ".children");
    for (const std::string& window : node.windows) check(window, where + ".windows");
    if (node.menuBar) check(*node.menuBar, where + ".menuBar");
    for (const auto& [name, read] : node.attributes) {
      if (read.value) checkValue(checkValue, *read.value, where + ".attributes." + name);
    }
  }
  for (const Reaction& reaction : desktop.reactions) {
    check(reaction.press, "reactions");
    check(reaction.show, "reactions");
  }
}

Desktop asDesktop(const json& root) {
  onlyKeys(root, "scenario",
           {"trusted", "homeDirectory", "existingPaths", "runningApplications", "elements", "reactions",
            "keyEventFailure", "description"});
  Desktop desktop;
  desktop.homeDirectory.clear();
  if (root.contains("trusted")) desktop.trusted = asBool(root["trusted"], "trusted");
  if (root.contains("homeDirectory")) desktop.homeDirectory = asString(root["homeDirectory"], "homeDirectory");
  if (root.contains("existingPaths")) {
    for (std::string& path : asStrings(root["existingPaths"], "existingPaths")) desktop.existingPaths.insert(path);
  }
  if (root.contains("runningApplications")) {
    const json& apps = root["runningApplications"];
    if (!apps.is_array()) fail("runningApplications", "must be a list");
    for (std::size_t index = 0; index < apps.size(); ++index) {
      desktop.runningApplications.push_back(
          asApplication(apps[index], "runningApplications[" + std::to_string(index) + "]"));
    }
  }
  if (root.contains("elements")) {
    const json& elements = root["elements"];
    if (!elements.is_object()) fail("elements", "must be an object");
    for (const auto& [id, node] : elements.items()) desktop.nodes[id] = asNode(node, "elements." + id);
  }
  if (root.contains("reactions")) {
    const json& reactions = root["reactions"];
    if (!reactions.is_array()) fail("reactions", "must be a list");
    for (std::size_t index = 0; index < reactions.size(); ++index) {
      desktop.reactions.push_back(asReaction(reactions[index], "reactions[" + std::to_string(index) + "]"));
    }
  }
  if (root.contains("keyEventFailure")) {
    desktop.keyEventFailure = asKeyEventFailure(root["keyEventFailure"], "keyEventFailure");
  }
  checkReferences(desktop);
  return desktop;
}

}  // namespace

Desktop parseScenario(std::string_view text, const std::string& sourceName) {
  try {
    return asDesktop(json::parse(text));
  } catch (const Problem& problem) {
    throw ScenarioError(sourceName + ": " + problem.text);
  } catch (const json::exception& error) {
    throw ScenarioError(sourceName + ": not valid JSON (" + error.what() + ")");
  }
}

Desktop loadScenarioFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ScenarioError(path + ": cannot be read");
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) throw ScenarioError(path + ": cannot be read");
  return parseScenario(content.str(), path);
}

Desktop desktopWithoutResolve() {
  Desktop desktop;
  desktop.trusted = true;
  return desktop;
}

}  // namespace telmon::simulated
