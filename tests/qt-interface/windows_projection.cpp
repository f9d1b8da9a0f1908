// Each rule names the file of Qt's qtbase it follows (5.15 and 6.x alike
// unless said), under src/plugins/platforms/windows/: qwindowswindow.cpp (a
// window with a parent widget gets an owner window), and in uiautomation/
// qwindowsuiautils.cpp (control types from roles: roleToControlTypeId),
// qwindowsuiamainprovider.cpp (a top-level widget's control type, the
// properties, which patterns an element offers, the tree: Navigate skips
// invisible children), qwindowsuiavalueprovider.cpp (IsReadOnly, SetValue)
// and qwindowsuiaexpandcollapseprovider.cpp; the roles of the widgets come
// from qt_roles.hpp (src/widgets/accessible/). Where UI Automation itself
// decides (where an owned window is placed), the rule says so.

#include "windows_projection.hpp"

#include <string>
#include <utility>
#include <vector>

#include "automation/command_text.hpp"
#include "platform/windows/windows_facts.hpp"
#include "qt_roles.hpp"
#include "uia_facts.hpp"

namespace telmon::qt_interface {

namespace uia_facts = windows_model::uia_facts;
using simulated::Desktop;
using simulated::Node;
using simulated::ProgrammedRead;
using simulated::SizeValue;
using simulated::Value;

namespace {

constexpr platform::ProcessId kResolvePid = 4242;
constexpr const char* kRoamingFolder = "C:\\Users\\editor\\AppData\\Roaming";
constexpr const char* kApplication = "resolve";

// ExpandCollapse on a menu item holding a submenu came with Qt 5.14.2
// (qwindowsuiamainprovider.cpp, GetPatternProvider; qtbase a82f9f1a1d).
constexpr QtVersion kExpandCollapseSince{5, 14, 2};

ProgrammedRead read(Value value) { return {platform::kSuccess, std::move(value)}; }

// The control type Qt's bridge reports for a widget's role
// (qwindowsuiautils.cpp, roleToControlTypeId): Client → Group (a plain
// QWidget, a QScrollArea), Border → Custom (a QFrame), Splitter → Custom,
// Grouping → Group, ToolBar → ToolBar, EditableText → Edit (never Document;
// Text while an input method is configured, which these desktops do not
// have), StaticText → Text, PushButton → Button; a top-level widget is a
// Window whatever its role (qwindowsuiamainprovider.cpp, GetPropertyValue).
std::string controlTypeOf(QtRole role) {
  switch (role) {
    case QtRole::Window: return "Window";
    case QtRole::Client: return "Group";
    case QtRole::Border: return "Custom";
    case QtRole::Splitter: return "Custom";
    case QtRole::Grouping: return "Group";
    case QtRole::ToolBar: return "ToolBar";
    case QtRole::EditableText: return "Edit";
    case QtRole::StaticText: return "Text";
    case QtRole::PushButton: return "Button";
    case QtRole::MenuBar: return "MenuBar";
    case QtRole::MenuItem: return "MenuItem";
    case QtRole::PopupMenu: return "Menu";
  }
  return "Custom";
}

class Projection {
 public:
  explicit Projection(Desktop& desktop) : desktop_(desktop) {}

  // An element of Qt's tree: its control type, Name (the accessible name:
  // a group box's title, a label's or a button's text; "" for the others),
  // ClassName (the QObject's metaObject()->className()), the bounding
  // rectangle's size. Patterns (GetPatternProvider): Value on every element
  // but a Text one, Invoke on every element with an action interface (every
  // QAccessibleWidget has one, and every menu item).
  Node& element(const std::string& name, const std::string& controlType, const std::string& title,
                const std::string& className, double width, double height) {
    Node& node = desktop_.nodes[name];
    node.attributes["AXRole"] = read(Value{controlType});
    node.attributes["AXTitle"] = read(Value{title});
    node.attributes["AXSize"] = read(Value{SizeValue{width, height}});
    node.attributes[std::string(uia_facts::kClassName)] = read(Value{className});
    node.attributes[std::string(uia_facts::kValue)] = read(Value{controlType != "Text"});
    node.attributes[std::string(uia_facts::kInvoke)] = read(Value{true});
    if (controlType != "Text") node.attributes["AXValue"] = read(Value{std::string()});
    return node;
  }

  // The elements `widgets` make, in order (Navigate lists a widget's
  // accessible children: its child widgets), each a container as well as a
  // control: Qt's bridge looks through nothing.
  std::vector<std::string> widgets(const std::vector<Widget>& widgets, const std::string& parentName) {
    std::vector<std::string> names;
    for (std::size_t index = 0; index < widgets.size(); ++index) {
      const Widget& widget = widgets[index];
      const std::string name = widget.id.empty() ? parentName + "/" + std::to_string(index) : widget.id;
      const QtRole role = roleOf(widget.className);
      // A QSplitter's handle sits before each of its widgets; the first
      // one's is hidden (qsplitter.cpp), and Navigate skips what is hidden.
      // A handle is QAccessibleWidget(Grip) (qaccessiblewidgetfactory.cpp),
      // a Thumb (roleToControlTypeId).
      if (parentIsSplitter_ && index > 0) {
        const std::string handle = parentName + "/handle" + std::to_string(index);
        element(handle, "Thumb", "", "QSplitterHandle", widget.width, 5);
        names.push_back(handle);
      }
      Node& node = element(name, controlTypeOf(role), widget.name, widget.className, widget.width, widget.height);
      if (role == QtRole::EditableText) {
        node.attributes["AXValue"] = read(Value{widget.text});
        // IsReadOnly is the widget's state().readOnly (qwindowsuiavalueprovider.cpp).
        node.attributes[std::string(uia_facts::kIsReadOnly)] = read(Value{widget.readOnly});
      }
      const bool wasSplitter = std::exchange(parentIsSplitter_, role == QtRole::Splitter);
      std::vector<std::string> children;
      if (widget.className == "QScrollArea") {
        // A scroll area's accessible children are its viewport (a plain
        // QWidget), then its visible scroll bars' containers
        // (complexwidgets.cpp, accessibleChildren; the content fits: none);
        // the content widget is the viewport's child, the widgets the
        // content widget's.
        const std::string viewport = name + "/viewport";
        const std::string content = name + "/content";
        element(viewport, "Group", "", "QWidget", widget.width, widget.height).children = {content};
        element(content, "Group", "", "QWidget", widget.width, widget.height).children =
            this->widgets(widget.widgets, content);
        children = {viewport};
      } else {
        children = this->widgets(widget.widgets, name);
      }
      parentIsSplitter_ = wasSplitter;
      desktop_.nodes[name].children = std::move(children);
      names.push_back(name);
    }
    return names;
  }

