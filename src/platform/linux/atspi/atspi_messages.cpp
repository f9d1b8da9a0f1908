/*
 * Builds AT-SPI method calls as unsent libdbus messages and turns their replies into plain values.
 * The builders share one convention: a message that could not be allocated or filled ends as a
 * null request, which callTogether does not send and whose answer stays null. The readers test a
 * reply's signature before touching its contents, so the iterator reads that follow can rely on
 * the types they meet. Names and texts are copied into std::string, because libdbus only lends
 * pointers into the message. Nothing is kept between one call and the next.
 */
#include "platform/linux/atspi/atspi_messages.hpp"

#include <cstring>

namespace telmon::platform::linux_desktop::atspi_messages {

namespace {

constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";
// children() compares the path alone with this one, whatever bus name stands beside it.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

// An element is addressed by both halves of its reference: the connection of its application and
// the object's path there. libdbus returns null when memory runs out, and that null becomes the
// request.
OutgoingCall call(const AccessibleRef& accessible, const char* interface, const char* method) {
  return {DBusMessagePtr(
      dbus_message_new_method_call(accessible.busName.c_str(), accessible.path.c_str(), interface, method))};
}

// The signature covers the whole body, so a match fixes the number of arguments as well as their
// types: "uu" fails a test for "u".
bool hasSignature(DBusMessage* answer, const char* signature) {
  return answer != nullptr && std::strcmp(dbus_message_get_signature(answer), signature) == 0;
}

}  // namespace

OutgoingCall getChildren(const AccessibleRef& accessible) { return call(accessible, kAccessibleInterface, "GetChildren"); }

OutgoingCall getRole(const AccessibleRef& accessible) { return call(accessible, kAccessibleInterface, "GetRole"); }

OutgoingCall getState(const AccessibleRef& accessible) { return call(accessible, kAccessibleInterface, "GetState"); }

OutgoingCall getActions(const AccessibleRef& accessible) { return call(accessible, "org.a11y.atspi.Action", "GetActions"); }

// The name is a property, not a method, so it is fetched through D-Bus's standard Properties
// interface, which wraps the value in a variant; name() unwraps it.
OutgoingCall getName(const AccessibleRef& accessible) {
  OutgoingCall get = call(accessible, DBUS_INTERFACE_PROPERTIES, "Get");
  // libdbus takes the address of each argument's value, so the literals need variables to stand
  // in.
  const char* interface = kAccessibleInterface;
  const char* property = "Name";
  if (get.request && !dbus_message_append_args(get.request.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                               &property, DBUS_TYPE_INVALID)) {
    // After a failed append the message may hold only part of its arguments, so it is dropped, not
    // sent. The other builders with arguments do the same.
    get.request.reset();
  }
  return get;
}

// The message goes to the daemon, so the application's bus name travels as the argument and its
// path plays no part.
OutgoingCall getProcessId(const AccessibleRef& application) {
  OutgoingCall get{DBusMessagePtr(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                               "GetConnectionUnixProcessID"))};
  const char* busName = application.busName.c_str();
  if (get.request &&
      !dbus_message_append_args(get.request.get(), DBUS_TYPE_STRING, &busName, DBUS_TYPE_INVALID)) {
    get.request.reset();
  }
  return get;
}

OutgoingCall getDesktopChildren() {
  return {DBusMessagePtr(dbus_message_new_method_call(kRegistry, kRootPath, kAccessibleInterface, "GetChildren"))};
}

OutgoingCall grabFocus(const AccessibleRef& accessible) {
  return call(accessible, "org.a11y.atspi.Component", "GrabFocus");
}

OutgoingCall doAction(const AccessibleRef& accessible, int index) {
  OutgoingCall run = call(accessible, "org.a11y.atspi.Action", "DoAction");
  // libdbus reads exactly 32 bits through the pointer, hence a variable of its own type.
  const dbus_int32_t number = index;
  if (run.request && !dbus_message_append_args(run.request.get(), DBUS_TYPE_INT32, &number, DBUS_TYPE_INVALID)) {
    run.request.reset();
  }
  return run;
}

