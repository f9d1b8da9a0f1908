// The stand-in Resolve: a Qt 5 program with Resolve's menus, Console and
// LuaJIT, for the launcher's end-to-end tests. See tests/e2e/README.md.

#include <QApplication>

#include <exception>
#include <iostream>
#include <span>

#include "accessibility_switch.hpp"
#include "options.hpp"
#include "stand_in.hpp"

int main(int argc, char** argv) {
  using namespace telmon::stand_in;
  Options options;
  try {
    options = parseOptions(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  } catch (const OptionError& error) {
    std::cerr << "resolve: " << error.what() << '\n' << kUsage;
    return 2;
  }
  if (!options.accessibility) keepOffAccessibilityBus();
  try {
    QApplication application(argc, argv);
    StandIn standIn(std::move(options), QCoreApplication::applicationDirPath());
    return QApplication::exec();
  } catch (const std::exception& error) {
    std::cerr << "resolve: " << error.what() << '\n';
    return 1;
  }
}
