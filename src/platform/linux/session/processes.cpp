#include "platform/linux/session/processes.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <system_error>

#include "platform/linux/session/display_name.hpp"
#include "platform/linux/session/process_environment.hpp"

namespace telmon::platform::linux_desktop {

namespace {

// The kernel's mark on the target of a deleted executable.
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::optional<ProcessId> pidFromName(const std::string& name) {
  ProcessId pid = 0;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data(), end, pid);
  if (error != std::errc() || stop != end || pid <= 0) return std::nullopt;
  return pid;
}

// A symbolic link's target with one readlink (std::filesystem's reading
// looks at the link first: one more system call for each of every process);
// empty when it cannot be read. A target too long for the buffer is read
// again the slow way.
std::string linkTarget(const std::filesystem::path& link) {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (length < 0) return {};
  if (static_cast<std::size_t>(length) < buffer.size()) return {buffer.data(), static_cast<std::size_t>(length)};
  std::error_code error;
  std::filesystem::path target = std::filesystem::read_symlink(link, error);
  return error ? std::string() : target.string();
}

}  // namespace

std::string executableName(std::string_view target) {
  if (target.ends_with(kDeletedSuffix)) target.remove_suffix(kDeletedSuffix.size());
  const std::size_t slash = target.rfind('/');
  return std::string(slash == std::string_view::npos ? target : target.substr(slash + 1));
}

std::vector<ProcessRecord> processesOf(const std::filesystem::path& procRoot, uid_t user) {
  std::vector<ProcessRecord> processes;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(procRoot, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::optional<ProcessId> pid = pidFromName(entry->path().filename().string());
    if (!pid) continue;
    // /proc/PID belongs to the process's effective user.
    struct stat status {};
    if (::stat(entry->path().c_str(), &status) != 0 || status.st_uid != user) continue;
    const std::string target = linkTarget(entry->path() / "exe");
    if (target.empty()) continue;
    processes.push_back({*pid, executableName(target)});
  }
  std::ranges::sort(processes, {}, &ProcessRecord::pid);
  return processes;
}

void preferProcessesOnDisplay(std::vector<ProcessRecord>& processes, std::span<const std::string_view> names,
                              const std::filesystem::path& procRoot, std::string_view display) {
  std::ranges::stable_partition(processes, [&](const ProcessRecord& process) {
    if (std::ranges::find(names, process.executableName) == names.end()) return false;
    const std::optional<std::string> theirs = processEnvironmentValue(procRoot, process.pid, "DISPLAY");
    return theirs && sameDisplay(*theirs, display);
  });
}

}  // namespace telmon::platform::linux_desktop
