// The stamp list page: its procedure, the check that keeps the device mode's stamp and the user's
// list in step, the font lists of the stamp editors and the handlers of its controls.
#include "stamp_list_page.h"

#include <prsht.h>

#include <vector>

#include "ctl_button.h"
#include "ctl_list.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_handlers.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "stamp_editors.h"
#include "stamp_settings.h"
#include "stamps.h"
#include "stored_job.h"
#include "ui_face_list.h"
#include "ui_session.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr WORD kTypeText = 6, kTypeBlob = 9;
constexpr LONG kJobTypeNoDialog = 5;
constexpr int kStrCaption = 265, kStrDiffers = 429, kStrAdded = 430, kStrNameTaken = 431, kStrDelete = 484,
              kStrNoFile = 458, kStrExtension = 451, kStrFolderRefused = 9371;
constexpr DWORD kCapStoredFile = 512;
constexpr DWORD kSkipLeaveCheck = 1;
constexpr WORD kStateNormal = 0, kStateDisabled = 1, kStateHidden = 6;
constexpr WORD kNotifyDoubleClick = LBN_DBLCLK;
constexpr int kFolderChars = 260;
constexpr WORD kWaitCursor = 32514;  // the system's wait cursor
constexpr int kMostFaces = 0xFFFF;

constexpr PageSubstitute kSubstitutes[] = {{1, StampPage_OnInitDialog},
                                           {2, StampPage_OnSetActive},
                                           {3, StampPage_OnKillActive},
                                           {4, StampPage_OnReset},
                                           {5, StampPage_OnApply}};

bool isNotify(UINT message, LPARAM lParam, int code) {
    return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(code);
}
bool isShowing(UINT message, LPARAM lParam) { return isNotify(message, lParam, PSN_SETACTIVE) || message == kMsgRefresh; }

// The text setting's own copy; false when it cannot be read or is no text.
bool readText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, WString* text) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, devmode, settings, &kind, &size, &value) != kDmaOk || kind != kTypeText) return false;
    const auto* p = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
    *text = p ? WString(p) : WString();
    return true;
}
bool readNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, LONG* number) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, devmode, settings, &kind, &size, &value) != kDmaOk || kind == kTypeText ||
        kind == kTypeBlob)
        return false;
    *number = Value_ReadLong(&value, kind);
    return true;
}

void setState(HWND dialog, INT32 control, WORD state) { (void)CtlWnd_ApplyState(GetDlgItem(dialog, control), state); }

int warn(HWND window, UINT style, int textId, LPCWSTR text = nullptr) {
    return Res_MessageBox(window, kStrCaption, nullptr, style | MB_ICONWARNING, text ? kResTextGiven : textId, text);
}

// The buttons that fit the kind of the current stamp: its text editor for a named text stamp,
// its image editor for a named image stamp, neither for a blank one.
void showStampButtons(HWND dialog, const StampRecord& record) {
    const bool named = record.name[0] != 0;
    const bool image = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&record) + kStampPathOffset)[0] != 0;
    if (named && !image) {
        setState(dialog, kStampEditImage, kStateHidden);
        setState(dialog, kStampEditText, kStateNormal);
        setState(dialog, kStampPreview, kStateNormal);
    } else if (named) {
        setState(dialog, kStampEditText, kStateHidden);
        setState(dialog, kStampEditImage, kStateNormal);
    } else if (!image) {
        setState(dialog, kStampEditText, kStateDisabled);
        setState(dialog, kStampEditImage, kStateHidden);
    } else {
        setState(dialog, kStampEditImage, kStateHidden);
        setState(dialog, kStampEditText, kStateDisabled);
        setState(dialog, kStampPreview, kStateNormal);
    }
}

