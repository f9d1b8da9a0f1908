#pragma once

#include <string_view>

#include "platform/platform.hpp"

namespace telmon::shell {

// The one report of a failure: a modal alert titled "Telmon Captions" whose
// informative text is the sentence, unchanged, with the single button "OK",
// brought in front of every other application first.
void showFailureAlert(platform::Platform& platform, std::string_view sentence);

}  // namespace telmon::shell
