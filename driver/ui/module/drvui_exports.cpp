// drvui's exports for the spooler and applications that need no sheet: device-mode conversion,
// device capabilities, the job check before despooling and the colour profile query. Each
// traces its name on entry and its result on exit.
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>

#include "ddd_access.h"
#include "devmode_convert.h"
#include "devmode_merge.h"
#include "devmode_upgrade.h"
#include "device_caps.h"
#include "drvdevmode.h"
#include "drvmem.h"
#include "drvtrace.h"
#include "export_trace.h"
#include "printer_store.h"
#include "printer_upgrade.h"
#include "sheet_session.h"
#include "status_link.h"
#include "job_check.h"
#include "wtext.h"

namespace {

constexpr WORD kMergeForCaps = 16;
constexpr WORD kColorProfileEntry = 13;
constexpr ULONG kProfileOnDisk = 2;

constexpr DWORD kEventAddConnection = 1, kEventInitialize = 3;  // PRINTER_EVENT_*

// A step of a printer event that failed: traced, and the event goes on.
void traceFailed(LPCWSTR step) { DrvTrace_Printf(WTEXT("DrvPrinterEvent: %s failed"), step); }

// The caller's device mode holds the field when its public size reaches past it.
bool holds(const DEVMODEW* devmode, size_t fieldEnd) {
    const auto* pub = reinterpret_cast<const DrvPublicMode*>(devmode);
    return pub->dmSize >= fieldEnd;
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out,
                                                               LONG* size, DWORD mode) {
    (void)Trace_Enter(WTEXT("DrvConvertDevMode"));
    BOOL result = FALSE;
    if (!printerName || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else if (*size < LONG(kDrvShortSize)) {
        // Whatever the mode, the caller learns the size first.
        *size = LONG(kDrvShortSize);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    } else {
        HANDLE printer = nullptr;
        DddHandle* description = nullptr;
        if (OpenPrinterW(printerName, &printer, nullptr)) description = Ddd_Open(printer);
        if (printer) ClosePrinter(printer);
        if (!description) {
            SetLastError(ERROR_INVALID_PARAMETER);
        } else {
            DWORD room = DWORD(*size);
            const DWORD inBytes = in ? DWORD(in->dmSize) + in->dmDriverExtra : 0;
            const int r = Devmode_Convert(printerName, description, in, inBytes, reinterpret_cast<DrvDevmode*>(out), &room,
                                          int(mode));
            *size = LONG(room);
            result = r != kConvertTooSmall && r != kConvertFailed ? TRUE : FALSE;
            (void)Ddd_Close(description);
        }
    }
    return traceResult(WTEXT("DrvConvertDevMode RetValue = %d"), result);
}

extern "C" __declspec(dllexport) DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR, WORD index, void* output,
                                                                    DEVMODEW* devmode) {
    (void)Trace_Enter(WTEXT("DrvDeviceCapabilities"));
    DddHandle* description = Ddd_Open(printer);
    DWORD flags = description ? kCapsHaveDescription : 0;
    DrvDevmode* work = Devmode_Alloc(kDevmodeFullKind);
    auto* settings = static_cast<PrinterDataBlock*>(Mem_Alloc(sizeof(PrinterDataBlock)));
    LONG answer = -1;
    if (work && settings) {
        int made = 0;
        WORD size = WORD(kDrvShortSize);
        PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, work, &size, &made);
        Mem_Free(info);
        if (made && PrinterData_GetUpgraded(printer, settings, description) &&
            (!devmode || Devmode_Merge(description, work, devmode, DWORD(devmode->dmSize) + devmode->dmDriverExtra, settings,
                                       printer, kMergeForCaps) == 1))
            flags |= kCapsHaveDevmode | kCapsHavePrinterData;
        // The caller's paper, as far as its device mode holds it: width, length, then size.
        if (devmode) {
            const auto* pub = reinterpret_cast<const DrvPublicMode*>(devmode);
            if (holds(devmode, offsetof(DrvPublicMode, dmPaperWidth) + 2)) work->pub.dmPaperWidth = pub->dmPaperWidth;
            if (holds(devmode, offsetof(DrvPublicMode, dmPaperLength) + 2)) work->pub.dmPaperLength = pub->dmPaperLength;
            if (holds(devmode, offsetof(DrvPublicMode, dmPaperSize) + 2)) work->pub.dmPaperSize = pub->dmPaperSize;
        }
        answer = DeviceCaps_Dispatch(printer, index, output, flags, work, settings, description);
    }
    Mem_Free(work);
    Mem_Free(settings);
    if (description) (void)Ddd_Close(description);
    return traceResult(WTEXT("DrvDeviceCapabilities RetValue = 0x%08lX"), DWORD(answer));
}

