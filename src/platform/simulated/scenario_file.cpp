/*
 * Turns the JSON text of a scenario into a `Desktop` and refuses what it does not know. The root
 * goes to asDesktop, which hands each part to a reader together with its `Place`; a mismatch
 * leaves through `fail` as a `Problem`, which parseScenario turns into a ScenarioError bearing the
 * source's name. Optional keys that are left out mostly keep the defaults of the structs.
 * References between elements are checked only after everything is read, because an element may be
 * named before its definition.
 */
#include "platform/simulated/scenario_file.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

namespace telmon::simulated {

using nlohmann::json;

namespace {

// Where a value sits in the file, e.g. `elements.console.attributes.AXSize.size`.
// Each level only points at its parent, and the text is written out only
// for a problem, so reading a file costs the same at every depth.
class Place {
 public:
  // Holds a view of the key, not a copy, so the key's text must outlive the Place.
  explicit Place(std::string_view topKey) : key_(topKey) {}
  // The result points at the Place on the left, which must live as long. Chained steps are fine
  // inside a call's arguments, where the temporaries last until the call returns; stored in a
  // variable, `a / "x" / "y"` would point at a middle step that is gone.
  [[nodiscard]] Place operator/(std::string_view key) const { return Place(this, key, kNoIndex); }
  [[nodiscard]] Place operator[](std::size_t index) const { return Place(this, {}, index); }

  [[nodiscard]] std::string text() const;

 private:
  // Marks a level named by its key; no list is long enough to have this index.
  static constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();
  Place(const Place* parent, std::string_view key, std::size_t index) : parent_(parent), key_(key), index_(index) {}

  const Place* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = kNoIndex;
};

// A text of the file shown in a message: control characters, quotes and
// backslashes escaped as in JSON, so that the message stays one line.
std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed, and the bytes of a non-ASCII UTF-8 character would then be
    // negative and pass for control characters. Read as unsigned, they are 0x80 or more and go
    // through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      shown.push_back('\\');
      shown.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(byte));
      shown.append(escape);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

std::string inQuotes(std::string_view text) { return std::string(1, '"').append(printable(text)).append(1, '"'); }

std::string Place::text() const {
  std::vector<const Place*> levels;
  // The links lead from the innermost level outwards, so the levels are gathered first and written
  // in reverse. An index joins its list without a dot, as in `elements.console.children[2]`.
  for (const Place* level = this; level != nullptr; level = level->parent_) levels.push_back(level);
  std::string shown;
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    if ((*level)->index_ != kNoIndex) {
      shown.append("[").append(std::to_string((*level)->index_)).append("]");
    } else {
      if (!shown.empty()) shown.push_back('.');
      shown.append(printable((*level)->key_));
    }
  }
  return shown;
}

// A problem found while reading; the file's name is put before it once, at the top.
struct Problem {
  std::string text;
};

// Being [[noreturn]], it can end a function that returns a value, as in asValue. The place is put
// into words only here.
[[noreturn]] void fail(const Place& where, const std::string& what) { throw Problem{where.text() + ": " + what}; }

// Lists in attribute values nest at most this deep: deep enough for any tree
// a scenario needs, shallow enough that no file can exhaust the stack.
constexpr int kMaxListDepth = 16;

// The longest reaction delay: about 32 years, far beyond any launch, and well
// within what the virtual clock (microseconds in 64 bits) can count.
constexpr double kMaxDelaySeconds = 1e9;

// Also establishes that the value is an object, which callers rely on before looking up keys. It
// requires none of the allowed keys; callers ask `contains` first, because looking up a missing
// key in a const json object is undefined.
void onlyKeys(const json& object, const Place& where, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) fail(where, "must be an object");
  for (const auto& [key, unused] : object.items()) {
    bool known = false;
    for (std::string_view name : allowed) known = known || key == name;
    if (!known) fail(where, "unknown key " + inQuotes(key));
  }
}

std::string asString(const json& value, const Place& where) {
  if (!value.is_string()) fail(where, "must be a string");
  return value.get<std::string>();
}

// Integers are accepted too and become doubles, exact up to 2^53.
double asNumber(const json& value, const Place& where) {
  if (!value.is_number()) fail(where, "must be a number");
  return value.get<double>();
}

