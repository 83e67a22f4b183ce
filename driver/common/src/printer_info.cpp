// What the spooler says about a printer and its driver, in new blocks the caller frees.
#include <windows.h>
#include <winspool.h>

#include "printer_info.h"
#include "drvmem.h"

namespace {

// Asks for the size first, then reads into a block of that size; the answer can grow between
// the two calls (another process changing the printer), so a second shortfall is retried a
// few times before giving up.
template <class Call>
BYTE* askSpooler(Call call) {
    DWORD needed = 0;
    if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !needed) return nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto* buffer = static_cast<BYTE*>(Mem_Alloc(needed));
        if (!buffer) return nullptr;
        DWORD size = needed;
        if (call(buffer, size, &needed)) return buffer;
        Mem_Free(buffer);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return nullptr;
    }
    return nullptr;
}

}  // namespace

BYTE* Printer_GetInfo(HANDLE printer, DWORD level) {
    if (!printer) return nullptr;
    return askSpooler([&](BYTE* buffer, DWORD size, DWORD* needed) {
        return GetPrinterW(printer, level, buffer, size, needed);
    });
}

BYTE* PrinterDriver_GetInfo(HANDLE printer, DWORD level) {
    if (!printer) return nullptr;
    return askSpooler([&](BYTE* buffer, DWORD size, DWORD* needed) {
        return GetPrinterDriverW(printer, nullptr, level, buffer, size, needed);
    });
}
