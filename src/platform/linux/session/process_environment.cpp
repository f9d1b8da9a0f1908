#include "platform/linux/session/process_environment.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace telmon::platform::linux_desktop {

namespace {

// A program's environment is rarely above a few tens of kilobytes; a bigger
// one is read only this far.
constexpr std::streamsize kMostEnvironmentBytes = 1 << 20;
constexpr std::size_t kEnvironmentPieceBytes = 16 * 1024;

}  // namespace

std::optional<std::string> environmentValue(std::string_view block, std::string_view name) {
  if (name.empty()) return std::nullopt;
  while (!block.empty()) {
    const std::size_t end = block.find('\0');
    const std::string_view entry = block.substr(0, end);
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return std::string(entry.substr(name.size() + 1));
    }
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::optional<std::string> processEnvironment(const std::filesystem::path& procRoot, ProcessId pid) {
  std::ifstream file(procRoot / std::to_string(pid) / "environ", std::ios::binary);
  if (!file) return std::nullopt;
  // Read a piece at a time: a buffer of the whole bound, allocated and
  // cleared for every read, cost more than the launch's other /proc reads.
  std::array<char, kEnvironmentPieceBytes> piece{};
  std::string block;
  while (file && static_cast<std::streamsize>(block.size()) < kMostEnvironmentBytes) {
    file.read(piece.data(), std::min(static_cast<std::streamsize>(piece.size()),
                                     kMostEnvironmentBytes - static_cast<std::streamsize>(block.size())));
    block.append(piece.data(), static_cast<std::size_t>(file.gcount()));
  }
  if (file.bad()) return std::nullopt;
  return block;
}

std::optional<std::string> processEnvironmentValue(const std::filesystem::path& procRoot, ProcessId pid,
                                                   std::string_view name) {
  const std::optional<std::string> block = processEnvironment(procRoot, pid);
  return block ? environmentValue(*block, name) : std::nullopt;
}

}  // namespace telmon::platform::linux_desktop
