#pragma once
// A fake sway for one test: takes one connection on a socket in a folder of
// its own, reads one message, does what the test asks with it, writes the
// reply it was given and hangs up.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace telmon::testing {

// A message header: magic, length and type in the machine's byte order.
std::string swayHeader(std::string_view magic, std::uint32_t length, std::uint32_t type);
// A whole RUN_COMMAND reply with that JSON payload.
std::string swayReply(std::string_view json);

class FakeSway {
 public:
  using OnMessage = std::function<void(const std::string& message)>;
  explicit FakeSway(std::string reply, OnMessage onMessage = {});
  FakeSway(const FakeSway&) = delete;
  FakeSway& operator=(const FakeSway&) = delete;
  ~FakeSway();

  [[nodiscard]] const std::filesystem::path& socket() const { return socket_; }
  // What the client sent (empty: nothing came); waits for the exchange's end.
  [[nodiscard]] std::string received();

 private:
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  int listener_ = -1;
  std::string received_;
  std::thread server_;
};

}  // namespace telmon::testing
