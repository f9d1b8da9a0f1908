// The element queries: what each reads, and the fallback of every way a read
// can go wrong. Every case also proves that nothing it obtained stays alive.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/element_queries.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names
using namespace platform;
using ::testing::ElementsAre;

// This name links the application record to its node in desktopWith, and it comes back in journal
// lines such as "read subject AXTitle -> 0", so the literals expected further down depend on its
// spelling.
constexpr const char* kSubject = "subject";

// A platform whose Resolve element is the node "subject" with one attribute
// programmed as `read`, and two plain elements "a" and "b".
class QueryFixture {
 public:
  // The read is taken by value and moved on, so a parameterised test can build several fixtures
  // from the same const case, each with its own copy.
  QueryFixture(const std::string& attribute, ProgrammedRead read) : platform_(desktopWith(attribute, std::move(read))) {}

  Platform& platform() { return platform_; }
  // Each call creates another application element and hands it to an Owned. Tests keep that handle
  // in an inner block, so that it is gone by the time liveObjects() is compared with 0.
  Owned<Element> subject() { return Owned<Element>::adopt(platform_, platform_.createApplicationElement(kResolvePid)); }
  std::int64_t liveObjects() const { return platform_.liveObjects(); }
  // Only Read calls are kept, so creating the application element does not show up in the expected
  // lines.
  std::vector<std::string> reads() const { return linesOf(platform_.journal(), {Call::Read}); }

 private:
  // Static because it runs while platform_ is being initialised, before there is a finished object
  // to use. The plain elements carry distinct titles, so a test can tell which one a query
  // returned by reading "A" or "B" from it.
  static Desktop desktopWith(const std::string& attribute, ProgrammedRead read) {
    Desktop desktop;
    desktop.runningApplications = {{"com.blackmagic-design.DaVinciResolve", std::nullopt, kResolvePid, kSubject}};
    desktop.nodes[kSubject].attributes[attribute] = std::move(read);
    setTitle(desktop, "a", "A");
    setTitle(desktop, "b", "B");
    return desktop;
  }

  simulated::SimulatedPlatform platform_;
};

// The first read has code 0 and no value, the other two an error code beside a stored value. A
// query that looked at the code alone or at the value alone would pass one kind and fail the
// other.
TEST(Attribute, SuccessWithoutValueAndErrorWithValueBothReadAsNothing) {
  for (const ProgrammedRead& read : {ProgrammedRead{0, std::nullopt}, failedRead(-25204, text("stored anyway")),
                                     failedRead(-25205, list({element("a"), element("b")}))}) {
    QueryFixture fixture("AXDescription", read);
    {
      const Owned<Element> subject = fixture.subject();
      EXPECT_FALSE(attribute(fixture.platform(), subject, "AXDescription"));
    }
    EXPECT_EQ(fixture.liveObjects(), 0) << "a value stored beside an error is released";
  }
}

// Both calls give the same text, so only the journal can show a cache: two calls must leave
// exactly two lines, both for AXTitle and none for another attribute.
TEST(Attribute, ReadsOnlyTheNamedAttributeOnce) {
  QueryFixture fixture("AXTitle", {0, text("Timeline")});
  {
    const Owned<Element> subject = fixture.subject();
    EXPECT_EQ(title(fixture.platform(), subject), "Timeline");
    EXPECT_EQ(title(fixture.platform(), subject), "Timeline");
  }
  EXPECT_THAT(fixture.reads(), ElementsAre("read subject AXTitle -> 0", "read subject AXTitle -> 0")) << "no caching";
}

// The expected titles come before the read: GCC 12 at -O2 and above warns
// falsely (-Wmaybe-uninitialized) about destroying a read's variant when a
// member built after it could throw.
struct ListCase {
  const char* name;
  // Empty for every unusable read as well as for a real empty list: the caller gets no sign of
  // which of the two it was.
  std::vector<std::string> expectedTitles;
  ProgrammedRead read;
};

