/*
 * Reads the environment a process was started with and judges from it which display backend Qt
 * tries first. The judgement works on the three values alone, so it needs no live process.
 */
#include "platform/linux/session/wayland_program.hpp"

#include <string_view>

#include "platform/linux/session/process_environment.hpp"

namespace telmon::platform::linux_desktop {

bool qtTriesWaylandFirst(const QtPlatformEnvironment& environment) {
  if (environment.qpaPlatform && !environment.qpaPlatform->empty()) {
    // The first backend named, without its arguments: `wayland`, or a
    // variant of it such as `wayland-egl`.
    const std::string_view list = *environment.qpaPlatform;
    // `wayland-egl:x;xcb` is cut at the colon, leaving `wayland-egl`; with no separator the whole
    // string stays.
    const std::string_view first = list.substr(0, list.find_first_of(";:"));
    return first == "wayland" || first.starts_with("wayland-");
  }
  // Reached also when QT_QPA_PLATFORM is set but empty.
  return environment.waylandDisplay.has_value() || environment.sessionType == "wayland";
}

QtPlatformEnvironment qtPlatformEnvironmentOf(const std::filesystem::path& procRoot, ProcessId pid) {
  const std::optional<std::string> block = processEnvironment(procRoot, pid);
  if (!block) return {};
  return {environmentValue(*block, "QT_QPA_PLATFORM"), environmentValue(*block, "WAYLAND_DISPLAY"),
          environmentValue(*block, "XDG_SESSION_TYPE")};
}

}  // namespace telmon::platform::linux_desktop