// The buttons of the current stamp's kind; with `load` the stamp the name setting names is
// loaded into the settings first (a blank one for an empty name). False when the settings cannot
// be read.
bool showChosen(CtlEvent* event, bool load) {
    HWND dialog = CtlEvent_GetDialog(event);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    WString name;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) || !readText(devmode, settings, kFidFirstText, &name))
        return false;
    if (load)
        (void)StampRecord_ToSettings(name.c_str(), dialog, name.empty() ? kStampLoadBlank : kStampLoadStored,
                                     event->description, devmode, settings);
    StampRecord record{};
    if (!StampRecord_FromSettings(dialog, event->description, devmode, settings, &record)) return false;
    showStampButtons(dialog, record);
    return true;
}

CtlItem* findItem(HWND dialog, INT32 controlId) {
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!PageTable_GetPageItems(dialog, kStampPage, &items, &count)) return nullptr;
    for (INT32 i = 0; i < count; ++i)
        if (items[i].controlId == controlId) return const_cast<CtlItem*>(&items[i]);
    return nullptr;
}

// A number setting of the event's settings; `fallback` when it cannot be read.
LONG numberOf(const CtlEvent* event, WORD id, LONG fallback) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    LONG number = 0;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) || !readNumber(devmode, settings, id, &number))
        return fallback;
    return number;
}
LONG noEditFlag(const CtlEvent* event) { return numberOf(event, kFidJournalOn, 0); }
LONG jobTypeOf(const CtlEvent* event) { return numberOf(event, kFidJobType, -1); }

bool skipNextLeaveCheck(const CtlEvent* event) {
    return SheetState_SetAuxValue(Dlg_GetSheetState(CtlEvent_GetDialog(event)), kSkipLeaveCheck) == 1;
}

bool startsWithAt(LPCWSTR name) { return name && name[0] == WCHAR('@'); }


}  // namespace

const ListDescriptor kStampListDescriptor{.mode = kListModeValues};

// --- the page's procedures ---

INT_PTR CALLBACK StampPage_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kStampPage, kHostPage, kSubstitutes,
                               int(sizeof kSubstitutes / sizeof kSubstitutes[0]));
}

LRESULT StampPage_OnInitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                               PageInvocation* inv) {
    const LRESULT result = PageProc_InitDialog(dialog, message, wParam, lParam, pageIndex, inv);
    (void)StampPage_SyncStored(dialog);
    return result;
}

LRESULT StampPage_OnSetActive(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                              PageInvocation* inv) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    LONG jobType = 0;
    if (Dlg_GetDevmodePair(dialog, &devmode, &settings) == 1 && readNumber(devmode, settings, kFidJobType, &jobType))
        (void)EnableWindow(GetDlgItem(dialog, kStampDialogButton), jobType != kJobTypeNoDialog);
    (void)StampFonts_Acquire(dialog);
    return PageProc_SetActive(dialog, message, wParam, lParam, pageIndex, inv);
}

LRESULT StampPage_OnKillActive(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                               PageInvocation* inv) {
    const LRESULT result = PageProc_KillActive(dialog, message, wParam, lParam, pageIndex, inv);
    if (result == 0) (void)StampFonts_Release(dialog);
    return result;
}

LRESULT StampPage_OnApply(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                          PageInvocation* inv) {
    const LRESULT result = PageProc_Apply(dialog, message, wParam, lParam, pageIndex, inv);
    if (result == 0) (void)StampFonts_Release(dialog);
    return result;
}

LRESULT StampPage_OnReset(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                          PageInvocation* inv) {
    const LRESULT result = PageProc_Reset(dialog, message, wParam, lParam, pageIndex, inv);
    (void)StampFonts_Release(dialog);
    return result;
}

