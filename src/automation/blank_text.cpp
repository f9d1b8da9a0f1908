#include "automation/blank_text.hpp"

#include <cstdint>
#include <optional>

namespace telmon::automation {

namespace {

bool isWhitespaceOrNewline(char32_t c) {
  switch (c) {
    case U'\t': case U'\n': case 0x0B: case 0x0C: case U'\r': case 0x85:
    // Space separators (general category Zs).
    case U' ': case 0xA0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
    // Line and paragraph separators.
    case 0x2028: case 0x2029:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes one code point at `at`, advancing it; nothing for malformed input
// (bad lead or continuation bytes, overlong forms, surrogates, past U+10FFFF).
std::optional<char32_t> decode(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t index = 1; index < length; ++index) {
    const auto next = static_cast<std::uint8_t>(text[at + index]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  at += length;
  return code;
}

}  // namespace

bool isBlank(std::string_view utf8) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::optional<char32_t> code = decode(utf8, at);
    if (!code || !isWhitespaceOrNewline(*code)) return false;
  }
  return true;
}

}  // namespace telmon::automation