class ListReadTest : public ::testing::TestWithParam<ListCase> {};

// Each case goes through children and windows, which must agree. One item of the wrong kind
// discards the whole list: for element a, text "B", element b the expected titles are none, not
// "A" and "B".
TEST_P(ListReadTest, OnlyAListOfElementsIsUsed) {
  for (const char* attributeName : {"AXChildren", "AXWindows"}) {
    QueryFixture fixture(attributeName, GetParam().read);
    // Declared outside the block because the strings are compared after the list and the subject
    // have been released.
    std::vector<std::string> titles;
    {
      const Owned<Element> subject = fixture.subject();
      // The conversion to std::string makes this a comparison of characters; two const char* would
      // be compared as addresses.
      const ElementList items = std::string(attributeName) == "AXChildren" ? children(fixture.platform(), subject)
                                                                            : windows(fixture.platform(), subject);
      for (std::size_t index = 0; index < items.size(); ++index) titles.push_back(title(fixture.platform(), items[index]));
    }
    EXPECT_EQ(titles, GetParam().expectedTitles) << attributeName;
    EXPECT_EQ(fixture.liveObjects(), 0) << attributeName;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ListReadTest,
    ::testing::Values(ListCase{"Elements", {"A", "B"}, {0, list({element("a"), element("b")})}},
                      ListCase{"EmptyList", {}, {0, list({})}},
                      ListCase{"SuccessWithoutValue", {}, {0, std::nullopt}},
                      ListCase{"ErrorWithStoredList", {}, failedRead(-25204, list({element("a")}))},
                      ListCase{"SingleElement", {}, {0, element("a")}},
                      ListCase{"TextAmongElements", {}, {0, list({element("a"), text("B"), element("b")})}},
                      ListCase{"NestedList", {}, {0, list({element("a"), list({element("b")})})}},
                      ListCase{"Text", {}, {0, text("a")}}),
    CaseName());

// An item taken with keep must hold a reference of its own. The title is read after the list is
// gone, and the final count of 0 shows that the extra reference is given back too.
TEST(ListRead, KeptItemOutlivesItsList) {
  QueryFixture fixture("AXChildren", {0, list({element("a"), element("b")})});
  {
    const Owned<Element> subject = fixture.subject();
    Owned<Element> kept;
    {
      const ElementList items = children(fixture.platform(), subject);
      // The index counts from zero, so 1 is element "b", whose title "B" is expected below.
      kept = items.keep(1);
    }
    EXPECT_EQ(title(fixture.platform(), kept), "B");
  }
  EXPECT_EQ(fixture.liveObjects(), 0);
}

struct TextCase {
  const char* name;
  ProgrammedRead read;
  const char* expected;  // not a std::string, for the reason given at ListCase
};

class TextReadTest : public ::testing::TestWithParam<TextCase> {};

// The three text queries share one rule: a value of another type reads as empty and is not
// converted. Number 7.0 under AXValue gives "", not "7".
TEST_P(TextReadTest, OnlyTextIsReadAndItIsUnchanged) {
  for (const char* attributeName : {"AXTitle", "AXRole", "AXValue"}) {
    QueryFixture fixture(attributeName, GetParam().read);
    {
      const Owned<Element> subject = fixture.subject();
      const std::string attributeText = std::string(attributeName) == "AXTitle" ? title(fixture.platform(), subject)
                                        : std::string(attributeName) == "AXRole" ? role(fixture.platform(), subject)
                                                                                  : value(fixture.platform(), subject);
      EXPECT_EQ(attributeText, GetParam().expected) << attributeName;
    }
    EXPECT_EQ(fixture.liveObjects(), 0) << attributeName;
  }
}

// The second case guards the bytes: the leading blank, the trailing blank and newline, and the
// letter e followed by a combining accent must all come back as they are, not trimmed or composed
// into one character.
INSTANTIATE_TEST_SUITE_P(Values, TextReadTest,
                         ::testing::Values(TextCase{"Text", {0, text("Console")}, "Console"},
                                           TextCase{"NotTrimmedNorNormalised", {0, text(" e\u0301 \n")}, " e\u0301 \n"},
                                           TextCase{"Number", {0, Value{7.0}}, ""},
                                           TextCase{"Boolean", {0, Value{true}}, ""},
                                           TextCase{"Element", {0, element("a")}, ""},
                                           TextCase{"SuccessWithoutValue", {0, std::nullopt}, ""},
                                           TextCase{"ErrorWithStoredText", failedRead(-25204, text("Console")), ""}),
                         CaseName());

// Only AXDescription is programmed, so role asks for an attribute the node does not have at all.
// This differs from the SuccessWithoutValue case, where the attribute is programmed but carries no
// value.
TEST(TextRead, MissingAttributeIsEmpty) {
  QueryFixture fixture("AXDescription", {0, text("unrelated")});
  const Owned<Element> subject = fixture.subject();
  EXPECT_EQ(role(fixture.platform(), subject), "");
}

struct SizeCase {
  const char* name;
  ProgrammedRead read;
  double width;
  double height;
};

class SizeReadTest : public ::testing::TestWithParam<SizeCase> {};

// Exact comparison of doubles is fine here: 640, 22 and 0 are whole numbers that a double holds
// exactly, and no arithmetic is expected on the way.
TEST_P(SizeReadTest, OnlyASizeValueGivesAWidthAndHeight) {
  QueryFixture fixture("AXSize", GetParam().read);
  {
    const Owned<Element> subject = fixture.subject();
    const Size read = size(fixture.platform(), subject);
    EXPECT_EQ(read.width, GetParam().width);
    EXPECT_EQ(read.height, GetParam().height);
  }
  EXPECT_EQ(fixture.liveObjects(), 0);
}

// A point and a list of two numbers also carry two figures, yet both must give 0 by 0: the type of
// the value decides, not its shape.
INSTANTIATE_TEST_SUITE_P(Values, SizeReadTest,
                         ::testing::Values(SizeCase{"Size", {0, sizeValue(640, 22)}, 640, 22},
                                           SizeCase{"Point", {0, pointValue(5, 9)}, 0, 0},
                                           SizeCase{"Number", {0, Value{22.0}}, 0, 0},
                                           SizeCase{"ListOfNumbers", {0, list({Value{1.0}, Value{2.0}})}, 0, 0},
                                           SizeCase{"SuccessWithoutValue", {0, std::nullopt}, 0, 0},
                                           SizeCase{"ErrorWithStoredSize", failedRead(-25204, sizeValue(640, 22)), 0, 0}),
                         CaseName());

// Four unusable reads come first, then one good read, so a query that returned nothing for every
// input would fail too. The last of the four stores an element beside an error, and the count
// shows that it is released.
TEST(MenuBar, OnlyAnElementIsAMenuBar) {
  for (const ProgrammedRead& read : {ProgrammedRead{0, text("menu")}, ProgrammedRead{0, list({element("a")})},
                                     ProgrammedRead{0, std::nullopt}, failedRead(-25204, element("a"))}) {
    QueryFixture fixture("AXMenuBar", read);
    {
      const Owned<Element> subject = fixture.subject();
      EXPECT_FALSE(menuBar(fixture.platform(), subject));
    }
    EXPECT_EQ(fixture.liveObjects(), 0);
  }
  QueryFixture fixture("AXMenuBar", {0, element("a")});
  {
    const Owned<Element> subject = fixture.subject();
    const Owned<Element> bar = menuBar(fixture.platform(), subject);
    // This has to stop the test on failure, because the next line reads a title through the
    // handle.
    ASSERT_TRUE(bar);
    EXPECT_EQ(title(fixture.platform(), bar), "A");
  }
  EXPECT_EQ(fixture.liveObjects(), 0);
}

}  // namespace
}  // namespace telmon::testing
