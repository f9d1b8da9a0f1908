// The answers of calls sent together, read back: every shape the adapter
// relies on, and answers of another shape or none at all reading as empty.

#include "platform/linux/atspi/atspi_messages.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>
#include <string>

namespace telmon::platform::linux_desktop {
namespace {

// A method return built as the peer would send it.
DBusMessagePtr answer(const std::function<void(DBusMessageIter&)>& fill) {
  // The call is never sent; it exists because libdbus builds a return from the call it answers.
  const DBusMessagePtr call(dbus_message_new_method_call("org.example", "/", "org.example.I", "M"));
  // Sending would normally assign the serial. The return copies it as its reply serial, which
  // D-Bus does not allow to be zero.
  dbus_message_set_serial(call.get(), 1);
  DBusMessagePtr reply(dbus_message_new_method_return(call.get()));
  DBusMessageIter iter;
  dbus_message_iter_init_append(reply.get(), &iter);
  fill(iter);
  return reply;
}

void appendUint(DBusMessageIter& iter, dbus_uint32_t value) {
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &value);
}

// AT-SPI sends the state set as an array of two 32-bit words, low word first: state n is bit n %
// 32 of word n / 32.
void appendStates(DBusMessageIter& iter, dbus_uint32_t low, dbus_uint32_t high) {
  DBusMessageIter words;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "u", &words);
  appendUint(words, low);
  appendUint(words, high);
  dbus_message_iter_close_container(&iter, &words);
}

// The shape of a property's answer: the value wrapped in a variant. For strings libdbus takes the
// address of the pointer, hence &text.
void appendVariantString(DBusMessageIter& iter, const char* text) {
  DBusMessageIter variant;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "s", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
  dbus_message_iter_close_container(&iter, &variant);
}

// Each action is a struct of three strings, of which only the first is filled here. The element
// signature is given when the array opens, so an empty list is still an array of the right type.
void appendActions(DBusMessageIter& iter, std::initializer_list<const char*> names) {
  DBusMessageIter items;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(sss)", &items);
  for (const char* name : names) {
    DBusMessageIter fields;
    const char* empty = "";
    // A struct takes no signature of its own: libdbus wants null here and relies on the array's
    // "(sss)". The fields must be closed before the next struct is opened.
    dbus_message_iter_open_container(&items, DBUS_TYPE_STRUCT, nullptr, &fields);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &name);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &empty);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &empty);
    dbus_message_iter_close_container(&items, &fields);
  }
  dbus_message_iter_close_container(&iter, &items);
}

// Only for states below 32, as a wider shift of a 32-bit value is undefined. State 7 gives 0x80;
// high-word states are written by hand.
constexpr dbus_uint32_t bit(AtspiStateType state) { return 1U << static_cast<unsigned>(state); }

TEST(AtspiMessages, RoleIsTheNumberAndInvalidIsNone) {
  EXPECT_EQ(atspi_messages::role(answer([](auto& it) { appendUint(it, ATSPI_ROLE_MENU_BAR); }).get()),
            ATSPI_ROLE_MENU_BAR);
  EXPECT_EQ(atspi_messages::role(answer([](auto& it) { appendUint(it, ATSPI_ROLE_INVALID); }).get()), std::nullopt);
  // A number past the known roles is an unknown role, never a value out of the enumeration's range.
  EXPECT_EQ(atspi_messages::role(answer([](auto& it) { appendUint(it, ATSPI_ROLE_LAST_DEFINED); }).get()),
            ATSPI_ROLE_UNKNOWN);
  EXPECT_EQ(atspi_messages::role(answer([](auto& it) { appendUint(it, 4242); }).get()), ATSPI_ROLE_UNKNOWN);
  // A variant holding a string is the wrong type for a role, which is no answer at all rather than
  // an unknown role.
  EXPECT_EQ(atspi_messages::role(answer([](auto& it) { appendVariantString(it, "x"); }).get()), std::nullopt);
  EXPECT_EQ(atspi_messages::role(nullptr), std::nullopt);
}

TEST(AtspiMessages, NameIsTheVariantsTextEmptyIncluded) {
  EXPECT_EQ(atspi_messages::name(answer([](auto& it) { appendVariantString(it, "Console"); }).get()), "Console");
  // An object with an empty name has answered, so the result holds "" and stays distinct from
  // nullopt.
  EXPECT_EQ(atspi_messages::name(answer([](auto& it) { appendVariantString(it, ""); }).get()), "");
  EXPECT_EQ(atspi_messages::name(answer([](auto& it) { appendUint(it, 3); }).get()), std::nullopt);
  EXPECT_EQ(atspi_messages::name(nullptr), std::nullopt);
}

