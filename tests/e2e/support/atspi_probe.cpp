/*
 * Reads and operates other programs' interfaces through libatspi, so that tests see what the
 * accessibility bus shows. The free functions work on one element: each makes its blocking calls
 * and turns a reported GError into an AtspiError through ErrorSlot. Names, roles, states and child
 * counts are read after the element's cache is cleared. AtspiProbe connects to the bus, finds an
 * application by process id and builds its waits from repeated look-ups of that kind. Each wait
 * passes waitFor one attempt, where nullopt means not yet, and a second function describing what
 * is there instead.
 */
#include "atspi_probe.hpp"

#include <algorithm>
#include <memory>
#include <thread>

namespace telmon::e2e {
namespace {

// GLib's memory has to go back through g_free, so this stands in for the default delete in
// unique_ptr.
struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using OwnedString = std::unique_ptr<gchar, GFree>;

// Receives a GError and frees it on every path; check() turns one into AtspiError.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  // A copy would hold the same GError and free it a second time.
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() { clear(); }

  // Clears first because GLib expects the pointer it fills to be null on entry. That lets one slot
  // serve several calls in a row, as the loop in children() does.
  GError** out() {
    clear();
    return &error_;
  }
  void check(const char* operation) {
    if (error_ == nullptr) return;
    // The text is copied before clear(), which frees the GError that holds it.
    std::string message = std::string(operation) + ": " + error_->message;
    clear();
    throw AtspiError(message);
  }

 private:
  void clear() {
    if (error_ != nullptr) g_error_free(error_);
    error_ = nullptr;
  }
  GError* error_ = nullptr;
};

// Takes ownership of the string and frees it even if the copy throws. Null becomes an empty
// string, so callers check their ErrorSlot to tell a failed read from an empty result.
std::string takeString(gchar* owned) {
  const OwnedString holder(owned);
  return holder ? std::string(holder.get()) : std::string();
}

// Stops an empty reference here with an exception, before a null pointer reaches libatspi.
AtspiAccessible* raw(const Accessible& element) {
  if (!element) throw AtspiError("no element");
  return element.get();
}

// The element with what libatspi cached of it and its descendants forgotten,
// so that the next read asks the application: libatspi updates its cache only
// from events, which arrive while a main loop runs, and a test must never see
// a past state. (Turning the cache off instead, ATSPI_CACHE_NONE, deadlocks:
// an event from a GTK program arriving during a call is then handled with a
// call of its own inside libdbus's dispatch.)
AtspiAccessible* fresh(const Accessible& element) {
  atspi_accessible_clear_cache(raw(element));
  return element.get();
}

// Changes ASCII letters only, whatever the locale; other bytes of a UTF-8 text stay as they are.
std::string lowercase(std::string text) {
  std::ranges::transform(text, text.begin(), [](char character) { return g_ascii_tolower(character); });
  return text;
}

// The nick of an enumeration value ("focused", "multi-line"), through GLib's type system.
std::string enumNick(GType type, int value) {
  struct Unref {
    void operator()(void* typeClass) const { g_type_class_unref(typeClass); }
  };
  // The reference keeps the enumeration's class, and with it the entry looked up next, alive until
  // the nick has been copied into the result.
  const std::unique_ptr<void, Unref> typeClass(g_type_class_ref(type));
  const GEnumValue* entry = g_enum_get_value(static_cast<GEnumClass*>(typeClass.get()), value);
  // A value the type does not know still gives readable output: an unknown 99 becomes "state-99".
  return entry != nullptr ? entry->value_nick : "state-" + std::to_string(value);
}

// Upper bound for one round of processPendingEvents(), so that a program sending events without
// pause cannot keep it there for good.
constexpr int kMaxPendingEvents = 1000;

}  // namespace

std::string name(const Accessible& element) {
  ErrorSlot error;
  std::string result = takeString(atspi_accessible_get_name(fresh(element), error.out()));
  error.check("reading a name");
  return result;
}

