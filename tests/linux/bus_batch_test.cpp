// A batch larger than the bus lets one connection wait for is read whole:
// on a private dbus-daemon whose limit on a connection's pending replies is
// set low, against a peer that answers every call with a number of its
// own. A bus that refuses every call ends the batch as a silent peer does,
// never with answers missing as if the elements were not there.

#include "platform/linux/atspi/bus_batch.hpp"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/atspi/dbus_handles.hpp"
#include "platform/linux/linux_facts.hpp"

namespace telmon::platform::linux_desktop {
namespace {

constexpr const char* kInterface = "org.a11y.atspi.Accessible";

// A dbus-daemon of its own, with `maxReplies` as every connection's limit.
class PrivateBus {
 public:
  explicit PrivateBus(int maxReplies) {
    config_ = std::filesystem::temp_directory_path() / ("telmon-bus-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(maxReplies) + ".conf");
    std::ofstream(config_) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy><limit name=\"max_replies_per_connection\">"
                           << maxReplies << "</limit></busconfig>\n";
    int output[2];
    if (::pipe(output) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::close(output[0]);
      // Its log (each refusal a line) is not the test's.
      const int quiet = ::open("/dev/null", O_WRONLY);
      if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
      ::execlp("dbus-daemon", "dbus-daemon", "--nofork", "--print-address=1", ("--config-file=" + config_.string()).c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(output[1]);
    // The daemon prints its address once it listens: the read waits for it.
    char line[512] = {};
    std::FILE* from = ::fdopen(output[0], "r");
    if (from == nullptr || std::fgets(line, sizeof line, from) == nullptr) throw std::runtime_error("no bus address");
    std::fclose(from);
    address_ = line;
    if (!address_.empty() && address_.back() == '\n') address_.pop_back();
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  ~PrivateBus() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    std::filesystem::remove(config_);
  }

  // A private connection, registered on the bus.
  [[nodiscard]] DBusConnection* connect() const {
    DBusConnection* connection = dbus_connection_open_private(address_.c_str(), nullptr);
    if (connection == nullptr || !dbus_bus_register(connection, nullptr)) throw std::runtime_error("cannot connect");
    return connection;
  }

 private:
  std::filesystem::path config_;
  std::string address_;
  pid_t pid_ = -1;
};

// Answers every call to the element "/element/N" with the number N, on its
// own thread and connection, until it goes. It answers once no call has come
// for a while, all it holds at once, as a busy program does: so the calls a
// batch sends together are all pending with the bus at the same time.
class NumberingPeer {
 public:
  explicit NumberingPeer(const PrivateBus& bus) : connection_(bus.connect()) {
    name_ = dbus_bus_get_unique_name(connection_.get());
    thread_ = std::thread([this] { answerUntilStopped(); });
  }
  NumberingPeer(const NumberingPeer&) = delete;
  NumberingPeer& operator=(const NumberingPeer&) = delete;
  ~NumberingPeer() {
    stop_ = true;
    thread_.join();
  }
  [[nodiscard]] const std::string& name() const { return name_; }

 private:
  static constexpr std::chrono::milliseconds kQuiet{100};

  void answerUntilStopped() {
    std::vector<DBusMessagePtr> held;
    auto lastCall = std::chrono::steady_clock::now();
    while (!stop_ && dbus_connection_read_write(connection_.get(), 10)) {
      while (DBusMessage* message = dbus_connection_pop_message(connection_.get())) {
        DBusMessagePtr owned(message);
        if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) continue;
        held.push_back(std::move(owned));
        lastCall = std::chrono::steady_clock::now();
      }
      if (held.empty() || std::chrono::steady_clock::now() - lastCall < kQuiet) continue;
      for (const DBusMessagePtr& call : held) answer(call.get());
      held.clear();
    }
  }

  void answer(DBusMessage* call) {
    const std::string path = dbus_message_get_path(call);
    const dbus_uint32_t number = static_cast<dbus_uint32_t>(std::stoul(path.substr(path.rfind('/') + 1)));
    const DBusMessagePtr reply(dbus_message_new_method_return(call));
    dbus_message_append_args(reply.get(), DBUS_TYPE_UINT32, &number, DBUS_TYPE_INVALID);
    dbus_connection_send(connection_.get(), reply.get(), nullptr);
  }

  PrivateConnection connection_;
  std::string name_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::vector<OutgoingCall> callsTo(const std::string& peer, std::size_t count) {
  std::vector<OutgoingCall> calls;
  calls.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    const std::string path = "/element/" + std::to_string(index);
    calls.push_back({DBusMessagePtr(dbus_message_new_method_call(peer.c_str(), path.c_str(), kInterface, "GetRole"))});
  }
  return calls;
}

// Every answer is there, and is its own call's.
void expectEveryAnswer(const std::vector<DBusMessagePtr>& answers) {
  for (std::size_t index = 0; index < answers.size(); ++index) {
    ASSERT_TRUE(answers[index]) << "call " << index << " has no answer";
    dbus_uint32_t number = 0;
    ASSERT_TRUE(dbus_message_get_args(answers[index].get(), nullptr, DBUS_TYPE_UINT32, &number, DBUS_TYPE_INVALID));
    EXPECT_EQ(number, index);
  }
}

struct BatchCase {
  const char* name;
  int maxReplies;     // the bus's limit on one connection's pending replies
  std::size_t calls;  // in one batch
  // Round trips counted: 1 when the batch kept under the limit by itself.
  std::int64_t roundTrips;
};

class BusBatchTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BusBatchTest, EveryCallIsAnsweredWhateverTheBusLimit) {
  PrivateBus bus(GetParam().maxReplies);
  NumberingPeer peer(bus);
  const PrivateConnection client(bus.connect());
  BusCalls calls(kMessagingTimeout);
  calls.useConnection(client.get());
  const std::vector<DBusMessagePtr> answers = callTogether(calls, Peer::Application, callsTo(peer.name(), GetParam().calls));
  ASSERT_EQ(answers.size(), GetParam().calls);
  expectEveryAnswer(answers);
  if (GetParam().roundTrips == 1) {
    EXPECT_EQ(calls.count(), 1) << "the batch alone kept under the bus's limit";
  } else {
    EXPECT_GT(calls.count(), 1) << "the calls the bus refused were sent again";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, BusBatchTest,
    ::testing::Values(
        // More calls than the launcher keeps in flight, under the buses' own limit: the window
        // slides over them, every answer in its place, one round trip counted.
        BatchCase{"MoreCallsThanTheWindow", 50000, 3 * kMaxCallsInFlight + 17, 1},
        // A limit below the window: what the bus refuses is sent again, fewer at a time.
        BatchCase{"ALimitBelowTheWindow", 64, 500, 2}),
    [](const ::testing::TestParamInfo<BatchCase>& batchCase) { return std::string(batchCase.param.name); });

TEST(BusBatch, ABusThatRefusesEveryCallEndsTheBatchAsASilentPeer) {
  PrivateBus bus(0);
  NumberingPeer peer(bus);
  const PrivateConnection client(bus.connect());
  BusCalls calls(kMessagingTimeout);
  calls.useConnection(client.get());
  int checks = 0;
  calls.setPeerCheck([&checks](Peer) { ++checks; });
  try {
    static_cast<void>(callTogether(calls, Peer::Application, callsTo(peer.name(), 10)));
    ADD_FAILURE() << "the batch returned answers the bus never passed on";
  } catch (const DesktopFailure& failure) {
    EXPECT_EQ(failure.what(), std::string(kResolveNotAnswering));
  }
  EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
