#include "font_sub_dialog.h"

#include <wingdi.h>
#include <winspool.h>
#include <winuser.h>

#include <cstring>
#include <cwchar>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_records.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "module_paths.h"
#include "printer_store.h"
#include "sheet_state.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr int kRowInitDialog = 1, kRowCommand = 0, kRowDestroy = 20;
constexpr int kStrNoSubstitute = 81, kStrCaption = 265;
constexpr int kRowChars = 256;

FontSubRecord* recordOf(HWND dialog) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    return sheet ? sheet->fontSub : nullptr;
}

FontSubNode* nodeOfRow(HWND dialog, int row) {
    const LRESULT data = SendDlgItemMessageW(dialog, kFontSubList, LB_GETITEMDATA, WPARAM(row), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<FontSubNode*>(data);
}

int selectedRow(HWND dialog) {
    return int(SendDlgItemMessageW(dialog, kFontSubList, LB_GETCURSEL, 0, 0));
}

// The row's text: the family, a tab, the combo's text of its substitute.
void rowText(HWND dialog, const FontSubNode* node, WCHAR* text) {
    WCHAR substitute[kRowChars] = {};
    const LRESULT length = SendDlgItemMessageW(dialog, kFontSubCombo, CB_GETLBTEXTLEN, WPARAM(node->substitute), 0);
    if (length != CB_ERR && length < kRowChars)
        (void)SendDlgItemMessageW(dialog, kFontSubCombo, CB_GETLBTEXT, WPARAM(node->substitute),
                                  reinterpret_cast<LPARAM>(substitute));
    WCHAR name[LF_FACESIZE] = {};
    lstrcpynW(name, node->name, LF_FACESIZE);
    (void)wsprintfW(text, WTEXT("%s\t%s"), name, substitute);
}

DWORD permissionOf(HWND dialog) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    return sheet ? sheet->permission : 0;
}

void freeRecord(FontSubRecord* record) {
    for (FontSubNode* n = record->head; n;) {
        FontSubNode* next = n->next;
        Mem_Free(n->name);
        Mem_Free(n);
        n = next;
    }
    Mem_Free(record->table);
    Mem_Free(record->deviceNames);
    Mem_Free(record);
}

bool loadDeviceFonts(FontSubRecord* record, DddHandle* description) {
    if (!description) return true;
    const WORD count = Ddd_GetCount(description->main, kDddKindFont);
    if (count == 0) return true;
    record->deviceNames =
        static_cast<WCHAR(*)[kDeviceFontChars]>(Mem_Alloc(SIZE_T(count) * sizeof(WCHAR[kDeviceFontChars])));
    if (!record->deviceNames) return false;
    std::memset(record->deviceNames, 0, SIZE_T(count) * sizeof(WCHAR[kDeviceFontChars]));
    for (WORD n = 1; n <= count; ++n) {
        DddValue* value = nullptr;
        if (Ddd_GetRecordById(0, description->main, description->secondary, kDddKindFont, n, &value) || !value) break;
        const auto* font = reinterpret_cast<DddFont*>(value);
        if (font->name) lstrcpynW(record->deviceNames[n - 1], font->name, kDeviceFontChars);
        (void)DddValue_Free(&value, -1);
        record->deviceCount = n;
    }
    return true;
}

// The OK refused: the printer could not be opened or its table not written.
void warnNotSaved(HWND dialog, DWORD error) {
    WCHAR text[512] = {};
    if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, 512,
                        nullptr) ||
        !text[0])
        (void)wsprintfW(text, WTEXT("%ld"), LONG(error));
    (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
}

}  // namespace

int CALLBACK FontSubDlg_AddFamily(const LOGFONTW* family, const TEXTMETRICW*, DWORD, LPARAM context) {
    auto* record = reinterpret_cast<FontSubRecord*>(context);
    if (!record || !family) return 0;
    WCHAR name[LF_FACESIZE];
    std::memcpy(name, family->lfFaceName, sizeof name);
    name[LF_FACESIZE - 1] = 0;
    for (const FontSubNode* n = record->head; n; n = n->next)
        if (wcscmp(n->name, name) == 0) return 1;
    auto* node = static_cast<FontSubNode*>(Mem_Alloc(sizeof(FontSubNode)));
    WCHAR* copy = node ? Mem_DupText(name) : nullptr;
    if (!copy) {
        Mem_Free(node);
        record->succeeded = FALSE;
        return 0;
    }
    node->next = nullptr;
    node->name = copy;
    node->substitute = 0;
    if (record->tail) record->tail->next = node;
    else record->head = node;
    record->tail = node;
    ++record->count;
    return 1;
}