AtspiRole role(const Accessible& element) {
  ErrorSlot error;
  const AtspiRole result = atspi_accessible_get_role(fresh(element), error.out());
  error.check("reading a role");
  return result;
}

std::string roleName(const Accessible& element) {
  ErrorSlot error;
  std::string result = takeString(atspi_accessible_get_role_name(fresh(element), error.out()));
  error.check("reading a role name");
  return result;
}

pid_t processId(const Accessible& element) {
  ErrorSlot error;
  const guint result = atspi_accessible_get_process_id(raw(element), error.out());
  error.check("reading a process id");
  return static_cast<pid_t>(result);
}

// This libatspi call has no GError to report through. A missing state set counts as not having the
// state, so false alone does not prove that the element still exists.
bool hasState(const Accessible& element, AtspiStateType state) {
  const GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(fresh(element)));
  return states && atspi_state_set_contains(states.get(), state);
}

std::vector<std::string> stateNames(const Accessible& element) {
  const GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(fresh(element)));
  std::vector<std::string> names;
  if (!states) return names;
  GArray* list = atspi_state_set_get_states(states.get());
  for (guint index = 0; index < list->len; ++index) {
    names.push_back(enumNick(ATSPI_TYPE_STATE_TYPE, g_array_index(list, AtspiStateType, index)));
  }
  // TRUE frees the array's data along with the array; the elements are plain enumeration values
  // and own nothing.
  g_array_free(list, TRUE);
  return names;
}

// The cache is cleared once, for the count, and the children are then fetched one by one. A null
// child is skipped, so the result can be shorter than the count, and a position in it need not be
// the application's own child index.
std::vector<Accessible> children(const Accessible& element) {
  ErrorSlot error;
  const gint count = atspi_accessible_get_child_count(fresh(element), error.out());
  error.check("counting children");
  std::vector<Accessible> result;
  for (gint index = 0; index < count; ++index) {
    Accessible child(atspi_accessible_get_child_at_index(raw(element), index, error.out()));
    error.check("reading a child");
    if (child) result.push_back(std::move(child));
  }
  return result;
}

// The position of a name in the result is the action's index in the application. doAction() relies
// on this, so nothing may be left out or sorted here. An element without the Action interface
// gives an empty list.
std::vector<std::string> actionNames(const Accessible& element) {
  const GObjectRef<AtspiAction> action(atspi_accessible_get_action_iface(raw(element)));
  std::vector<std::string> names;
  if (!action) return names;
  ErrorSlot error;
  const gint count = atspi_action_get_n_actions(action.get(), error.out());
  error.check("counting actions");
  for (gint index = 0; index < count; ++index) {
    names.push_back(takeString(atspi_action_get_action_name(action.get(), index, error.out())));
    error.check("reading an action's name");
  }
  return names;
}

// Finds the action by name without regard to ASCII case, then runs it by index: with the actions
// "ShowMenu" and "Press", asking for "press" runs index 1. The first match wins. False means
// either that there is no such action or that the call reported it as not done; an error on the
// way throws.
bool doAction(const Accessible& element, const std::string& actionName) {
  const std::vector<std::string> names = actionNames(element);
  const auto found = std::ranges::find(names, lowercase(actionName), [](const std::string& each) { return lowercase(each); });
  if (found == names.end()) return false;
  const GObjectRef<AtspiAction> action(atspi_accessible_get_action_iface(raw(element)));
  ErrorSlot error;
  const gboolean done = atspi_action_do_action(action.get(), static_cast<gint>(found - names.begin()), error.out());
  error.check("doing an action");
  return done != FALSE;
}

