// Each rule names the file of Qt's qtbase it follows (5.15 and 6.x alike
// unless said): src/plugins/platforms/cocoa/qcocoaaccessibility.mm (roles,
// the ignored roles), qcocoaaccessibilityelement.mm (attributes, what is
// settable), qnsview_accessibility.mm (a window's content), qcocoamenubar.mm
// (the native menu bar).

#include "macos_projection.hpp"

#include <string>
#include <utility>
#include <vector>

#include "qt_roles.hpp"

namespace telmon::qt_interface {

using simulated::Desktop;
using simulated::ElementId;
using simulated::Node;
using simulated::ProgrammedRead;
using simulated::SizeValue;
using simulated::Value;

namespace {

constexpr platform::ProcessId kResolvePid = 4242;
constexpr const char* kHome = "/Users/editor";
constexpr const char* kScript =
    "/Users/editor/Library/Application Support/Blackmagic Design/DaVinci Resolve/Fusion/Scripts/Utility/"
    "Telmon Captions.lua";
// The answer to a write of an attribute the element does not let be set
// (Qt's isAttributeSettable says no, qcocoaaccessibilityelement.mm); which
// code AppKit then gives is AppKit's, not settled by Qt's source: a failure.
constexpr platform::ResultCode kAttributeUnsupported = -25205;

ProgrammedRead read(Value value) { return {platform::kSuccess, std::move(value)}; }

// Roles Qt keeps out of the tree, their children standing in their place
// (shouldBeIgnored: Border, Application, ToolBar, Pane, Client; a Window is
// AppKit's own element, "We use the system-provided window elements").
bool isIgnored(QtRole role) {
  switch (role) {
    case QtRole::Border:
    case QtRole::Client:
    case QtRole::ToolBar:
    case QtRole::Window:
      return true;
    default:
      return false;
  }
}

// The AX role of an element Qt shows (the role table of
// qcocoaaccessibility.mm): EditableText is AXTextField, AXTextArea when its
// state says multiLine; a splitter stays an AXSplitGroup, a group box and
// every role without an entry an AXGroup.
std::string axRole(const Widget& widget) {
  switch (roleOf(widget.className)) {
    case QtRole::EditableText: return isMultiLine(widget.className) ? "AXTextArea" : "AXTextField";
    case QtRole::StaticText: return "AXStaticText";
    case QtRole::PushButton: return "AXButton";
    case QtRole::Splitter: return "AXSplitGroup";
    default: return "AXGroup";
  }
}

class Projection {
 public:
  explicit Projection(Desktop& desktop) : desktop_(desktop) {}

  // The node names of what `widgets` show as children, ignored roles
  // replaced by what they show. A QScrollArea is a Client, and so are its
  // viewport and content widget (complexwidgets.cpp): all three looked through.
  std::vector<std::string> shown(const std::vector<Widget>& widgets, const std::string& parentName) {
    std::vector<std::string> names;
    for (std::size_t index = 0; index < widgets.size(); ++index) {
      const Widget& widget = widgets[index];
      const std::string name = widget.id.empty() ? parentName + "/" + std::to_string(index) : widget.id;
      if (isIgnored(roleOf(widget.className))) {
        for (std::string& child : shown(widget.widgets, name)) names.push_back(std::move(child));
        continue;
      }
      element(widget, name);
      names.push_back(name);
    }
    return names;
  }

 private:
  void element(const Widget& widget, const std::string& name) {
    Node& node = desktop_.nodes[name];
    node.attributes["AXRole"] = read(Value{axRole(widget)});
    if (!widget.name.empty()) node.attributes["AXTitle"] = read(Value{widget.name});
    node.attributes["AXSize"] = read(Value{SizeValue{widget.width, widget.height}});
    if (roleOf(widget.className) == QtRole::EditableText) {
      node.attributes["AXValue"] = read(Value{widget.text});
      // Value is settable only on an editable text (isAttributeSettable);
      // a read-only editor keeps its text and the write is refused.
      if (widget.readOnly) node.writes["AXValue"] = kAttributeUnsupported;
    }
    node.children = shown(widget.widgets, name);
  }

