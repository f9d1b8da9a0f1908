#pragma once
// Owners of what libdbus hands out: a message, a private connection (closed
// before it is let go, as libdbus requires of one), an error's text.

#include <dbus/dbus.h>

#include <memory>

namespace telmon::platform::linux_desktop {

struct DBusMessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using DBusMessagePtr = std::unique_ptr<DBusMessage, DBusMessageUnref>;

struct PrivateConnectionClose {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using PrivateConnection = std::unique_ptr<DBusConnection, PrivateConnectionClose>;

// A DBusError, initialised here and freed on every path.
class DBusErrorSlot {
 public:
  DBusErrorSlot() { dbus_error_init(&error_); }
  DBusErrorSlot(const DBusErrorSlot&) = delete;
  DBusErrorSlot& operator=(const DBusErrorSlot&) = delete;
  ~DBusErrorSlot() { dbus_error_free(&error_); }

  [[nodiscard]] DBusError* get() { return &error_; }

 private:
  DBusError error_;
};

}  // namespace telmon::platform::linux_desktop