// An integer within [least, most]. The parser keeps integers up to 2^64 - 1
// as unsigned and larger ones as floating point (refused as not integers);
// each is compared as it was read, so that none wraps on the way.
template <class Integer>
Integer asInteger(const json& value, const Place& where, Integer least = std::numeric_limits<Integer>::min(),
                  Integer most = std::numeric_limits<Integer>::max()) {
  // These comparisons go by mathematical value even between signed and unsigned types. For a
  // 32-bit int, 4294967297 is refused instead of wrapping to 1.
  const auto within = [&](auto number) {
    return std::cmp_greater_equal(number, least) && std::cmp_less_equal(number, most);
  };
  // Unsigned must be asked first: is_number_integer is true for unsigned values as well, and
  // reading 2^63 as a signed number would turn it negative. A number written as 2.0 is floating
  // point and is refused.
  if (value.is_number_unsigned() ? !within(value.get<std::uint64_t>())
                                 : !value.is_number_integer() || !within(value.get<std::int64_t>())) {
    fail(where, "must be an integer from " + std::to_string(least) + " to " + std::to_string(most));
  }
  // The value has been shown to lie within the bounds, so the conversion keeps it.
  return static_cast<Integer>(value.get<std::int64_t>());
}

bool asBool(const json& value, const Place& where) {
  if (!value.is_boolean()) fail(where, "must be true or false");
  return value.get<bool>();
}

// Returns the same reference it was given, so the list lives only as long as the parsed document.
// `ofWhat` completes the message and brings its own leading space.
const json& asList(const json& value, const Place& where, const char* ofWhat) {
  if (!value.is_array()) fail(where, std::string("must be a list") + ofWhat);
  return value;
}

std::vector<std::string> asStrings(const json& value, const Place& where) {
  std::vector<std::string> strings;
  const json& list = asList(value, where, " of strings");
  strings.reserve(list.size());
  // Each item gets its own place, so a problem names it, as in `existingPaths[1]: must be a
  // string`.
  for (std::size_t index = 0; index < list.size(); ++index) strings.push_back(asString(list[index], where[index]));
  return strings;
}

std::pair<double, double> asPair(const json& value, const Place& where) {
  if (!value.is_array() || value.size() != 2) fail(where, "must be a list of two numbers");
  // A braced list is evaluated from left to right, so if both numbers are wrong, the first is the
  // one reported.
  return {asNumber(value[0], where[0]), asNumber(value[1], where[1])};
}

Value asValue(const json& value, const Place& where, int depth = 0) {
  if (value.is_string()) return {value.get<std::string>()};
  if (value.is_boolean()) return {value.get<bool>()};
  // Integers and fractions both end up as double, so 1 and 1.0 are the same value, and neither is
  // a Boolean.
  if (value.is_number()) return {value.get<double>()};
  if (value.is_array()) {
    // `depth` counts the lists around this one. The outermost has 0, so sixteen nested lists are
    // accepted and the seventeenth, at depth 16, is refused before its items are read.
    if (depth == kMaxListDepth) fail(where, "lists nest more than " + std::to_string(kMaxListDepth) + " deep");
    ListValue list;
    list.items.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index) {
      list.items.push_back(asValue(value[index], where[index], depth + 1));
    }
    return {std::move(list)};
  }
  // Exactly one key is required, so an object with both "size" and "point", or with an extra key,
  // falls through to the failure below.
  if (value.is_object() && value.size() == 1) {
    if (value.contains("element")) return {ElementId{asString(value["element"], where / "element")}};
    if (value.contains("size")) {
      const auto [width, height] = asPair(value["size"], where / "size");
      return {SizeValue{width, height}};
    }
    if (value.contains("point")) {
      const auto [x, y] = asPair(value["point"], where / "point");
      return {PointValue{x, y}};
    }
  }
  fail(where, "must be a text, number, Boolean, list, {\"element\"}, {\"size\"} or {\"point\"}");
}

ProgrammedRead asRead(const json& value, const Place& where) {
  // The key "result" selects the long form: `{"result": -25212}` answers that code without a
  // value, and adding "value" fills the out slot as well. Anything else is the value itself,
  // answered with success. An object with "value" but no "result" is therefore refused by asValue.
  if (value.is_object() && value.contains("result")) {
    onlyKeys(value, where, {"result", "value"});
    ProgrammedRead read{asInteger<ResultCode>(value["result"], where / "result"), std::nullopt};
    if (value.contains("value")) read.value = asValue(value["value"], where / "value");
    return read;
  }
  return {platform::kSuccess, asValue(value, where)};
}

// Names are taken as they stand, without a list of known ones; only the codes are checked.
std::map<std::string, ResultCode> asCodes(const json& value, const Place& where) {
  if (!value.is_object()) fail(where, "must be an object of result codes");
  std::map<std::string, ResultCode> codes;
  for (const auto& [name, code] : value.items()) codes[name] = asInteger<ResultCode>(code, where / name);
  return codes;
}

