/*
 * Repeats a launch in a separate program and compares it with what the simulated run gave. The
 * desktop becomes scenario text in a temporary file, the model launcher runs on it, and its exit
 * status, standard output and standard error are checked against the caller's values. Without
 * TELMON_MACOS_MODEL_LAUNCHER the function does nothing.
 */
#include "support/macos_adapter_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/simulated/desktop_simulation.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "support/program_run.hpp"

namespace telmon::testing {

void expectSameLaunchThroughMacosAdapter(const simulated::Desktop& desktop, const std::vector<std::string>& arguments,
                                         int status, const std::string& standardOutput,
                                         const simulated::Journal& journal) {
#ifdef TELMON_MACOS_MODEL_LAUNCHER
  std::string scenario;
  try {
    scenario = simulated::scenarioText(desktop);
  } catch (const simulated::ScenarioError& notOnMacos) {
    ::testing::Test::RecordProperty("macos_adapter", std::string("not run: ") + notOnMacos.what());
    // A recorded property is not a failure, so the test can still pass.
    return;
  }
  const std::string file = temporaryFile("macos-scenario") + ".json";
  // The unnamed stream closes at the end of this statement, so the scenario is on disk before the
  // program starts.
  std::ofstream(file, std::ios::binary) << scenario;
  const ProgramRun macos = runProgram(TELMON_MACOS_MODEL_LAUNCHER, arguments, file);
  std::ostringstream expectedJournal;
  simulated::printJournal(expectedJournal, journal);
  // Standard error is compared whole, so the expected text must end with the exit line, "| exit 0"
  // for status 0.
  expectedJournal << "| exit " << status << '\n';
  EXPECT_EQ(macos.status, status) << "through the macOS adapter; its standard error:\n" << macos.standardError;
  EXPECT_EQ(macos.standardOutput, standardOutput) << "through the macOS adapter";
  EXPECT_EQ(macos.standardError, expectedJournal.str()) << "through the macOS adapter, on this scenario:\n" << scenario;
  std::filesystem::remove(file);
#else
  static_cast<void>(desktop);
  static_cast<void>(arguments);
  static_cast<void>(status);
  static_cast<void>(standardOutput);
  static_cast<void>(journal);
#endif
}

}  // namespace telmon::testing
