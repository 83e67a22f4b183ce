// devconfig's eight exports and its module entry. A handle is one of the live devices of the
// module; the device keeps the library loaded until its closing thread has destroyed it.
#include "devconfig.h"

#include "adc_device.h"
#include "adc_module.h"

namespace {

using adc::AdcDevice;

// The devices alive now, linked through the devices themselves (nothing allocated).
CRITICAL_SECTION g_liveLock;
AdcDevice* g_live = nullptr;

// The device behind a handle, or null for one that is no live device.
AdcDevice* liveDevice(TZZADC_HANDLE handle) {
    if (!handle) return nullptr;
    EnterCriticalSection(&g_liveLock);
    AdcDevice* d = g_live;
    while (d && d != reinterpret_cast<AdcDevice*>(handle)) d = d->nextLive;
    LeaveCriticalSection(&g_liveLock);
    return d;
}

void unlink(AdcDevice* device) {
    EnterCriticalSection(&g_liveLock);
    for (AdcDevice** p = &g_live; *p; p = &(*p)->nextLive)
        if (*p == device) {
            *p = device->nextLive;
            break;
        }
    LeaveCriticalSection(&g_liveLock);
}

DWORD WINAPI closeOnThread(LPVOID param) {
    adc::heapDelete(static_cast<AdcDevice*>(param));
    // The device's own reference goes only once this thread has left the library's code.
    FreeLibraryAndExitThread(adc::module().instance, 0);
}

}  // namespace

ADCAPI TZZADC_HANDLE TZZADC_OpenDevice(const char* resolverName, const char* optionsName) {
    if (!resolverName || !optionsName) return nullptr;
    AdcDevice* device = adc::heapNew<AdcDevice>(resolverName, optionsName);
    if (!device) return nullptr;
    // Callers load and free the library around every call: the device keeps it loaded.
    if (!LoadLibraryA(adc::module().path)) {
        adc::heapDelete(device);
        return nullptr;
    }
    EnterCriticalSection(&g_liveLock);
    device->nextLive = g_live;
    g_live = device;
    LeaveCriticalSection(&g_liveLock);
    return reinterpret_cast<TZZADC_HANDLE>(device);
}

ADCAPI LONG TZZADC_CloseDevice(TZZADC_HANDLE handle) {
    AdcDevice* device = liveDevice(handle);
    if (!device) return adc::kAdcBadArgument;
    unlink(device);
    // Destroying waits for the device's kept workers: not on the caller's thread.
    HANDLE thread = CreateThread(nullptr, 0, closeOnThread, device, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
        return adc::kAdcOk;
    }
    adc::heapDelete(device);
    FreeLibrary(adc::module().instance);
    return adc::kAdcOk;
}

ADCAPI LONG TZZADC_SelectDevice(TZZADC_HANDLE handle, HWND parent, const char* portName, const char* modelName,
                                const char* modelOid) {
    AdcDevice* device = liveDevice(handle);
    return device ? device->select(parent, portName, modelName, modelOid) : adc::kAdcBadArgument;
}

ADCAPI LONG TZZADC_SetAttribute(TZZADC_HANDLE handle, const char* name, const void* value) {
    AdcDevice* device = liveDevice(handle);
    return device ? device->setAttribute(name, value) : adc::kAdcBadArgument;
}

ADCAPI LONG TZZADC_GetValueBoolean(TZZADC_HANDLE handle, const char* name, WORD index, SHORT* value) {
    AdcDevice* device = liveDevice(handle);
    return device ? device->getBoolean(name, index, value) : adc::kAdcBadArgument;
}

ADCAPI LONG TZZADC_GetValueInteger(TZZADC_HANDLE handle, const char* name, WORD index, LONG* value) {
    AdcDevice* device = liveDevice(handle);
    return device ? device->getInteger(name, index, value) : adc::kAdcBadArgument;
}

ADCAPI LONG TZZADC_GetValueUInteger(TZZADC_HANDLE handle, const char* name, WORD index, DWORD* value) {
    AdcDevice* device = liveDevice(handle);
    return device ? device->getUInteger(name, index, value) : adc::kAdcBadArgument;
}

ADCAPI LONG TZZADC_GetValueString(TZZADC_HANDLE handle, const char* name, WORD index, char* text) {
    AdcDevice* device = liveDevice(handle);
    return device ? device->getString(name, index, text) : adc::kAdcBadArgument;
}

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        if (!adc::attachModule(instance)) return FALSE;
        InitializeCriticalSection(&g_liveLock);
    } else if (reason == DLL_PROCESS_DETACH) {
        DeleteCriticalSection(&g_liveLock);
        adc::detachModule();
    }
    return TRUE;
}
