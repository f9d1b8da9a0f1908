#include "platform/linux/atspi_session.hpp"

namespace telmon::platform::linux_desktop {

namespace {
constexpr int kInitialised = 0;
constexpr int kAlreadyInitialised = 1;
}  // namespace

std::unique_ptr<AtspiSession> AtspiSession::connect(std::chrono::milliseconds timeout,
                                                   const std::optional<std::string>& addressOnDisplay) {
  // libatspi reads the same address from the root window through an X
  // connection of its own, most of its start-up time; the variable it reads
  // first spares that. One set by the user still wins.
  if (addressOnDisplay && !addressOnDisplay->empty()) {
    static_cast<void>(g_setenv("AT_SPI_BUS_ADDRESS", addressOnDisplay->c_str(), FALSE));
  }
  const int result = atspi_init();
  if (result != kInitialised && result != kAlreadyInitialised) {
    // Marks libatspi uninitialised again, so that nothing uses the missing bus.
    static_cast<void>(atspi_exit());
    return nullptr;
  }
  // The same bound for an application that joined the bus a moment ago:
  // libatspi would otherwise wait up to 15 s on a fresh one.
  const auto milliseconds = static_cast<gint>(timeout.count());
  atspi_set_timeout(milliseconds, milliseconds);
  return std::unique_ptr<AtspiSession>(new AtspiSession(result == kInitialised));
}

AtspiSession::~AtspiSession() {
  if (owned_) static_cast<void>(atspi_exit());
}

}  // namespace telmon::platform::linux_desktop
