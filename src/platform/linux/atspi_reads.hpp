#pragma once
// One AT-SPI round trip each: the single reads and writes the adapter makes
// (reads sent together are in atspi_messages), with
// libatspi's ways of failing (a -1, a null, an empty string, a "defunct"
// state set, a GError) turned into an empty result. Every one is counted and
// timed by BusCalls, which throws when the other side did not answer.

#include <atspi/atspi.h>

#include <optional>
#include <string>

#include "platform/linux/bus_calls.hpp"
#include "platform/linux/glib_handles.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop::atspi_reads {

std::optional<AtspiRole> role(BusCalls& bus, AtspiAccessible* accessible);
std::optional<std::string> name(BusCalls& bus, AtspiAccessible* accessible);
GObjectRef<AtspiStateSet> states(BusCalls& bus, AtspiAccessible* accessible);
// The text interface's whole text (an element without one answers an error).
std::optional<std::string> text(BusCalls& bus, AtspiAccessible* accessible);
// The extents' size in screen coordinates.
std::optional<Size> screenSize(BusCalls& bus, AtspiAccessible* accessible);

bool doAction(BusCalls& bus, AtspiAccessible* accessible, int index);

}  // namespace telmon::platform::linux_desktop::atspi_reads
