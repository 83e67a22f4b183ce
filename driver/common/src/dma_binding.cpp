// The binding of modeaccess: loaded by the name in string resource 32766 from the module's own
// folder, its two exports resolved on first use, and the front functions over them.
#include <cstdarg>
#include <cstring>

#include "dmatable.h"
#include "drvdma.h"
#include "module_paths.h"
#include "drvtrace.h"
#include "modeaccess.h"
#include "wtext.h"

namespace {

// Process globals without a lock: loading and releasing happen in the module's attach and
// detach, which the platform serialises; a race between two first resolutions stores the same
// address twice.
WORD g_count = 0;
HMODULE g_library = nullptr;
PFN_dma_GetValue g_get = nullptr;
PFN_dma_SetValue g_set = nullptr;

template <class F>
bool resolve(F& slot, const char* name) {
    if (slot) return true;
    if (!g_library) return false;
    // Through void*: FARPROC's own signature says nothing about the export's.
    slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_library, name)));
    return slot != nullptr;
}

}  // namespace

int DmaLib_Load(HINSTANCE instance) {
    WORD before = g_count++;
    if (before) return 1;
    if (!instance) return 0;
    WCHAR path[MAX_PATH + MAX_PATH] = {};
    WCHAR name[MAX_PATH + 1] = {};
    if (!Module_GetDirectory(path, sizeof(WCHAR) * MAX_PATH)) return 0;
    int n = LoadStringW(instance, kStrModeAccessName, name, MAX_PATH + 1);
    if (n <= 0) return 0;
    size_t dir = 0;
    while (path[dir]) ++dir;
    if (dir + size_t(n) >= MAX_PATH) return 0;
    std::memcpy(path + dir, name, (size_t(n) + 1) * sizeof(WCHAR));
    g_library = LoadLibraryW(path);
    return g_library ? 1 : 0;
}

void DmaLib_Release() {
    if (!g_count) return;
    if (--g_count) return;
    if (g_library) FreeLibrary(g_library);
    g_library = nullptr;
    g_get = nullptr;
    g_set = nullptr;
}

bool DmaLib_IsLoaded() { return g_library != nullptr; }

WORD DrvDmaGetValue(WORD functionId, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD* kind,
                    INT32* size, void* value) {
    if (functionId == kIdAlwaysOne) {
        if (!kind || !size || !value) return kDmaFailed;
        *kind = kDmaKindBit;
        *size = 4;
        const DWORD one = 1;
        std::memcpy(value, &one, 4);
        return kDmaOk;
    }
    if (!resolve(g_get, "dma_GetValue")) return kDmaFailed;
    WORD area = 0;
    WORD result;
    try {
        result = g_get(functionId, devmode, printerData, kind, size, value, &area);
    } catch (...) {
        DrvTrace_Printf(WTEXT("An exception occurred in dma_GetValue. wFuncID[0x%04x]"), functionId);
        if (kind) *kind = kDmaKindBit;
        return kDmaFailed;
    }
    if (result == kDmaOk && kind && value && (*kind == kDmaKindText || *kind == kDmaKindFont)) {
        UINT64 offset;
        std::memcpy(&offset, value, 8);
        BYTE* base = area == kDmaAreaPrinterData ? reinterpret_cast<BYTE*>(printerData)
                                                 : reinterpret_cast<BYTE*>(devmode);
        if (area == kDmaAreaNdev) base += kDrvNdevOffset;
        BYTE* address = base + offset;
        std::memcpy(value, &address, sizeof address);
    }
    return result;
}

WORD DrvDmaSetValue(WORD functionId, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD kind,
                    INT32 size, const void* value) {
    if (!resolve(g_set, "dma_SetValue")) return kDmaFailed;
    return g_set(functionId, devmode, printerData, kind, size, value);
}

UINT64 DrvDmaGetNumber(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD functionId, WORD kind) {
    INT32 expected;
    switch (kind) {
        case kDmaKindBit: case kDmaKindLong: case kDmaKindDword: expected = 4; break;
        case kDmaKindShort: case kDmaKindWord: expected = 2; break;
        case kDmaKindByte: expected = 1; break;
        case kDmaKindText: expected = -1; break;
        default: return 0;
    }
    if (!devmode) return 0;
    UINT64 value = 0;
    WORD gotKind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(functionId, devmode, printerData, &gotKind, &size, &value) != kDmaOk) return 0;
    if (kind != kDmaKindText && size != expected) return 0;
    return value;
}

int DrvDmaSetValueV(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD functionId, WORD kind,
                    INT32 size, ...) {
    if (!devmode) return -1;
    // The variable argument arrives in a 64-bit slot; its low bytes are the value at any width.
    va_list args;
    va_start(args, size);
    UINT64 slot = va_arg(args, UINT64);
    va_end(args);
    (void)DrvDmaSetValue(functionId, devmode, printerData, kind, size, &slot);
    return 0;
}
