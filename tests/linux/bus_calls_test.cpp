// Round trips on the accessibility bus: counted, and a peer that does not
// answer ends the launch with the sentence naming who is silent.

#include "platform/linux/bus_calls.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "platform/linux/linux_facts.hpp"

namespace telmon::platform::linux_desktop {
namespace {

using std::chrono::milliseconds;

constexpr const char* kLibdbusNoReply =
    "Did not receive a reply. Possible causes include: the remote application did not send a reply, the message "
    "bus security policy blocked the reply, the reply timeout expired, or the network connection was broken.";

GError* ipcError(const char* message) { return g_error_new_literal(g_quark_from_static_string("atspi_error"), 0, message); }

struct SilenceCase {
  const char* message;  // null: no GError
  milliseconds elapsed;
  bool silent;
};

void PrintTo(const SilenceCase& c, std::ostream* out) {
  *out << (c.message != nullptr ? c.message : "no error") << " after " << c.elapsed.count() << " ms";
}

class PeerDidNotAnswerTest : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(PeerDidNotAnswerTest, TellsAMissingReplyFromAnAnswer) {
  const SilenceCase& c = GetParam();
  GError* error = c.message != nullptr ? ipcError(c.message) : nullptr;
  EXPECT_EQ(peerDidNotAnswer(error, c.elapsed, milliseconds(3000)), c.silent);
  if (error != nullptr) g_error_free(error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PeerDidNotAnswerTest,
    ::testing::Values(
        // libatspi's method calls say so.
        SilenceCase{kLibdbusNoReply, milliseconds(3000), true},
        SilenceCase{kLibdbusNoReply, milliseconds(1), true},
        // Its property reads and state sets say nothing: the time tells.
        SilenceCase{nullptr, milliseconds(3000), true},
        SilenceCase{nullptr, milliseconds(2900), true},
        SilenceCase{nullptr, milliseconds(2000), false},
        SilenceCase{nullptr, milliseconds(0), false},
        // An answer that is an error is an answer.
        SilenceCase{"org.freedesktop.DBus.Error.UnknownMethod", milliseconds(2), false},
        // A peer that quit answers at once, through the bus daemon.
        SilenceCase{"Message recipient disconnected from message bus without replying", milliseconds(1), false}));

TEST(RoundTrip, CountsEveryCallAndGivesTheResult) {
  BusCalls bus(milliseconds(3000));
  const std::optional<int> answered = bus.roundTrip(Peer::Application, [](GError**) { return std::optional<int>(7); });
  const std::optional<int> failed = bus.roundTrip(Peer::Application, [](GError**) { return std::optional<int>(); });
  EXPECT_EQ(answered, 7);
  EXPECT_EQ(failed, std::nullopt);
  EXPECT_EQ(bus.count(), 2);
}

TEST(RoundTrip, AnErrorEmptiesTheResultAndIsFreed) {
  BusCalls bus(milliseconds(3000));
  // A result beside an error is no result (the leak checker sees the error freed).
  const std::optional<int> read = bus.roundTrip(Peer::Application, [](GError** error) {
    *error = ipcError("org.freedesktop.DBus.Error.UnknownMethod");
    return std::optional<int>(1);
  });
  EXPECT_EQ(read, std::nullopt);
}

TEST(RoundTrip, ASilentPeerThrowsTheSentenceForWhoIsSilent) {
  for (const auto& [peer, sentence] : {std::pair{Peer::Application, kResolveNotAnswering},
                                       std::pair{Peer::Registry, kBusUnavailable}}) {
    BusCalls bus(milliseconds(3000));
    try {
      static_cast<void>(bus.roundTrip(peer, [](GError** error) {
        *error = ipcError(kLibdbusNoReply);
        return std::optional<int>();
      }));
      ADD_FAILURE() << "no failure thrown";
    } catch (const DesktopFailure& failure) {
      EXPECT_EQ(failure.what(), std::string(sentence));
    }
    EXPECT_EQ(bus.count(), 1);
  }
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
