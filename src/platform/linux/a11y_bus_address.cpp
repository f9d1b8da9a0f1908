/*
 * Asks the session bus for the accessibility bus's address and hands it on only if it has the form
 * of one. Each failure on the way, from no session bus to a malformed answer, ends in the same
 * empty result.
 */
#include "platform/linux/a11y_bus_address.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <memory>

namespace telmon::platform::linux_desktop {

namespace {

// The deleters need no null test: unique_ptr calls one only for a pointer that is not null.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

// An address is short; a longer answer is no address of a bus.
constexpr std::size_t kLongestAddress = 4096;

}  // namespace

// "unix:path=/tmp/x" passes: colon at 4, '=' at 9. ":a=b" fails for its empty transport, "a=b:c"
// because no '=' follows the colon. Bytes from 0x80 up fail whether char is signed or not.
bool looksLikeBusAddress(const std::string& address) {
  const std::size_t colon = address.find(':');
  return address.size() <= kLongestAddress && colon != std::string::npos && colon > 0 &&
         address.find('=', colon) != std::string::npos &&
         std::ranges::all_of(address, [](char c) { return c > ' ' && c < 0x7f; });
}

std::optional<std::string> sessionA11yBusAddress(std::chrono::milliseconds timeout) {
  GError* rawError = nullptr;
  const std::unique_ptr<GDBusConnection, GObjectUnref> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
  const std::unique_ptr<GError, ErrorFree> error(rawError);
  if (!session) return std::nullopt;
  GError* callError = nullptr;
  const std::unique_ptr<GVariant, VariantUnref> reply(g_dbus_connection_call_sync(
      session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(timeout.count()), nullptr, &callError));
  const std::unique_ptr<GError, ErrorFree> callFailure(callError);
  if (!reply) return std::nullopt;
  const gchar* address = nullptr;
  // "&s" lends the text inside the reply, so it must be copied before the reply is released.
  g_variant_get(reply.get(), "(&s)", &address);
  if (address == nullptr || !looksLikeBusAddress(address)) return std::nullopt;
  return std::string(address);
}

}  // namespace telmon::platform::linux_desktop