// Nullopt means that the element has no Text interface, while an empty string means that it has
// one and holds no text. readDialog() depends on the difference.
std::optional<std::string> text(const Accessible& element) {
  const GObjectRef<AtspiText> textInterface(atspi_accessible_get_text_iface(raw(element)));
  if (!textInterface) return std::nullopt;
  ErrorSlot error;
  // The count is in characters, as the range of the next call is, not in bytes: "é" counts as one
  // although it takes two bytes in the UTF-8 result.
  const gint count = atspi_text_get_character_count(textInterface.get(), error.out());
  error.check("counting characters");
  std::string result = takeString(atspi_text_get_text(textInterface.get(), 0, count, error.out()));
  error.check("reading a text");
  return result;
}

// Replaces the whole content. A missing interface throws, with the element described, because the
// caller picked the wrong element; false is left for a write that the call reports as not done.
bool setText(const Accessible& element, const std::string& content) {
  const GObjectRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(raw(element)));
  if (!editable) throw AtspiError("the element has no EditableText interface: " + describe(element));
  ErrorSlot error;
  const gboolean done = atspi_editable_text_set_text_contents(editable.get(), content.c_str(), error.out());
  error.check("writing a text");
  return done != FALSE;
}

// Position and size in screen coordinates. Nullopt stands both for an element without the
// Component interface and for a call that returned no rectangle.
std::optional<Extents> extents(const Accessible& element) {
  const GObjectRef<AtspiComponent> component(atspi_accessible_get_component_iface(raw(element)));
  if (!component) return std::nullopt;
  ErrorSlot error;
  const std::unique_ptr<AtspiRect, GFree> rect(
      atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, error.out()));
  error.check("reading extents");
  if (!rect) return std::nullopt;
  return Extents{rect->x, rect->y, rect->width, rect->height};
}

// Builds one line such as: menu item "Console" [enabled visible] actions: Press 120x24. Actions,
// text and size appear only where the element has them. Each part is a separate read, so the line
// can mix moments of a changing interface, and it throws if one of the reads reports an error.
std::string describe(const Accessible& element) {
  std::string line = roleName(element) + " \"" + name(element) + "\" [";
  const std::vector<std::string> states = stateNames(element);
  for (std::size_t index = 0; index < states.size(); ++index) line += (index > 0 ? " " : "") + states[index];
  line += "]";
  if (const std::vector<std::string> actions = actionNames(element); !actions.empty()) {
    line += " actions:";
    for (const std::string& action : actions) line += " " + action;
  }
  if (const auto content = text(element)) {
    constexpr std::size_t kShown = 40;
    line += " text:\"" + content->substr(0, kShown) + (content->size() > kShown ? "…" : "") + "\"";
  }
  if (const auto box = extents(element)) {
    line += " " + std::to_string(box->width) + "x" + std::to_string(box->height);
  }
  return line;
}

std::string describeTree(const Accessible& root, int maxDepth) {
  std::string lines;
  // The lambda receives itself as self because it cannot refer to its own name inside its
  // initializer.
  const auto visit = [&](const auto& self, const Accessible& element, int depth) -> void {
    lines += std::string(static_cast<std::size_t>(2 * depth), ' ') + describe(element) + "\n";
    // The element is already printed when the depth is checked, so a maxDepth of 2 shows the root,
    // its children and its grandchildren. Anything deeper is not even asked for, which spares
    // calls to the application.
    if (depth >= maxDepth) return;
    for (const Accessible& child : children(element)) self(self, child, depth + 1);
  };
  visit(visit, root, 0);
  return lines;
}

void pollPause(milliseconds interval) { std::this_thread::sleep_for(interval); }

AtspiProbe::AtspiProbe(milliseconds pollInterval) : pollInterval_(pollInterval) {
  // 0: connected now; 1: connected by an earlier probe of this process.
  if (atspi_init() < 0) throw AtspiError("the accessibility bus is not reachable (atspi_init)");
}

// libatspi cannot connect again after atspi_exit() (the next probe's reads
// fail with "The application no longer exists"), so the connection stays for
// the rest of the process.
AtspiProbe::~AtspiProbe() = default;