OutgoingCall getExtents(const AccessibleRef& accessible) {
  OutgoingCall get = call(accessible, "org.a11y.atspi.Component", "GetExtents");
  const dbus_uint32_t screen = ATSPI_COORD_TYPE_SCREEN;
  if (get.request && !dbus_message_append_args(get.request.get(), DBUS_TYPE_UINT32, &screen, DBUS_TYPE_INVALID)) {
    get.request.reset();
  }
  return get;
}

// D-Bus strings are valid UTF-8 and end at the first null character, so the text has to keep to
// both.
OutgoingCall setTextContents(const AccessibleRef& accessible, const std::string& text) {
  OutgoingCall set = call(accessible, "org.a11y.atspi.EditableText", "SetTextContents");
  const char* contents = text.c_str();
  if (set.request && !dbus_message_append_args(set.request.get(), DBUS_TYPE_STRING, &contents, DBUS_TYPE_INVALID)) {
    set.request.reset();
  }
  return set;
}

OutgoingCall getText(const AccessibleRef& accessible) {
  OutgoingCall get = call(accessible, "org.a11y.atspi.Text", "GetText");
  // From the start to the end (-1).
  const dbus_int32_t start = 0;
  const dbus_int32_t end = -1;
  if (get.request && !dbus_message_append_args(get.request.get(), DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                                               DBUS_TYPE_INVALID)) {
    get.request.reset();
  }
  return get;
}

std::optional<std::vector<AccessibleRef>> children(DBusMessage* answer) {
  // An empty array has this signature too: an element without children gives an empty list, not
  // nullopt.
  if (!hasSignature(answer, "a(so)")) return std::nullopt;
  DBusMessageIter top;
  DBusMessageIter items;
  dbus_message_iter_init(answer, &top);
  dbus_message_iter_recurse(&top, &items);
  std::vector<AccessibleRef> found;
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
    DBusMessageIter fields;
    dbus_message_iter_recurse(&items, &fields);
    const char* busName = nullptr;
    const char* path = nullptr;
    dbus_message_iter_get_basic(&fields, &busName);
    dbus_message_iter_next(&fields);
    dbus_message_iter_get_basic(&fields, &path);
    // The bus name is a plain string of the answer: one that is no bus name
    // could not be called (libdbus refuses to address a message to it).
    if (busName != nullptr && path != nullptr && dbus_validate_bus_name(busName, nullptr) &&
        std::strcmp(path, kNullPath) != 0) {
      found.push_back({busName, path});
    }
    // Reached for a left-out child as well; without it the loop would stay on the same entry.
    dbus_message_iter_next(&items);
  }
  return found;
}