int StampPage_SyncStored(HWND window) {
    SheetState* sheet = Dlg_GetSheetState(window);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!sheet || Dlg_GetDevmodePair(window, &devmode, &settings) != 1) return 0;
    StampRecord record{};
    if (!StampRecord_FromSettings(window, sheet->description, devmode, settings, &record)) return 0;
    if (!record.name[0]) return 1;
    switch (Stamp_Compare(sheet->printer, &record, sheet->description)) {
        case kStampOk: return 1;
        case kStampDiffers:
            if (warn(window, MB_OKCANCEL, kStrDiffers) == IDOK)
                return Stamp_Write(sheet->printer, &record, sheet->description) == kStampOk ? 1 : 0;
            return StampRecord_ToSettings(record.name, window, kStampLoadStored, sheet->description, devmode,
                                          settings) == kStampLoadWriteFailed
                       ? 0
                       : 1;
        case kStampNotStored:
            if (Stamp_CheckName(sheet->printer, record.name, sheet->description, 0) == kStampOk) {
                (void)warn(window, MB_OK, kStrAdded);
                if (Stamp_Write(sheet->printer, &record, sheet->description) != kStampOk) return 0;
                return OptionListCache_Reload(window, kStampPage, kFidStampName);
            }
            (void)warn(window, MB_OK, kStrNameTaken);
            return StampRecord_ToSettings(nullptr, window, kStampLoadBlank, sheet->description, devmode, settings) == 0
                       ? 1
                       : 0;
        default: return 0;
    }
}

int StampList_Reload(HWND window, CtlEvent* event, CtlItem* item) {
    const int rebuilt = OptionListCache_Reload(window, kStampPage, kFidStampName);
    auto* ids = static_cast<WORD*>(Mem_Alloc(3 * sizeof(WORD)));
    if (ids) {
        ids[0] = kFidFirstText, ids[1] = kFidStampName, ids[2] = 0;
        (void)CtlEvent_SetChange(event, 1, ids, item);
    }
    return rebuilt && ids ? 1 : 0;
}

// --- the font lists ---

bool StampFonts_Acquire(HWND window) {
    SheetState* sheet = Dlg_GetSheetState(window);
    if (!sheet) return false;
    if (sheet->stampFonts) return true;
    drvui::FontLists* lists = drvui::FontLists_Build(sheet->description);
    if (!lists) return false;
    std::vector<LOGFONTW> fonts;
    std::vector<const WCHAR*> names;
    for (const drvui::FaceNode* n = lists->faces; n; n = n->next)
        if (!startsWithAt(n->faceName) && n->font) {
            fonts.push_back(*n->font);
            names.push_back(n->faceName);
        }
    for (WORD i = 0; i < lists->deviceFontCount; ++i) {
        const WCHAR* name = lists->deviceFontNames + size_t(i) * LF_FACESIZE;
        bool known = startsWithAt(name);
        for (const WCHAR* had : names) known = known || lstrcmpW(had, name) == 0;
        if (!known) names.push_back(name);
    }
    bool ok = !fonts.empty() && names.size() < size_t(kMostFaces);
    if (ok) {
        sheet->stampFonts = static_cast<LOGFONTW*>(Mem_Alloc(fonts.size() * sizeof(LOGFONTW)));
        ok = sheet->stampFonts != nullptr;
    }
    if (ok) {
        std::copy(fonts.begin(), fonts.end(), sheet->stampFonts);
        sheet->stampFontCount = INT32(fonts.size());
        names.push_back(nullptr);
        OptionItemList* list = nullptr;
        ok = OptionListCache_Acquire(window, ResModule_Get(), sheet->description, kFidFontFaceName,
                                     WORD(names.size() - 1), names.data(), &list) == kCacheAcquired;
        if (ok && OptionListCache_Acquire(window, ResModule_Get(), sheet->description, kFidStampFontFaceName,
                                          WORD(names.size() - 1), names.data(), &list) != kCacheAcquired) {
            (void)OptionListCache_Release(window, kFidFontFaceName);
            ok = false;
        }
    }
    drvui::FontList_Free(lists);
    if (!ok) {
        Mem_Free(sheet->stampFonts);
        sheet->stampFonts = nullptr;
        sheet->stampFontCount = 0;
    }
    return ok;
}

