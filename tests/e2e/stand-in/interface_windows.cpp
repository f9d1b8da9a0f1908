/*
 * Builds a description's windows from real Qt widgets, each on first request, and reports what
 * happens in them through hooks. window() looks in made_ and otherwise runs make(), which gets the
 * owner first, then builds the widget tree by recursion through makeWidget(), then the menu bar.
 * Editors met on the way go into editors_, which the shared event filter and the text-change
 * callbacks search to tell the hooks which editor is meant. Lookups such as menuOpening()
 * therefore cover only windows already made.
 */
#include "interface_windows.hpp"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace telmon::stand_in {
namespace {

// Watches the editors it is installed on: the keyboard focus coming in, and
// Return (or Enter) without Shift.
class EditorFilter : public QObject {
 public:
  // Keeps references, not copies, so that editors added after the filter was made are found too;
  // both objects must outlive it.
  EditorFilter(const std::vector<Editor>& editors, const InterfaceWindows::Hooks& hooks)
      : editors_(editors), hooks_(hooks) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto editor = std::ranges::find_if(editors_, [watched](const Editor& e) { return &e.widget() == watched; });
    if (editor == editors_.end()) return false;
    if (event->type() == QEvent::FocusIn) {
      hooks_.focused(*editor);
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      // True from the hook stops the event here, so the editor never sees the key and inserts no
      // line break; false lets it through. With Shift held the hook is not asked and the editor
      // handles the key itself.
      if (isReturn && (key->modifiers() & Qt::ShiftModifier) == 0) return hooks_.returnPressed(*editor);
    }
    return false;
  }

 private:
  const std::vector<Editor>& editors_;
  const InterfaceWindows::Hooks& hooks_;
};

// A leaf's described height is kept, so that the heights order as described
// whatever the layout gives; widths follow the layout.
void applySize(QWidget& widget, const QSize& size) {
  if (size.isValid()) widget.setFixedHeight(size.height());
}

// Passing the container to the constructor installs the layout and makes the container its owner.
// Zero margins keep nested containers from adding a border at each level.
QVBoxLayout* columnOf(QWidget& container) {
  auto* layout = new QVBoxLayout(&container);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

}  // namespace

// The watcher gets the members editors_ and hooks_, not the parameter `hooks`, which is moved from
// and ends with the constructor. Both members are declared before watcher_, so they exist when it
// is made.
InterfaceWindows::InterfaceWindows(InterfaceDescription description, Titles titles, Hooks hooks)
    : description_(std::move(description)),
      titles_(titles),
      hooks_(std::move(hooks)),
      watcher_(std::make_unique<EditorFilter>(editors_, hooks_)) {}

// Owned windows go with their owners; top-level ones last made first.
InterfaceWindows::~InterfaceWindows() {
  while (!topLevels_.empty()) topLevels_.pop_back();
}

QWidget& InterfaceWindows::window(const QString& id) {
  if (const auto found = made_.find(id); found != made_.end()) return *found->second;
  const auto described = std::ranges::find_if(description_.windows, [&id](const auto& w) { return w.id == id; });
  if (described == description_.windows.end()) throw DescriptionError("no window " + id.toStdString());
  return *make(*described);
}

QWidget* InterfaceWindows::make(const WindowDescription& described) {
  // Goes back through window(), so a chain of owners is made from the top down and an owner
  // already made is reused.
  QWidget* owner = described.owner.isEmpty() ? nullptr : &window(described.owner);
  QWidget* made = nullptr;
  if (described.className == QLatin1String("QMainWindow")) {
    auto* mainWindow = new QMainWindow(owner, Qt::Window);
    if (described.widgets.size() == 1) {
      mainWindow->setCentralWidget(makeWidget(described.widgets.front(), described.id));
    } else if (!described.widgets.empty()) {
      // A main window holds one central widget, so several are stacked in a plain one. A single
      // widget becomes the central one itself, with no extra layer in the tree.
      auto* central = new QWidget;
      QVBoxLayout* layout = columnOf(*central);
      for (const WidgetDescription& widget : described.widgets) layout->addWidget(makeWidget(widget, described.id));
      mainWindow->setCentralWidget(central);
    }
    made = mainWindow;
  } else {
    // Without Qt::Window a widget with a parent would be drawn inside its owner instead of being a
    // window of its own.
    made = new QWidget(owner, Qt::Window);
    auto* layout = new QVBoxLayout(made);
    for (const WidgetDescription& widget : described.widgets) layout->addWidget(makeWidget(widget, described.id));
  }
  made->setObjectName(described.id);
  made->setWindowTitle(titles_.shown(described.title));
  if (described.size.isValid()) made->resize(described.size);
  // Has to follow the branches above: for a plain QWidget the bar is attached to the layout made
  // there.
  addMenuBar(described, *made);
  // Qt deletes an owned window along with its parent, so only one without an owner is held by a
  // unique_ptr here.
  if (owner == nullptr) topLevels_.emplace_back(made);
  made_.emplace(described.id, made);
  return made;
}

