// drvui's sheet exports: printing preferences and printer properties for the common property
// sheet, with the work of the user's OK, and the document-properties entries of applications.
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>
#include <compstui.h>

#include <cstring>

#include "app_devmode.h"
#include "export_trace.h"
#include "sheet_headers.h"
#include "sheet_services.h"
#include "sheet_session.h"
#include "wtext.h"

extern "C" __declspec(dllexport) LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);

namespace {

constexpr DWORD kModeOutDefault = 1, kModeOutBuffer = 2, kModePrompt = 4, kModeAdvancedSheet = 0x16;
constexpr LRESULT kUserOk = 1;
constexpr WORD kDocumentHeaderBytes = 48;

// Every page the pages' code offers may be made.
BOOL CALLBACK allowPage(void*) { return TRUE; }

// Document properties through the sheet (mode bit 4) or the merge: the sheet's user result
// (1 OK, 0 otherwise) or the merge's answer; negative on failure.
LONG docPropsRun(HWND window, HANDLE printer, LPWSTR name, DEVMODEW* out, DEVMODEW* in, DWORD mode) {
    DocumentSheetHeader header{kDocumentHeaderBytes, 0, printer, name, in, out, 0, mode};
    if (!(mode & kModePrompt)) return Devmode_MergeForCaller(&header);
    DWORD result = 0;
    const LONG answer = CompStui_Run(window, DrvDocumentPropertySheets, LPARAM(&header), &result);
    if (answer < 0) return answer;
    return result == DWORD(kUserOk) ? 1 : 0;
}

}  // namespace

extern "C" __declspec(dllexport) LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    (void)Trace_Enter(WTEXT("DrvDocumentPropertySheets"));
    LONG result = -1;
    if (!info) {
        if (lParam) result = Devmode_MergeForCaller(reinterpret_cast<DocumentSheetHeader*>(lParam));
    } else if (info->Reason != PROPSHEETUI_REASON_SET_RESULT) {
        result = PropSheetUi_Dispatch(kSheetDocument, info, lParam, reinterpret_cast<const void*>(info->lParamInit),
                                      reinterpret_cast<void*>(allowPage));
    } else {
        auto* header = reinterpret_cast<DocumentSheetHeader*>(info->lParamInit);
        auto* session = reinterpret_cast<UiSession*>(info->UserData);
        const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        if (header && session && session->sheetState && set) {
            result = 1;
            if (set->Result == kUserOk && (header->fMode & (kModeOutDefault | kModeOutBuffer)) && header->pdmOut)
                result = DocumentSheet_SaveResult(session, header);
            if (result == 1) info->Result = set->Result;
        }
    }
    return traceResult(WTEXT("DrvDocumentPropertySheets RetValue = %ld"), result);
}

extern "C" __declspec(dllexport) LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    (void)Trace_Enter(WTEXT("DrvDevicePropertySheets"));
    LONG result = -1;
    if (info && info->Reason != PROPSHEETUI_REASON_SET_RESULT) {
        result = PropSheetUi_Dispatch(kSheetDevice, info, lParam, reinterpret_cast<const void*>(info->lParamInit),
                                      reinterpret_cast<void*>(allowPage));
    } else if (info) {
        auto* session = reinterpret_cast<UiSession*>(info->UserData);
        const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        if (set && DeviceSheet_SaveResult(session)) {
            info->Result = set->Result;
            result = 1;
        }
    }
    return traceResult(WTEXT("DrvDevicePropertySheets RetValue = %ld"), result);
}

extern "C" __declspec(dllexport) BOOL WINAPI PrinterProperties(HWND window, HANDLE printer) {
    (void)Trace_Enter(WTEXT("PrinterProperties"));
    DeviceSheetHeader header{};
    DeviceSheet_MakeHeader(printer, &header);
    DWORD result = 0;
    const LONG answer = CompStui_Run(window, DrvDevicePropertySheets, LPARAM(&header), &result);
    return traceResult(WTEXT("PrinterProperties RetValue = %d"), answer != 0 ? TRUE : FALSE);
}

extern "C" __declspec(dllexport) LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                                                   DEVMODEW* out, DEVMODEW* in, DWORD mode) {
    (void)Trace_Enter(WTEXT("DrvDocumentProperties"));
    LONG result = LONG(kDrvShortSize);
    if (mode != 0 && out) {
        const LONG r = docPropsRun(window, printer, deviceName, out, in, mode);
        result = r > 0 ? IDOK : r == 0 ? IDCANCEL : r;
    }
    return traceResult(WTEXT("DrvDocumentProperties RetValue = %ld"), result);
}

extern "C" __declspec(dllexport) BOOL WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                                                           DEVMODEW* out, DEVMODEW* in) {
    (void)Trace_Enter(WTEXT("DrvAdvancedDocumentProperties"));
    const LONG r = out ? docPropsRun(window, printer, deviceName, out, in, kModeAdvancedSheet) : LONG(kDrvShortSize);
    (void)traceResult(WTEXT("DrvAdvancedDocumentProperties RetValue = %ld"), r);
    return r > 0 ? TRUE : FALSE;
}
