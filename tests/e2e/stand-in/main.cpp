// The stand-in Resolve: a Qt program (5 or 6) whose windows, menus and
// Console are built from a description of Resolve's interface, with LuaJIT,
// for the launcher's end-to-end tests. See tests/e2e/README.md.

#include <QApplication>

#include <exception>
#include <iostream>
#include <span>

#include "accessibility_switch.hpp"
#include "interface_description.hpp"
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
    const QString descriptionFile = QString::fromStdString(
        options.interfacePath.empty() ? std::string(TELMON_STAND_IN_INTERFACE) : options.interfacePath);
    InterfaceDescription description = readInterfaceDescription(descriptionFile);
    StandIn standIn(std::move(options), QCoreApplication::applicationDirPath(), std::move(description));
    return QApplication::exec();
  } catch (const std::exception& error) {
    std::cerr << "resolve: " << error.what() << '\n';
    return 1;
  }
}