void InterfaceWindows::addMenuBar(const WindowDescription& described, QWidget& made) {
  if (described.menuBar.empty()) return;
  auto* mainWindow = qobject_cast<QMainWindow*>(&made);
  QMenuBar* bar = mainWindow != nullptr ? mainWindow->menuBar() : new QMenuBar(&made);
  if (mainWindow == nullptr) made.layout()->setMenuBar(bar);
  for (const MenuDescription& menuDescription : described.menuBar) {
    QMenu* menu = bar->addMenu(titles_.menuText(menuDescription.title));
    const QString& title = menuDescription.title;
    // The title is captured by value and is the description's wording, not the text the menu
    // shows. With `made` as the context, the connection ends with the window.
    QObject::connect(menu, &QMenu::aboutToShow, &made, [this, title] { hooks_.menuShown(title); });
    QObject::connect(menu, &QMenu::aboutToHide, &made, [this, title] { hooks_.menuHidden(title); });
    for (const MenuItemDescription& item : menuDescription.items) {
      QAction* action = menu->addAction(titles_.menuText(item.title));
      if (item.opens.isEmpty()) continue;
      // emplace keeps an existing entry: when two items open the same window, menuOpening() gives
      // the menu of the one added first.
      menusOpening_.emplace(item.opens, MenuPlace{bar, menu});
      QObject::connect(action, &QAction::triggered, &made, [this, opens = item.opens] { hooks_.itemChosen(opens); });
    }
  }
}

std::optional<InterfaceWindows::MenuPlace> InterfaceWindows::menuOpening(const QString& windowId) const {
  const auto found = menusOpening_.find(windowId);
  return found != menusOpening_.end() ? std::optional(found->second) : std::nullopt;
}

// Makes one widget without a parent; the layout, splitter, tool bar or window the caller adds it
// to takes ownership. Splitters and tool bars take their children directly, the other containers
// through `children`, which stays null for editors, labels and buttons. A class not named here
// becomes a plain QWidget.
QWidget* InterfaceWindows::makeWidget(const WidgetDescription& described, const QString& windowId) {
  QWidget* made = nullptr;
  QVBoxLayout* children = nullptr;  // where the widget's own widgets go, when a layout holds them
  const QString& kind = described.className;
  if (kind == QLatin1String("QPlainTextEdit") || kind == QLatin1String("QTextEdit") || kind == QLatin1String("QLineEdit")) {
    QWidget* editorWidget = nullptr;
    if (kind == QLatin1String("QPlainTextEdit")) {
      auto* editor = new QPlainTextEdit;
      editor->setReadOnly(described.readOnly);
      editorWidget = editor;
    } else if (kind == QLatin1String("QTextEdit")) {
      auto* editor = new QTextEdit;
      editor->setReadOnly(described.readOnly);
      editor->setAcceptRichText(false);
      editorWidget = editor;
    } else {
      auto* editor = new QLineEdit;
      editor->setReadOnly(described.readOnly);
      editorWidget = editor;
    }
    editors_.emplace_back(described.id, windowId, editorWidget);
    // Set before watch(), so that the described text does not reach the hooks as a change.
    editors_.back().setText(described.text);
    watch(editors_.back());
    made = editorWidget;
  } else if (kind == QLatin1String("QLabel")) {
    made = new QLabel(described.name);
  } else if (kind == QLatin1String("QPushButton")) {
    made = new QPushButton(described.name);
  } else if (kind == QLatin1String("QSplitter")) {
    auto* splitter = new QSplitter(Qt::Vertical);
    for (const WidgetDescription& child : described.widgets) splitter->addWidget(makeWidget(child, windowId));
    made = splitter;
  } else if (kind == QLatin1String("QScrollArea")) {
    auto* area = new QScrollArea;
    auto* content = new QWidget;
    children = columnOf(*content);
    area->setWidget(content);
    // Lets the content widget follow the area's size, so the children added to its layout below
    // fill the width there is.
    area->setWidgetResizable(true);
    made = area;
  } else if (kind == QLatin1String("QToolBar")) {
    auto* bar = new QToolBar(described.name);  // Qt names a tool bar by its window title
    bar->setOrientation(Qt::Vertical);
    for (const WidgetDescription& child : described.widgets) bar->addWidget(makeWidget(child, windowId));
    made = bar;
  } else if (kind == QLatin1String("QGroupBox")) {
    made = new QGroupBox(described.name);
    children = new QVBoxLayout(made);
  } else if (kind == QLatin1String("QFrame")) {
    made = new QFrame;
    children = columnOf(*made);
  } else {
    made = new QWidget;
    children = columnOf(*made);
  }
  if (children != nullptr) {
    // Depth first, so within a window editors_ keeps the description's order. StandIn relies on
    // it: it takes the first matching editor as a window's command line or output.
    for (const WidgetDescription& child : described.widgets) children->addWidget(makeWidget(child, windowId));
  }
  if (!described.id.isEmpty()) made->setObjectName(described.id);
  if (described.widgets.empty()) applySize(*made, described.size);
  return made;
}

void InterfaceWindows::watch(const Editor& editor) {
  editor.widget().installEventFilter(watcher_.get());
  // Captures the id, not the reference: editors_ may move its elements when it grows, which would
  // leave a reference dangling. The editor is looked up again at each change.
  editor.onTextChanged(watcher_.get(), [this, id = editor.id()] {
    const auto found = std::ranges::find_if(editors_, [&id](const Editor& e) { return e.id() == id; });
    if (found != editors_.end()) hooks_.textChanged(*found);
  });
}

}  // namespace telmon::stand_in
