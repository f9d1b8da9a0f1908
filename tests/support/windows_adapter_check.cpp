/*
 * Checks a simulated launch against the Windows model. A desktop that cannot be compared is
 * recorded as a property with its reason; for others the model's report of differences must be
 * empty. Without TELMON_WINDOWS_MODEL the function does nothing.
 */
#include "support/windows_adapter_check.hpp"

#include <gtest/gtest.h>

#ifdef TELMON_WINDOWS_MODEL
#include "facts_translation.hpp"
#include "windows_launch.hpp"
#endif

namespace telmon::testing {

void expectSameLaunchThroughWindowsAdapter(const simulated::Desktop& desktop, const std::vector<std::string>& arguments,
                                           int status, const std::string& standardOutput,
                                           const simulated::Journal& journal) {
#ifdef TELMON_WINDOWS_MODEL
  if (const std::optional<std::string> reason = windows_model::notComparable(desktop)) {
    ::testing::Test::RecordProperty("windows_adapter", "not run: " + *reason);
    return;
  }
  // Comparing text with "" makes a failure print the difference itself.
  EXPECT_EQ(windows_model::differenceFromSimulated(desktop, arguments, status, standardOutput, journal), "")
      << "through the Windows adapter over the model";
#else
  // The casts keep unused parameters from raising warnings.
  static_cast<void>(desktop);
  static_cast<void>(arguments);
  static_cast<void>(status);
  static_cast<void>(standardOutput);
  static_cast<void>(journal);
#endif
}

}  // namespace telmon::testing
