#pragma once
// Resolve's main window: a QMainWindow with Resolve's menu bar ("File",
// "Edit", "Workspace" holding "Scripts" and "Console", "Help").

#include <QMainWindow>

#include <functional>

#include "menu_titles.hpp"

namespace telmon::stand_in {

class MainWindow : public QMainWindow {
 public:
  MainWindow(const MenuTitles& titles, std::function<void()> onConsoleChosen);
};

}  // namespace telmon::stand_in