void AtspiProbe::processPendingEvents() const {
  // FALSE keeps an iteration from blocking; it returns false once nothing is ready, which ends the
  // loop early.
  for (int count = 0; count < kMaxPendingEvents && g_main_context_iteration(nullptr, FALSE); ++count) {
  }
}

// Applications are the children of the desktop element and are told apart by process id alone; the
// first match is returned. Nullopt means that the process is not on the bus at this moment, which
// can change later.
std::optional<Accessible> AtspiProbe::findApplication(pid_t pid) const {
  const Accessible desktop(atspi_get_desktop(0));
  for (Accessible& application : children(desktop)) {
    if (processId(application) == pid) return std::move(application);
  }
  return std::nullopt;
}

Accessible AtspiProbe::waitForApplication(pid_t pid, milliseconds timeout) const {
  return waitFor(
      "the application of process " + std::to_string(pid), timeout, [&] { return findApplication(pid); },
      [&] {
        std::string seen = "applications of processes";
        for (const Accessible& application : children(Accessible(atspi_get_desktop(0)))) {
          seen += " " + std::to_string(processId(application));
        }
        return seen;
      });
}

// A menu bar without items counts as not there yet, so a caller can go straight on to its
// children. Each attempt starts again from the application, and the first window with such a bar
// wins.
Accessible AtspiProbe::waitForMenuBar(pid_t pid, milliseconds timeout) const {
  return waitFor(
      "a menu bar with items in process " + std::to_string(pid), timeout,
      [&]() -> std::optional<Accessible> {
        const auto application = findApplication(pid);
        if (!application) return std::nullopt;
        for (const Accessible& window : children(*application)) {
          auto bars = findDescendants(window, [](const Accessible& element) {
            return role(element) == ATSPI_ROLE_MENU_BAR && !children(element).empty();
          });
          if (!bars.empty()) return std::move(bars.front());
        }
        return std::nullopt;
      },
      [&] {
        const auto application = findApplication(pid);
        return application ? "\n" + describeTree(*application, 3) : std::string("no application");
      });
}

// Includes windows that are not showing; callers filter on the flag. An application missing from
// the bus gives the same empty list as one without windows.
std::vector<TopLevel> AtspiProbe::topLevels(pid_t pid) const {
  std::vector<TopLevel> result;
  const auto application = findApplication(pid);
  if (!application) return result;
  for (Accessible& window : children(*application)) {
    // The element is copied, not moved: the initializers run from left to right, and the later
    // ones still read from window.
    TopLevel entry{window, name(window), roleName(window), hasState(window, ATSPI_STATE_SHOWING)};
    result.push_back(std::move(entry));
  }
  return result;
}

std::vector<std::string> AtspiProbe::windowTitles(pid_t pid) const {
  std::vector<std::string> titles;
  for (const TopLevel& window : topLevels(pid)) {
    if (window.showing) titles.push_back(window.title);
  }
  return titles;
}

namespace {
std::string describeTopLevels(const std::vector<TopLevel>& windows) {
  std::string seen = windows.empty() ? "no windows" : "windows";
  for (const TopLevel& window : windows) {
    seen += " \"" + window.title + "\" (" + window.role + (window.showing ? ", showing)" : ", not showing)");
  }
  return seen;
}
}  // namespace

// The title must match exactly and the window must be showing; one that exists but is hidden does
// not end the wait.
Accessible AtspiProbe::waitForWindow(pid_t pid, const std::string& title, milliseconds timeout) const {
  return waitFor(
      "a window \"" + title + "\" in process " + std::to_string(pid), timeout,
      [&]() -> std::optional<Accessible> {
        for (TopLevel& window : topLevels(pid)) {
          if (window.showing && window.title == title) return std::move(window.element);
        }
        return std::nullopt;
      },
      [&] { return describeTopLevels(topLevels(pid)); });
}