Node asNode(const json& value, const Place& where) {
  onlyKeys(value, where, {"attributes", "children", "windows", "menuBar", "actions", "writes", "hidden"});
  Node node;
  if (value.contains("attributes")) {
    const json& attributes = value["attributes"];
    const Place attributesPlace = where / "attributes";
    if (!attributes.is_object()) fail(attributesPlace, "must be an object");
    // Attribute names are not checked either, and an entry here takes precedence over the derived
    // attribute of the same name. That is how a scenario replaces, say, the list made from
    // "children".
    for (const auto& [name, read] : attributes.items()) node.attributes[name] = asRead(read, attributesPlace / name);
  }
  if (value.contains("children")) node.children = asStrings(value["children"], where / "children");
  if (value.contains("windows")) node.windows = asStrings(value["windows"], where / "windows");
  if (value.contains("menuBar")) node.menuBar = asString(value["menuBar"], where / "menuBar");
  if (value.contains("actions")) node.actions = asCodes(value["actions"], where / "actions");
  if (value.contains("writes")) node.writes = asCodes(value["writes"], where / "writes");
  if (value.contains("hidden")) node.hidden = asBool(value["hidden"], where / "hidden");
  return node;
}

// Only "pid" is required. The other members stay empty optionals when left out, which differs from
// holding an empty text.
RunningApplication asApplication(const json& value, const Place& where) {
  onlyKeys(value, where, {"bundleIdentifier", "bundleURL", "pid", "element"});
  RunningApplication app;
  if (value.contains("bundleIdentifier")) {
    app.bundleIdentifier = asString(value["bundleIdentifier"], where / "bundleIdentifier");
  }
  if (value.contains("bundleURL")) app.bundleUrl = asString(value["bundleURL"], where / "bundleURL");
  if (!value.contains("pid")) fail(where, "needs a \"pid\"");
  app.pid = asInteger<ProcessId>(value["pid"], where / "pid");
  if (value.contains("element")) app.element = asString(value["element"], where / "element");
  return app;
}

// The keys that name a reaction's cause and its effect.
constexpr std::array<std::pair<const char*, Reaction::Trigger>, 3> kTriggerKeys{
    {{"press", Reaction::Trigger::Press}, {"read", Reaction::Trigger::Read}, {"write", Reaction::Trigger::Write}}};
// Both tables are read in two directions: oneKeyOf goes from the file's key to the kind, keyOf
// from the kind back to the key for messages. A new cause or effect needs a row here and its key
// in the list asReaction allows.
constexpr std::array<std::pair<const char*, Reaction::Effect>, 3> kEffectKeys{
    {{"show", Reaction::Effect::Show}, {"hide", Reaction::Effect::Hide}, {"focus", Reaction::Effect::Focus}}};

// The one key of `keys` the object holds; none or several fail, naming them all.
template <typename Kind, std::size_t N>
std::pair<const char*, Kind> oneKeyOf(const json& value, const Place& where,
                                      const std::array<std::pair<const char*, Kind>, N>& keys) {
  std::optional<std::pair<const char*, Kind>> found;
  std::size_t present = 0;
  std::string names;
  // Goes through all the keys even after a match, both to notice a second one and to complete the
  // list for the message, such as `"press", "read" and "write"`.
  for (std::size_t index = 0; index < N; ++index) {
    names.append(index == 0 ? "" : index + 1 == N ? " and " : ", ").append(inQuotes(keys[index].first));
    if (value.contains(keys[index].first)) {
      ++present;
      found = keys[index];
    }
  }
  if (present != 1) fail(where, "needs one of " + names);
  // Exactly one key was present, so `found` holds a value.
  return *found;
}

