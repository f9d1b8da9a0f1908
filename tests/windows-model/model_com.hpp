#pragma once
// What every COM object of the model shares: IUnknown as Microsoft documents
// it (QueryInterface answers IUnknown and the object's interfaces, E_POINTER
// for a null out parameter, E_NOINTERFACE with the out parameter null
// otherwise; AddRef/Release count), and the model's bookkeeping: each object
// is registered under its class name, a released object is kept (as a
// zombie) until the launch ends so that a late call or a second release is
// caught and named instead of reaching freed memory.

#include <atomic>
#include <string>

#include "platform/simulated/desktop.hpp"
#include "platform/windows/uia/uia_client.hpp"
#include "windows_model.hpp"

namespace telmon::windows_model {

class ModelObject {
 public:
  explicit ModelObject(std::string name);
  virtual ~ModelObject() = default;
  ModelObject(const ModelObject&) = delete;
  ModelObject& operator=(const ModelObject&) = delete;

  ULONG addReference();
  // At the last release the object gives back what it holds (lastReleased).
  ULONG releaseReference();
  // Aborts, naming the class, when the object was released for good.
  void mustBeAlive(const char* method) const;
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] long references() const { return references_; }

 protected:
  virtual void lastReleased() {}

 private:
  std::string name_;
  long references_ = 1;
};

// COM interfaces have no destructor (objects go by Release); the model
// deletes its objects through ModelObject's, which is virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The IUnknown of an object implementing `Interface` (and its bases, listed
// in `Bases`) through `Implementation` (an Unmodelled* class or the interface).
template <class Implementation, class Interface, class... Bases>
class ComObject : public Implementation, public ModelObject {
 public:
  using ModelObject::ModelObject;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    mustBeAlive("QueryInterface");
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(Interface)) ||
        (IsEqualIID(riid, __uuidof(Bases)) || ...)) {
      *object = static_cast<Interface*>(this);
      addReference();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addReference(); }
  ULONG STDMETHODCALLTYPE Release() override { return releaseReference(); }
};

#pragma GCC diagnostic pop

// What a result code of the desktop is as an HRESULT of UI Automation.
// "Cannot complete" is an element no longer there (UIA_E_ELEMENTNOTAVAILABLE)
// for a read or a write, and for an action (Invoke, Expand) a provider that did
// not answer in time (UIA_E_TIMEOUT), which may still have acted.
HRESULT hresultOf(platform::ResultCode code, bool action = false);

// Hands `object` (+1, just made) out through `out`.
template <class Interface>
HRESULT handOut(Interface* object, Interface** out) {
  *out = object;
  return S_OK;
}

}  // namespace telmon::windows_model