std::optional<AtspiRole> role(DBusMessage* answer) {
  dbus_uint32_t value = 0;
  if (!hasSignature(answer, "u") ||
      !dbus_message_get_args(answer, nullptr, DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  // An element without a role is left out by describe() in element_tree, while one of unknown role
  // stays in.
  if (value == ATSPI_ROLE_INVALID) return std::nullopt;
  // A number past the roles this build knows (a newer AT-SPI's, or nonsense)
  // is no AtspiRole value: it reads as a role the launcher does not know.
  if (value >= ATSPI_ROLE_LAST_DEFINED) return ATSPI_ROLE_UNKNOWN;
  return static_cast<AtspiRole>(value);
}

std::optional<std::string> name(DBusMessage* answer) {
  if (!hasSignature(answer, "v")) return std::nullopt;
  DBusMessageIter top;
  DBusMessageIter variant;
  dbus_message_iter_init(answer, &top);
  dbus_message_iter_recurse(&top, &variant);
  // The signature "v" says nothing of what the variant holds, so its type is tested separately.
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRING) return std::nullopt;
  const char* text = nullptr;
  dbus_message_iter_get_basic(&variant, &text);
  // An unnamed element gives an empty string, distinct from nullopt: isLookedThrough() looks
  // through a container when its name is known to be empty, not when it could not be read.
  return std::string(text != nullptr ? text : "");
}

std::optional<std::uint64_t> states(DBusMessage* answer) {
  if (!hasSignature(answer, "au")) return std::nullopt;
  DBusMessageIter top;
  DBusMessageIter words;
  dbus_message_iter_init(answer, &top);
  dbus_message_iter_recurse(&top, &words);
  std::uint64_t bits = 0;
  // Two 32-bit words, the low states first.
  for (unsigned shift = 0; shift < 64 && dbus_message_iter_get_arg_type(&words) == DBUS_TYPE_UINT32; shift += 32) {
    dbus_uint32_t word = 0;
    dbus_message_iter_get_basic(&words, &word);
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. Words 0x10 and
    // 0x2 give 0x200000010, which is states 4 and 33. A missing word leaves its bits zero.
    bits |= static_cast<std::uint64_t>(word) << shift;
    dbus_message_iter_next(&words);
  }
  // AT-SPI's own reading of an object that is gone.
  if (hasState(bits, ATSPI_STATE_DEFUNCT)) return std::nullopt;
  return bits;
}

std::optional<std::vector<std::string>> actionNames(DBusMessage* answer) {
  if (!hasSignature(answer, "a(sss)")) return std::nullopt;
  DBusMessageIter top;
  DBusMessageIter items;
  dbus_message_iter_init(answer, &top);
  dbus_message_iter_recurse(&top, &items);
  std::vector<std::string> names;
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
    DBusMessageIter fields;
    dbus_message_iter_recurse(&items, &fields);
    const char* text = nullptr;
    dbus_message_iter_get_basic(&fields, &text);
    // Only the first of the three strings is read. An empty name still takes its place, so a
    // position in the list stays the index doAction() takes.
    names.emplace_back(text != nullptr ? text : "");
    dbus_message_iter_next(&items);
  }
  return names;
}

std::optional<ProcessId> processId(DBusMessage* answer) {
  dbus_uint32_t pid = 0;
  // Process id 0 counts as no answer, so a caller never receives it.
  if (!hasSignature(answer, "u") ||
      !dbus_message_get_args(answer, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID) || pid == 0) {
    return std::nullopt;
  }
  return static_cast<ProcessId>(pid);
}

std::optional<bool> yes(DBusMessage* answer) {
  // dbus_bool_t is 32 bits wide; libdbus would write past a C++ bool.
  dbus_bool_t value = FALSE;
  if (!hasSignature(answer, "b") ||
      !dbus_message_get_args(answer, nullptr, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID) || !value) {
    return std::nullopt;
  }
  return true;
}

std::optional<std::string> text(DBusMessage* answer) {
  const char* value = nullptr;
  if (!hasSignature(answer, "s") ||
      !dbus_message_get_args(answer, nullptr, DBUS_TYPE_STRING, &value, DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  // The string belongs to the message, so it is copied before the answer is released.
  return std::string(value != nullptr ? value : "");
}

std::optional<Size> size(DBusMessage* answer) {
  if (!hasSignature(answer, "(iiii)")) return std::nullopt;
  DBusMessageIter top;
  DBusMessageIter fields;
  dbus_message_iter_init(answer, &top);
  dbus_message_iter_recurse(&top, &fields);
  // x, y, width, height.
  dbus_int32_t values[4] = {};
  // Four reads without a type test: the signature has already promised four integers.
  for (dbus_int32_t& value : values) {
    dbus_message_iter_get_basic(&fields, &value);
    dbus_message_iter_next(&fields);
  }
  // Only the extent is tested, as x and y may be negative on a desktop with several screens. 10,
  // 20, 300, 40 gives 300 by 40; 0, 0, -1, -1 gives nothing; a zero width passes.
  if (values[2] < 0 || values[3] < 0) return std::nullopt;
  return Size{static_cast<double>(values[2]), static_cast<double>(values[3])};
}

}  // namespace telmon::platform::linux_desktop::atspi_messages
