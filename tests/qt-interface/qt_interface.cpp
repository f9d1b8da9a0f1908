/*
 * Turns a JSON description of an interface into an Interface value, or throws BadDescription
 * naming the file and the spot in it. A load parses the file, loads the description it extends if
 * there is one, lays its own values over that base, and then checks the references between
 * windows, which needs the merged list. The reader's methods descend from windows to menus and
 * nested widgets, passing along a growing place string that ends up in the error text. The two
 * lookups at the end serve callers that already hold a loaded description.
 */
#include "qt_interface.hpp"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "qt_roles.hpp"

namespace telmon::qt_interface {

using nlohmann::json;

namespace {

// Reads one description file; every problem names the file and the place.
class Reader {
 public:
  explicit Reader(std::filesystem::path file) : file_(std::move(file)) {}

  [[noreturn]] void fail(const std::string& where, const std::string& problem) const {
    throw BadDescription("bad description " + file_.string() + ": " + where + ": " + problem);
  }

  json parse() const {
    std::ifstream in(file_);
    if (!in) fail("file", "cannot be read");
    try {
      return json::parse(in);
    } catch (const json::exception& error) {
      fail("file", error.what());
    }
  }

  // Rejecting unknown keys turns a misspelling such as "readonly" into an error instead of a
  // silent default. It also establishes that the value is an object, which the lookups made
  // afterwards rely on.
  void onlyKeys(const json& object, const std::string& where, std::initializer_list<std::string_view> keys) const {
    if (!object.is_object()) fail(where, "not an object");
    for (const auto& [key, value] : object.items()) {
      bool known = false;
      for (const std::string_view allowed : keys) known = known || key == allowed;
      if (!known) fail(where, "unknown key \"" + key + "\"");
    }
  }

  // An absent optional key and an empty text both come back as an empty string; `required` rejects
  // only the absent key. The contains() test has to come first, because operator[] on a const json
  // must not be given a missing key.
  std::string text(const json& object, const char* key, const std::string& where, bool required = false) const {
    if (!object.contains(key)) {
      if (required) fail(where, std::string("\"") + key + "\" is required");
      return {};
    }
    if (!object[key].is_string()) fail(where + "." + key, "not a text");
    return object[key].get<std::string>();
  }

  bool flag(const json& object, const char* key, const std::string& where, bool fallback) const {
    if (!object.contains(key)) return fallback;
    if (!object[key].is_boolean()) fail(where + "." + key, "not true or false");
    return object[key].get<bool>();
  }

  // Without a "size" key both outputs keep what the caller had in them, which is the 0 by 0
  // default of a new Widget or Window.
  void size(const json& object, const std::string& where, double& width, double& height) const {
    if (!object.contains("size")) return;
    const json& pair = object["size"];
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
      fail(where + ".size", "not [width, height]");
    }
    width = pair[0].get<double>();
    height = pair[1].get<double>();
  }

  QtVersion version(const json& object) const {
    QtVersion parsed;
    const std::string shown = text(object, "qt", "qt");
    // The trailing %c catches leftovers: "5.15.2" converts exactly 3 fields, "5.15" only 2, and
    // "5.15.2b" 4, so comparing with 3 refuses both short and overlong versions.
    char rest = 0;
    if (std::sscanf(shown.c_str(), "%d.%d.%d%c", &parsed.major, &parsed.minor, &parsed.patch, &rest) != 3) {
      fail("qt", "not MAJOR.MINOR.PATCH");
    }
    return parsed;
  }

  Widget widget(const json& object, const std::string& where) const {
    onlyKeys(object, where, {"id", "class", "name", "readOnly", "size", "text", "widgets"});
    Widget made;
    made.id = text(object, "id", where);
    made.className = text(object, "class", where, true);
    if (!isKnownClass(made.className)) fail(where + ".class", "not a class descriptions use: " + made.className);
    // Other widgets may go without an id; the macOS projection then names them by their position
    // under the parent, as in "main/0".
    if (made.id.empty() && roleOf(made.className) == QtRole::EditableText) fail(where, "an editor needs an \"id\"");
    made.name = text(object, "name", where);
    made.readOnly = flag(object, "readOnly", where, false);
    size(object, where, made.width, made.height);
    made.text = text(object, "text", where);
    // Recurses through widgets(), which calls back here for each child, so a nested place reads
    // like "windows[0].widgets[2].widgets[1]".
    made.widgets = widgets(object, where);
    return made;
  }

