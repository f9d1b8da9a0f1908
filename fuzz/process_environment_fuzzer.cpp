// Another process's environment (/proc/PID/environ) is outside input: the
// process was started with whatever its parent chose, NUL bytes and all. The
// launcher reads variables from it (DISPLAY, and the ones Qt chooses its
// display backend by). libFuzzer makes blocks from bytes; each variable found
// is compared with a plain reading of the block (split at every NUL, the first
// entry "NAME=" wins), and Qt's backend choice is made from what was found.
// The same bytes are read as a process's stat line too (whether it still
// runs): its command is the process's own choice of name.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/session/process_environment.hpp"
#include "platform/linux/session/process_state.hpp"
#include "platform/linux/session/wayland_program.hpp"

namespace linux_desktop = telmon::platform::linux_desktop;

namespace {

std::optional<std::string> plainReading(const std::string& block, const std::string& name) {
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find('\0', start);
    if (end == std::string::npos) end = block.size();
    const std::string entry = block.substr(start, end - start);
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string block(reinterpret_cast<const char*>(data), size);
  linux_desktop::QtPlatformEnvironment environment;
  for (const std::string name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
    const std::optional<std::string> found = linux_desktop::environmentValue(block, name);
    if (found != plainReading(block, name)) std::abort();
    if (name == "QT_QPA_PLATFORM") environment.qpaPlatform = found;
    if (name == "WAYLAND_DISPLAY") environment.waylandDisplay = found;
    if (name == "XDG_SESSION_TYPE") environment.sessionType = found;
  }
  // A live state letter follows the last ") ", and nothing else counts.
  const std::size_t close = block.rfind(')');
  const bool plainLive = close != std::string::npos && close + 2 < block.size() && block[close + 1] == ' ' &&
                         std::string_view("ZXx").find(block[close + 2]) == std::string_view::npos;
  if (linux_desktop::statSaysLive(block) != plainLive) std::abort();
  const bool wayland = linux_desktop::qtTriesWaylandFirst(environment);
  // A non-empty backend list decides alone, by its first entry.
  if (environment.qpaPlatform && !environment.qpaPlatform->empty()) {
    if (environment.qpaPlatform->starts_with("xcb") && wayland) std::abort();
    if (environment.qpaPlatform->starts_with("wayland;") && !wayland) std::abort();
  }
  return 0;
}
