#pragma once
// Owners of what GLib and libatspi hand out: a GObject reference, a GError, a
// g_malloc'd string, a GArray. Each gives its object back on every path.

#include <glib-object.h>
#include <glib.h>

#include <string>
#include <utility>

namespace telmon::platform::linux_desktop {

// One reference to a GObject (an AtspiAccessible, an AtspiStateSet...).
template <class T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Takes over a reference the caller was given (a "transfer full" result).
  static GObjectRef adopt(T* object) { return GObjectRef(object); }
  // Takes a reference of its own.
  static GObjectRef share(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectRef(object);
  }

  GObjectRef(const GObjectRef& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectRef& operator=(const GObjectRef& other) {
    if (this != &other) *this = GObjectRef(other);
    return *this;
  }
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~GObjectRef() { reset(); }

  [[nodiscard]] T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  explicit GObjectRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// The error slot of one call; whatever was stored in it is freed.
class GErrorSlot {
 public:
  GErrorSlot() = default;
  GErrorSlot(const GErrorSlot&) = delete;
  GErrorSlot& operator=(const GErrorSlot&) = delete;
  ~GErrorSlot() { g_clear_error(&error_); }

  [[nodiscard]] GError** out() { return &error_; }
  [[nodiscard]] bool isSet() const { return error_ != nullptr; }
  [[nodiscard]] const GError* get() const { return error_; }

 private:
  GError* error_ = nullptr;
};

// A string from g_malloc (gchar*), freed with g_free.
class GCharsOwner {
 public:
  explicit GCharsOwner(gchar* text) : text_(text) {}
  GCharsOwner(const GCharsOwner&) = delete;
  GCharsOwner& operator=(const GCharsOwner&) = delete;
  ~GCharsOwner() { g_free(text_); }

  [[nodiscard]] const gchar* get() const { return text_; }
  [[nodiscard]] std::string str() const { return text_ == nullptr ? std::string() : std::string(text_); }

 private:
  gchar* text_;
};

// A GArray, freed with its elements' storage.
class GArrayOwner {
 public:
  explicit GArrayOwner(GArray* array) : array_(array) {}
  GArrayOwner(const GArrayOwner&) = delete;
  GArrayOwner& operator=(const GArrayOwner&) = delete;
  ~GArrayOwner() {
    if (array_ != nullptr) g_array_free(array_, TRUE);
  }
  [[nodiscard]] GArray* get() const { return array_; }

 private:
  GArray* array_;
};

}  // namespace telmon::platform::linux_desktop
