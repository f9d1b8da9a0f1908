#include "platform/windows/uia/role_mapping.hpp"

#include <uiautomationclient.h>

namespace telmon::platform::windows_desktop {

namespace {

// Qt gives QPlainTextEdit, QTextEdit and QLineEdit alike the accessible role
// EditableText (src/widgets/accessible/qaccessiblewidgets.cpp,
// simplewidgets.cpp), which its bridge reports as Edit (qwindowsuiautils.cpp,
// roleToControlTypeId), or as Text while an input method is configured
// (qwindowsuiamainprovider.cpp, GetPropertyValue of ControlType). UI
// Automation has no multi-line property, so the widget's class (Qt reports
// the widget's metaObject()->className() as ClassName) decides:
// Qt's multi-line editors are text areas, its line edit a text field.
enum class TextKind { MultiLine, SingleLine, Unknown };

TextKind textKindOfClass(std::wstring_view className) {
  if (className == L"QPlainTextEdit" || className == L"QTextEdit") return TextKind::MultiLine;
  if (className == L"QLineEdit") return TextKind::SingleLine;
  return TextKind::Unknown;
}

}  // namespace

std::string launcherRole(int controlType, Place place, std::wstring_view className) {
  switch (controlType) {
    case UIA_WindowControlTypeId: return "AXWindow";
    case UIA_MenuBarControlTypeId: return "AXMenuBar";
    case UIA_MenuItemControlTypeId: return place == Place::MenuBarItem ? "AXMenuBarItem" : "AXMenuItem";
    case UIA_MenuControlTypeId: return "AXMenu";
    case UIA_DocumentControlTypeId: return "AXTextArea";
    // An editor of a class that is not one of Qt's own (a program's
    // subclass, whose name Qt reports instead) counts as a text area: see
    // the top of ../windows_platform.cpp.
    case UIA_EditControlTypeId:
      return textKindOfClass(className) == TextKind::SingleLine ? "AXTextField" : "AXTextArea";
    case UIA_TextControlTypeId:
      switch (textKindOfClass(className)) {
        case TextKind::MultiLine: return "AXTextArea";
        case TextKind::SingleLine: return "AXTextField";
        case TextKind::Unknown: return "AXStaticText";
      }
      return "AXStaticText";
    case UIA_ButtonControlTypeId: return "AXButton";
    case UIA_GroupControlTypeId: return "AXGroup";
    case UIA_PaneControlTypeId: return "AXGroup";
    case UIA_ToolBarControlTypeId: return "AXToolbar";
    case UIA_ListControlTypeId: return "AXList";
    case UIA_ScrollBarControlTypeId: return "AXScrollBar";
    default: return "uia:" + std::to_string(controlType);
  }
}

bool needsClassName(int controlType) {
  return controlType == UIA_EditControlTypeId || controlType == UIA_TextControlTypeId;
}

// Qt's bridge reports a plain QWidget and a QScrollArea (role Client) as
// Group, a QFrame (Border) and a QSplitter (Splitter) as Custom, Pane as Pane,
// a QToolBar as ToolBar, a QGroupBox (Grouping) as Group named by its title
// (qwindowsuiautils.cpp, roleToControlTypeId; qaccessiblewidget.cpp,
// complexwidgets.cpp, simplewidgets.cpp for the roles). Qt's macOS bridge hides
// Client, Pane, Border and ToolBar (qcocoaaccessibility.mm, shouldBeIgnored);
// UI Automation cannot tell a splitter (Custom) from a frame (Custom), nor a
// plain widget (Group) from an untitled group box (Group): the name decides.
bool isLookedThrough(int controlType, std::wstring_view name) {
  switch (controlType) {
    case UIA_GroupControlTypeId:
    case UIA_CustomControlTypeId:
    case UIA_PaneControlTypeId:
    case UIA_ToolBarControlTypeId: return name.empty();
    default: return false;
  }
}

}  // namespace telmon::platform::windows_desktop
