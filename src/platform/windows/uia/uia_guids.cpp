// The identifiers (CLSID_CUIAutomation, IID_IUIAutomation...) that the UI
// Automation header declares with DEFINE_GUID, defined once here: MinGW has
// no import library that carries them.

#include <windows.h>
#include <ole2.h>

#include <initguid.h>

#include "platform/windows/uia/uia_client.hpp"
