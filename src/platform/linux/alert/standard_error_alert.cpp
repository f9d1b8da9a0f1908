#include "platform/linux/alert/standard_error_alert.hpp"

namespace telmon::platform::linux_desktop {

std::string standardErrorAlert(std::string_view title, std::string_view sentence) {
  // Only the title as a whole word: "Telmon Captionsfoo" does not name it.
  const bool named = sentence.starts_with(title) &&
                     (sentence.size() == title.size() || sentence[title.size()] == ' ');
  std::string line = named || title.empty() ? std::string() : std::string(title) + ": ";
  line += sentence;
  line += '\n';
  return line;
}

}  // namespace telmon::platform::linux_desktop