  std::vector<Widget> widgets(const json& object, const std::string& where) const {
    std::vector<Widget> made;
    if (!object.contains("widgets")) return made;
    if (!object["widgets"].is_array()) fail(where + ".widgets", "not a list");
    for (std::size_t index = 0; index < object["widgets"].size(); ++index) {
      made.push_back(widget(object["widgets"][index], where + ".widgets[" + std::to_string(index) + "]"));
    }
    return made;
  }

  std::vector<Menu> menuBar(const json& object, const std::string& where) const {
    std::vector<Menu> menus;
    if (!object.contains("menuBar")) return menus;
    if (!object["menuBar"].is_array()) fail(where + ".menuBar", "not a list");
    for (std::size_t index = 0; index < object["menuBar"].size(); ++index) {
      const json& menu = object["menuBar"][index];
      const std::string place = where + ".menuBar[" + std::to_string(index) + "]";
      onlyKeys(menu, place, {"title", "items"});
      Menu made{text(menu, "title", place, true), {}};
      if (menu.contains("items")) {
        if (!menu["items"].is_array()) fail(place + ".items", "not a list");
        for (std::size_t item = 0; item < menu["items"].size(); ++item) {
          const json& entry = menu["items"][item];
          const std::string itemPlace = place + ".items[" + std::to_string(item) + "]";
          onlyKeys(entry, itemPlace, {"title", "opens"});
          MenuItem madeItem{text(entry, "title", itemPlace, true), std::nullopt};
          // Left as nullopt when the key is absent, which marks an item that opens nothing; the
          // macOS projection adds a reaction only for items that have a value here.
          if (entry.contains("opens")) madeItem.opens = text(entry, "opens", itemPlace);
          made.items.push_back(std::move(madeItem));
        }
      }
      menus.push_back(std::move(made));
    }
    return menus;
  }

  Window window(const json& object, const std::string& where) const {
    onlyKeys(object, where, {"id", "class", "title", "owner", "open", "size", "menuBar", "widgets"});
    Window made;
    made.id = text(object, "id", where, true);
    made.className = text(object, "class", where, true);
    if (made.className != "QMainWindow" && made.className != "QWidget") {
      fail(where + ".class", "a window is a QMainWindow or a QWidget");
    }
    made.title = text(object, "title", where);
    if (object.contains("owner")) made.owner = text(object, "owner", where);
    made.open = flag(object, "open", where, true);
    size(object, where, made.width, made.height);
    made.menuBar = menuBar(object, where);
    made.widgets = widgets(object, where);
    return made;
  }

  // `platform` selects between two shapes. A platform's own verdict must give "why" and cannot
  // nest "platforms"; the general one may hold "platforms" but not "why", so its `why` stays
  // empty. Only the field belonging to the chosen outcome is read and required.
  Expectation expectation(const json& object, const std::string& where, bool platform) const {
    if (platform) {
      onlyKeys(object, where, {"outcome", "commandLine", "window", "sentence", "why"});
    } else {
      onlyKeys(object, where, {"outcome", "commandLine", "window", "sentence", "platforms"});
    }
    Expectation made;
    const std::string outcome = text(object, "outcome", where, true);
    if (outcome == "launch") {
      made.outcome = Expectation::Outcome::Launch;
      made.commandLine = text(object, "commandLine", where, true);
    } else if (outcome == "plugin-window") {
      made.outcome = Expectation::Outcome::PluginWindow;
      made.window = text(object, "window", where, true);
    } else if (outcome == "sentence") {
      made.outcome = Expectation::Outcome::Sentence;
      made.sentence = text(object, "sentence", where, true);
    } else {
      fail(where + ".outcome", "not launch, plugin-window or sentence");
    }
    made.why = text(object, "why", where, platform);
    return made;
  }