  // A QMenuBar (role MenuBar → MenuBar) and its items: each menu's item a
  // MenuItem named by its text without the mnemonic (qaccessiblemenu.cpp),
  // of class QAction (the item's object); its one child the menu (PopupMenu →
  // Menu, class QMenu), which Navigate lists only while it is open
  // (invisible children are skipped); ExpandCollapse on the item from Qt
  // 5.14.2 (GetPatternProvider: a MenuItem whose child 0 is a PopupMenu),
  // whose Expand shows the menu (qwindowsuiaexpandcollapseprovider.cpp:
  // doAction(ShowMenu)); Invoke on every item, which triggers the item's
  // action (QAction::trigger) and, on a submenu's item, opens nothing. The
  // menu stays shown after one of its items is invoked, until the item is
  // collapsed (the model's ExpandCollapse pattern, uia_model.cpp).
  std::string menuBar(const Window& window, const QtVersion& qt) {
    const std::string bar = window.id + "/menu-bar";
    element(bar, "MenuBar", "", "QMenuBar", window.width, 22);
    for (const Menu& menu : window.menuBar) {
      const std::string item = window.id + "/" + menu.title;
      const std::string popup = item + "/menu";
      Node& itemNode = element(item, "MenuItem", menu.title, "QAction", 60, 22);
      itemNode.attributes[std::string(uia_facts::kSubmenu)] = read(Value{true});
      itemNode.attributes[std::string(uia_facts::kExpandCollapse)] = read(Value{qt >= kExpandCollapseSince});
      itemNode.children = {popup};
      desktop_.nodes[bar].children.push_back(item);
      Node& popupNode = element(popup, "Menu", "", "QMenu", 200, 22.0 * static_cast<double>(menu.items.size()));
      popupNode.hidden = true;
      desktop_.reactions.push_back({.source = item, .target = popup});
      for (const MenuItem& entry : menu.items) {
        const std::string name = item + "/" + entry.title;
        element(name, "MenuItem", entry.title, "QAction", 200, 22);
        desktop_.nodes[popup].children.push_back(name);
        // Choosing the item triggers its QAction, which shows the window.
        if (entry.opens) desktop_.reactions.push_back({.source = name, .target = *entry.opens});
      }
    }
    return bar;
  }

 private:
  Desktop& desktop_;
  bool parentIsSplitter_ = false;
};

}  // namespace

Desktop windowsDesktop(const Interface& description) {
  Desktop desktop;
  desktop.homeDirectory = kRoamingFolder;
  desktop.existingPaths = {automation::scriptPath(kRoamingFolder, platform::windows_desktop::kScriptRelativePath, '\\')};
  // The executable's name; its "bundle URL" stands for its main window,
  // which the launcher brings forward.
  desktop.runningApplications = {
      {std::string(platform::windows_desktop::kResolveExecutableNames[0]), "window:main", kResolvePid, kApplication}};
  Projection projection(desktop);
  for (const Window& window : description.windows) {
    // Every top-level window of the process is in Win32's list of them,
    // an owned one too (EnumWindows lists owned windows).
    desktop.nodes[kApplication].windows.push_back(window.id);
    // A top-level widget is a Window (GetPropertyValue: its parent is the
    // application), named by its title, the application's name when it has
    // none.
    projection.element(window.id, "Window", window.title.empty() ? "DaVinci Resolve" : window.title, window.className,
                       window.width, window.height);
    desktop.nodes[window.id].hidden = !window.open;
    // A QMainWindow's QMenuBar is one of its child widgets (QMainWindow::setMenuBar).
    std::vector<std::string> children;
    if (!window.menuBar.empty()) {
      children.push_back(projection.menuBar(window, description.qt));
      // The model finds a menu bar through its application's element
      // (uia_model.cpp, FindFirst), and only under the window that holds it.
      if (!desktop.nodes[kApplication].menuBar) desktop.nodes[kApplication].menuBar = children.back();
    }
    for (std::string& child : projection.widgets(window.widgets, window.id)) children.push_back(std::move(child));
    desktop.nodes[window.id].children = std::move(children);
  }
  // A window with a parent widget has its parent's window as owner
  // (qwindowswindow.cpp: the transient parent becomes the owner HWND). UI
  // Automation, not Qt, places an owned window: under its owner, after the
  // owner's own children (as far as UI Automation's documented HWND proxy
  // behaviour goes; Qt's source does not settle it).
  for (const Window& window : description.windows) {
    if (window.owner) desktop.nodes[*window.owner].children.push_back(window.id);
  }
  return desktop;
}

}  // namespace telmon::qt_interface