// Takes one cause and one effect, then the settings that depend on the cause. A setting that does
// not go with the chosen cause is refused rather than ignored.
Reaction asReaction(const json& value, const Place& where) {
  onlyKeys(value, where,
           {"press", "read", "write", "attribute", "afterReads", "show", "hide", "focus", "afterLooks", "afterSeconds"});
  Reaction reaction;
  const auto [triggerKey, trigger] = oneKeyOf(value, where, kTriggerKeys);
  const auto [effectKey, effect] = oneKeyOf(value, where, kEffectKeys);
  reaction.trigger = trigger;
  reaction.source = asString(value[triggerKey], where / triggerKey);
  reaction.effect = effect;
  reaction.target = asString(value[effectKey], where / effectKey);
  if (trigger == Reaction::Trigger::Press) {
    if (value.contains("attribute")) fail(where, "\"attribute\" goes only with \"read\" or \"write\"");
  } else {
    if (!value.contains("attribute")) fail(where, "needs an \"attribute\" with " + inQuotes(triggerKey));
    reaction.attribute = asString(value["attribute"], where / "attribute");
  }
  if (value.contains("afterReads")) {
    if (trigger != Reaction::Trigger::Read) fail(where, "\"afterReads\" goes only with \"read\"");
    // Starts from 1 because the simulation counts a read before comparing: a 0 would act just like
    // 1.
    reaction.afterReads = asInteger<int>(value["afterReads"], where / "afterReads", 1);
  }
  // Zero means that no window list has to be read before the effect.
  if (value.contains("afterLooks")) reaction.afterLooks = asInteger<int>(value["afterLooks"], where / "afterLooks", 0);
  if (value.contains("afterSeconds")) {
    reaction.afterSeconds = asNumber(value["afterSeconds"], where / "afterSeconds");
    // Written as a negated range so that a NaN would fail too; both ends are allowed. The upper
    // end makes 10^15 microseconds, far below the clock's limit of about 9.2 * 10^18.
    if (!(reaction.afterSeconds >= 0 && reaction.afterSeconds <= kMaxDelaySeconds)) {
      // Converted to an integer for the message, since std::to_string would write a double with
      // six decimals.
      fail(where / "afterSeconds",
           "must be a number of seconds from 0 to " + std::to_string(static_cast<std::int64_t>(kMaxDelaySeconds)));
    }
  }
  return reaction;
}

KeyEventFailure asKeyEventFailure(const json& value, const Place& where) {
  // The names are matched exactly, capitals included.
  const std::string name = asString(value, where);
  if (name == "none") return KeyEventFailure::None;
  if (name == "keyDown") return KeyEventFailure::KeyDown;
  if (name == "keyUp") return KeyEventFailure::KeyUp;
  fail(where, "must be \"none\", \"keyDown\" or \"keyUp\"");
}

template <typename Kind, std::size_t N>
const char* keyOf(Kind kind, const std::array<std::pair<const char*, Kind>, N>& keys) {
  for (const auto& [key, named] : keys) {
    if (named == kind) return key;
  }
  // Reached only for a kind without a row; every trigger and effect has one.
  return "";
}
const char* triggerKey(Reaction::Trigger trigger) { return keyOf(trigger, kTriggerKeys); }
const char* effectKey(Reaction::Effect effect) { return keyOf(effect, kEffectKeys); }

// Every element a scenario names must be one it defines: a typo would
// otherwise turn silently into an element whose every read fails.
void checkReferences(const Desktop& desktop) {
  // Collects nothing: the first unknown name ends the check by throwing.
  auto check = [&](const std::string& id, const Place& where) {
    if (!desktop.nodes.contains(id)) fail(where, "names the unknown element " + inQuotes(id));
  };
  // Lists are at most kMaxListDepth deep here: the reader refused deeper ones.
  auto checkValue = [&](auto& self, const Value& value, const Place& where) -> void {
    // The lambda receives itself as `self`, because it cannot refer to its own name while being
    // defined. Its return type is spelled out since the recursive call needs it before the body is
    // complete.
    if (const auto* element = std::get_if<ElementId>(&value.content)) check(element->node, where);
    if (const auto* list = std::get_if<ListValue>(&value.content)) {
      // Items keep the place of the attribute, so a problem deep in a list names the attribute and
      // the unknown element, but not the index.
      for (const Value& item : list->items) self(self, item, where);
    }
  };
  const Place apps("runningApplications");
  for (std::size_t index = 0; index < desktop.runningApplications.size(); ++index) {
    const RunningApplication& app = desktop.runningApplications[index];
    if (app.element) check(*app.element, apps[index] / "element");
  }
  const Place elements("elements");
  for (const auto& [id, node] : desktop.nodes) {
    const Place where = elements / id;
    for (const std::string& child : node.children) check(child, where / "children");
    for (const std::string& window : node.windows) check(window, where / "windows");
    if (node.menuBar) check(*node.menuBar, where / "menuBar");
    for (const auto& [name, read] : node.attributes) {
      // A value given alongside an error code is checked as well, as a read hands it out all the
      // same.
      if (read.value) checkValue(checkValue, *read.value, where / "attributes" / name);
    }
  }
  const Place reactions("reactions");
  for (std::size_t index = 0; index < desktop.reactions.size(); ++index) {
    const Reaction& reaction = desktop.reactions[index];
    // The key is looked up again from the kind, so that the message points at what the file says,
    // as in `reactions[0].press`.
    check(reaction.source, reactions[index] / triggerKey(reaction.trigger));
    check(reaction.target, reactions[index] / effectKey(reaction.effect));
  }
}

