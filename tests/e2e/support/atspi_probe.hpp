#pragma once
// A test client of the accessibility bus (AT-SPI2), independent of the
// launcher's own code: it finds applications by process id, waits for their
// menu bars and windows, and reads and drives their elements. Every wait polls
// until a deadline and then throws WaitTimeout saying what it last saw.

#include <atspi/atspi.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace telmon::e2e {

using std::chrono::milliseconds;

// Owns one reference to a GObject; copies take their own.
template <class T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Takes over a reference the caller owns (what libatspi's getters return).
  explicit GObjectRef(T* adopted) : object_(adopted) {}
  GObjectRef(const GObjectRef& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectRef() {
    if (object_ != nullptr) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

using Accessible = GObjectRef<AtspiAccessible>;

// A call on the bus failed (the application is gone, does not answer, or lacks the interface).
struct AtspiError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A wait ran out; the message says what was awaited and what was seen last.
struct WaitTimeout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One element as the tests see it.
std::string name(const Accessible& element);
AtspiRole role(const Accessible& element);
std::string roleName(const Accessible& element);
pid_t processId(const Accessible& element);
bool hasState(const Accessible& element, AtspiStateType state);
std::vector<std::string> stateNames(const Accessible& element);
std::vector<Accessible> children(const Accessible& element);
std::vector<std::string> actionNames(const Accessible& element);  // empty without an Action interface
// Does the first action of that name (case-insensitive); false when there is none.
bool doAction(const Accessible& element, const std::string& actionName);
std::optional<std::string> text(const Accessible& element);  // nullopt without a Text interface
// Replaces the whole text through the EditableText interface; false when the application refused.
bool setText(const Accessible& element, const std::string& content);
struct Extents {
  int x, y, width, height;
};
std::optional<Extents> extents(const Accessible& element);  // screen coordinates
// Role, name, states, actions, text (cut short) on one line, for messages and reports.
std::string describe(const Accessible& element);
// The element and its descendants, one per line, indented by depth.
std::string describeTree(const Accessible& root, int maxDepth = 12);

// The descendants of root (root excluded) that satisfy the predicate, depth first.
template <class Predicate>
std::vector<Accessible> findDescendants(const Accessible& root, Predicate&& matches, int maxDepth = 12);

struct TopLevel {
  Accessible element;
  std::string title;
  std::string role;
  bool showing;
};

struct DialogContent {
  std::string title;
  std::vector<std::string> labels;   // texts of the dialog's labels, in tree order
  std::vector<std::string> buttons;  // names of its push buttons
};

// A client of the session's accessibility bus. libatspi's connection is
// process-wide and made by the first probe; it stays until the process ends.
class AtspiProbe {
 public:
  explicit AtspiProbe(milliseconds pollInterval = milliseconds(20));
  ~AtspiProbe();
  AtspiProbe(const AtspiProbe&) = delete;
  AtspiProbe& operator=(const AtspiProbe&) = delete;

  // The application on the bus whose process id is pid, at this moment.
  std::optional<Accessible> findApplication(pid_t pid) const;
  Accessible waitForApplication(pid_t pid, milliseconds timeout) const;
  // The menu bar (with items) of the first of the application's windows that has one.
  Accessible waitForMenuBar(pid_t pid, milliseconds timeout) const;
  // The application's top-level children now (empty when it is not on the bus).
  std::vector<TopLevel> topLevels(pid_t pid) const;
  // Titles of the top-level windows that are showing.
  std::vector<std::string> windowTitles(pid_t pid) const;
  Accessible waitForWindow(pid_t pid, const std::string& title, milliseconds timeout) const;
  void waitForWindowGone(pid_t pid, const std::string& title, milliseconds timeout) const;
  // The first descendant of root with that role (and that name, when given).
  Accessible waitForDescendant(const Accessible& root, AtspiRole role, const std::optional<std::string>& name,
                               milliseconds timeout) const;

  // The first showing top-level of pid whose role is dialog or alert. Found by
  // role, not name: a GTK 3 message dialog's accessible name is its kind
  // ("Warning"), not its title, unless it is of kind GTK_MESSAGE_OTHER.
  Accessible waitForDialog(pid_t pid, milliseconds timeout) const;
  DialogContent readDialog(const Accessible& dialog) const;
  // Presses the dialog's push button of that name ("OK").
  void pressButton(const Accessible& dialog, const std::string& buttonName) const;

  // Polls until found() returns a value or the deadline passes; describeLast() goes into the timeout's message.
  template <class Find, class DescribeLast>
  auto waitFor(const std::string& what, milliseconds timeout, Find&& found, DescribeLast&& describeLast) const
      -> std::remove_cvref_t<decltype(*found())>;

 private:
  void processPendingEvents() const;
  milliseconds pollInterval_;
};

// ---- templates ----

template <class Predicate>
std::vector<Accessible> findDescendants(const Accessible& root, Predicate&& matches, int maxDepth) {
  std::vector<Accessible> found;
  if (maxDepth <= 0) return found;
  for (Accessible& child : children(root)) {
    if (matches(child)) found.push_back(child);
    for (Accessible& deeper : findDescendants(child, matches, maxDepth - 1)) found.push_back(std::move(deeper));
  }
  return found;
}

void pollPause(milliseconds interval);

template <class Find, class DescribeLast>
auto AtspiProbe::waitFor(const std::string& what, milliseconds timeout, Find&& found, DescribeLast&& describeLast) const
    -> std::remove_cvref_t<decltype(*found())> {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string lastError;
  for (;;) {
    processPendingEvents();
    try {
      if (auto result = found()) return *std::move(result);
      lastError.clear();
    } catch (const AtspiError& error) {
      lastError = error.what();  // the element went away while being read: look again
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    pollPause(pollInterval_);
  }
  std::string message = "timed out after " + std::to_string(timeout.count()) + " ms waiting for " + what;
  std::string seen;
  try {
    seen = describeLast();
  } catch (const AtspiError& error) {
    seen = error.what();
  }
  if (!seen.empty()) message += "; last seen: " + seen;
  if (!lastError.empty()) message += "; last error: " + lastError;
  throw WaitTimeout(message);
}

}  // namespace telmon::e2e