  Desktop& desktop_;
};

// AppKit's main menu from a QMenuBar (qcocoamenubar.mm): the application's
// own menu first, then one menu-bar item per menu, each holding one AXMenu
// of its items.
void menuBar(Desktop& desktop, const Window& window) {
  Node& bar = desktop.nodes["menu-bar"];
  bar.attributes["AXRole"] = read(Value{std::string("AXMenuBar")});
  bar.children = {"apple-item"};
  desktop.nodes["apple-item"].attributes["AXTitle"] = read(Value{std::string("Apple")});
  desktop.nodes["apple-item"].attributes["AXRole"] = read(Value{std::string("AXMenuBarItem")});
  for (const Menu& menu : window.menuBar) {
    const std::string item = window.id + "/" + menu.title;
    bar.children.push_back(item);
    desktop.nodes[item].attributes["AXTitle"] = read(Value{menu.title});
    desktop.nodes[item].attributes["AXRole"] = read(Value{std::string("AXMenuBarItem")});
    desktop.nodes[item].children = {item + "/menu"};
    Node& popup = desktop.nodes[item + "/menu"];
    popup.attributes["AXRole"] = read(Value{std::string("AXMenu")});
    for (const MenuItem& entry : menu.items) {
      const std::string name = item + "/" + entry.title;
      popup.children.push_back(name);
      desktop.nodes[name].attributes["AXTitle"] = read(Value{entry.title});
      desktop.nodes[name].attributes["AXRole"] = read(Value{std::string("AXMenuItem")});
      // Choosing the item triggers its QAction, which shows the window.
      if (entry.opens) desktop.reactions.push_back({.source = name, .target = *entry.opens});
    }
  }
}

}  // namespace

Desktop macosDesktop(const Interface& description) {
  Desktop desktop;
  desktop.homeDirectory = kHome;
  desktop.existingPaths = {kScript};
  desktop.runningApplications = {{"com.blackmagic-design.DaVinciResolve",
                                  "file:///Applications/DaVinci%20Resolve/DaVinci%20Resolve.app/", kResolvePid,
                                  "resolve"}};
  Projection projection(desktop);
  for (const Window& window : description.windows) {
    // Every window of the application is in AXWindows, a transient one too
    // (Qt makes each widget window an NSWindow of the application; whether
    // AppKit leaves a child window out of the list is not in Qt's source:
    // taken as listed).
    desktop.nodes["resolve"].windows.push_back(window.id);
    {
      Node& node = desktop.nodes[window.id];
      node.hidden = !window.open;
      node.attributes["AXRole"] = read(Value{std::string("AXWindow")});
      node.attributes["AXTitle"] = read(Value{window.title});
      node.attributes["AXSize"] = read(Value{SizeValue{window.width, window.height}});
    }
    // AppKit's window buttons, then the view's content: the window's own
    // element is ignored and its only child's unignored children shown
    // (NSAccessibilityUnignoredChildrenForOnlyChild, qnsview_accessibility.mm).
    std::vector<std::string> children;
    for (const char* button : {"close", "minimize", "zoom"}) {
      const std::string name = window.id + "/" + button;
      desktop.nodes[name].attributes["AXRole"] = read(Value{std::string("AXButton")});
      children.push_back(name);
    }
    for (std::string& child : projection.shown(window.widgets, window.id)) children.push_back(std::move(child));
    desktop.nodes[window.id].children = std::move(children);
    // The key window's menu bar is the application's: the first window that has one.
    if (!window.menuBar.empty() && !desktop.nodes["resolve"].menuBar) {
      desktop.nodes["resolve"].menuBar = "menu-bar";
      menuBar(desktop, window);
    }
  }
  return desktop;
}

}  // namespace telmon::qt_interface
