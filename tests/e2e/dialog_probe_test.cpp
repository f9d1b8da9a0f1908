// The probe's dialog reading and pressing, on the launcher's own GTK 3 alert
// in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>

#include "atspi_probe.hpp"
#include "stand_in_process.hpp"
#include "wait_until.hpp"

namespace telmon::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST(DialogProbeTest, ReadsTheAlertsTextsAndPressingOkEndsIt) {
  const std::string sentence = "DaVinci Resolve is not running. Start it, then try again.";
  const TemporaryDirectory folder;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(TELMON_DIALOG_SAMPLE_PATH, TELMON_DIALOG_SAMPLE_PATH, sentence.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves without running the exit handlers or flushing
    // the buffers copied from the test process.
    _exit(127);
  }
  std::optional<int> status;
  // A child can be reaped only once: the first waitpid that returns its pid stores the raw status,
  // and later calls answer from that. Asking again would give -1 and look like a child still
  // running.
  const auto exited = [&] {
    int raw = 0;
    if (!status && waitpid(pid, &raw, WNOHANG) == pid) status = raw;
    return status.has_value();
  };

  const AtspiProbe probe;
  const Accessible dialog = probe.waitForDialog(pid, 15s);
  const DialogContent content = probe.readDialog(dialog);
  EXPECT_THAT(content.labels, ElementsAre("Telmon Captions", sentence));
  EXPECT_THAT(content.buttons, ElementsAre("OK"));
  // Checked before the press, so that the exit below can be put down to the button.
  EXPECT_FALSE(exited()) << "the dialog waits for its button";

  probe.pressButton(dialog, "OK");
  ASSERT_TRUE(waitUntil(15s, exited));
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << "ends once the alert is dismissed";
}

}  // namespace
}  // namespace telmon::e2e