int StampFonts_Release(HWND window) {
    SheetState* sheet = Dlg_GetSheetState(window);
    if (!sheet || !sheet->stampFonts) return 1;
    int result = 1;
    UiSession* session = Dlg_GetUserData(window);
    for (WORD id : {kFidFontFaceName, kFidStampFontFaceName}) {
        if (OptionListCache_Release(window, id) == 0) result = 0;
        if (session && session->optionStores && OptionSlot_Release(id, session->optionStores->optionSlots) == 0)
            result = 0;
    }
    Mem_Free(sheet->stampFonts);
    sheet->stampFonts = nullptr;
    sheet->stampFontCount = 0;
    return result;
}

// --- the controls' handlers ---

int StampList_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !item || !Dlg_GetSheetState(dialog) || !event->devmode)
        return CtlListBox_Handler(event, message, wParam, lParam, item, extra);
    // Only a choice of the user's loads the stored stamp: loading it on every message would
    // overwrite the device mode's stamp before the page's opening check compares the two.
    (void)showChosen(event, false);
    if (message == WM_COMMAND && HIWORD(wParam) == kNotifyDoubleClick) {
        HWND text = GetDlgItem(dialog, kStampEditText), image = GetDlgItem(dialog, kStampEditImage);
        if (text && IsWindowEnabled(text)) {
            (void)PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kStampEditText, BN_CLICKED), LPARAM(text));
        } else if (image && IsWindowEnabled(image)) {
            if (CtlItem* button = findItem(dialog, kStampEditImage))
                (void)StampImageButton_OnItem(event, WM_COMMAND, MAKEWPARAM(kStampEditImage, BN_CLICKED),
                                              LPARAM(image), button, button->extra);
        }
        return 0;
    }
    const int result = CtlListBox_Handler(event, message, wParam, lParam, item, extra);
    if (event->changeCode && (message == WM_COMMAND || message == WM_VKEYTOITEM) && showChosen(event, true))
        (void)StampIds_AppendChanged(event);
    return result;
}

int StampTextButton_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message == WM_COMMAND) (void)skipNextLeaveCheck(event);
    const int result = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    if (message == WM_COMMAND) {
        StampDlg_FreeKeptName(Dlg_GetSheetState(CtlEvent_GetDialog(event)));
        (void)StampList_Reload(CtlEvent_GetDialog(event), event, item);
    }
    return result;
}

int StampImageButton_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    if (message == WM_COMMAND) {
        StampDlg_FreeKeptName(Dlg_GetSheetState(CtlEvent_GetDialog(event)));
        (void)StampList_Reload(CtlEvent_GetDialog(event), event, item);
    }
    if (item && item->controlId == kStampNewImage && isShowing(message, lParam) && noEditFlag(event))
        setState(CtlEvent_GetDialog(event), kStampNewImage, kStateDisabled);
    return result;
}

int StampDelete_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message != WM_COMMAND) return CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    WString name;
    if (!sheet || !CtlEvent_GetDevmodePair(event, &devmode, &settings) ||
        !readText(devmode, settings, kFidFirstText, &name) ||
        Stamp_Exists(sheet->printer, name.c_str(), event->description) != kStampOk)
        return 0;
    WCHAR* question = nullptr;
    if (!Res_FormatString(nullptr, &question, 0, kStrDelete, name.c_str())) return 0;
    const int answer = warn(dialog, MB_OKCANCEL, kStrDelete, question);
    GlobalFree(question);
    if (answer != IDOK || Stamp_Delete(sheet->printer, name.c_str(), event->description) != kStampOk) return 0;
    (void)StampRecord_ToSettings(nullptr, dialog, kStampLoadBlank, event->description, devmode, settings);
    setState(dialog, kStampEditImage, kStateHidden);
    setState(dialog, kStampEditText, kStateDisabled);
    setState(dialog, kStampPreview, kStateNormal);
    (void)StampList_Reload(dialog, event, item);
    (void)SetFocus(GetDlgItem(dialog, kStampList));
    return 0;
}

