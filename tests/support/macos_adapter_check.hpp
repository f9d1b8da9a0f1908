#pragma once
// Every whole launch a test runs on the simulated platform runs a second time
// through the real macOS adapter over the model of Apple's frameworks (when
// the build has it): it must end with the same status, the same output and
// the same journal, call for call.

#include <string>
#include <vector>

#include "platform/simulated/desktop.hpp"
#include "platform/simulated/journal.hpp"

namespace telmon::testing {

// A desktop that no scenario file can describe (a key post that fails, which
// macOS cannot report; a text that is not UTF-8) has no macOS run: the test
// records why as a property.
void expectSameLaunchThroughMacosAdapter(const simulated::Desktop& desktop, const std::vector<std::string>& arguments,
                                         int status, const std::string& standardOutput,
                                         const simulated::Journal& journal);

}  // namespace telmon::testing
