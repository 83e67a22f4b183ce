// The job-time sheet of a fax job.
#include "job_sheet.h"

#include <compstui.h>
#include <winspool.h>

#include <cstring>

#include "app_devmode.h"
#include "drvdma.h"
#include "fax_info.h"
#include "setting_names.h"
#include "sheet_services.h"
#include "sheet_session.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "wtext.h"

namespace {

constexpr DWORD kModeOutDefault = 1, kModeOutBuffer = 2, kModePrompt = 4;
constexpr LRESULT kUserOk = 1;
constexpr WORD kDocumentHeaderBytes = 48;
constexpr int kSheetNameChars = 128;
constexpr int kTempFaxData = 4;

// At the user's OK: the session's fax data into a new temporary file that the job's device mode
// names, and the whole working device mode to the caller.
LONG saveResult(UiSession* session, DocumentSheetHeader* header) {
    if (!header->pdmOut) return -1;
    WCHAR file[MAX_PATH] = {};
    if (!TempFile_MakeName(file, kTempFaxData)) return -1;
    const WCHAR* named = file;
    INT32 chars = 0;
    while (file[chars]) ++chars;
    if (DrvDmaSetValue(kFidOneTimeFile, session->working.devmode, session->working.printerSettings, 6,
                       (chars + 1) * INT32(sizeof(WCHAR)), &named) != 0 ||
        !DirectFaxInfo_ToBlock(session->sheetState->printer, 0, file, session->working.fax)) {
        (void)DeleteFileW(file);
        return -1;
    }
    std::memcpy(header->pdmOut, session->working.devmode, sizeof(DrvDevmode));
    return 1;
}

}  // namespace

LONG CALLBACK JobSheet_Callback(PROPSHEETUI_INFO* info, LPARAM lParam) {
    if (!info) return lParam ? Devmode_MergeForCaller(reinterpret_cast<DocumentSheetHeader*>(lParam)) : -1;
    if (info->Reason != PROPSHEETUI_REASON_SET_RESULT)
        return PropSheetUi_Dispatch(kSheetJob, info, lParam, reinterpret_cast<const void*>(info->lParamInit), nullptr);
    auto* header = reinterpret_cast<DocumentSheetHeader*>(info->lParamInit);
    auto* session = reinterpret_cast<UiSession*>(info->UserData);
    const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam);
    if (!header || !session || !session->sheetState || !set) return -1;
    if (set->Result == kUserOk && (header->fMode & (kModeOutDefault | kModeOutBuffer)) &&
        saveResult(session, header) != 1)
        return -1;
    info->Result = set->Result;
    return 1;
}

LONG JobSheet_Run(HWND window, HANDLE printer, LPCWSTR name, DEVMODEW* out, DEVMODEW* in, DWORD mode) {
    // The sheet's title names the document, in a buffer of the sheet's own.
    WCHAR sheetName[kSheetNameChars] = {};
    if (name) lstrcpynW(sheetName, name, kSheetNameChars);
    DocumentSheetHeader header{kDocumentHeaderBytes, 0, printer, sheetName, in, out, 0, mode};
    if (!(mode & kModePrompt)) return Devmode_MergeForCaller(&header);
    DWORD result = 0;
    const LONG answer = CompStui_Run(window, JobSheet_Callback, LPARAM(&header), &result);
    if (answer < 0) return answer;
    return result == DWORD(kUserOk) ? 1 : 0;
}
