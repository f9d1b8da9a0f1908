#pragma once
// The alert as one line of standard error, for when no dialog can be shown.

#include <string>
#include <string_view>

namespace telmon::platform::linux_desktop {

// "Title: sentence", or the sentence alone when it already begins with the
// title (most sentences name the program first), so the name is said once.
std::string standardErrorAlert(std::string_view title, std::string_view sentence);

}  // namespace telmon::platform::linux_desktop
