#pragma once
// CPU time, for telling where a live launch's wall time goes: this process's
// own (every thread), and that of the processes answering it (Resolve, the
// bus daemon, the X server), from the scheduler's count of nanoseconds each
// of their threads spent on a CPU (/proc/PID/task/TID/schedstat).

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace telmon::testing {

inline double ownCpuMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class PeerCpu {
 public:
  explicit PeerCpu(std::vector<pid_t> peers) : peers_(std::move(peers)) {}

  [[nodiscard]] bool any() const { return !peers_.empty(); }
  [[nodiscard]] const std::vector<pid_t>& peers() const { return peers_; }

  // Each peer's CPU time so far, in the order named; a peer that has gone
  // counts no more.
  [[nodiscard]] std::vector<double> milliseconds() const {
    std::vector<double> each;
    for (const pid_t peer : peers_) {
      std::uint64_t nanoseconds = 0;
      std::error_code ignored;
      for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(peer) + "/task", ignored)) {
        std::ifstream stat(task.path() / "schedstat");
        std::uint64_t onCpu = 0;
        if (stat >> onCpu) nanoseconds += onCpu;
      }
      each.push_back(static_cast<double>(nanoseconds) / 1e6);
    }
    return each;
  }

  // The name the kernel gives the peer's process ("resolve", "Xvfb"...).
  [[nodiscard]] static std::string name(pid_t peer) {
    std::ifstream comm("/proc/" + std::to_string(peer) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? std::to_string(peer) : name;
  }

 private:
  std::vector<pid_t> peers_;
};

}  // namespace telmon::testing
