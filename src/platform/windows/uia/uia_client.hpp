#pragma once
// UI Automation's client interfaces, as the adapter and the model of UI
// Automation see them.
//
// Debian's MinGW headers carry UI Automation's identifiers (patterns,
// properties, control types) but not the IUIAutomation* client interfaces.
// Wine's development package has them, generated from its IDL: the cross
// build links exactly two of its files, uiautomationclient.h and the
// uiautomationcore.h it includes (whose enumerations MinGW's copy lacks),
// into a folder of the build (src/platform/windows/CMakeLists.txt) and
// defines TELMON_UIA_FROM_WINE; nothing of Wine's is copied here, and Wine's
// include folder is never on the path (it would shadow MinGW's own headers).
// Wine declares IUIAutomationInvokePattern and
// IUIAutomationExpandCollapsePattern without methods or identifiers, and
// ExpandCollapseState not at all: they are completed below from Microsoft's
// documentation ("IUIAutomationInvokePattern interface",
// "IUIAutomationExpandCollapsePattern interface", "ExpandCollapseState
// enumeration"; methods in vtable order, IIDs as documented).
//
// With Microsoft's SDK (TELMON_UIA_HEADERS=sdk) its UIAutomationClient.h is
// included instead, complete.

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <uiautomationclient.h>

#ifdef TELMON_UIA_FROM_WINE
// Neither header declares it (UIAutomationCore.h in the SDK; Microsoft,
// "ExpandCollapseState enumeration").
enum ExpandCollapseState {
  ExpandCollapseState_Collapsed = 0,
  ExpandCollapseState_Expanded = 1,
  ExpandCollapseState_PartiallyExpanded = 2,
  ExpandCollapseState_LeafNode = 3,
};

// Completes the forward declaration in Wine's header. COM interfaces have no
// destructor: objects go by Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
MIDL_INTERFACE("fb377fbe-8ea6-46d5-9c73-6499642d3059")
IUIAutomationInvokePattern : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
__CRT_UUID_DECL(IUIAutomationInvokePattern, 0xfb377fbe, 0x8ea6, 0x46d5, 0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30, 0x59)

MIDL_INTERFACE("619be086-1f4e-4ee4-bafa-210128738730")
IUIAutomationExpandCollapsePattern : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
  virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentExpandCollapseState(enum ExpandCollapseState* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedExpandCollapseState(enum ExpandCollapseState* retVal) = 0;
};
__CRT_UUID_DECL(IUIAutomationExpandCollapsePattern, 0x619be086, 0x1f4e, 0x4ee4, 0xba, 0xfa, 0x21, 0x01, 0x28, 0x73, 0x87,
                0x30)
#pragma GCC diagnostic pop
#endif  // TELMON_UIA_FROM_WINE

namespace telmon::platform::windows_desktop {

// UI Automation's error codes ("UI Automation Error Codes", Microsoft; in the
// SDK's UIAutomationCoreApi.h, which MinGW's copy declares in a form C++
// cannot compile).
inline constexpr HRESULT kUiaElementNotEnabled = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT kUiaElementNotAvailable = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT kUiaNotSupported = static_cast<HRESULT>(0x80040204);
inline constexpr HRESULT kUiaInvalidOperation = static_cast<HRESULT>(0x80131509);
inline constexpr HRESULT kUiaTimeout = static_cast<HRESULT>(0x80131505);

}  // namespace telmon::platform::windows_desktop