 private:
  std::filesystem::path file_;
};

// Adds the ids of a whole widget tree to the set shared with the windows, so an id is unique
// across the entire description. The macOS projection uses ids as node names, where two equal ones
// would land on the same node. Empty ids are skipped, as many widgets may lack one.
void collectIds(const std::vector<Widget>& widgets, std::set<std::string>& ids, const Reader& reader) {
  for (const Widget& widget : widgets) {
    if (!widget.id.empty() && !ids.insert(widget.id).second) reader.fail("widgets", "id \"" + widget.id + "\" twice");
    collectIds(widget.widgets, ids, reader);
  }
}

// `extending` is true while loading the base of another description. A base may omit "expect" and
// may have menu items that open windows it doesn't define.
Interface load(const std::filesystem::path& file, bool extending) {
  const Reader reader(file);
  const json top = reader.parse();
  reader.onlyKeys(top, "top", {"description", "extends", "qt", "windows", "expect"});
  Interface made;
  if (top.contains("extends")) {
    // Inheritance is one level deep, which also ends a cycle: a file that extends itself fails
    // here on its second load.
    if (extending) reader.fail("extends", "a description it extends extends no other");
    made = load(file.parent_path() / reader.text(top, "extends", "top"), true);
  }
  // From here on the base's values are already in `made`, so each key replaces its counterpart
  // only when this file has it.
  if (top.contains("description")) made.description = reader.text(top, "description", "top");
  if (top.contains("qt")) made.qt = reader.version(top);
  if (top.contains("windows")) {
    if (!top["windows"].is_array()) reader.fail("windows", "not a list");
    for (std::size_t index = 0; index < top["windows"].size(); ++index) {
      // Appended after the base's windows. The order matters to the macOS projection, which takes
      // its menu bar from the first window that has one.
      made.windows.push_back(reader.window(top["windows"][index], "windows[" + std::to_string(index) + "]"));
    }
  }
  if (top.contains("expect")) {
    const json& expect = top["expect"];
    made.expect = reader.expectation(expect, "expect", false);
    if (expect.contains("platforms")) {
      reader.onlyKeys(expect["platforms"], "expect.platforms", {"linux", "windows"});
      for (const auto& [platform, verdict] : expect["platforms"].items()) {
        // Assigned per platform, so a verdict inherited from the base stays unless this file gives
        // one for the same platform.
        made.platformExpect[platform] = reader.expectation(verdict, "expect.platforms." + platform, true);
      }
    }
  } else if (!extending) {
    reader.fail("top", "\"expect\" is required");
  }

  // Checked on the merged list, so an id in this file that repeats one of the base is caught too.
  std::set<std::string> ids;
  for (const Window& window : made.windows) {
    if (!ids.insert(window.id).second) reader.fail("windows", "id \"" + window.id + "\" twice");
    collectIds(window.widgets, ids, reader);
  }
  for (const Window& window : made.windows) {
    // An owner may stand later in the list than the window it owns, since all windows are read by
    // now. For a base, the owner must be in the base itself.
    if (window.owner && findWindow(made, *window.owner) == nullptr) reader.fail("windows", "no owner " + *window.owner);
    for (const Menu& menu : window.menuBar) {
      for (const MenuItem& item : menu.items) {
        // In a base the target may still be missing, because the extending file can add that
        // window; the check is made in full when the outer load reaches this point with the merged
        // windows.
        if (item.opens && findWindow(made, *item.opens) == nullptr && !extending) {
          reader.fail("menuBar", "no window " + *item.opens + " to open");
        }
      }
    }
  }
  return made;
}

}  // namespace

Interface loadInterface(const std::filesystem::path& file) { return load(file, false); }

// The result refers into `description`, so the description must outlive it. A platform without its
// own entry gets the general verdict.
const Expectation& expectationFor(const Interface& description, std::string_view platform) {
  const auto own = description.platformExpect.find(std::string(platform));
  return own != description.platformExpect.end() ? own->second : description.expect;
}

// The pointer leads into the description's window vector and stops being valid once that vector is
// changed or destroyed.
const Window* findWindow(const Interface& description, std::string_view id) {
  for (const Window& window : description.windows) {
    if (window.id == id) return &window;
  }
  return nullptr;
}

}  // namespace telmon::qt_interface
