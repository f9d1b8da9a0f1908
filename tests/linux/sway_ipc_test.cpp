// sway's IPC: the message bytes, the reply's header and JSON (outside input,
// fed here malformed), and whole exchanges with a fake sway on a socket.

#include "platform/linux/session/sway_ipc.hpp"

#include "fake_sway.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

namespace telmon::platform::linux_desktop {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

using telmon::testing::FakeSway;
using telmon::testing::swayHeader;

std::string header(std::string_view magic, std::uint32_t length, std::uint32_t type) {
  return swayHeader(magic, length, type);
}

TEST(SwayMessage, IsMagicLengthTypeAndPayload) {
  // The length field counts the payload alone, without the header: "[id=7] focus" has 12
  // characters, hence 12. The type expected here is 0, so kSwayRunCommand has to stay 0.
  EXPECT_EQ(swayMessage(kSwayRunCommand, "[id=7] focus"), header("i3-ipc", 12, 0) + "[id=7] focus");
  EXPECT_EQ(swayMessage(4, ""), header("i3-ipc", 0, 4));
  // The id is written in decimal whatever the caller's notation: 0x1e00007 is 31457280 + 7.
  EXPECT_EQ(swayFocusCommand(0x1e00007), "[id=31457287] focus");
}

struct HeaderCase {
  std::string bytes;
  // nullopt means the header is refused. A length of 0 is a valid answer and must stay distinct
  // from it, as the second row checks.
  std::optional<std::uint32_t> length;
};

TEST(SwayReplyLength, OnlyForAReplyOfTheTypeAskedWithinBounds) {
  // Rows three to seven each change a single field of the first row, so a failure points at the
  // check of that field. The magic is compared with its case.
  const HeaderCase cases[] = {
      {header("i3-ipc", 28, 0), 28},
      {header("i3-ipc", 0, 0), 0},
      {header("i3-ipx", 28, 0), std::nullopt},
      {header("I3-IPC", 28, 0), std::nullopt},
      {header("i3-ipc", 28, 1), std::nullopt},           // another message's reply
      {header("i3-ipc", 28, 0x80000000), std::nullopt},  // an event
      {header("i3-ipc", 0xffffffff, 0), std::nullopt},   // no command's reply is that long
      {std::string(kSwayHeaderSize, '\0'), std::nullopt},
  };
  for (const HeaderCase& c : cases) {
    // A span of fixed extent may only be built over exactly that many bytes, so a row of another
    // size has to stop the test before the next line.
    ASSERT_EQ(c.bytes.size(), kSwayHeaderSize);
    EXPECT_EQ(swayReplyLength(std::span<const char, kSwayHeaderSize>(c.bytes.data(), kSwayHeaderSize), 0), c.length)
        << ::testing::PrintToString(c.bytes);
  }
}

struct ReplyCase {
  std::string_view payload;
  bool succeeded;
};

TEST(SwayCommandsSucceeded, OnlyWhenEveryCommandSaysSo) {
  // A success needs a non-empty array whose elements are all objects with "success" set to the
  // JSON value true. The string "true", the number 1 and a key in another case do not count, while
  // unknown members are ignored.
  const ReplyCase cases[] = {
      {R"([{"success":true}])", true},
      {R"([ { "success" : true , "extra": [1, {"x": null}] } ])", true},
      {R"([{"success":true},{"success":true}])", true},
      {R"([{"success":false,"parse_error":false,"error":"No matching node."}])", false},
      {R"([{"success":true},{"success":false}])", false},
      {R"([])", false},
      {R"({"success":true})", false},
      {R"([{"success":"true"}])", false},
      {R"([{"success":1}])", false},
      {R"([{"Success":true}])", false},
      {R"([{}])", false},
      {R"([true])", false},
      {R"([{"success":true})", false},  // cut short
      {R"([{"success":true}] trailing)", false},
      {"", false},
      {"\xff\xfe\x00", false},
      {"null", false},
  };
  for (const ReplyCase& c : cases) EXPECT_EQ(swayCommandsSucceeded(c.payload), c.succeeded) << c.payload;
}

struct ExchangeCase {
  const char* name;
  std::string reply;
  bool succeeded;
};

TEST(RunSwayCommand, SucceedsOnlyOnAWellFormedReplyThatSaysSo) {
  const std::string success = R"([{"success":true}])";
  const std::string refusal = R"([{"success":false,"error":"No matching node."}])";
  // In the row cut short, the header announces 100 bytes but only the 18 of the success text
  // follow, so the reply must fail although the part that arrived is valid JSON.
  const ExchangeCase cases[] = {
      {"success", header("i3-ipc", static_cast<std::uint32_t>(success.size()), 0) + success, true},
      {"refusal", header("i3-ipc", static_cast<std::uint32_t>(refusal.size()), 0) + refusal, false},
      {"another magic", header("i3-ipx", static_cast<std::uint32_t>(success.size()), 0) + success, false},
      {"another type", header("i3-ipc", static_cast<std::uint32_t>(success.size()), 7) + success, false},
      {"payload cut short", header("i3-ipc", 100, 0) + success, false},
      {"header cut short", "i3-ipc", false},
      {"nothing", "", false},
  };
  for (const ExchangeCase& c : cases) {
    // Each row gets its own fake, gone at the end of the iteration, so no bytes received for one
    // row can be counted for the next.
    FakeSway sway(c.reply);
    EXPECT_EQ(runSwayCommand(sway.socket(), "[id=42] focus", 2s), c.succeeded) << c.name;
    // Checked for the failing rows too: the whole request must have gone out before the reply is
    // judged.
    EXPECT_EQ(sway.received(), swayMessage(kSwayRunCommand, "[id=42] focus")) << c.name;
  }
}

// A socket of another user answers as sway would; it is not asked.
TEST(RunSwayCommand, RefusesAPeerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to listen as another user";
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("telmon-sway-other-" + std::to_string(::getpid()));
  // A socket file left by an earlier run with the same process id would make bind() fail.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The folder is created by root, and the child must still be able to create its socket there
  // after giving up root.
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  const std::filesystem::path socketPath = folder / "ipc.sock";
  // The child writes one byte here once it listens, so the parent cannot try to connect before the
  // socket exists.
  std::array<int, 2> readyPipe{};
  ASSERT_EQ(::pipe(readyPipe.data()), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  // The group is changed before the user, since after setuid() the child would no longer have the
  // right to change it. The child leaves by _exit(), which skips the exit handlers and stream
  // buffers copied from the test process.
  if (other == 0) {
    // The other user: nobody. Answers one message with a success.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is never written, so the path stays terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0) {
      ::_exit(1);
    }
    if (::write(readyPipe[1], "r", 1) != 1) ::_exit(1);
    const int peer = ::accept(listener, nullptr, nullptr);
    const std::string reply = header("i3-ipc", 18, 0) + R"([{"success":true}])";
    std::array<char, 256> message{};
    if (::recv(peer, message.data(), message.size(), 0) > 0) ::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::_exit(0);
  }
  ::close(readyPipe[1]);
  char ready = 0;
  // The parent has closed its own write end, so a child that dies early gives end of file here,
  // not an endless wait.
  const bool listening = ::read(readyPipe[0], &ready, 1) == 1;
  ::close(readyPipe[0]);
  // The outcome is only stored here: a failed ASSERT returns from the test at once, and the child
  // and the folder must be gone by then.
  const bool succeeded = listening && runSwayCommand(socketPath, "[id=42] focus", 1s);
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  std::filesystem::remove_all(folder);
  // Without this check, a child that never listened would also leave succeeded false and the test
  // would pass for the wrong reason.
  ASSERT_TRUE(listening) << "the other user's socket did not start";
  EXPECT_FALSE(succeeded);
}

TEST(RunSwayCommand, FailsWithoutASwayToAsk) {
  EXPECT_FALSE(runSwayCommand("/nonexistent/telmon/sway.sock", "[id=42] focus", 1s));
  EXPECT_FALSE(runSwayCommand("", "[id=42] focus", 1s));
  EXPECT_FALSE(runSwayCommand(std::string(200, 'x'), "[id=42] focus", 1s));  // longer than a socket's path
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
