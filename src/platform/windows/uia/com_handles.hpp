#pragma once
// Owners of what COM and OLE Automation hand out, so that every reference,
// string, variant and array is given back on every path out:
//   ComPtr<T>       one reference of an interface pointer (Release)
//   Bstr            a BSTR the caller owns (SysFreeString)
//   Variant         a VARIANT and what it holds (VariantClear)
//   SafeArrayOwner  a SAFEARRAY (SafeArrayDestroy)
//   ComApartment    COM on this thread for the owner's lifetime (CoUninitialize)
// And the crossings between UTF-8 and BSTR's UTF-16.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/utf_conversion.hpp"
#include "platform/windows/uia/uia_client.hpp"

namespace telmon::platform::windows_desktop {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the callee handed out (an out parameter).
  static ComPtr adopt(T* raw) {
    ComPtr held;
    held.raw_ = raw;
    return held;
  }
  ComPtr(const ComPtr& other) : raw_(other.raw_) {
    if (raw_ != nullptr) raw_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* held = std::exchange(raw_, nullptr)) held->Release();
  }
  [[nodiscard]] T* get() const { return raw_; }
  T* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For an out parameter: whatever was held is released first.
  T** put() {
    reset();
    return &raw_;
  }

 private:
  T* raw_ = nullptr;
};

inline std::span<const std::uint16_t> unitsOf(const wchar_t* text, std::size_t length) {
  static_assert(sizeof(wchar_t) == sizeof(std::uint16_t), "Windows' wchar_t is UTF-16");
  return {reinterpret_cast<const std::uint16_t*>(text), length};
}

inline std::string toUtf8(std::wstring_view text) { return utf16ToUtf8(unitsOf(text.data(), text.size())); }

inline std::wstring toWide(std::string_view utf8) {
  const std::vector<std::uint16_t> units = utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

class Bstr {
 public:
  Bstr() = default;
  static Bstr adopt(BSTR raw) {
    Bstr held;
    held.raw_ = raw;
    return held;
  }
  // A new BSTR of the text (embedded NULs kept; SysAllocStringLen).
  static Bstr of(std::wstring_view text) {
    return adopt(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  }
  Bstr(Bstr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(raw_); }  // null is allowed

  [[nodiscard]] BSTR get() const { return raw_; }
  BSTR* put() {
    SysFreeString(std::exchange(raw_, nullptr));
    return &raw_;
  }
  // The whole string, by its length prefix (a null BSTR is the empty string).
  [[nodiscard]] std::wstring_view view() const {
    return raw_ == nullptr ? std::wstring_view() : std::wstring_view(raw_, SysStringLen(raw_));
  }

 private:
  BSTR raw_ = nullptr;
};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value_); }
  VARIANT* get() { return &value_; }
  [[nodiscard]] const VARIANT& value() const { return value_; }

 private:
  VARIANT value_;
};

class SafeArrayOwner {
 public:
  explicit SafeArrayOwner(SAFEARRAY* raw) : raw_(raw) {}
  SafeArrayOwner(const SafeArrayOwner&) = delete;
  SafeArrayOwner& operator=(const SafeArrayOwner&) = delete;
  ~SafeArrayOwner() {
    if (raw_ != nullptr) SafeArrayDestroy(raw_);
  }
  [[nodiscard]] SAFEARRAY* get() const { return raw_; }

 private:
  SAFEARRAY* raw_;
};

// COM on the calling thread, once: S_OK and S_FALSE (already initialised in
// this mode) both take a reference that CoUninitialize gives back;
// RPC_E_CHANGED_MODE (another mode already) takes none, and COM is usable.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  [[nodiscard]] bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  [[nodiscard]] HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace telmon::platform::windows_desktop