TEST(AtspiMessages, StatesSpanBothWordsAndAGoneObjectHasNone) {
  // EDITABLE and VISIBLE are in the low word, states from 32 on in the high one.
  const auto low = bit(ATSPI_STATE_VISIBLE) | bit(ATSPI_STATE_EDITABLE);
  // The high word 1 has only its bit 0 set, which stands for state 32 + 0 = 32, checked below.
  const std::optional<std::uint64_t> read =
      atspi_messages::states(answer([low](auto& it) { appendStates(it, low, 1U); }).get());
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(atspi_messages::hasState(*read, ATSPI_STATE_VISIBLE));
  EXPECT_TRUE(atspi_messages::hasState(*read, ATSPI_STATE_EDITABLE));
  // A state that was not sent must read as unset, or a reader that reports every state would pass.
  EXPECT_FALSE(atspi_messages::hasState(*read, ATSPI_STATE_SHOWING));
  EXPECT_TRUE(atspi_messages::hasState(*read, static_cast<AtspiStateType>(32)));
  // The shape is right here; the DEFUNCT bit alone voids the whole answer, so callers never see
  // the states of an object that is gone.
  EXPECT_EQ(atspi_messages::states(answer([](auto& it) { appendStates(it, bit(ATSPI_STATE_DEFUNCT), 0); }).get()),
            std::nullopt);
  EXPECT_EQ(atspi_messages::states(answer([](auto& it) { appendUint(it, 1); }).get()), std::nullopt);
}

TEST(AtspiMessages, ActionNamesInOrder) {
  // Actions are invoked by their index, so the unnamed third one must keep its place: dropping
  // empty names would shift those after them.
  const auto names =
      atspi_messages::actionNames(answer([](auto& it) { appendActions(it, {"SetFocus", "Press", ""}); }).get());
  EXPECT_EQ(names, (std::vector<std::string>{"SetFocus", "Press", ""}));
  // No actions is an empty list, while nullopt is kept for a missing answer.
  EXPECT_EQ(atspi_messages::actionNames(answer([](auto& it) { appendActions(it, {}); }).get()),
            std::vector<std::string>{});
  EXPECT_EQ(atspi_messages::actionNames(nullptr), std::nullopt);
}

TEST(AtspiMessages, ProcessIdZeroIsNone) {
  EXPECT_EQ(atspi_messages::processId(answer([](auto& it) { appendUint(it, 4242); }).get()), 4242);
  // The type is right, so it is the value itself that is turned down.
  EXPECT_EQ(atspi_messages::processId(answer([](auto& it) { appendUint(it, 0); }).get()), std::nullopt);
}

void appendBoolean(DBusMessageIter& iter, bool value) {
  // A D-Bus boolean is appended from a 32-bit dbus_bool_t. Passing the address of a one-byte bool
  // would make libdbus read past it.
  const dbus_bool_t word = value ? TRUE : FALSE;
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_BOOLEAN, &word);
}

void appendString(DBusMessageIter& iter, const char* text) {
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &text);
}

// A grab or a write answered "no" is a failure, like no answer at all.
TEST(AtspiMessages, YesOnlyForTrue) {
  EXPECT_EQ(atspi_messages::yes(answer([](auto& it) { appendBoolean(it, true); }).get()), true);
  // False becomes nullopt, so a result that holds a value always means success, and testing the
  // optional is enough.
  EXPECT_EQ(atspi_messages::yes(answer([](auto& it) { appendBoolean(it, false); }).get()), std::nullopt);
  // The type counts, not just the value: an integer 1 is not taken for true.
  EXPECT_EQ(atspi_messages::yes(answer([](auto& it) { appendUint(it, 1); }).get()), std::nullopt);
  EXPECT_EQ(atspi_messages::yes(nullptr), std::nullopt);
}