int FontSubDlg_Prepare(HWND, SheetState* sheet) {
    if (!sheet) return 0;
    if (!sheet->fontSub) {
        sheet->fontSub = static_cast<FontSubRecord*>(Mem_Alloc(sizeof(FontSubRecord)));
        if (!sheet->fontSub) return 0;
        std::memset(sheet->fontSub, 0, sizeof(FontSubRecord));
    }
    FontSubRecord* record = sheet->fontSub;
    record->succeeded = TRUE;
    record->dc = GetDC(nullptr);
    const int enumerated =
        record->dc ? EnumFontFamiliesW(record->dc, nullptr, FontSubDlg_AddFamily, reinterpret_cast<LPARAM>(record)) : 0;
    if (record->dc) (void)ReleaseDC(nullptr, record->dc);
    record->dc = nullptr;
    bool fine = enumerated && record->succeeded;
    if (fine) {
        record->table = FontSub_LoadOrDefault(sheet->printer);
        fine = record->table && loadDeviceFonts(record, sheet->description);
    }
    if (!fine) FontSubDlg_Free(sheet);
    return fine ? 1 : 0;
}

void FontSubDlg_Free(SheetState* sheet) {
    if (!sheet || !sheet->fontSub) return;
    freeRecord(sheet->fontSub);
    sheet->fontSub = nullptr;
}

void FontSubDlg_MatchDeviceFonts(FontSubRecord* record) {
    if (!record) return;
    for (FontSubNode* n = record->head; n; n = n->next) {
        n->substitute = 0;
        const WCHAR* device = Text_FindInList(record->table, n->name);
        if (!device) continue;
        for (int i = 0; i < record->deviceCount; ++i)
            if (wcscmp(record->deviceNames[i], device) == 0) {
                n->substitute = i + 1;
                break;
            }
    }
}

void FontSubDlg_FillCombo(HWND dialog, HINSTANCE instance, FontSubRecord* record) {
    (void)SendDlgItemMessageW(dialog, kFontSubCombo, CB_RESETCONTENT, 0, 0);
    WCHAR none[kRowChars] = {};
    (void)LoadStringW(instance, kStrNoSubstitute, none, kRowChars);
    (void)SendDlgItemMessageW(dialog, kFontSubCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
    for (int i = 0; record && i < record->deviceCount; ++i)
        (void)SendDlgItemMessageW(dialog, kFontSubCombo, CB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(record->deviceNames[i]));
    (void)SendDlgItemMessageW(dialog, kFontSubCombo, CB_SETCURSEL, 0, 0);
    FontSubDlg_MatchDeviceFonts(record);
}

void FontSubDlg_FillList(HWND dialog, FontSubRecord* record) {
    (void)SendDlgItemMessageW(dialog, kFontSubList, LB_RESETCONTENT, 0, 0);
    INT stop = kFontSubTabStop;
    (void)SendDlgItemMessageW(dialog, kFontSubList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    if (!record) return;
    for (FontSubNode* n = record->head; n; n = n->next) {
        WCHAR text[kRowChars + LF_FACESIZE] = {};
        rowText(dialog, n, text);
        const LRESULT row = SendDlgItemMessageW(dialog, kFontSubList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (row == LB_ERR || row == LB_ERRSPACE) break;
        (void)SendDlgItemMessageW(dialog, kFontSubList, LB_SETITEMDATA, WPARAM(row), reinterpret_cast<LPARAM>(n));
    }
    FontSubDlg_ShowRow(dialog, 0, permissionOf(dialog));
}

void FontSubDlg_ShowRow(HWND dialog, int row, DWORD permission) {
    (void)SendDlgItemMessageW(dialog, kFontSubList, LB_SETCURSEL, WPARAM(row), 0);
    const FontSubNode* node = nodeOfRow(dialog, row);
    if (node) (void)SendDlgItemMessageW(dialog, kFontSubCombo, CB_SETCURSEL, WPARAM(node->substitute), 0);
    (void)EnableWindow(GetDlgItem(dialog, kFontSubCombo), permission ? TRUE : FALSE);
}

void FontSubDlg_UpdateRow(HWND dialog, FontSubRecord* record, int row, DWORD permission) {
    FontSubNode* node = nodeOfRow(dialog, row);
    if (!record || !node) return;
    const WCHAR* device =
        node->substitute > 0 && node->substitute <= record->deviceCount ? record->deviceNames[node->substitute - 1]
                                                                         : nullptr;
    // A pair the table cannot take leaves the table as it was.
    if (WCHAR* merged = FontSub_Merge(record->table, node->name, device)) {
        Mem_Free(record->table);
        record->table = merged;
    }
    WCHAR text[kRowChars + LF_FACESIZE] = {};
    rowText(dialog, node, text);
    (void)SendDlgItemMessageW(dialog, kFontSubList, LB_DELETESTRING, WPARAM(row), 0);
    const LRESULT at =
        SendDlgItemMessageW(dialog, kFontSubList, LB_INSERTSTRING, WPARAM(row), reinterpret_cast<LPARAM>(text));
    if (at != LB_ERR && at != LB_ERRSPACE)
        (void)SendDlgItemMessageW(dialog, kFontSubList, LB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(node));
    FontSubDlg_ShowRow(dialog, row, permission);
}

LRESULT FontSubDlg_Init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                        PageInvocation* inv) {
    if (message != WM_INITDIALOG) return 1;
    (void)SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(lParam));
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!FontSubDlg_Prepare(dialog, sheet)) return 0;
    FontSubDlg_FillCombo(dialog, ResModule_Get(), sheet->fontSub);
    FontSubDlg_FillList(dialog, sheet->fontSub);
    return DlgProc_InitDialog(dialog, message, wParam, lParam, pageIndex, inv);
}

