// The devconfig proxies: one load, one export, one free per call, through kernel functions
// bound by name so that the module is taken from the exact remembered path.
#include "adc_proxy.h"

#include <cstring>

namespace {

// The loader functions, taken from the kernel module by name on first use; a cache missing one
// of them is emptied, so that the next call binds all three again rather than half.
struct KernelCalls {
    decltype(&LoadLibraryExA) loadLibraryEx = nullptr;
    decltype(&FreeLibrary) freeLibrary = nullptr;
    decltype(&GetProcAddress) getProcAddress = nullptr;
};

KernelCalls g_kernel;
char g_path[kAdcPathChars] = {};

bool bindKernel() {
    if (g_kernel.loadLibraryEx && g_kernel.freeLibrary && g_kernel.getProcAddress) return true;
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (kernel) {
        g_kernel.loadLibraryEx = reinterpret_cast<decltype(&LoadLibraryExA)>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "LoadLibraryExA")));
        g_kernel.freeLibrary =
            reinterpret_cast<decltype(&FreeLibrary)>(reinterpret_cast<void*>(GetProcAddress(kernel, "FreeLibrary")));
        g_kernel.getProcAddress = reinterpret_cast<decltype(&GetProcAddress)>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetProcAddress")));
    }
    if (g_kernel.loadLibraryEx && g_kernel.freeLibrary && g_kernel.getProcAddress) return true;
    g_kernel = KernelCalls{};
    return false;
}

// Loads devconfig, calls `call` with its export `name` and frees it; `unreachable` when any
// step before the call fails.
template <class Fn, class Result, class... Args>
Result callExport(const char* name, Result unreachable, Args... args) {
    if (!bindKernel() || !g_path[0]) return unreachable;
    HMODULE module = g_kernel.loadLibraryEx(g_path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return unreachable;
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(g_kernel.getProcAddress(module, name)));
    if (!fn) {
        g_kernel.freeLibrary(module);
        return unreachable;
    }
    const Result result = fn(args...);
    g_kernel.freeLibrary(module);
    return result;
}

using OpenFn = TZZADC_HANDLE (*)(LPCSTR, LPCSTR);
using CloseFn = LONG (*)(TZZADC_HANDLE);
using SelectFn = LONG (*)(TZZADC_HANDLE, HWND, LPCSTR, LPCSTR, LPCSTR);
using SetFn = LONG (*)(TZZADC_HANDLE, LPCSTR, const void*);
using BooleanFn = LONG (*)(TZZADC_HANDLE, LPCSTR, WORD, SHORT*);
using IntegerFn = LONG (*)(TZZADC_HANDLE, LPCSTR, WORD, LONG*);
using UIntegerFn = LONG (*)(TZZADC_HANDLE, LPCSTR, WORD, DWORD*);
using StringFn = LONG (*)(TZZADC_HANDLE, LPCSTR, WORD, char*);

}  // namespace

int AdcProxy_SetModulePath(LPCSTR path) {
    if (!path) return 0;
    if (!g_path[0]) {
        std::strncpy(g_path, path, kAdcPathChars - 1);
        g_path[kAdcPathChars - 1] = 0;
        return 1;
    }
    return std::strcmp(g_path, path) == 0 ? 1 : 0;
}

TZZADC_HANDLE AdcProxy_OpenDevice(LPCSTR resolverName, LPCSTR optionsName) {
    return callExport<OpenFn>("TZZADC_OpenDevice", TZZADC_HANDLE(nullptr), resolverName, optionsName);
}

LONG AdcProxy_CloseDevice(TZZADC_HANDLE device) {
    return callExport<CloseFn>("TZZADC_CloseDevice", kAdcProxyUnreachable, device);
}

LONG AdcProxy_SelectDevice(TZZADC_HANDLE device, HWND window, LPCSTR port, LPCSTR model, LPCSTR modelOid) {
    return callExport<SelectFn>("TZZADC_SelectDevice", kAdcProxyUnreachable, device, window, port, model, modelOid);
}

LONG AdcProxy_SetAttribute(TZZADC_HANDLE device, LPCSTR name, const void* value) {
    return callExport<SetFn>("TZZADC_SetAttribute", kAdcProxyUnreachable, device, name, value);
}

LONG AdcProxy_GetValueBoolean(TZZADC_HANDLE device, LPCSTR name, WORD index, SHORT* value) {
    return callExport<BooleanFn>("TZZADC_GetValueBoolean", kAdcProxyUnreachable, device, name, index, value);
}

LONG AdcProxy_GetValueInteger(TZZADC_HANDLE device, LPCSTR name, WORD index, LONG* value) {
    return callExport<IntegerFn>("TZZADC_GetValueInteger", kAdcProxyUnreachable, device, name, index, value);
}

LONG AdcProxy_GetValueUInteger(TZZADC_HANDLE device, LPCSTR name, WORD index, DWORD* value) {
    return callExport<UIntegerFn>("TZZADC_GetValueUInteger", kAdcProxyUnreachable, device, name, index, value);
}

LONG AdcProxy_GetValueString(TZZADC_HANDLE device, LPCSTR name, WORD index, char* text) {
    return callExport<StringFn>("TZZADC_GetValueString", kAdcProxyUnreachable, device, name, index, text);
}
