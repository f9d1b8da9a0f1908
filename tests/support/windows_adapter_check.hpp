#pragma once
// Every whole launch a test runs on the simulated platform runs a second time,
// in process, through the real Windows adapter over the model of UI
// Automation and Win32 (when the tests are built for Windows): it must end
// with the same status, the same output and the same journal, normalised as
// tests/windows-model/facts_translation.hpp says, with no COM object alive.

#include <string>
#include <vector>

#include "platform/simulated/desktop.hpp"
#include "platform/simulated/journal.hpp"

namespace telmon::testing {

// A desktop Windows cannot have (a key event that cannot be made, two
// records with one pid, a home directory that is not UTF-8) has no Windows
// run: the test records why as a property.
void expectSameLaunchThroughWindowsAdapter(const simulated::Desktop& desktop, const std::vector<std::string>& arguments,
                                           int status, const std::string& standardOutput,
                                           const simulated::Journal& journal);

}  // namespace telmon::testing
