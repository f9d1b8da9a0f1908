#pragma once
// UTF-16 <-> UTF-8, for the macOS adapter's string crossings and for reading
// texts character by character. Platform strings are UTF-16 and may hold
// unpaired surrogates; bytes handed in may be malformed UTF-8. Whatever cannot
// be converted becomes U+FFFD, so the rest of the text survives instead of the
// whole conversion failing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telmon::platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

namespace detail {

inline void appendUtf8(std::string& out, char32_t codePoint) {
  const auto byte = [&out](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
  const auto cp = static_cast<std::uint32_t>(codePoint);
  if (cp < 0x80) {
    byte(cp);
  } else if (cp < 0x800) {
    byte(0xC0 | (cp >> 6));
    byte(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    byte(0xE0 | (cp >> 12));
    byte(0x80 | ((cp >> 6) & 0x3F));
    byte(0x80 | (cp & 0x3F));
  } else {
    byte(0xF0 | (cp >> 18));
    byte(0x80 | ((cp >> 12) & 0x3F));
    byte(0x80 | ((cp >> 6) & 0x3F));
    byte(0x80 | (cp & 0x3F));
  }
}

inline void appendUtf16(std::vector<std::uint16_t>& out, char32_t codePoint) {
  const auto cp = static_cast<std::uint32_t>(codePoint);
  if (cp < 0x10000) {
    out.push_back(static_cast<std::uint16_t>(cp));
  } else {
    const std::uint32_t offset = cp - 0x10000;
    out.push_back(static_cast<std::uint16_t>(0xD800 | (offset >> 10)));
    out.push_back(static_cast<std::uint16_t>(0xDC00 | (offset & 0x3FF)));
  }
}

constexpr bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace detail

// UTF-16 code units to UTF-8; each unpaired surrogate becomes U+FFFD.
inline std::string utf16ToUtf8(std::span<const std::uint16_t> units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t unit = units[i];
    if (detail::isHighSurrogate(unit) && i + 1 < units.size() &&
        detail::isLowSurrogate(units[i + 1])) {
      const std::uint32_t low = units[++i];
      detail::appendUtf8(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
    } else if (detail::isHighSurrogate(unit) || detail::isLowSurrogate(unit)) {
      detail::appendUtf8(out, kReplacementCharacter);
    } else {
      detail::appendUtf8(out, static_cast<char32_t>(unit));
    }
  }
  return out;
}

// UTF-8 bytes to UTF-16 code units. Each maximal ill-formed part (a byte that
// cannot start a sequence, or a sequence cut short) becomes one U+FFFD, the
// replacement practice Unicode recommends; decoding resumes at the next byte
// that was not part of the ill-formed part.
inline std::vector<std::uint16_t> utf8ToUtf16(std::string_view bytes) {
  std::vector<std::uint16_t> out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    ++i;
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    int continuationCount = 0;
    std::uint32_t codePoint = 0;
    // The first continuation byte's range rules out overlong forms,
    // surrogates and values past U+10FFFF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuationCount = 1;
      codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuationCount = 2;
      codePoint = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuationCount = 3;
      codePoint = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(static_cast<std::uint16_t>(kReplacementCharacter));
      continue;
    }
    bool complete = true;
    for (int k = 0; k < continuationCount; ++k) {
      if (i >= bytes.size()) {
        complete = false;
        break;
      }
      const auto next = static_cast<std::uint8_t>(bytes[i]);
      if (next < low || next > high) {
        complete = false;
        break;
      }
      low = 0x80;
      high = 0xBF;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
      ++i;
    }
    detail::appendUtf16(out, complete ? static_cast<char32_t>(codePoint) : kReplacementCharacter);
  }
  return out;
}

}  // namespace telmon::platform
