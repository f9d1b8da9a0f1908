#include "platform/linux/atspi_messages.hpp"

#include <cstring>

// libatspi's own constructor of the object for a (bus name, path) reference,
// the one its single calls use for every accessible they return: exported,
// though left out of its public headers.
extern "C" AtspiAccessible* _atspi_ref_accessible(const char* app, const char* path);

namespace telmon::platform::linux_desktop::atspi_messages {

namespace {

constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

OutgoingCall call(AtspiAccessible* accessible, const char* interface, const char* method) {
  AtspiObject* object = ATSPI_OBJECT(accessible);
  if (object == nullptr || object->app == nullptr || object->app->bus_name == nullptr || object->path == nullptr) {
    return {};
  }
  return {object->app->bus,
          DBusMessagePtr(dbus_message_new_method_call(object->app->bus_name, object->path, interface, method))};
}

// Compares the complete signature, so a match settles the number and types of the arguments. The
// decoders rely on this when they step into arrays and structs without checking each field. A null
// answer matches nothing.
bool hasSignature(DBusMessage* answer, const char* signature) {
  return answer != nullptr && std::strcmp(dbus_message_get_signature(answer), signature) == 0;
}

}  // namespace

OutgoingCall getChildren(AtspiAccessible* accessible) { return call(accessible, kAccessibleInterface, "GetChildren"); }

OutgoingCall getRole(AtspiAccessible* accessible) { return call(accessible, kAccessibleInterface, "GetRole"); }

OutgoingCall getState(AtspiAccessible* accessible) { return call(accessible, kAccessibleInterface, "GetState"); }

OutgoingCall getActions(AtspiAccessible* accessible) { return call(accessible, "org.a11y.atspi.Action", "GetActions"); }

OutgoingCall getName(AtspiAccessible* accessible) {
  OutgoingCall get = call(accessible, DBUS_INTERFACE_PROPERTIES, "Get");
  const char* interface = kAccessibleInterface;
  const char* property = "Name";
  if (get.request && !dbus_message_append_args(get.request.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                               &property, DBUS_TYPE_INVALID)) {
    get.request.reset();
  }
  return get;
}

OutgoingCall getProcessId(AtspiAccessible* application) {
  AtspiObject* object = ATSPI_OBJECT(application);
  if (object == nullptr || object->app == nullptr || object->app->bus_name == nullptr) return {};
  OutgoingCall get{atspi_get_a11y_bus(), DBusMessagePtr(dbus_message_new_method_call(
                                             DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                             "GetConnectionUnixProcessID"))};
  const char* busName = object->app->bus_name;
  if (get.request &&
      !dbus_message_append_args(get.request.get(), DBUS_TYPE_STRING, &busName, DBUS_TYPE_INVALID)) {
    get.request.reset();
  }
  return get;
}

OutgoingCall getDesktopChildren() {
  return {atspi_get_a11y_bus(),
          DBusMessagePtr(dbus_message_new_method_call(kRegistry, kRootPath, kAccessibleInterface, "GetChildren"))};
}

OutgoingCall grabFocus(AtspiAccessible* accessible) {
  return call(accessible, "org.a11y.atspi.Component", "GrabFocus");
}

OutgoingCall setTextContents(AtspiAccessible* accessible, const std::string& text) {
  OutgoingCall set = call(accessible, "org.a11y.atspi.EditableText", "SetTextContents");
  const char* contents = text.c_str();
  if (set.request && !dbus_message_append_args(set.request.get(), DBUS_TYPE_STRING, &contents, DBUS_TYPE_INVALID)) {
    set.request.reset();
  }
  return set;
}

OutgoingCall getText(AtspiAccessible* accessible) {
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

std::optional<std::vector<GObjectRef<AtspiAccessible>>> children(DBusMessage* answer) {
  if (!hasSignature(answer, "a(so)")) return std::nullopt;
  DBusMessageIter top;
  DBusMessageIter items;
  dbus_message_iter_init(answer, &top);
  dbus_message_iter_recurse(&top, &items);
  std::vector<GObjectRef<AtspiAccessible>> found;
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
    DBusMessageIter fields;
    dbus_message_iter_recurse(&items, &fields);
    const char* busName = nullptr;
    const char* path = nullptr;
    dbus_message_iter_get_basic(&fields, &busName);
    dbus_message_iter_next(&fields);
    dbus_message_iter_get_basic(&fields, &path);
    if (busName != nullptr && path != nullptr && *busName != '\0' && std::strcmp(path, kNullPath) != 0) {
      if (auto child = GObjectRef<AtspiAccessible>::adopt(_atspi_ref_accessible(busName, path))) {
        found.push_back(std::move(child));
      }
    }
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
  const auto read = static_cast<AtspiRole>(value);
  if (read == ATSPI_ROLE_INVALID) return std::nullopt;
  return read;
}

std::optional<std::string> name(DBusMessage* answer) {
  if (!hasSignature(answer, "v")) return std::nullopt;
  DBusMessageIter top;
  DBusMessageIter variant;
  dbus_message_iter_init(answer, &top);
  dbus_message_iter_recurse(&top, &variant);
  // The signature "v" says nothing about the type inside the variant, so that is checked
  // separately before a string is read.
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRING) return std::nullopt;
  const char* text = nullptr;
  dbus_message_iter_get_basic(&variant, &text);
  return std::string(text != nullptr ? text : "");
}

// For example, state 33 is bit 1 of the second word: that word is 2, and shifted by 32 it sets bit
// 33. Missing words leave their bits 0, and words past the second are ignored, which keeps the
// shift below 64.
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
    bits |= static_cast<std::uint64_t>(word) << shift;
    dbus_message_iter_next(&words);
  }
  // libatspi's reading of an object that is gone.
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
    // An action without a name still takes its place in the list, so a position here remains the
    // index `doAction` expects. The description and key binding that follow in the struct are not
    // read.
    names.emplace_back(text != nullptr ? text : "");
    dbus_message_iter_next(&items);
  }
  return names;
}

// Shares the signature "u" with `role`, so a role answer passed here would be read as a process
// id. Zero counts as no answer.
std::optional<ProcessId> processId(DBusMessage* answer) {
  dbus_uint32_t pid = 0;
  if (!hasSignature(answer, "u") ||
      !dbus_message_get_args(answer, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID) || pid == 0) {
    return std::nullopt;
  }
  return static_cast<ProcessId>(pid);
}

std::optional<bool> yes(DBusMessage* answer) {
  // libdbus stores a boolean as a 32-bit `dbus_bool_t`; a C++ `bool` would be too small for what
  // it writes.
  dbus_bool_t value = FALSE;
  if (!hasSignature(answer, "b") ||
      !dbus_message_get_args(answer, nullptr, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID) || !value) {
    return std::nullopt;
  }
  return true;
}

// Empty text is a result of its own, distinct from the empty optional for a failed call.
std::optional<std::string> text(DBusMessage* answer) {
  const char* value = nullptr;
  if (!hasSignature(answer, "s") ||
      !dbus_message_get_args(answer, nullptr, DBUS_TYPE_STRING, &value, DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  return std::string(value != nullptr ? value : "");
}

}  // namespace telmon::platform::linux_desktop::atspi_messages
