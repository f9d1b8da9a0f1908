#pragma once
// A description of Resolve's interface as Qt widgets (tests/qt-interface/,
// README.md there has the format), read with Qt's own JSON classes: the
// windows, their menu bars and their widgets. What a launch must end with
// (`expect`) is for the tests, and is only checked for its keys here.

#include <QSize>
#include <QString>

#include <stdexcept>
#include <vector>

namespace telmon::stand_in {

struct WidgetDescription {
  QString id;
  QString className;  // QWidget, QFrame, QScrollArea, QSplitter, QGroupBox, QToolBar, the editors, QLabel, QPushButton
  QString name;       // a group box's title, a tool bar's window title, a label's or button's text
  bool readOnly = false;
  QSize size;  // invalid when not given
  QString text;
  std::vector<WidgetDescription> widgets;
};

struct MenuItemDescription {
  QString title;
  QString opens;  // the id of the window choosing it opens; empty: none
};

struct MenuDescription {
  QString title;
  std::vector<MenuItemDescription> items;
};

struct WindowDescription {
  QString id;
  QString className;  // QMainWindow or QWidget
  QString title;
  QString owner;  // the id of the window that is its parent widget; empty: none
  bool open = true;
  QSize size;
  std::vector<MenuDescription> menuBar;
  std::vector<WidgetDescription> widgets;
};

struct InterfaceDescription {
  std::vector<WindowDescription> windows;  // those of the file it extends first
};

class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the file and the one it extends; throws DescriptionError naming the
// file and what is wrong (unknown keys, wrong types, unknown classes, ids
// missing, repeated or named as owner or opened window without a window).
InterfaceDescription readInterfaceDescription(const QString& path);

bool isEditorClass(const QString& className);  // QPlainTextEdit, QTextEdit, QLineEdit

}  // namespace telmon::stand_in
