#include "qt_roles.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace telmon::qt_interface {

namespace {

// qaccessiblewidgetfactory.cpp picks the interface by class name; the roles
// are the ones those interfaces are made with (5.15 and 6.x alike):
//   QWidget       QAccessibleWidget, Client (qaccessiblewidget.cpp: the default role)
//   QMainWindow   QAccessibleMainWindow, Window
//   QFrame        QAccessibleWidget(widget, Border)
//   QScrollArea   QAccessibleScrollArea: QAccessibleAbstractScrollArea, Client (complexwidgets.cpp)
//   QSplitter     QAccessibleWidget(widget, Splitter)
//   QGroupBox     QAccessibleGroupBox, Grouping (simplewidgets.cpp)
//   QToolBar      QAccessibleWidget(widget, ToolBar)
//   QPlainTextEdit, QTextEdit  QAccessiblePlainTextEdit / QAccessibleTextEdit: EditableText
//   QLineEdit     QAccessibleLineEdit: EditableText (simplewidgets.cpp)
//   QLabel        QAccessibleDisplay: StaticText
//   QPushButton   QAccessibleButton: PushButton
constexpr std::array<std::pair<std::string_view, QtRole>, 12> kClassRoles{{
    {"QWidget", QtRole::Client},
    {"QMainWindow", QtRole::Window},
    {"QFrame", QtRole::Border},
    {"QScrollArea", QtRole::Client},
    {"QSplitter", QtRole::Splitter},
    {"QGroupBox", QtRole::Grouping},
    {"QToolBar", QtRole::ToolBar},
    {"QPlainTextEdit", QtRole::EditableText},
    {"QTextEdit", QtRole::EditableText},
    {"QLineEdit", QtRole::EditableText},
    {"QLabel", QtRole::StaticText},
    {"QPushButton", QtRole::PushButton},
}};

}  // namespace

bool isKnownClass(std::string_view className) {
  for (const auto& [name, role] : kClassRoles) {
    if (name == className) return true;
  }
  return false;
}

QtRole roleOf(std::string_view className) {
  for (const auto& [name, role] : kClassRoles) {
    if (name == className) return role;
  }
  throw std::invalid_argument("no Qt role known for class " + std::string(className));
}

// QAccessibleTextWidget sets multiLine in its state for QTextEdit and
// QPlainTextEdit (qaccessiblewidgets.cpp, QAccessibleTextWidget::state);
// QAccessibleLineEdit never does (simplewidgets.cpp).
bool isMultiLine(std::string_view className) { return className == "QPlainTextEdit" || className == "QTextEdit"; }

}  // namespace telmon::qt_interface
