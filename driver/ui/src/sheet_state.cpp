// The property sheet's state as its pages reach it through their windows.
#include "sheet_state.h"

#include <wingdi.h>
#include <winspool.h>

#include <cstring>

#include "ctl_event.h"
#include "ddd_facts.h"
#include "drv_platform.h"
#include "drvmem.h"
#include "module_paths.h"
#include "printer_info.h"
#include "ui_text.h"
#include "ui_session.h"
#include "winuser.h"

UiSession* Dlg_GetUserData(HWND window) { return reinterpret_cast<UiSession*>(GetWindowLongPtrW(window, DWLP_USER)); }

SheetState* Dlg_GetSheetState(HWND window) {
    UiSession* session = Dlg_GetUserData(window);
    return session ? session->sheetState : nullptr;
}

int SheetState_LoadCapabilities(SheetState* state, DddHandle* description) {
    if (!state) return 0;
    DWORD words[2] = {};
    // A description whose bits cannot be read offers none of them.
    if (!Ddd_GetCapabilityBits(description, words)) words[0] = words[1] = 0;
    state->capabilities[0] = words[0];
    state->capabilities[1] = words[1];
    return 1;
}

int SheetState_GetCapabilities(const SheetState* state, DWORD words[2]) {
    if (!state || !words) return 0;
    words[0] = state->capabilities[0];
    words[1] = state->capabilities[1];
    return 1;
}

int SheetState_LoadMeasureSystem(SheetState* state) {
    if (!state) return 0;
    state->measureSystem = 0;
    WCHAR text[4];
    if (CapBits_Test(state->capabilities, CapBit(kCapMeasureFromLocale)) &&
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 4) > 0)
        state->measureSystem = text[0] == WCHAR('1') ? 1 : 0;
    return 1;
}

int SheetState_GetMeasureSystem(const SheetState* state, DWORD* value) {
    if (!state || !value) return 0;
    *value = state->measureSystem;
    return 1;
}

int SheetState_ResetUnit(SheetState* state) {
    if (!state) return 0;
    state->unit = state->measureSystem;
    return 1;
}

int SheetState_SetUnit(SheetState* state, DWORD value) {
    if (!state) return 0;
    state->unit = value;
    return 1;
}

int SheetState_TestCapability(const SheetState* state, DWORD code) {
    DWORD words[2];
    return SheetState_GetCapabilities(state, words) && CapBits_Test(words, code) ? 1 : 0;
}

int SheetState_GetUnitPrefs(const SheetState* state, DWORD pair[2]) {
    DWORD measure = 0;
    if (!pair || !SheetState_GetMeasureSystem(state, &measure)) return 0;
    pair[0] = SheetState_TestCapability(state, CapBit(kCapUnitFollowsMeasure)) && measure != 0 ? 1 : 0;
    pair[1] = SheetState_TestCapability(state, CapBit(kCapInchTenths)) ? 1 : 0;
    return 1;
}

int SheetState_GetCapabilityLevel(const SheetState* state, int* level) {
    if (!state || !level) return 0;
    *level = 0;
    if (SheetState_TestCapability(state, CapBit(kCapLevelOne)))
        *level = SheetState_TestCapability(state, CapBit(kCapLevelTwo)) ? 2 : 1;
    return 1;
}

// --- the fields the framework, the page procedures and the dialogs share ---

namespace {

constexpr UINT kStrFontSizes96[] = {4640, 4641, 4642};
constexpr UINT kStrFontSizesOther[] = {4643, 4644, 4645};
constexpr int kFontSizeCount = 3, kFontSizeChars = 4;
constexpr int kScreenDpi = 96;
constexpr WORD kHostKindPage = 1;

}  // namespace

WCHAR* Printer_GetHelpFile(HANDLE printer) {
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(PrinterDriver_GetInfo(printer, 3));
    if (!info) return nullptr;
    WCHAR* copy = info->pHelpFile ? Mem_DupText(info->pHelpFile) : nullptr;
    Mem_Free(info);
    return copy;
}

int SheetState_SetHelpPath(void*, SheetState* state) {
    if (!state) return 0;
    WCHAR* path = Printer_GetHelpFile(state->printer);
    if (!path) return 0;
    // A path longer than the field is refused, not cut: a cut path names another file.
    const size_t length = wcslen(path);
    int result = 0;
    if (length < kHelpFileChars) {
        std::memcpy(state->helpFile, path, (length + 1) * sizeof(WCHAR));
        result = 1;
    } else {
        state->helpFile[0] = 0;
    }
    Mem_Free(path);
    return result;
}

WCHAR* SheetState_GetHelpFile(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    return state ? state->helpFile : nullptr;
}

int SheetState_CachePortName(SheetState* state) {
    if (!state) return 0;
    if (state->portName) return 1;
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(Printer_GetInfo(state->printer, 2));
    if (!info) return 0;
    if (info->pPortName) state->portName = Mem_DupText(info->pPortName);
    Mem_Free(info);
    return 0;
}

int SheetState_FreePortName(SheetState* state) {
    if (!state || !state->portName) return 0;
    Mem_Free(state->portName);
    state->portName = nullptr;
    return 1;
}

int CtlEvent_GetPageInit(const CtlEvent* event, DWORD* flag) {
    SheetState* state = event ? Dlg_GetSheetState(event->dialog) : nullptr;
    if (!state || !flag) return 0;
    *flag = state->pageInit;
    return 1;
}

int CtlEvent_SetPageInit(const CtlEvent* event, DWORD flag) {
    SheetState* state = event ? Dlg_GetSheetState(event->dialog) : nullptr;
    if (!state) return 0;
    state->pageInit = flag;
    return 1;
}

