#include "accessibility_switch.hpp"

#include <QDBusConnection>

#include <cstdlib>

namespace telmon::stand_in {

// Qt 5.15 has no setting that turns its AT-SPI bridge off: the bridge joins
// whenever the root window names the accessibility bus (AT_SPI_BUS), which the
// bus launcher sets on every X desktop. The bridge reaches the bus through the
// D-Bus connection it names "a11y", and Qt hands out an existing connection of
// that name instead of making a new one. Making that connection first, to an
// address where no bus can listen, leaves the bridge without a bus for the
// program's whole life: it never registers and never joins later.
void keepOffAccessibilityBus() {
  ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
  QDBusConnection::connectToBus(QStringLiteral("unix:path=/dev/null/no-accessibility-bus"), QStringLiteral("a11y"));
}

}  // namespace telmon::stand_in
