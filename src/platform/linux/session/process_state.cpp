/*
 * Judges from the state letter in a process's stat entry whether it still runs; an unreadable
 * entry counts as ended.
 */
#include "platform/linux/session/process_state.hpp"

#include <fstream>
#include <string>

namespace telmon::platform::linux_desktop {

bool processLives(const std::filesystem::path& procRoot, ProcessId pid) {
  std::ifstream stat(procRoot / std::to_string(pid) / "stat");
  std::string line;
  return pid > 0 && std::getline(stat, line) && statSaysLive(line);
}

bool statSaysLive(std::string_view statLine) {
  // The command may hold spaces and parentheses: the state follows the last ") ".
  const std::size_t close = statLine.rfind(')');
  // In "7 (a) b) S 1" the last ')' is at 7 and the state at 9.
  if (close == std::string_view::npos || close + 2 >= statLine.size() || statLine[close + 1] != ' ') return false;
  const char state = statLine[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

}  // namespace telmon::platform::linux_desktop