extern "C" __declspec(dllexport) BOOL WINAPI DevQueryPrintEx(JobCheckInfo* info) {
    (void)Trace_Enter(WTEXT("DevQueryPrintEx"));
    BOOL result = FALSE;
    if (info) {
        result = !info->pDevMode || DevQuery_CheckJob(reinterpret_cast<const DrvDevmode*>(info->pDevMode)) ? TRUE : FALSE;
        if (!result) {
            static constexpr WCHAR kInvalid[] = WTEXT("Invalid DEVMODE structure.");
            const DWORD needed = DWORD(sizeof kInvalid / sizeof kInvalid[0]);
            info->cchNeeded = needed;
            // As much as the buffer holds, always ended.
            if (info->pszErrorStr && info->cchErrorStr) {
                const DWORD n = needed <= info->cchErrorStr ? needed - 1 : info->cchErrorStr - 1;
                std::memcpy(info->pszErrorStr, kInvalid, n * sizeof(WCHAR));
                info->pszErrorStr[n] = 0;
            }
        }
    }
    return traceResult(WTEXT("DevQueryPrintEx RetValue = %d"), result);
}

extern "C" __declspec(dllexport) BOOL WINAPI DrvQueryColorProfile(HANDLE printer, DEVMODEW* devmode, ULONG queryMode,
                                                                  void* buffer, ULONG* size, ULONG* flags) {
    (void)Trace_Enter(WTEXT("DrvQueryColorProfile"));
    BOOL result = FALSE;
    if (printer && devmode && buffer && size && flags && queryMode == 0) {
        DddHandle* description = Ddd_Open(printer);
        WCHAR* name = nullptr;
        if (description && Ddd_GetString(description->main, kColorProfileEntry, 0, &name) == 0 && name) {
            const ULONG needed = ULONG((wcslen(name) + 1) * sizeof(WCHAR));
            if (*size < needed) {
                *size = needed;
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
            } else {
                std::memcpy(buffer, name, needed);
                *flags = kProfileOnDisk;
                result = TRUE;
            }
        }
        Mem_Free(name);
        if (description) (void)Ddd_Close(description);
    }
    return traceResult(WTEXT("DrvQueryColorProfile RetValue = %d"), result);
}

extern "C" __declspec(dllexport) BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD, LPARAM) {
    (void)Trace_Enter(WTEXT("DrvPrinterEvent"));
    if (event == INT(kEventAddConnection) || event == INT(kEventInitialize)) {
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(printerName, &printer, &all)) {
            traceFailed(WTEXT("OpenPrinterW"));
        } else if (event == INT(kEventAddConnection)) {
            if (!Printer_SetUserModeDriver(printer)) traceFailed(WTEXT("Printer_SetUserModeDriver"));
        } else {
            DddHandle* description = Ddd_Open(printer);
            if (!description) traceFailed(WTEXT("Ddd_Open"));
            // The status monitor's key is named after the printer ID: it is made first when the
            // printer has none yet.
            if (description && !StatusLink_StoreKeyName(printer, description, nullptr))
                traceFailed(WTEXT("StatusLink_StoreKeyName"));
            if (!Printer_SetUserModeDriver(printer)) traceFailed(WTEXT("Printer_SetUserModeDriver"));
            BYTE id[kPrnIdBytes] = {};
            if (!PrnId_Read(printer, id) && !(PrnId_Create(printer, id) && PrnId_Write(printer, id)))
                traceFailed(WTEXT("PRNID"));
            if (description && !JobOwnerTool_UpdateSupport(printer, description, 1))
                traceFailed(WTEXT("JobOwnerTool_UpdateSupport"));
            if (description && !DrvUi_AddMissingForms(printer, description)) traceFailed(WTEXT("DrvUi_AddMissingForms"));
            if (description) (void)Ddd_Close(description);
        }
        if (printer) ClosePrinter(printer);
    }
    // Answering FALSE would fail the printer's installation: the failures are the trace's.
    (void)traceResult(WTEXT("DrvPrinterEvent"), 0);
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
    (void)Trace_Enter(WTEXT("DrvUpgradePrinter"));
    return traceResult(WTEXT("DrvUpgradePrinter RetValue = %d"), Printer_Upgrade(level, info));
}
