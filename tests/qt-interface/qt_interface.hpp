#pragma once
// Resolve's interface described as Qt widgets (tests only): its windows, the
// widgets in each with their containers, and the menu bar. One description
// is projected onto every system by that system's Qt accessibility bridge
// (macos_projection.hpp, windows_projection.hpp); on Linux the stand-in
// Resolve builds it with real Qt widgets. The format is in README.md.

#include <compare>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace telmon::qt_interface {

struct QtVersion {
  int major = 5;
  int minor = 15;
  int patch = 2;
  auto operator<=>(const QtVersion&) const = default;
};

struct Widget {
  std::string id;         // the element's node name in every projection
  std::string className;  // the Qt class: QWidget, QFrame, QPlainTextEdit...
  std::string name;       // the accessible name (a QGroupBox's title, a button's text)
  bool readOnly = false;
  double width = 0;
  double height = 0;
  std::string text;
  std::vector<Widget> widgets;
};

struct MenuItem {
  std::string title;
  std::optional<std::string> opens;  // the window that choosing the item opens
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
};

struct Window {
  std::string id;
  std::string className;  // QMainWindow or QWidget
  std::string title;
  std::optional<std::string> owner;  // a window with a parent widget: Qt's transient parent
  bool open = true;
  double width = 0;
  double height = 0;
  std::vector<Menu> menuBar;
  std::vector<Widget> widgets;
};

// What a launch on this interface must end with.
struct Expectation {
  enum class Outcome { Launch, PluginWindow, Sentence };
  Outcome outcome = Outcome::Launch;
  std::string commandLine;  // Launch: the widget that receives the command
  std::string window;       // PluginWindow: the window raised
  std::string sentence;     // Sentence: the alert's sentence
  std::string why;          // a platform's own verdict: why it differs
};

struct Interface {
  std::string description;
  QtVersion qt;
  std::vector<Window> windows;
  Expectation expect;
  // "linux", "windows": where a system's verdict differs on purpose.
  std::map<std::string, Expectation> platformExpect;
};

class BadDescription : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a description; "extends" names a file (relative to this one) whose
// windows come first. Throws BadDescription naming the file and the problem.
Interface loadInterface(const std::filesystem::path& file);

// The verdict a system must reach: its own where the description gives one.
const Expectation& expectationFor(const Interface& description, std::string_view platform);

// The window with this id, or null.
const Window* findWindow(const Interface& description, std::string_view id);

}  // namespace telmon::qt_interface
