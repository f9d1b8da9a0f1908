// The alert's line on standard error names the program once.

#include "platform/linux/alert/standard_error_alert.hpp"

#include <gtest/gtest.h>

#include "platform/linux/linux_facts.hpp"

namespace telmon::platform::linux_desktop {
namespace {

// Each case holds a title, a sentence and the exact line standardErrorAlert must return, newline
// included. The title and a colon go in front unless the title is empty or the sentence already
// starts with it, in the same case and as a whole word.
struct LineCase {
  std::string_view title;
  std::string_view sentence;
  std::string line;
};

TEST(StandardErrorAlert, NamesTheProgramOnce) {
  // Kept in a named string because the cases hold only views of it.
  const std::string noDisplay(kNoDisplay);
  const LineCase cases[] = {
      {"Telmon Captions", noDisplay, noDisplay + "\n"},
      {"Telmon Captions", "Telmon Captions", "Telmon Captions\n"},
      {"Telmon Captions", "DaVinci Resolve is not running.", "Telmon Captions: DaVinci Resolve is not running.\n"},
      {"Telmon Captions", "Telmon CaptionsX is a word of its own.",
       "Telmon Captions: Telmon CaptionsX is a word of its own.\n"},
      {"Telmon Captions", "telmon captions in lower case.", "Telmon Captions: telmon captions in lower case.\n"},
      {"Telmon Captions", "", "Telmon Captions: \n"},
      {"", "A sentence.", "A sentence.\n"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(standardErrorAlert(c.title, c.sentence), c.line) << c.sentence;
  }
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
