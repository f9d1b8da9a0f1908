#pragma once

#include <string_view>

namespace telmon::automation {

// True when the UTF-8 text holds nothing but whitespace and line breaks: tab,
// U+000A to U+000D, U+0085, the Unicode space separators, and the line and
// paragraph separators. Bytes that are not valid UTF-8 count as visible.
bool isBlank(std::string_view utf8);

}  // namespace telmon::automation