// The text read back after a write: the plain string, empty included; a
// variant (a property's shape) is not a text answer.
TEST(AtspiMessages, TextIsThePlainString) {
  // Quotes inside the text must come back unchanged, with no escaping added or removed.
  EXPECT_EQ(atspi_messages::text(answer([](auto& it) { appendString(it, "dofile(\"x\")"); }).get()), "dofile(\"x\")");
  EXPECT_EQ(atspi_messages::text(answer([](auto& it) { appendString(it, ""); }).get()), "");
  // The reverse of name(), which wants the variant and would not take a bare value.
  EXPECT_EQ(atspi_messages::text(answer([](auto& it) { appendVariantString(it, "x"); }).get()), std::nullopt);
  EXPECT_EQ(atspi_messages::text(nullptr), std::nullopt);
}

// The bus name travels as a plain string, so a case may hold an invalid one. The path is appended
// as an object path, whose syntax libdbus checks, so it must be well formed in every case.
void appendChildren(DBusMessageIter& iter, std::initializer_list<std::pair<const char*, const char*>> children) {
  DBusMessageIter items;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(so)", &items);
  for (const auto& [busName, path] : children) {
    DBusMessageIter fields;
    dbus_message_iter_open_container(&items, DBUS_TYPE_STRUCT, nullptr, &fields);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &busName);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_OBJECT_PATH, &path);
    dbus_message_iter_close_container(&items, &fields);
  }
  dbus_message_iter_close_container(&iter, &items);
}

// Each child names its application's connection and its path; AT-SPI's null
// object, and a name no call could be addressed to, name nothing.
TEST(AtspiMessages, ChildrenAreTheirBusNamesAndPaths) {
  // Five children go in and two come out, in order: the second has the null path, the third an
  // empty bus name, the fourth a name with spaces. Unique names (":1.42") and well-known ones
  // ("org.example.App") both count. The reply is released at the end of this statement, so the
  // result must not point into it.
  const auto read = atspi_messages::children(answer([](auto& it) {
    appendChildren(it, {{":1.42", "/org/a11y/atspi/accessible/7"},
                        {":1.42", "/org/a11y/atspi/null"},
                        {"", "/org/a11y/atspi/accessible/8"},
                        {"not a bus name", "/org/a11y/atspi/accessible/9"},
                        {"org.example.App", "/org/a11y/atspi/accessible/root"}});
  }).get());
  ASSERT_TRUE(read);
  const std::vector<AccessibleRef> expected{{":1.42", "/org/a11y/atspi/accessible/7"},
                                            {"org.example.App", "/org/a11y/atspi/accessible/root"}};
  EXPECT_EQ(*read, expected);
  // Requests to the children are addressed to them.
  const OutgoingCall role = atspi_messages::getRole(read->front());
  // Asserted because the checks below read the message, which must not be null.
  ASSERT_TRUE(role.request);
  EXPECT_STREQ(dbus_message_get_destination(role.request.get()), ":1.42");
  EXPECT_STREQ(dbus_message_get_path(role.request.get()), "/org/a11y/atspi/accessible/7");
}

// A wrong outer type voids the whole answer, whereas a bad entry in a proper list is only left
// out.
TEST(AtspiMessages, ChildrenOfAnotherShapeAreNone) {
  EXPECT_EQ(atspi_messages::children(answer([](auto& it) { appendUint(it, 2); }).get()), std::nullopt);
  EXPECT_EQ(atspi_messages::children(nullptr), std::nullopt);
}

// AT-SPI's extents are one struct of four signed integers, in the order x, y, width, height, not
// four separate arguments.
void appendExtents(DBusMessageIter& iter, dbus_int32_t x, dbus_int32_t y, dbus_int32_t width, dbus_int32_t height) {
  DBusMessageIter fields;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &fields);
  for (const dbus_int32_t value : {x, y, width, height}) dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT32, &value);
  dbus_message_iter_close_container(&iter, &fields);
}

// The size of the extents; AT-SPI's -1 for an object without a place is none.
TEST(AtspiMessages, SizeIsTheExtentsWidthAndHeight) {
  // The four values differ, so a mix-up of fields would show. The negative y is a valid position
  // and must not void the size.
  const std::optional<Size> size = atspi_messages::size(answer([](auto& it) { appendExtents(it, 10, -20, 678, 40); }).get());
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 678);
  EXPECT_EQ(size->height, 40);
  // The struct is well formed; the negative width and height are what make it none.
  EXPECT_FALSE(atspi_messages::size(answer([](auto& it) { appendExtents(it, 0, 0, -1, -1); }).get()));
  EXPECT_FALSE(atspi_messages::size(answer([](auto& it) { appendUint(it, 4); }).get()));
  EXPECT_FALSE(atspi_messages::size(nullptr));
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