// Gone means not showing under this title: a hidden window counts, and so does an application that
// has left the bus. A window that has not appeared yet counts as well, so wait for it to appear
// before waiting for it to go.
void AtspiProbe::waitForWindowGone(pid_t pid, const std::string& title, milliseconds timeout) const {
  waitFor(
      "the window \"" + title + "\" of process " + std::to_string(pid) + " to go", timeout,
      [&]() -> std::optional<bool> {
        for (const TopLevel& window : topLevels(pid)) {
          if (window.showing && window.title == title) return std::nullopt;
        }
        // The value carries no meaning; it only tells waitFor that the wait is over.
        return true;
      },
      [&] { return describeTopLevels(topLevels(pid)); });
}

// Without a wanted name, any element of the role will do. The match need not be showing, unlike in
// waitForWindow().
Accessible AtspiProbe::waitForDescendant(const Accessible& root, AtspiRole wanted,
                                         const std::optional<std::string>& wantedName, milliseconds timeout) const {
  return waitFor(
      "a descendant " + enumNick(ATSPI_TYPE_ROLE, wanted) + (wantedName ? " \"" + *wantedName + "\"" : std::string()),
      timeout,
      [&]() -> std::optional<Accessible> {
        auto found = findDescendants(root, [&](const Accessible& element) {
          // The role is compared first, so the name is read only from elements whose role fits.
          return role(element) == wanted && (!wantedName || name(element) == *wantedName);
        });
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
      },
      [&] { return "\n" + describeTree(root, 6); });
}

// Accepts alerts as well as dialogs, whatever their title, and returns the first one showing. If
// several can be open at once, the caller has to check which one it got.
Accessible AtspiProbe::waitForDialog(pid_t pid, milliseconds timeout) const {
  return waitFor(
      "a dialog of process " + std::to_string(pid), timeout,
      [&]() -> std::optional<Accessible> {
        for (TopLevel& window : topLevels(pid)) {
          const AtspiRole kind = role(window.element);
          if (window.showing && (kind == ATSPI_ROLE_DIALOG || kind == ATSPI_ROLE_ALERT)) {
            return std::move(window.element);
          }
        }
        return std::nullopt;
      },
      [&] { return describeTopLevels(topLevels(pid)); });
}

DialogContent AtspiProbe::readDialog(const Accessible& dialog) const {
  DialogContent content{name(dialog), {}, {}};
  for (const Accessible& label :
       findDescendants(dialog, [](const Accessible& element) { return role(element) == ATSPI_ROLE_LABEL; })) {
    // The name is used only when the label has no Text interface; a label whose text is empty
    // stays empty.
    content.labels.push_back(text(label).value_or(name(label)));
  }
  for (const Accessible& button :
       findDescendants(dialog, [](const Accessible& element) { return role(element) == ATSPI_ROLE_PUSH_BUTTON; })) {
    content.buttons.push_back(name(button));
  }
  return content;
}

// Presses the first button with exactly this name. Returning means that the action was reported as
// done, not that the dialog has closed.
void AtspiProbe::pressButton(const Accessible& dialog, const std::string& buttonName) const {
  const auto buttons = findDescendants(dialog, [&](const Accessible& element) {
    return role(element) == ATSPI_ROLE_PUSH_BUTTON && name(element) == buttonName;
  });
  if (buttons.empty()) throw AtspiError("no button \"" + buttonName + "\" in:\n" + describeTree(dialog, 8));
  // Toolkits name a button's action differently, so the names are tried in turn until one works.
  // For a button that offers only "Press", "click" gives false and "press" then succeeds. An error
  // thrown by doAction() ends the attempts at once.
  for (const char* action : {"click", "press", "activate"}) {
    if (doAction(buttons.front(), action)) return;
  }
  throw AtspiError("the button \"" + buttonName + "\" could not be pressed: " + describe(buttons.front()));
}

}  // namespace telmon::e2e
