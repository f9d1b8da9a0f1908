#pragma once
// The process's connection to the accessibility bus. libatspi keeps it in
// process-wide state, so there is at most one session at a time; it is made
// when the launcher first asks for the bus and closed with the platform.

#include <atspi/atspi.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace telmon::platform::linux_desktop {

class AtspiSession {
 public:
  // Connects to the accessibility bus with the given messaging timeout, or
  // answers null when no bus can be reached (libatspi would end the process
  // on the first call otherwise). `addressOnDisplay` is the address the X
  // root window publishes, when the caller has read it.
  static std::unique_ptr<AtspiSession> connect(std::chrono::milliseconds timeout,
                                               const std::optional<std::string>& addressOnDisplay);

  AtspiSession(const AtspiSession&) = delete;
  AtspiSession& operator=(const AtspiSession&) = delete;
  ~AtspiSession();

 private:
  explicit AtspiSession(bool owned) : owned_(owned) {}
  bool owned_;  // false when something else in the process had connected first
};

}  // namespace telmon::platform::linux_desktop
