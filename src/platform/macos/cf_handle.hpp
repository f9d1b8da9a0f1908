#pragma once
// One owned Core Foundation reference, given back on every path out. Whether
// the handle takes over a +1 reference (Create/Copy results) or takes one of
// its own (borrowed objects) is said at the call site: adopt() or retain().
// Objective-C objects are CF objects too here (CFRetain/CFRelease work on
// them), so the same handle owns the adapter's Objective-C objects.

#include <utility>

#include "platform/macos/apple_frameworks.hpp"

namespace telmon::platform::macos {

class CFHandle {
 public:
  CFHandle() = default;

  // Takes over a reference the caller already owns; null stays empty.
  [[nodiscard]] static CFHandle adopt(CFTypeRef owned) noexcept { return CFHandle(owned); }

  // Takes a reference of its own to an object someone else owns.
  [[nodiscard]] static CFHandle retain(CFTypeRef borrowed) noexcept {
    if (borrowed != nullptr) CFRetain(borrowed);
    return CFHandle(borrowed);
  }

  CFHandle(CFHandle&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  CFHandle& operator=(CFHandle&& other) noexcept {
    if (this != &other) {
      reset();
      ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
  }
  CFHandle(const CFHandle&) = delete;
  CFHandle& operator=(const CFHandle&) = delete;
  ~CFHandle() { reset(); }

  [[nodiscard]] CFTypeRef get() const noexcept { return ref_; }
  explicit operator bool() const noexcept { return ref_ != nullptr; }

  // The object as a concrete CF type (CFStringRef, CGEventRef, ...).
  template <class T>
  [[nodiscard]] T as() const noexcept {
    return static_cast<T>(const_cast<void*>(ref_));
  }

  // Gives the reference to the caller, who now owns it (+1).
  [[nodiscard]] CFTypeRef handOver() noexcept { return std::exchange(ref_, nullptr); }

  void reset() noexcept {
    if (ref_ != nullptr) CFRelease(std::exchange(ref_, nullptr));
  }

 private:
  explicit CFHandle(CFTypeRef ref) noexcept : ref_(ref) {}

  CFTypeRef ref_ = nullptr;
};

}  // namespace telmon::platform::macos
