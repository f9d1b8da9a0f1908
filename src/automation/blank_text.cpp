#include "automation/blank_text.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/utf_conversion.hpp"

namespace telmon::automation {

namespace {

// Every character that counts as blank lies in the Basic Multilingual Plane,
// so one UTF-16 unit is one character here; a surrogate, or U+FFFD standing
// for bytes that were not UTF-8, is visible.
bool isWhitespaceOrNewline(std::uint16_t unit) {
  switch (unit) {
    case u'\t': case u'\n': case 0x0B: case 0x0C: case u'\r': case 0x85:
    // Space separators (general category Zs).
    case u' ': case 0xA0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
    // Line and paragraph separators.
    case 0x2028: case 0x2029:
      return true;
    default:
      return unit >= 0x2000 && unit <= 0x200A;
  }
}

}  // namespace

bool isBlank(std::string_view utf8) {
  const std::vector<std::uint16_t> units = platform::utf8ToUtf16(utf8);
  return std::all_of(units.begin(), units.end(), isWhitespaceOrNewline);
}

}  // namespace telmon::automation