int StampPage_DialogButton_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                  void* extra) {
    if (message == WM_COMMAND) (void)skipNextLeaveCheck(event);
    const int result = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    // The page's activation disabled the button for job type 5 before the items' walk reached it:
    // the flag alone would enable it again.
    if (isShowing(message, lParam))
        setState(CtlEvent_GetDialog(event), kStampDialogButton,
                 noEditFlag(event) || jobTypeOf(event) == kJobTypeNoDialog ? kStateDisabled : kStateNormal);
    return result;
}

bool StoredFile_FolderAccepted(LPCWSTR folder) {
    const WString text = folder ? WString(folder) : WString();
    const size_t slash = text.rfind(WCHAR('\\'));
    if (slash == WString::npos) return text.size() <= size_t(kStoredNameMost);
    const size_t last = text.size() - slash - 1;
    return last >= 1 && last <= size_t(kStoredNameMost);
}

bool StoredFile_Path(LPCWSTR folder, LPCWSTR name, LPCWSTR extension, WString* path) {
    if (!path || !name || !name[0]) return false;
    WString p = folder ? WString(folder) : WString();
    if (p.empty() || p.back() != WCHAR('\\')) p.push_back(WCHAR('\\'));
    p += name;
    p.push_back(WCHAR('.'));
    if (extension) p += extension;
    *path = p;
    return true;
}

int StoredFile_HideUnsupported(CtlEvent* event, UINT message, LPARAM lParam, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!item || !isShowing(message, lParam)) return 1;
    if (SheetState_TestCapability(Dlg_GetSheetState(dialog), kCapStoredFile)) return 1;
    setState(dialog, item->controlId, kStateHidden);
    const INT32 selected = CtlItem_GetSelection(dialog, item);
    if (item->choices && selected >= 0 && selected < item->choiceCount)
        (void)OptionSlot_SetSelection(dialog, item->choices[selected].id, kStateHidden);
    return 1;
}

int StoredFile_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    int result = 0;
    if (item)
        if (ItemKindHandler kind = ItemKind_GetHandler(item->kind))
            result = kind(event, message, wParam, lParam, item, extra);
    (void)StoredFile_HideUnsupported(event, message, lParam, item);
    HWND dialog = CtlEvent_GetDialog(event);
    HWND folder = GetDlgItem(dialog, kStoredFolder);
    if (item && item->controlId == kStoredFolder && isNotify(message, lParam, PSN_KILLACTIVE) && folder &&
        IsWindowEnabled(folder)) {
        WCHAR text[kFolderChars + 1] = {};
        (void)GetWindowTextW(folder, text, kFolderChars + 1);
        if (!StoredFile_FolderAccepted(text)) {
            (void)warn(dialog, MB_OK, kStrFolderRefused);
            (void)SetFocus(folder);
            return 1;
        }
    }
    return result;
}

int StoredFile_Send(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (message == WM_COMMAND && sheet && CtlEvent_GetDevmodePair(event, &devmode, &settings)) {
        const HCURSOR before = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kWaitCursor)));
        WString name, folder, path;
        WCHAR extension[16] = {};
        (void)LoadStringW(ResModule_Get(), kStrExtension, extension, 16);
        if (readText(devmode, settings, kFidAccountText, &name) && !name.empty() &&
            readText(devmode, settings, kFidJobFolder, &folder) &&
            StoredFile_Path(folder.c_str(), name.c_str(), extension, &path) &&
            StoredJob_Resend(event->description, devmode, settings, path.c_str(), sheet->printerName,
                             sheet->portName) == kResendNoFile)
            (void)warn(dialog, MB_OK, kStrNoFile);
        (void)SetCursor(before);
    }
    (void)StoredFile_HideUnsupported(event, message, lParam, item);
    return result;
}
