// Unit test of the macOS adapter's UTF-16 <-> UTF-8 conversion, which decides
// what text the launcher reads from and writes to the host's windows.
// Run by scripts/check-macos-adapter.sh; exits non-zero on any failure.

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/macos/utf_conversion.hpp"

namespace {

using telmon::platform::macos::utf16ToUtf8;
using telmon::platform::macos::utf8ToUtf16;
using Units = std::vector<std::uint16_t>;

int failures = 0;
int checks = 0;

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::string hex(const Units& units) {
  std::string out;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const std::uint16_t u : units) {
    if (!out.empty()) out += ' ';
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(u >> shift) & 0xF];
  }
  return out;
}

void expectUtf8(int line, const Units& input, std::string_view expected) {
  ++checks;
  const std::string actual = utf16ToUtf8(input);
  if (actual != expected) {
    ++failures;
    std::cerr << "line " << line << ": utf16ToUtf8(" << hex(input) << ") gave [" << hex(actual)
              << "], expected [" << hex(expected) << "]\n";
  }
}

void expectUtf16(int line, std::string_view input, const Units& expected) {
  ++checks;
  const Units actual = utf8ToUtf16(input);
  if (actual != expected) {
    ++failures;
    std::cerr << "line " << line << ": utf8ToUtf16(" << hex(input) << ") gave [" << hex(actual)
              << "], expected [" << hex(expected) << "]\n";
  }
}

// The line of each case goes into its failure message.
#define EXPECT_UTF8(...) expectUtf8(__LINE__, __VA_ARGS__)
#define EXPECT_UTF16(...) expectUtf16(__LINE__, __VA_ARGS__)

constexpr std::uint16_t kFFFD = 0xFFFD;
constexpr std::string_view kFFFDUtf8 = "\xEF\xBF\xBD";

void utf16ToUtf8Cases() {
  EXPECT_UTF8({}, "");
  EXPECT_UTF8({'A', 'x', '~', 0x7F}, "Ax~\x7F");
  EXPECT_UTF8({0x00E9}, "\xC3\xA9");                     // é: two bytes
  EXPECT_UTF8({0x0800, 0x20AC}, "\xE0\xA0\x80\xE2\x82\xAC");  // three bytes, lowest and €
  EXPECT_UTF8({0xFFFF}, "\xEF\xBF\xBF");
  EXPECT_UTF8({0xD83D, 0xDE00}, "\xF0\x9F\x98\x80");     // a surrogate pair: U+1F600
  EXPECT_UTF8({0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF");     // the last code point
  // Unpaired surrogates: replaced, and the neighbours kept.
  EXPECT_UTF8({'a', 0xD83D, 'b'}, std::string("a") + std::string(kFFFDUtf8) + "b");
  EXPECT_UTF8({'a', 0xDE00, 'b'}, std::string("a") + std::string(kFFFDUtf8) + "b");
  EXPECT_UTF8({'a', 0xD83D}, std::string("a") + std::string(kFFFDUtf8));
  EXPECT_UTF8({0xD83D, 0xD83D, 0xDE00},
             std::string(kFFFDUtf8) + "\xF0\x9F\x98\x80");  // a high then a proper pair
  EXPECT_UTF8({0xDE00, 0xD83D}, std::string(kFFFDUtf8) + std::string(kFFFDUtf8));  // reversed pair

  // Length is no limit.
  Units longInput(100000, 0x00E9);
  const std::string longOutput = utf16ToUtf8(longInput);
  ++checks;
  if (longOutput.size() != 200000 || longOutput.substr(199998) != "\xC3\xA9") {
    ++failures;
    std::cerr << "utf16ToUtf8 of 100000 units gave " << longOutput.size() << " bytes, expected 200000\n";
  }
}

void utf8ToUtf16Cases() {
  EXPECT_UTF16("", {});
  EXPECT_UTF16("AXRaise", {'A', 'X', 'R', 'a', 'i', 's', 'e'});
  EXPECT_UTF16("\xC3\xA9", {0x00E9});
  EXPECT_UTF16("\xE2\x82\xAC", {0x20AC});
  EXPECT_UTF16("\xF0\x9F\x98\x80", {0xD83D, 0xDE00});
  EXPECT_UTF16("\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF});
  EXPECT_UTF16(std::string_view("a\0b", 3), {'a', 0, 'b'});
  // Bytes that can never start a sequence.
  EXPECT_UTF16("\x80", {kFFFD});
  EXPECT_UTF16("a\xFF" "b", {'a', kFFFD, 'b'});
  EXPECT_UTF16("\xF5\x80", {kFFFD, kFFFD});
  // Overlong forms: each byte is its own ill-formed part.
  EXPECT_UTF16("\xC0\x80", {kFFFD, kFFFD});
  EXPECT_UTF16("\xE0\x80\x80", {kFFFD, kFFFD, kFFFD});
  EXPECT_UTF16("\xF0\x8F\xBF\xBF", {kFFFD, kFFFD, kFFFD, kFFFD});
  // Encoded surrogates and values past U+10FFFF.
  EXPECT_UTF16("\xED\xA0\x80", {kFFFD, kFFFD, kFFFD});
  EXPECT_UTF16("\xF4\x90\x80\x80", {kFFFD, kFFFD, kFFFD, kFFFD});
  // Cut-short sequences: one replacement for the valid prefix, then resume.
  EXPECT_UTF16("\xE2\x82" "A", {kFFFD, 'A'});
  EXPECT_UTF16("\xF0\x9F\x98", {kFFFD});
  EXPECT_UTF16("x\xC3", {'x', kFFFD});
  EXPECT_UTF16("\xE2\x82\xE2\x82\xAC", {kFFFD, 0x20AC});
}

void roundTrip() {
  const std::string text = "Telmon \xE2\x80\x94 captions \xF0\x9F\x8E\xAC \xC3\xA9t\xC3\xA9";
  ++checks;
  if (utf16ToUtf8(utf8ToUtf16(text)) != text) {
    ++failures;
    std::cerr << "UTF-8 -> UTF-16 -> UTF-8 changed [" << hex(text) << "]\n";
  }
}

}  // namespace

int main() {
  utf16ToUtf8Cases();
  utf8ToUtf16Cases();
  roundTrip();
  if (failures != 0) {
    std::cerr << "utf conversion test: " << failures << " of " << checks << " checks FAILED\n";
    return 1;
  }
  std::cout << "utf conversion test: all " << checks << " checks ok\n";
  return 0;
}
