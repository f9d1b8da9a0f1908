/*
 * Builds messages in sway's IPC framing and plays the server side of one exchange. The constructor
 * binds and listens before it starts the thread, so a client may connect as soon as the object
 * exists. The thread accepts one peer, reads header and payload, stores them, runs the callback
 * and only then sends the reply. The stored message is shared between threads without a lock: the
 * reader joins the thread first.
 */
#include "fake_sway.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace telmon::testing {

namespace {
// Six bytes of magic, four of length and four of type.
constexpr std::size_t kHeaderSize = 14;
}  // namespace

// The integers are appended as they lie in memory, since sway's IPC uses the machine's own byte
// order.
std::string swayHeader(std::string_view magic, std::uint32_t length, std::uint32_t type) {
  std::string bytes(magic);
  bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
  bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
  return bytes;
}

// The length counts the payload alone: [{"success":true}] is 18 bytes, so the whole reply is 32.
std::string swayReply(std::string_view json) {
  return swayHeader("i3-ipc", static_cast<std::uint32_t>(json.size()), 0) + std::string(json);
}

FakeSway::FakeSway(std::string reply, OnMessage onMessage)
    : folder_(std::filesystem::temp_directory_path() / ("telmon-sway-" + std::to_string(::getpid()))) {
  // The folder is named by process id, so one left behind by an earlier process with the same id
  // is cleared; bind would fail on an existing socket file.
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  socket_ = folder_ / "ipc.sock";
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 1) != 0) {
    ::close(listener_);
    throw std::runtime_error("no socket for the fake sway");
  }
  server_ = std::thread([this, reply = std::move(reply), onMessage = std::move(onMessage)] {
    const int peer = ::accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    std::array<char, kHeaderSize> head{};
    if (::recv(peer, head.data(), head.size(), MSG_WAITALL) == static_cast<ssize_t>(head.size())) {
      std::uint32_t length = 0;
      // The length follows the six bytes of magic; memcpy avoids a misaligned read.
      std::memcpy(&length, head.data() + 6, sizeof length);
      std::string payload(length, '\0');
      if (::recv(peer, payload.data(), payload.size(), MSG_WAITALL) == static_cast<ssize_t>(payload.size())) {
        received_ = std::string(head.data(), head.size()) + payload;
        // The callback finishes before the client gets its reply, so whatever it changes is in
        // place when the client reads the answer.
        if (onMessage) onMessage(received_);
        ::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
    ::close(peer);
  });
}

// The order matters: shutdown wakes a thread still blocked in accept, the join waits for it, and
// only then is the descriptor it was using closed.
FakeSway::~FakeSway() {
  ::shutdown(listener_, SHUT_RDWR);  // ends an accept that nobody answered
  if (server_.joinable()) server_.join();
  ::close(listener_);
  std::filesystem::remove_all(folder_);
}

// Joining both waits for the exchange and makes the thread's write visible here. A second call
// finds nothing to join and returns the same message.
std::string FakeSway::received() {
  if (server_.joinable()) server_.join();
  return received_;
}

}  // namespace telmon::testing
