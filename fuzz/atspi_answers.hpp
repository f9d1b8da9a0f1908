#pragma once
// Typical AT-SPI answers, as the Linux desktop reads them, built as libdbus
// messages: the seeds of the answers fuzzer.

#include <vector>

#include "platform/linux/atspi/dbus_handles.hpp"

namespace telmon::fuzz {

// One answer of every shape the desktop reads: children, a role, a name,
// states, action names, a process id, yes, a text, extents.
std::vector<platform::linux_desktop::DBusMessagePtr> typicalAnswers();

}  // namespace telmon::fuzz
