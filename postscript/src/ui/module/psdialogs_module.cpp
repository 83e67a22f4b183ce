// psdialogs' entry: the common core from attach to detach, and the COM in-process server of the
// one class the PostScript driver asks for, CLSID_OEMUI.
#include <windows.h>
#include <objbase.h>

#include <prcomoem.h>

#include "oum_plugin.h"
#include "ps_core.h"

extern "C" __declspec(dllexport) BOOL WINAPI DllInitialize(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) return CoreInitialize(instance);
    if (reason == DLL_PROCESS_DETACH) CoreTerminate();
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out) *out = nullptr;
    if (!IsEqualGUID(clsid, CLSID_OEMUI)) return CLASS_E_CLASSNOTAVAILABLE;
    return CreateOumClassFactory(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return OumServerLocks() == 0 ? S_OK : S_FALSE; }
