#pragma once
// The stand-in Resolve as a whole: its windows, its Console's interpreter, its
// log, and the decoy when a case asks for one.

#include <QString>
#include <QWidget>

#include <memory>
#include <string_view>
#include <vector>

#include "console_window.hpp"
#include "decoy_link.hpp"
#include "event_log.hpp"
#include "lua_console.hpp"
#include "main_window.hpp"
#include "menu_titles.hpp"
#include "options.hpp"

namespace telmon::stand_in {

class StandIn {
 public:
  StandIn(Options options, const QString& programDirectory);
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

 private:
  void consoleChosen();
  void showConsole();
  void commandLineChanged();
  void submit(const QString& text);
  void print(const QString& text);
  void openPluginWindow(std::string_view title);

  Options options_;
  const MenuTitles& titles_;
  EventLog log_;
  LuaConsole lua_;
  std::unique_ptr<DecoyLink> decoy_;
  MainWindow mainWindow_;
  std::unique_ptr<ConsoleWindow> console_;
  std::vector<std::unique_ptr<QWidget>> pluginWindows_;
};

}  // namespace telmon::stand_in
