/*
 * Sends one command to sway over a Unix socket and reports whether sway accepted it.
 * runSwayCommand connects, checks who owns the peer, sends the framed message, then reads a
 * fixed-size header and the payload length it announces. The socket is non-blocking, so the
 * waiting is done in poll, against one deadline shared by all the steps.
 */
#include "platform/linux/session/sway_ipc.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

namespace telmon::platform::linux_desktop {

namespace {

constexpr std::string_view kMagic = "i3-ipc";
// A reply to one command is a few dozen bytes; more is not sway.
constexpr std::uint32_t kMostReplyBytes = 64 * 1024;

// Closes the socket on every path.
class SocketFd {
 public:
  explicit SocketFd(int fd) : fd_(fd) {}
  // A copy would close the same descriptor twice.
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;
  ~SocketFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

using Deadline = std::chrono::steady_clock::time_point;

// Waits for the socket to be ready for `events` until the deadline.
bool ready(int fd, short events, Deadline deadline) {
  for (;;) {
    // Worked out afresh on each pass, so an interrupted poll resumes with the time left instead of
    // the full timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waited{fd, events, 0};
    const int result = ::poll(&waited, 1, static_cast<int>(left.count()));
    // poll also wakes for a hang-up or an error; without the wanted event that counts as not
    // ready.
    if (result > 0) return (waited.revents & events) != 0;
    if (result == 0 || errno != EINTR) return false;
  }
}

bool sendAll(int fd, std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    if (!ready(fd, POLLOUT, deadline)) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
    // process. A partial send is normal, and the loop goes on with the rest.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Fills the whole span, however the stream splits the bytes; an empty span succeeds without
// waiting.
bool receiveAll(int fd, std::span<char> into, Deadline deadline) {
  while (!into.empty()) {
    if (!ready(fd, POLLIN, deadline)) return false;
    const ssize_t got = ::recv(fd, into.data(), into.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // closed before the whole reply
    into = into.subspan(static_cast<std::size_t>(got));
  }
  return true;
}

// Another user's socket could be anything pretending to be sway.
bool peerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

}  // namespace

std::string swayMessage(std::uint32_t type, std::string_view payload) {
  // The payload "[id=42] focus" has 13 bytes, so its message has 6 + 4 + 4 + 13 = 27.
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string message(kMagic);
  message.append(reinterpret_cast<const char*>(&length), sizeof length);
  message.append(reinterpret_cast<const char*>(&type), sizeof type);
  message.append(payload);
  return message;
}

std::optional<std::uint32_t> swayReplyLength(std::span<const char, kSwayHeaderSize> header, std::uint32_t type) {
  if (std::string_view(header.data(), kMagic.size()) != kMagic) return std::nullopt;
  std::uint32_t length = 0;
  std::uint32_t replyType = 0;
  // The integers sit at offsets 6 and 10, which need not be aligned for a uint32_t, so they are
  // copied out rather than read through a cast pointer.
  std::memcpy(&length, header.data() + kMagic.size(), sizeof length);
  std::memcpy(&replyType, header.data() + kMagic.size() + sizeof length, sizeof replyType);
  // The bound matters because the caller allocates a buffer of this length before reading the
  // payload.
  if (replyType != type || length > kMostReplyBytes) return std::nullopt;
  return length;
}

bool swayCommandsSucceeded(std::string_view payload) {
  // With exceptions off, malformed text, an empty payload included, yields a discarded value,
  // which is not an array and so fails the next test.
  const nlohmann::json reply = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!reply.is_array() || reply.empty()) return false;
  for (const nlohmann::json& result : reply) {
    if (!result.is_object()) return false;
    const auto success = result.find("success");
    if (success == result.end() || !success->is_boolean() || !success->get<bool>()) return false;
  }
  return true;
}

std::string swayFocusCommand(Window window) { return "[id=" + std::to_string(window) + "] focus"; }

bool runSwayCommand(const std::filesystem::path& socket, std::string_view command,
                    std::chrono::milliseconds timeout) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket.string();
  // The path must leave room for its terminating NUL, which the copy below includes.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const SocketFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return false;
  const Deadline deadline = std::chrono::steady_clock::now() + timeout;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A Unix socket connects at once or is refused; EAGAIN is a full backlog.
    if (errno != EAGAIN && errno != EINPROGRESS) return false;
    if (!ready(fd.get(), POLLOUT, deadline)) return false;
  }
  if (!peerIsThisUser(fd.get())) return false;
  if (!sendAll(fd.get(), swayMessage(kSwayRunCommand, command), deadline)) return false;

  std::array<char, kSwayHeaderSize> header{};
  if (!receiveAll(fd.get(), header, deadline)) return false;
  const std::optional<std::uint32_t> length = swayReplyLength(header, kSwayRunCommand);
  if (!length) return false;
  // Exactly the announced length is read, since sway keeps the connection open and waiting for its
  // end would run into the deadline.
  std::string payload(*length, '\0');
  if (!receiveAll(fd.get(), payload, deadline)) return false;
  return swayCommandsSucceeded(payload);
}

}  // namespace telmon::platform::linux_desktop