Desktop asDesktop(const json& root) {
  // "scenario" appears only in problems with the root itself; the parts start from their own key,
  // such as `reactions[0]`. `keyPostResult` has no key here, so a desktop read from a file keeps
  // its default of success.
  onlyKeys(root, Place("scenario"),
           {"trusted", "homeDirectory", "existingPaths", "runningApplications", "elements", "reactions",
            "keyEventFailure", "description"});
  Desktop desktop;
  // Drops the default of `Desktop`, so a scenario that names no home directory gets an empty one
  // instead of a made-up path.
  desktop.homeDirectory.clear();
  // Checked to be a text and then discarded, since it serves only the file's readers.
  if (root.contains("description")) asString(root["description"], Place("description"));
  if (root.contains("trusted")) desktop.trusted = asBool(root["trusted"], Place("trusted"));
  if (root.contains("homeDirectory")) desktop.homeDirectory = asString(root["homeDirectory"], Place("homeDirectory"));
  if (root.contains("existingPaths")) {
    for (std::string& path : asStrings(root["existingPaths"], Place("existingPaths"))) {
      // A path listed twice is kept once, as the paths form a set.
      desktop.existingPaths.insert(std::move(path));
    }
  }
  if (root.contains("runningApplications")) {
    const Place where("runningApplications");
    const json& apps = asList(root["runningApplications"], where, "");
    for (std::size_t index = 0; index < apps.size(); ++index) {
      // The order of the file is kept, because the simulation's calls name applications by their
      // index in this list.
      desktop.runningApplications.push_back(asApplication(apps[index], where[index]));
    }
  }
  if (root.contains("elements")) {
    const Place where("elements");
    const json& elements = root["elements"];
    if (!elements.is_object()) fail(where, "must be an object");
    for (const auto& [id, node] : elements.items()) desktop.nodes[id] = asNode(node, where / id);
  }
  if (root.contains("reactions")) {
    const Place where("reactions");
    const json& reactions = asList(root["reactions"], where, "");
    for (std::size_t index = 0; index < reactions.size(); ++index) {
      // Order matters here too: reactions that fall due together happen in the order listed.
      desktop.reactions.push_back(asReaction(reactions[index], where[index]));
    }
  }
  if (root.contains("keyEventFailure")) {
    desktop.keyEventFailure = asKeyEventFailure(root["keyEventFailure"], Place("keyEventFailure"));
  }
  // Has to come last, when all elements are known; an application or a child may refer to one
  // defined further down.
  checkReferences(desktop);
  return desktop;
}

}  // namespace

Desktop parseScenario(std::string_view text, const std::string& sourceName) {
  try {
    // Problems in the text itself surface as json::exception, those in its meaning as Problem, and
    // both leave as ScenarioError, so callers need to catch one type. A Problem reads like
    // `a.json: elements.console.hidden: must be true or false`.
    return asDesktop(json::parse(text));
  } catch (const Problem& problem) {
    throw ScenarioError(sourceName + ": " + problem.text);
  } catch (const json::exception& error) {
    throw ScenarioError(sourceName + ": not valid JSON (" + error.what() + ")");
  }
}

Desktop loadScenarioFile(const std::string& path) {
  // Binary mode passes the bytes on unchanged, without translating line ends.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ScenarioError(path + ": cannot be read");
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) throw ScenarioError(path + ": cannot be read");
  return parseScenario(content.str(), path);
}

// With no elements, applications or reactions, any attribute read on this desktop answers
// kCannotComplete. Trust is set explicitly, so it does not depend on the default in the struct.
Desktop desktopWithoutResolve() {
  Desktop desktop;
  desktop.trusted = true;
  return desktop;
}

std::optional<Desktop> desktopForRun(const char* scenarioFile, bool versionProbe, std::ostream& errors) {
  // Decided before the scenario is touched, so a version probe works even when the file is missing
  // or broken.
  if (versionProbe) return desktopWithoutResolve();
  try {
    // A std::string must not be made from a null pointer, so null is passed on as an empty path.
    return loadScenarioFile(scenarioFile == nullptr ? "" : scenarioFile);
  } catch (const ScenarioError& error) {
    // Only ScenarioError becomes a message and an empty result; other exceptions, such as running
    // out of memory, pass through to the caller.
    errors << "telmon-captions-launcher: bad scenario " << error.what() << '\n';
    return std::nullopt;
  }
}

}  // namespace telmon::simulated