INT32 SheetState_GetActivePage(const SheetState* state) { return state ? state->activePage : -1; }

int SheetState_GetAuxFlag(const SheetState* state, WORD* flag) {
    if (!state || !flag) return 0;
    *flag = state->auxFlag;
    return 1;
}

int SheetState_SetAuxFlag(SheetState* state, WORD flag) {
    if (!state) return 0;
    state->auxFlag = flag;
    return 1;
}

int SheetState_GetAuxValue(const SheetState* state, DWORD* value) {
    if (!state || !value) return 0;
    *value = state->auxValue;
    return 1;
}

int SheetState_SetAuxValue(SheetState* state, DWORD value) {
    if (!state) return 0;
    state->auxValue = value;
    return 1;
}

int SheetState_GetPendingTitle(const SheetState* state, WORD* id) {
    if (!state || !id) return 0;
    *id = state->pendingTitle;
    return 1;
}

int SheetState_SetPendingTitle(SheetState* state, WORD id) {
    if (!state) return 0;
    state->pendingTitle = id;
    return 1;
}

HWND SheetState_GetTooltip(const SheetState* state, WORD hostKind) {
    if (!state) return nullptr;
    return hostKind == kHostKindPage ? state->pageTooltip : state->dialogTooltip;
}

int SheetState_SetTooltip(SheetState* state, WORD hostKind, HWND tooltip) {
    if (!state) return 0;
    (hostKind == kHostKindPage ? state->pageTooltip : state->dialogTooltip) = tooltip;
    return 1;
}

int SheetState_GetUserText(SheetState* state, WCHAR** text) {
    if (!state || !text) return 0;
    *text = state->userText;
    return 1;
}

int SheetState_SetUserText(SheetState* state, LPCWSTR text) {
    if (!state || !text) return 0;
    char* ansi = nullptr;
    int bytes = 0;
    if (!Str_ToAnsi(text, &ansi, &bytes)) return 0;
    Mem_Free(ansi);
    // The limit is the ANSI form's: a double-byte character counts twice.
    const size_t units = wcslen(text);
    if (bytes >= int(kUserTextChars) || units >= kUserTextChars) return 0;
    std::memcpy(state->userText, text, (units + 1) * sizeof(WCHAR));
    return 1;
}

int SheetState_LoadFontSizes(SheetState* state) {
    if (!state) return 0;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : kScreenDpi;
    if (screen) ReleaseDC(nullptr, screen);
    const UINT* ids = dpi == kScreenDpi ? kStrFontSizes96 : kStrFontSizesOther;
    WORD numbers[kFontSizeCount] = {};
    for (int k = 0; k < kFontSizeCount; ++k) {
        WCHAR text[kFontSizeChars] = {};
        if (LoadStringW(ResModule_Get(), ids[k], text, kFontSizeChars) <= 0) return 0;
        numbers[k] = WORD(_wtoi(text));
    }
    auto* kept = static_cast<WORD*>(Mem_Alloc(sizeof numbers));
    if (!kept) return 0;
    std::memcpy(kept, numbers, sizeof numbers);
    Mem_Free(state->fontSizes);
    state->fontSizes = kept;
    return 1;
}

int SheetState_GetFontSizes(const SheetState* state, WORD** numbers) {
    if (!state || !numbers) return 0;
    *numbers = state->fontSizes;
    return 1;
}

int SheetState_FreeBuffer(SheetState* state) {
    if (!state) return 0;
    Mem_Free(state->fontSizes);
    state->fontSizes = nullptr;
    return 1;
}

WCHAR** SheetState_AllocStrings(SheetState* state, SIZE_T bytes) {
    if (!state) return nullptr;
    (void)SheetState_FreeStrings(state);
    state->strings = static_cast<WCHAR**>(Mem_Alloc(bytes));
    return state->strings;
}

int SheetState_FreeStrings(SheetState* state) {
    if (!state || !state->strings) return 0;
    for (WCHAR** text = state->strings; *text; ++text) Mem_Free(*text);
    Mem_Free(state->strings);
    state->strings = nullptr;
    return 1;
}

int SheetState_ClearDirty(SheetState* state) { return SheetState_SetDirty(state, 0); }

int SheetState_GetDirty(const SheetState* state, DWORD* flag) {
    if (!state || !flag) return 0;
    *flag = state->noticesDone;
    return 1;
}

int SheetState_SetDirty(SheetState* state, DWORD flag) {
    if (!state) return 0;
    state->noticesDone = flag;
    return 1;
}

int SheetState_LoadExtra(SheetState* state, DddHandle* description) {
    if (!state) return 0;
    int available = 0;
    if (!JobAccountServer_IsAvailable(description, &available)) return 0;
    state->extraValue = DWORD(available);
    return 1;
}

int SheetState_GetExtraValue(const SheetState* state, DWORD* value) {
    if (!state || !value) return 0;
    *value = state->extraValue;
    return 1;
}

int Font_IsLargeScale(INT32 controlId) {
    // The table's one entry is the no-control id, which no control carries.
    static constexpr INT32 kTallItems[] = {-3};
    for (INT32 id : kTallItems)
        if (id == controlId) return 1;
    return 0;
}

HANDLE SheetState_OpenPrinterAdmin(const SheetState* state) {
    auto* info = state ? reinterpret_cast<PRINTER_INFO_2W*>(Printer_GetInfo(state->printer, 2)) : nullptr;
    if (!info) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    DWORD error = ERROR_SUCCESS;
    if (!OpenPrinterW(info->pPrinterName, &printer, &defaults)) {
        printer = nullptr;
        error = GetLastError();
    }
    Mem_Free(info);
    SetLastError(error);
    return printer;
}
