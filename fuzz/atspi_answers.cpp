/*
 * Builds libdbus reply messages in memory, with no bus behind them. typicalAnswers hands answer()
 * one lambda per message; the lambda writes the body through nested appendStruct, appendArray and
 * appendBasic calls, each on the iterator its enclosing container opened. The signature strings
 * given to arrays and the variant must agree with what is then appended inside them.
 */
#include "atspi_answers.hpp"

#include <atspi/atspi-constants.h>

#include <functional>

namespace telmon::fuzz {

namespace {

using platform::linux_desktop::DBusMessagePtr;

// libdbus makes a reply from the call it answers, so a throwaway call comes first. It needs a
// serial because the reply records it, and the reply needs one of its own because D-Bus forbids a
// zero serial on the wire.
DBusMessagePtr answer(const std::function<void(DBusMessageIter&)>& fill) {
  const DBusMessagePtr call(dbus_message_new_method_call(":1.7", "/org/a11y/atspi/accessible/root",
                                                         "org.a11y.atspi.Accessible", "GetChildren"));
  dbus_message_set_serial(call.get(), 1);
  DBusMessagePtr reply(dbus_message_new_method_return(call.get()));
  dbus_message_set_serial(reply.get(), 2);
  DBusMessageIter iter;
  dbus_message_iter_init_append(reply.get(), &iter);
  fill(iter);
  return reply;
}

// No signature is passed, since a struct's follows from its fields. While the container is open,
// only `fields` may be appended to, not `iter`.
void appendStruct(DBusMessageIter& iter, const std::function<void(DBusMessageIter&)>& fill) {
  DBusMessageIter fields;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &fields);
  fill(fields);
  dbus_message_iter_close_container(&iter, &fields);
}

void appendArray(DBusMessageIter& iter, const char* signature, const std::function<void(DBusMessageIter&)>& fill) {
  DBusMessageIter items;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, signature, &items);
  fill(items);
  dbus_message_iter_close_container(&iter, &items);
}

// libdbus reads through the address of the value, so Value must have exactly the width `type`
// implies; hence the casts at the calls. A string literal arrives as a const char*, whose address
// is what libdbus wants for strings and paths.
template <class Value>
void appendBasic(DBusMessageIter& iter, int type, Value value) {
  dbus_message_iter_append_basic(&iter, type, &value);
}

}  // namespace

std::vector<DBusMessagePtr> typicalAnswers() {
  std::vector<DBusMessagePtr> answers;
  // Two references of bus name and path; the second is AT-SPI's null path, which stands for no
  // object.
  answers.push_back(answer([](DBusMessageIter& iter) {
    appendArray(iter, "(so)", [](DBusMessageIter& items) {
      for (const char* path : {"/org/a11y/atspi/accessible/7", "/org/a11y/atspi/null"}) {
        appendStruct(items, [path](DBusMessageIter& fields) {
          appendBasic(fields, DBUS_TYPE_STRING, ":1.7");
          appendBasic(fields, DBUS_TYPE_OBJECT_PATH, path);
        });
      }
    });
  }));
  answers.push_back(answer([](DBusMessageIter& iter) {
    appendBasic(iter, DBUS_TYPE_UINT32, static_cast<dbus_uint32_t>(ATSPI_ROLE_MENU_BAR));
  }));
  answers.push_back(answer([](DBusMessageIter& iter) {
    DBusMessageIter variant;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "s", &variant);
    appendBasic(variant, DBUS_TYPE_STRING, "Console");
    dbus_message_iter_close_container(&iter, &variant);
  }));
  // States come as two 32-bit words, low word first. The shift holds only for a state below 32;
  // the 1 in the second word sets state 32.
  answers.push_back(answer([](DBusMessageIter& iter) {
    appendArray(iter, "u", [](DBusMessageIter& words) {
      appendBasic(words, DBUS_TYPE_UINT32, static_cast<dbus_uint32_t>(1U << ATSPI_STATE_EDITABLE));
      appendBasic(words, DBUS_TYPE_UINT32, static_cast<dbus_uint32_t>(1U));
    });
  }));
  answers.push_back(answer([](DBusMessageIter& iter) {
    appendArray(iter, "(sss)", [](DBusMessageIter& items) {
      appendStruct(items, [](DBusMessageIter& fields) {
        for (const char* text : {"Press", "", ""}) appendBasic(fields, DBUS_TYPE_STRING, text);
      });
    });
  }));
  answers.push_back(answer([](DBusMessageIter& iter) { appendBasic(iter, DBUS_TYPE_UINT32, dbus_uint32_t{4242}); }));
  answers.push_back(answer([](DBusMessageIter& iter) { appendBasic(iter, DBUS_TYPE_BOOLEAN, dbus_bool_t{TRUE}); }));
  answers.push_back(answer([](DBusMessageIter& iter) { appendBasic(iter, DBUS_TYPE_STRING, "dofile(\"x\")"); }));
  answers.push_back(answer([](DBusMessageIter& iter) {
    appendStruct(iter, [](DBusMessageIter& fields) {
      for (const dbus_int32_t value : {10, 20, 678, 40}) appendBasic(fields, DBUS_TYPE_INT32, value);
    });
  }));
  return answers;
}

}  // namespace telmon::fuzz
