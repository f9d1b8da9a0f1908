#pragma once
// The running processes the launcher may look for Resolve among: those of the
// current user, read from /proc. A process is known by the file name of its
// executable, so Resolve is found whatever it was started as (a link, a
// wrapper's exec, a relative path).

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

struct ProcessRecord {
  ProcessId pid = 0;
  std::string executableName;  // the file name of /proc/PID/exe's target
};

// The processes under `procRoot` (normally /proc) owned by `user`, in pid
// order. A process whose executable cannot be read (a kernel thread, one
// that just ended) is left out.
std::vector<ProcessRecord> processesOf(const std::filesystem::path& procRoot, uid_t user);

// With two desktop sessions (or a remote one) the user may run two Resolves;
// the one on the launcher's own display is on its bus. Moves the processes
// named one of `names` whose environment names `display` (DISPLAY) before all
// others, each group in its former order; reads only those processes'
// environments.
void preferProcessesOnDisplay(std::vector<ProcessRecord>& processes, std::span<const std::string_view> names,
                              const std::filesystem::path& procRoot, std::string_view display);

// The file name of an executable path as /proc shows it: a program replaced
// on disk while running (an update) still counts as itself.
std::string executableName(std::string_view target);

}  // namespace telmon::platform::linux_desktop
