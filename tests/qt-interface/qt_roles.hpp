#pragma once
// The accessible role Qt's widgets give each class this description uses
// (Qt's QAccessible::Role), and the text widgets' multi-line state: what
// every bridge starts from. Qt's qtbase, src/widgets/accessible/
// qaccessiblewidgetfactory.cpp (which interface a class gets),
// qaccessiblewidget.cpp (a plain widget is a Client), complexwidgets.cpp
// (scroll areas), qaccessiblewidgets.cpp (text edits: multiLine set on every
// QAccessibleTextWidget), simplewidgets.cpp (line edits, labels, buttons,
// group boxes).

#include <string_view>

namespace telmon::qt_interface {

enum class QtRole {
  Window,        // a top-level widget (QAccessibleWidget: Window when isWindow())
  Client,        // a plain QWidget, a QScrollArea
  Border,        // a QFrame
  Splitter,      // a QSplitter
  Grouping,      // a QGroupBox
  ToolBar,       // a QToolBar
  EditableText,  // QPlainTextEdit, QTextEdit, QLineEdit
  StaticText,    // a QLabel
  PushButton,    // a QPushButton
  MenuBar,
  MenuItem,
  PopupMenu,
};

// The role of a widget of this class; an unknown class throws
// std::invalid_argument (a description names only classes this table knows).
QtRole roleOf(std::string_view className);

// Whether Qt marks the widget multi-line: QPlainTextEdit and QTextEdit are,
// a QLineEdit is not.
bool isMultiLine(std::string_view className);

// The class names a description may use, for its loader.
bool isKnownClass(std::string_view className);

}  // namespace telmon::qt_interface
