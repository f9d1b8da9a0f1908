#pragma once
// The described windows built with real Qt widgets: each window's class,
// title, size and owner (its parent widget, so that Qt makes it a transient
// window of that one), its menu bar, and its widgets with their classes,
// names, texts, read-only states and heights, object names = ids. A window
// is made when it is first shown. The editors are watched: their keyboard
// focus, Return in them and changes of their text go to the hooks.

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "editor.hpp"
#include "interface_description.hpp"
#include "titles.hpp"

namespace telmon::stand_in {

class InterfaceWindows {
 public:
  struct Hooks {
    std::function<void(const QString& windowId)> itemChosen;  // an item that opens that window
    std::function<void(const Editor&)> focused;
    std::function<bool(const Editor&)> returnPressed;  // true: the key was taken
    std::function<void(const Editor&)> textChanged;
    std::function<void(const QString& menuTitle)> menuShown;  // the description's title
    std::function<void(const QString& menuTitle)> menuHidden;
  };

  // A menu of a menu bar, with the bar that opens it.
  struct MenuPlace {
    QMenuBar* bar = nullptr;
    QMenu* menu = nullptr;
  };

  InterfaceWindows(InterfaceDescription description, Titles titles, Hooks hooks);
  ~InterfaceWindows();
  InterfaceWindows(const InterfaceWindows&) = delete;
  InterfaceWindows& operator=(const InterfaceWindows&) = delete;

  const InterfaceDescription& description() const { return description_; }
  // The window, made with its owner first when it was not yet; throws
  // DescriptionError for an id that names no window.
  QWidget& window(const QString& id);
  bool isMade(const QString& id) const { return made_.count(id) != 0; }
  // The editors of the windows made so far, in the description's order.
  const std::vector<Editor>& editors() const { return editors_; }
  // The menu holding an item that opens the window of this id, among the
  // windows made so far; empty when none does.
  std::optional<MenuPlace> menuOpening(const QString& windowId) const;

 private:
  QWidget* make(const WindowDescription& window);
  QWidget* makeWidget(const WidgetDescription& widget, const QString& windowId);
  void addMenuBar(const WindowDescription& window, QWidget& made);
  void watch(const Editor& editor);

  // Declared in the order that ends the windows first, then what they call.
  InterfaceDescription description_;
  Titles titles_;
  Hooks hooks_;
  std::vector<Editor> editors_;
  std::unique_ptr<QObject> watcher_;  // the editors' event filter
  std::map<QString, QWidget*> made_;
  std::map<QString, MenuPlace> menusOpening_;  // by the id of the window an item opens
  // Windows without an owner; an owned one goes with its owner.
  std::vector<std::unique_ptr<QWidget>> topLevels_;
};

}  // namespace telmon::stand_in
