#pragma once
// The stand-in Resolve as a whole: its windows built from a description of
// Resolve's interface, the Console's interpreter, its log, and the decoy when
// a case asks for one.

#include <QDialog>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "decoy_link.hpp"
#include "editor.hpp"
#include "event_log.hpp"
#include "interface_windows.hpp"
#include "lua_console.hpp"
#include "options.hpp"

namespace telmon::stand_in {

// The window the Console options (--console-open, --console-delay, the
// command line's text...) are about: the description's window of this id.
inline constexpr const char* kConsoleId = "console";

class StandIn {
 public:
  StandIn(Options options, const QString& programDirectory, InterfaceDescription description);
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

 private:
  void itemChosen(const QString& windowId);
  void showWindow(const QString& windowId);
  void editorFocused(const Editor& editor);
  void textChanged(const Editor& editor);
  // The event happened: each fault keyed to it goes off, the first time only.
  void happened(Event event);
  void goOff(Fault fault);
  void holdMenuOpen();
  void reopenMenu();
  void openModalDialog();
  void closeConsole();
  void renameConsole();
  void focusElsewhere();
  void killSessionProcess(const char* variable, const char* what);
  bool returnPressed(const Editor& editor);
  void submit(const Editor& editor, const QString& text);
  void print(const QString& text);
  void openPluginWindow(std::string_view title);
  const Editor* outputOf(const QString& windowId) const;

  Options options_;
  EventLog log_;
  LuaConsole lua_;
  std::unique_ptr<DecoyLink> decoy_;
  bool settingUp_ = false;           // texts put in by the stand-in itself: no decoy
  std::optional<QString> printsTo_;  // the window whose output `print` writes to: the last submission's
  InterfaceWindows windows_;
  std::vector<std::unique_ptr<QWidget>> pluginWindows_;
  std::vector<FaultAt> faultsDone_;
  bool ready_ = false;  // events count from here: set up, nothing sets a fault off
  std::unique_ptr<QObject> menuHold_;  // keeps the Console's menu from closing (--menu-stays-open)
  std::unique_ptr<QDialog> modalDialog_;
};

}  // namespace telmon::stand_in
