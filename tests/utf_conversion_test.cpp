// UTF-8 <-> UTF-16: what text the launcher reads from and writes to another
// application's windows on macOS, and how it reads texts character by character.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/utf_conversion.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names
using platform::utf16ToUtf8;
using platform::utf8ToUtf16;
using Units = std::vector<std::uint16_t>;

constexpr std::uint16_t kFFFD = 0xFFFD;
// U+FFFD again, as the three bytes UTF-8 gives it. Being a std::string, it lets the table rows
// join it to literals with +.
const std::string kFFFDUtf8 = "\xEF\xBF\xBD";

// In both case tables the input comes right after the name and the expected result last, so the
// field order here is the reverse of Utf8Case.
struct Utf16Case {
  const char* name;
  Units units;
  std::string utf8;
};

class Utf16ToUtf8Test : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(utf16ToUtf8(GetParam().units), GetParam().utf8);
}

// A pair is decoded as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): D83D DE00 gives
// 0x1F600, the bytes F0 9F 98 80. HighThenPair requires that a high surrogate with no low after it
// uses up only itself, since the next unit may start a valid pair. 0xFFFF is no surrogate and is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Units, Utf16ToUtf8Test,
    ::testing::Values(Utf16Case{"Empty", {}, ""}, Utf16Case{"Ascii", {'A', 'x', '~', 0x7F}, "Ax~\x7F"},
                      Utf16Case{"TwoBytes", {0x00E9}, "\xC3\xA9"},
                      Utf16Case{"ThreeBytes", {0x0800, 0x20AC}, "\xE0\xA0\x80\xE2\x82\xAC"},
                      Utf16Case{"LastOfThePlane", {0xFFFF}, "\xEF\xBF\xBF"},
                      Utf16Case{"SurrogatePair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
                      Utf16Case{"LastCodePoint", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
                      Utf16Case{"LoneHigh", {'a', 0xD83D, 'b'}, "a" + kFFFDUtf8 + "b"},
                      Utf16Case{"LoneLow", {'a', 0xDE00, 'b'}, "a" + kFFFDUtf8 + "b"},
                      Utf16Case{"HighAtTheEnd", {'a', 0xD83D}, "a" + kFFFDUtf8},
                      Utf16Case{"HighThenPair", {0xD83D, 0xD83D, 0xDE00}, kFFFDUtf8 + "\xF0\x9F\x98\x80"},
                      Utf16Case{"ReversedPair", {0xDE00, 0xD83D}, kFFFDUtf8 + kFFFDUtf8}),
    CaseName());

struct Utf8Case {
  const char* name;
  std::string utf8;
  Units units;
};

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

// Whole vectors are compared, so the number of replacement characters counts as well as their
// places.
TEST_P(Utf8ToUtf16Test, EachIllFormedPartBecomesOneReplacementCharacter) {
  EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().units);
}

// A sequence cut short is one part: E2 82 before "A" gives one U+FFFD, and the "A" survives. A
// byte that can't follow its lead ends the part: after E0 the next byte must be at least A0, so E0
// 80 80 gives three. Literals such as "a\xFF" "b" are split because the hex escape would otherwise
// take in the "b", and Nul passes its length because the text would otherwise end at the zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8ToUtf16Test,
    ::testing::Values(Utf8Case{"Empty", "", {}}, Utf8Case{"Ascii", "AXRaise", {'A', 'X', 'R', 'a', 'i', 's', 'e'}},
                      Utf8Case{"TwoBytes", "\xC3\xA9", {0x00E9}}, Utf8Case{"ThreeBytes", "\xE2\x82\xAC", {0x20AC}},
                      Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
                      Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
                      Utf8Case{"Nul", std::string("a\0b", 3), {'a', 0, 'b'}},
                      Utf8Case{"LoneContinuation", "\x80", {kFFFD}},
                      Utf8Case{"NeverALead", "a\xFF" "b", {'a', kFFFD, 'b'}},
                      Utf8Case{"PastTheLastLead", "\xF5\x80", {kFFFD, kFFFD}},
                      Utf8Case{"OverlongTwo", "\xC0\x80", {kFFFD, kFFFD}},
                      Utf8Case{"OverlongThree", "\xE0\x80\x80", {kFFFD, kFFFD, kFFFD}},
                      Utf8Case{"OverlongFour", "\xF0\x8F\xBF\xBF", {kFFFD, kFFFD, kFFFD, kFFFD}},
                      Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", {kFFFD, kFFFD, kFFFD}},
                      Utf8Case{"PastU10FFFF", "\xF4\x90\x80\x80", {kFFFD, kFFFD, kFFFD, kFFFD}},
                      Utf8Case{"CutShortThenAscii", "\xE2\x82" "A", {kFFFD, 'A'}},
                      Utf8Case{"CutShortAtTheEnd", "\xF0\x9F\x98", {kFFFD}},
                      Utf8Case{"LeadAtTheEnd", "x\xC3", {'x', kFFFD}},
                      Utf8Case{"CutShortThenWhole", "\xE2\x82\xE2\x82\xAC", {kFFFD, 0x20AC}}),
    CaseName());

TEST(UtfConversion, LongTextAndRoundTrip) {
  // Each U+00E9 takes two bytes, so 100000 units make 200000, and the last character starts at
  // 199998.
  const std::string converted = utf16ToUtf8(Units(100000, 0x00E9));
  EXPECT_EQ(converted.size(), 200000U);
  EXPECT_EQ(converted.substr(199998), "\xC3\xA9");
  // Holds characters of one, two, three and four bytes. Only well-formed text can come back
  // unchanged, as ill-formed parts turn into U+FFFD.
  const std::string text = "Telmon \xE2\x80\x94 captions \xF0\x9F\x8E\xAC \xC3\xA9t\xC3\xA9";
  EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
}

}  // namespace
}  // namespace telmon::testing
