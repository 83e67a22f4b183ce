// The device configuration library bound for each call: nothing of it stays loaded between
// calls but what the library keeps of itself while a device is open.
#include "ps_adc.h"

#include <cstring>

#include "devconfig.h"

namespace {

// The library every session of the process uses: the first one's.
char g_libraryPath[MAX_PATH] = {};

// The library's own export types; its open takes no third argument (the one the callers give
// is ignored there).
typedef decltype(&TZZADC_OpenDevice) OpenFn;
typedef decltype(&TZZADC_CloseDevice) CloseFn;
typedef decltype(&TZZADC_SelectDevice) SelectFn;
typedef decltype(&TZZADC_SetAttribute) SetFn;
typedef decltype(&TZZADC_GetValueString) GetStringFn;

TZZADC_HANDLE handleOf(AdcDevice device) { return static_cast<TZZADC_HANDLE>(device); }

template <class Fn, class Result, class... Args>
Result callExport(const char* name, Result missing, Args... args) {
    if (!g_libraryPath[0]) return missing;
    HMODULE library = LoadLibraryExA(g_libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) return missing;
    auto function = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    const Result result = function ? function(args...) : missing;
    FreeLibrary(library);
    return result;
}

}  // namespace

AdcDevice AdcClient_OpenDevice(const char* moduleName, const char* optionLibraryName, DWORD) {
    return callExport<OpenFn, TZZADC_HANDLE>("TZZADC_OpenDevice", nullptr, moduleName, optionLibraryName);
}

LONG AdcClient_CloseDevice(AdcDevice device) {
    return callExport<CloseFn, LONG>("TZZADC_CloseDevice", 1, handleOf(device));
}

LONG AdcClient_SelectDevice(AdcDevice device, HWND owner, const char* portName, const char* productName,
                            const char* modelParameter) {
    return callExport<SelectFn, LONG>("TZZADC_SelectDevice", 1, handleOf(device), owner, portName, productName, modelParameter);
}

LONG AdcClient_SetAttribute(AdcDevice device, const char* name, const void* value) {
    return callExport<SetFn, LONG>("TZZADC_SetAttribute", 1, handleOf(device), name, value);
}

LONG AdcClient_GetValueString(AdcDevice device, const char* name, WORD index, char* buffer) {
    return callExport<GetStringFn, LONG>("TZZADC_GetValueString", 1, handleOf(device), name, index, buffer);
}

BOOL AdcClient_SetModulePath(const char* path) {
    if (!path) return FALSE;
    if (!g_libraryPath[0]) {
        const size_t n = strnlen(path, MAX_PATH - 1);
        std::memcpy(g_libraryPath, path, n);
        g_libraryPath[n] = 0;
        return TRUE;
    }
    return std::strncmp(g_libraryPath, path, MAX_PATH - 1) == 0;
}

AdcDevice OpenAdcSession(const AdcSessionConfig* config, const OupmAdcParameters* parameters) {
    if (!config || !parameters || !AdcClient_SetModulePath(config->libraryPath)) return nullptr;
    AdcDevice device = AdcClient_OpenDevice(config->attributeSetName, parameters->libraryName, 0);
    if (!device) return nullptr;
    const WORD language = config->languageId, mode = config->mode;
    bool ok = language == 0 || AdcClient_SetAttribute(device, "_TZZADC_LangId", &language) == 0;
    ok = ok && AdcClient_SetAttribute(device, "_TZZADC_Mode", &mode) == 0;
    if (ok && mode == 2 && config->tryAddress[0])
        ok = AdcClient_SetAttribute(device, "_TZZADC_EWSTryAddress", config->tryAddress) == 0;
    ok = ok && AdcClient_SetAttribute(device, "_TZZADC_CommunityName", config->communityName) == 0;
    ok = ok && AdcClient_SelectDevice(device, config->owner, config->portName, config->productName, parameters->objectId) == 0;
    if (!ok) {
        (void)AdcClient_CloseDevice(device);
        return nullptr;
    }
    return device;
}

void CloseAdcSession(AdcDevice device) {
    if (device) (void)AdcClient_CloseDevice(device);
}
