#pragma once
// Owning and borrowed handles of platform objects. An `Owned` holds one
// reference and gives it back when it goes out of scope, on every path out,
// so no stage releases anything by hand. The kind tag only keeps elements,
// values and records from being mixed up; the object underneath is untyped.

#include <utility>

#include "platform/platform.hpp"

namespace telmon::platform {

// Kind tags.
struct Element {};         // an accessibility element
struct AttributeValue {};  // any value an attribute read stored
struct RunningApp {};      // one running-application record
struct RunningAppList {};  // the workspace's list of records
struct BundleUrl {};
struct KeyEvent {};

template <class Kind>
class Borrowed {
 public:
  constexpr Borrowed() = default;
  constexpr explicit Borrowed(RawRef raw) : raw_(raw) {}
  [[nodiscard]] RawRef get() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }

 private:
  RawRef raw_ = nullptr;
};

template <class Kind>
class Owned {
 public:
  Owned() = default;

  // Takes over a +1 reference the platform handed out (Create/Copy results).
  static Owned adopt(Platform& platform, RawRef raw) { return Owned(platform, raw); }

  // Takes a reference of its own to a borrowed object.
  static Owned retain(Platform& platform, Borrowed<Kind> borrowed) {
    if (borrowed) platform.retain(borrowed.get());
    return Owned(platform, borrowed.get());
  }

  Owned(Owned&& other) noexcept
      : platform_(std::exchange(other.platform_, nullptr)), raw_(std::exchange(other.raw_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      platform_ = std::exchange(other.platform_, nullptr);
      raw_ = std::exchange(other.raw_, nullptr);
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  [[nodiscard]] RawRef get() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  [[nodiscard]] Borrowed<Kind> borrow() const { return Borrowed<Kind>(raw_); }
  operator Borrowed<Kind>() const { return borrow(); }  // NOLINT: lending is the point

  // The same reference seen as another kind, once its kind has been checked.
  template <class Other>
  Owned<Other> as() && {
    Platform* platform = std::exchange(platform_, nullptr);
    RawRef raw = std::exchange(raw_, nullptr);
    return platform ? Owned<Other>::adopt(*platform, raw) : Owned<Other>();
  }

  void reset() {
    if (raw_ != nullptr) platform_->release(raw_);
    raw_ = nullptr;
    platform_ = nullptr;
  }

 private:
  Owned(Platform& platform, RawRef raw) : platform_(raw ? &platform : nullptr), raw_(raw) {}

  Platform* platform_ = nullptr;
  RawRef raw_ = nullptr;
};

}  // namespace telmon::platform