LRESULT FontSubDlg_Command(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                           PageInvocation* inv) {
    if (message != WM_COMMAND) return 1;
    if (LOWORD(wParam) == IDCANCEL) FontSubDlg_Free(Dlg_GetSheetState(dialog));
    return PageProc_Command(dialog, message, wParam, lParam, pageIndex, inv);
}

// A dialog that goes without OK or Cancel leaves no record behind.
LRESULT FontSubDlg_Destroy(HWND dialog, UINT, WPARAM, LPARAM, INT32, PageInvocation*) {
    FontSubDlg_Free(Dlg_GetSheetState(dialog));
    return 0;
}

INT_PTR CALLBACK FontSubDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const PageSubstitute kOwn[] = {
        {kRowInitDialog, FontSubDlg_Init}, {kRowCommand, FontSubDlg_Command}, {kRowDestroy, FontSubDlg_Destroy}};
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kFontSubPageIndex, kHostOwnDialog, kOwn, 3);
}

// --- the controls ---

int FontSubDlg_ListHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    if (message != WM_COMMAND) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    const WORD code = HIWORD(wParam);
    if (code == LBN_SELCHANGE) {
        FontSubDlg_ShowRow(dialog, selectedRow(dialog), permissionOf(dialog));
        return 0;
    }
    if (code == LBN_DBLCLK) {
        FontSubRecord* record = recordOf(dialog);
        const int row = selectedRow(dialog);
        FontSubNode* node = nodeOfRow(dialog, row);
        if (permissionOf(dialog) && record && node) {
            node->substitute = node->substitute >= record->deviceCount ? 0 : node->substitute + 1;
            FontSubDlg_UpdateRow(dialog, record, row, permissionOf(dialog));
        }
        return 0;
    }
    return 1;
}

int FontSubDlg_ComboHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    if (message != WM_COMMAND) return 0;
    if (HIWORD(wParam) != CBN_SELCHANGE) return 1;
    HWND dialog = CtlEvent_GetDialog(event);
    const int row = selectedRow(dialog);
    FontSubNode* node = nodeOfRow(dialog, row);
    const LRESULT chosen = SendDlgItemMessageW(dialog, kFontSubCombo, CB_GETCURSEL, 0, 0);
    if (node && chosen != CB_ERR) {
        node->substitute = int(chosen);
        FontSubDlg_UpdateRow(dialog, recordOf(dialog), row, permissionOf(dialog));
    }
    return 0;
}

int FontSubDlg_OkHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    if (message != WM_COMMAND) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!sheet || !sheet->fontSub) return 0;
    HANDLE printer = SheetState_OpenPrinterAdmin(sheet);
    DWORD error = printer ? ERROR_SUCCESS : GetLastError();
    bool saved = false;
    if (printer) {
        SetLastError(0);
        saved = FontSub_Save(printer, sheet->fontSub->table) == 1;
        if (!saved) error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        (void)ClosePrinter(printer);
    }
    // The user's table is kept on screen rather than lost as if it had been stored.
    if (!saved) {
        warnNotSaved(dialog, error);
        return 0;
    }
    FontSubDlg_Free(sheet);
    (void)EndDialog(dialog, LOWORD(wParam));
    return 0;
}

int FontSubDlg_CancelHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    if (message != WM_COMMAND) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    FontSubDlg_Free(Dlg_GetSheetState(dialog));
    (void)EndDialog(dialog, LOWORD(wParam));
    return 0;
}

int FontSubDlg_DefaultsHandler(CtlEvent* event, UINT message, WPARAM, LPARAM, CtlItem*, void*) {
    if (message != WM_COMMAND) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    (void)SetFocus(GetDlgItem(dialog, kFontSubDefaults));
    FontSubRecord* record = recordOf(dialog);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!record || !sheet) return 0;
    WCHAR* defaults = Ddd_GetFontSubDefaults(sheet->description);
    if (!defaults) return 0;
    Mem_Free(record->table);
    record->table = defaults;
    FontSubDlg_MatchDeviceFonts(record);
    FontSubDlg_FillList(dialog, record);
    return 0;
}
