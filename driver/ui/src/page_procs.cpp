// The message table of the driver's dialogs, its three procedure tables and the page procedures:
// initialisation, activation, leaving a page, apply, reset, notices, help and the messages
// addressed to one item.
#include "page_procs.h"

#include <winuser.h>
#include <commctrl.h>
#include <prsht.h>
#include <winreg.h>
#include <compstui.h>

#include <utility>

#include "apply_sync.h"
#include "ctl_label.h"
#include "ctl_steps.h"
#include "devmode_merge.h"
#include "devmode_validation.h"
#include "option_cache.h"
#include "setting_context.h"
#include "ctl_walk.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvtrace.h"
#include "module_paths.h"
#include "paper_notices.h"
#include "printer_store.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "text_pair.h"
#include "ui_help.h"
#include "ui_host.h"
#include "ui_session.h"
#include "ui_summary.h"
#include "ui_units.h"

namespace {

struct MessageRow {
    UINT message;
    UINT code;  // the notify code of a WM_NOTIFY row
};
// The messages the dialogs hand their page procedures, by row.
constexpr MessageRow kMessages[kMessageRows] = {
    {WM_COMMAND, 0},        {WM_INITDIALOG, 0},      {WM_NOTIFY, UINT(PSN_SETACTIVE)}, {WM_NOTIFY, UINT(PSN_KILLACTIVE)},
    {WM_NOTIFY, UINT(PSN_RESET)}, {WM_NOTIFY, UINT(PSN_APPLY)}, {WM_NOTIFY, UINT(PSN_HELP)}, {WM_NOTIFY, UINT(TCN_SELCHANGE)},
    {WM_VSCROLL, 0},        {WM_HSCROLL, 0},         {WM_HELP, 0},             {WM_CONTEXTMENU, 0},
    {WM_MEASUREITEM, 0},    {WM_DRAWITEM, 0},        {WM_ERASEBKGND, 0},       {WM_VKEYTOITEM, 0},
    {WM_QUERYNEWPALETTE, 0}, {WM_PALETTECHANGED, 0}, {WM_PAINT, 0},            {WM_MOUSEMOVE, 0},
    {WM_DESTROY, 0},        {kMsgPageQuery, 0},      {kMsgItemQuery, 0},       {kMsgItemCommand, 0},
    {kMsgShowNotices, 0},   {kMsgNextChoice, 0},     {kMsgItemDeferred, 0},
};

using Table = PageProcedure[kMessageRows + 1];

// The tray setting (0x109) the pages changed since the settings were last applied (or shown).
bool trayChosen(const SettingsSet& now, const SettingsSet& before) {
    UINT64 a = 0, b = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (!now.devmode || !before.devmode ||
        DrvDmaGetValue(kFidSourcePrivate, now.devmode, now.printerSettings, &kind, &size, &a) != 0 ||
        DrvDmaGetValue(kFidSourcePrivate, before.devmode, before.printerSettings, &kind, &size, &b) != 0)
        return false;
    return a != b;
}

// Row by row as the message table: the sheet's pages, child dialogs, own dialogs.
constexpr Table kPageTable = {
    PageProc_CommandOrCancel, PageProc_InitDialog, PageProc_SetActive, PageProc_KillActive, PageProc_Reset,
    PageProc_Apply, PageProc_Help, nullptr, PageProc_Command, PageProc_Command, PageProc_Help, PageProc_Help,
    PageProc_MeasureItem, PageProc_Command, nullptr, PageProc_Command, PageProc_Paint, PageProc_Paint, PageProc_Paint,
    nullptr, PageProc_Destroy, PageProc_QueryPageIndex, PageProc_Command, PageProc_Command, PageProc_ShowNotices,
    PageProc_CycleChoice, PageProc_Command, nullptr,
};
constexpr Table kChildTable = {
    PageProc_Command, ChildProc_InitDialog, PageProc_SetActive, PageProc_KillActive, PageProc_Reset,
    PageProc_Apply, PageProc_Help, nullptr, PageProc_Command, PageProc_Command, PageProc_Help, PageProc_Help,
    PageProc_MeasureItem, PageProc_Command, nullptr, PageProc_Command, PageProc_Paint, PageProc_Paint, PageProc_Paint,
    nullptr, nullptr, PageProc_QueryPageIndex, PageProc_Command, PageProc_Command, PageProc_ShowNotices,
    PageProc_CycleChoice, PageProc_Command, nullptr,
};
constexpr Table kOwnTable = {
    PageProc_Command, DlgProc_InitDialog, PageProc_SetActive, PageProc_KillActive, PageProc_Reset,
    PageProc_Apply, PageProc_Help, nullptr, PageProc_Command, PageProc_Command, PageProc_Help, PageProc_Help,
    PageProc_MeasureItem, PageProc_Command, nullptr, PageProc_Command, PageProc_Paint, PageProc_Paint, PageProc_Paint,
    nullptr, nullptr, PageProc_QueryPageIndex, PageProc_Command, PageProc_Command, PageProc_ShowNotices,
    PageProc_CycleChoice, PageProc_Command, nullptr,
};

constexpr INT32 kKillActiveMarker = -201;
// A dialog's title taken from a setting's name, with its terminator.
constexpr int kTitleChars = 128;
constexpr int kStrCaption = 265, kStrNoticeHead = 711;
constexpr WORD kSheetFlagMargins = 0x1, kSheetFlagDevice = 0x2;
// The printer-wide copy of the user settings (UserSetting_Save and _ApplyTable's kind).
constexpr int kUserSettingsPrinterWide = 3;
constexpr LPARAM kApplyPressed = 0;  // PSHNOTIFY lParam: Apply, the sheet stays open

const Table* tableOf(WORD hostKind) {
    switch (hostKind) {
        case kHostPage: return &kPageTable;
        case kHostChild: return &kChildTable;
        case kHostOwnDialog: return &kOwnTable;
        default: return nullptr;
    }
}

UINT notifyCode(LPARAM lParam) { return lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0; }

// The common property sheet's function 9 with the first page's handle: the sheet's result is 1.
void reportResult(SheetState* state) {
    auto callback = reinterpret_cast<PFNCOMPROPSHEET>(state->sheetCallback);
    if (!callback) return;
    const HANDLE first = state->pageHandles ? state->pageHandles[0] : nullptr;
    (void)callback(state->sheetHandle, CPSFUNC_SET_RESULT, LPARAM(first), 1);
}

void forgetTooltip(SheetState* state, WORD hostKind) { (void)SheetState_SetTooltip(state, hostKind, nullptr); }

// The start-up notices, collected once per sheet and posted to the page as message 2528.
int checkNotices(HWND dialog, UiSession* session) {
    SheetState* state = session ? session->sheetState : nullptr;
    if (!dialog || !state) return 1;
    if (state->noticesDone) return 0;
    // The printer's own settings stored first as the printer-wide user settings, where the sheet
    // is not one an application shows for its own document.
    const bool deviceSheet = (state->sheetFlags & kSheetFlagDevice) != 0;
    const bool saveFirst =
        deviceSheet ? BYTE(DrvDmaGetNumber(session->working.devmode, session->working.printerSettings, kFidPerUserMode,
                                           kDmaKindByte)) == 0
                    : Ui_GetHostKind(session->parent, state->printerName, state->sheetFlags) == 0;
    if (saveFirst) {
        BYTE record[kUserSettingBytes] = {};
        if (UserSetting_FromPrinterData(state->description, session->working.printerSettings, record) &&
            UserSetting_Save(state->printer, state->description, record, kUserSettingsPrinterWide))
            (void)UserSetting_ApplyTable(session->working.printerSettings, record, kUserSettingsPrinterWide);
    }
    DWORD units[2] = {};
    if (!SheetState_GetUnitPrefs(state, units)) return 0;
    if (!Settings_CollectNotices(ResModule_Get(), state->printer, state->description, session->working.devmode, nullptr,
                                 session->working.printerSettings, nullptr, kNoticeConstraints | kNoticePaperCheck,
                                 state->sheetFlags & kSheetFlagMargins, kStrNoticeHead, units, dialog, &state->notices))
        return 1;
    state->noticesDone = 1;
    SHORT status = 0;
    if (TextPair_Get(state->notices, 0, &status) && status != 1) {
        (void)PostMessageW(dialog, kMsgShowNotices, 0, 0);
        return 0;
    }
    return 1;
}

int onInitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UiSession* session, INT32 pageIndex,
                 PageInvocation* inv) {
    if (!session) return 0;
    (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    // A dialog a button opened for a setting carries that setting's name as its title, its lines
    // joined.
    WORD title = 0;
    if (SheetState* state = session->sheetState; SheetState_GetPendingTitle(state, &title) && title) {
        WCHAR name[kTitleChars] = {}, joined[kTitleChars] = {};
        if (Setting_CopyName(state->description, title, name, kTitleChars)) {
            int n = 0;
            for (const WCHAR* c = name; *c; ++c)
                if (*c != '\n') joined[n++] = *c;
            (void)SetWindowTextW(dialog, joined);
        }
        (void)SheetState_SetPendingTitle(state, 0);
    }
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (PageTable_GetPageItems(dialog, pageIndex, &items, &count)) {
        inv->items = items;
        inv->count = count;
    }
    (void)CtlEvent_Init(inv->event, dialog, session->parent, pageIndex, message, inv->hostKind);
    (void)checkNotices(dialog, session);
    SheetState* state = session->sheetState;
    if (state && !SheetState_GetTooltip(state, inv->hostKind))
        if (HWND tip = Tooltip_Create(dialog, 256)) (void)SheetState_SetTooltip(state, inv->hostKind, tip);
    if (!inv->items || inv->count <= 0) return 0;
    if (!PageItems_Attach(dialog, inv->event, session, inv->items, inv->count)) return 0;
    return CtlEvent_CallItemHandlers(inv->event, message, wParam, lParam, inv->items, inv->count, 0);
}

void clearReload(HWND dialog, INT32 pageIndex) {
    if (PageItemInfo* info = PageTable_GetPageInfo(dialog, pageIndex)) info->reload = 0;
}

// A read-only sheet: the shared buttons and the page's items shown disabled, but those the sheet
// keeps usable; the page's read-only list after each walk.
void showReadOnly(HWND dialog, INT32 pageIndex, const CtlItem* items, INT32 count) {
    PageItemInfo* info = PageTable_GetPageInfo(dialog, pageIndex);
    auto readOnlyList = [&] {
        for (const INT32* id = info ? info->readOnly : nullptr; id && *id != kNoControl; ++id)
            if (HWND c = GetDlgItem(dialog, *id); c && IsWindowEnabled(c)) (void)EnableWindow(c, FALSE);
    };
    INT32 sharedCount = 0;
    const CtlItem* shared = SharedItems_Get(&sharedCount);
    for (const auto& [list, n] : {std::pair{shared, sharedCount}, std::pair{items, count}}) {
        for (INT32 i = 0; list && i < n; ++i) {
            if (list[i].controlId == kNoControl) continue;
            HWND control = GetDlgItem(dialog, list[i].controlId);
            if (!control) continue;
            if (list[i].flags) {
                if (*list[i].flags & kItemEnabledReadOnly) (void)EnableWindow(control, TRUE);
                continue;
            }
            // The shared buttons but defaults stay usable on a read-only sheet.
            if (list == shared && list[i].controlId != kSharedDefaults) continue;
            if (!IsWindowEnabled(control)) continue;
            WORD state = kUiStateNormal, word = 0;
            (void)CtlItem_GetUiState(dialog, &list[i], &state, &word);
            if (state == kUiStateHidden) (void)ShowWindow(control, SW_HIDE);
            (void)EnableWindow(control, FALSE);
        }
        readOnlyList();
    }
}

int onSetActive(CtlEvent* event, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* items,
                INT32 count) {
    SheetState* state = Dlg_GetSheetState(dialog);
    UiSession* session = Dlg_GetUserData(dialog);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    const INT32 page = CtlEvent_GetPageIndex(event);
    if (!event || !event->description || !dialog || !ResModule_Get() || !state ||
        !CtlEvent_GetDevmodePair(event, &devmode, &settings) || !session || page == kNoPage)
        return 0;
    state->activePage = page;
    if (INT32(wParam) != kKillActiveMarker) (void)SheetState_ResetUnit(state);
    state->auxValue = 0;
    PageItemInfo* info = PageTable_GetPageInfo(dialog, page);
    if (!info) return 0;
    const bool reattach = info->reload != 0;
    if (reattach && !PageItems_Attach(dialog, event, session, items, count)) return 0;
    info->reload = 0;
    state->pageInit = 0;
    if (reattach) {
        const SettingContext ctx{event->description, devmode, settings};
        (void)Paper_CheckAndFix(state->printer, &ctx);
    }
    if (!CtlItems_LoadValues(event, items, count) || !CtlItems_Refresh(event, items, count) ||
        !CtlItems_CheckChoices(event, items, count, kCheckOnActivate, nullptr) || !CtlItems_Refresh(event, items, count))
        return 0;
    (void)CtlEvent_CallItemHandlers(event, message, wParam, lParam, items, count, 0);
    (void)CtlItems_UpdateLabels(event, items, count, 0);
    if (!event->permission) showReadOnly(dialog, page, items, count);
    return 0;
}

LRESULT setActiveAgain(CtlEvent* event, HWND dialog, WPARAM wParam, const CtlItem* items, INT32 count) {
    PSHNOTIFY notice{};
    notice.hdr.hwndFrom = GetParent(dialog);
    notice.hdr.code = UINT(PSN_SETACTIVE);
    return onSetActive(event, dialog, WM_NOTIFY, wParam, LPARAM(&notice), items, count);
}

int onApply(CtlEvent* event, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* items, INT32 count,
            WORD hostKind) {
    UiSession* session = Dlg_GetUserData(dialog);
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!session || !state) return 0;
    if (hostKind != kHostPage) forgetTooltip(state, kHostOwnDialog);
    if (!state->pageInit) {
        if (hostKind == kHostPage) {
            WORD kind = 0;
            INT32 size = 0;
            UINT64 aux = 0;
            if (DrvDmaGetValue(kFidAuxBlockOn, session->working.devmode, session->working.printerSettings, &kind, &size,
                               &aux) != 0)
                return 0;
            // The auxiliary block goes back to the one applied last (or the sheet's first).
            const SettingsSet* saved = session->restorePoint.devmode ? &session->restorePoint : &session->initial;
            if (aux && !Page_ResetAuxBlock(dialog, state, session->working.devmode, session->working.printerSettings,
                                           &session->working, saved))
                return 2;
            HKEY favourites = nullptr;
            if (UserReg_OpenKey(state->printer, state->description, WTEXT("Favorite"), &favourites) && favourites) {
                (void)RegDeleteValueW(favourites, WTEXT("SelPosition"));
                RegCloseKey(favourites);
            }
            // What an application reads of the device mode follows what the pages changed; a
            // step that cannot be done leaves the settings as the pages made them.
            if (!Devmode_SyncOnApply(dialog, state, session->working.devmode, session->working.printerSettings))
                DrvTrace_Printf(WTEXT("Devmode_SyncOnApply: a step failed"));
            // A tray chosen on the pages becomes the public source too: the merge of every later
            // use takes the public source back into the tray, which would undo the choice.
            if (trayChosen(session->working, *saved) &&
                !Source_SyncToPublic(session->working.devmode, session->working.printerSettings))
                DrvTrace_Printf(WTEXT("Source_SyncToPublic: the public source is left as it was"));
            state->resultFlag = 1;
            reportResult(state);
            const auto* notice = reinterpret_cast<const PSHNOTIFY*>(lParam);
            if (notice && notice->lParam == kApplyPressed) {
                if (!PageData_Save(session)) return 0;
                state->resultFlag = 1;
            }
        } else if (event->owner) {
            (void)SendMessageW(GetParent(event->owner), PSM_CHANGED, WPARAM(event->owner), 0);
        }
        state->pageInit = 1;
    }
    const INT32 page = CtlEvent_GetPageIndex(event);
    if (page == kNoPage) return 0;
    const int result = CtlEvent_CallItemHandlers(event, message, wParam, lParam, items, count, 0);
    (void)PageItems_Release(event, items, count);
    if (PageItemInfo* info = PageTable_GetPageInfo(dialog, page)) info->reload = 1;
    return result;
}

void onReset(CtlEvent* event, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* items, INT32 count,
             WORD hostKind) {
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state) return;
    forgetTooltip(state, hostKind);
    if (!state->pageInit) {
        if (UiSession* session = Dlg_GetUserData(dialog)) (void)PageData_Restore(session, 0);
        state->pageInit = 1;
        if (hostKind == kHostPage && state->resultFlag == 1) reportResult(state);
    }
    if (CtlEvent_GetPageIndex(event) == kNoPage) return;
    (void)CtlEvent_CallItemHandlers(event, kMsgRestore, 0, 0, items, count, 0);
    (void)CtlEvent_CallItemHandlers(event, message, wParam, lParam, items, count, 0);
    (void)PageItems_Release(event, items, count);
}

}  // namespace

int PageHandler_Lookup(UINT message, WPARAM, LPARAM lParam, WORD hostKind, PageProcedure* procedure, INT32* row) {
    if (row) *row = -1;
    const Table* table = tableOf(hostKind);
    if (!table || !procedure || !row) return 0;
    INT32 found = -1;
    for (INT32 i = 0; i < kMessageRows && found < 0; ++i) {
        if (kMessages[i].message != message) continue;
        if (message != WM_NOTIFY) {
            found = i;
            break;
        }
        // The consecutive notify rows, by the notification's code.
        const UINT code = notifyCode(lParam);
        for (INT32 j = i; j < kMessageRows && kMessages[j].message == WM_NOTIFY; ++j)
            if (kMessages[j].code == code) found = j;
        if (found < 0) return 0;
    }
    if (found < 0) return 0;
    *row = found;
    *procedure = (*table)[found];
    return 1;
}

int Handler_SelectIfMatch(PageProcedure procedure, INT32 row, PageProcedure* slot, INT32 wanted) {
    if (row >= kMessageRows || wanted >= kMessageRows || !slot) return 0;
    if (row == wanted) *slot = procedure;
    return 1;
}

int CtlEvent_Init(CtlEvent* event, HWND dialog, HWND owner, INT32 pageIndex, UINT message, WORD hostKind) {
    if (!event) return 1;
    *event = CtlEvent{};
    event->dialog = dialog;
    event->owner = owner;
    event->pageIndex = pageIndex;
    event->message = message;
    event->hostKind = hostKind;
    if (SheetState* state = Dlg_GetSheetState(dialog)) {
        event->permission = state->permission;
        event->description = state->description;
        if (UiSession* session = Dlg_GetUserData(dialog)) {
            event->devmode = session->working.devmode;
            event->printerSettings = session->working.printerSettings;
        }
    }
    return 1;
}

LRESULT PageHandler_Invoke(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex, WORD hostKind,
                           PageProcedure procedure) {
    if (!procedure) return 0;
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!PageTable_GetPageItems(dialog, pageIndex, &items, &count)) {
        items = nullptr;
        count = 0;
    }
    UiSession* session = Dlg_GetUserData(dialog);
    HWND owner = hostKind == kHostPage ? GetParent(dialog) : session ? session->parent : nullptr;
    auto* event = static_cast<CtlEvent*>(CtlHeap_Alloc(sizeof(CtlEvent)));
    if (!event) return 0;
    (void)CtlEvent_Init(event, dialog, owner, pageIndex, message, hostKind);
    PageInvocation invocation{event, items, count, hostKind};
    const LRESULT result = procedure(dialog, message, wParam, lParam, pageIndex, &invocation);
    Mem_Free(event->idList);
    CtlHeap_Free(event);
    return result;
}

INT_PTR PageDialog_Dispatch(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex, WORD hostKind,
                            const PageSubstitute* substitutes, int count) {
    PageProcedure procedure = nullptr;
    INT32 row = -1;
    if (!PageHandler_Lookup(message, wParam, lParam, hostKind, &procedure, &row)) return 0;
    for (int i = 0; i < count; ++i)
        (void)Handler_SelectIfMatch(substitutes[i].procedure, row, &procedure, substitutes[i].row);
    return INT_PTR(PageHandler_Invoke(dialog, message, wParam, lParam, pageIndex, hostKind, procedure));
}

LRESULT PageProc_InitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    if (message != WM_INITDIALOG || !dialog || !inv || !lParam) return 1;
    auto* session = reinterpret_cast<UiSession*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    if (session && !session->parent) session->parent = GetParent(dialog);
    const int r = onInitDialog(dialog, message, wParam, lParam, session, pageIndex, inv);
    clearReload(dialog, pageIndex);
    return r;
}

LRESULT ChildProc_InitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    if (message != WM_INITDIALOG || !dialog || !inv || !lParam) return 1;
    auto* session = reinterpret_cast<UiSession*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    const int r = onInitDialog(dialog, message, wParam, lParam, session, pageIndex, inv);
    clearReload(dialog, pageIndex);
    return r;
}

LRESULT DlgProc_InitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    if (message != WM_INITDIALOG || !dialog || !inv) return 1;
    (void)onInitDialog(dialog, message, wParam, lParam, reinterpret_cast<UiSession*>(lParam), pageIndex, inv);
    clearReload(dialog, pageIndex);
    return setActiveAgain(inv->event, dialog, 0, inv->items, inv->count);
}

LRESULT PageProc_SetActive(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32, PageInvocation* inv) {
    if (message != WM_NOTIFY || notifyCode(lParam) != UINT(PSN_SETACTIVE) || !inv) return 1;
    return onSetActive(inv->event, dialog, message, wParam, lParam, inv->items, inv->count);
}

namespace {

int onKillActive(CtlEvent* event, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* items,
                 INT32 count) {
    if (CtlEvent_GetPageIndex(event) == kNoPage) return 0;
    const int result = CtlEvent_CallItemHandlers(event, message, wParam, lParam, items, count, 0);
    // A value refused: the controls show the current values again, the unit left as chosen.
    if (result == 1) (void)setActiveAgain(event, dialog, WPARAM(kKillActiveMarker), items, count);
    return result;
}

// The notice of a step a button runs, as the sheet would send it.
PSHNOTIFY noticeOf(HWND dialog, int code) {
    PSHNOTIFY notice{};
    notice.hdr.hwndFrom = GetParent(dialog);
    notice.hdr.code = UINT(code);
    notice.lParam = 1;  // OK, not Apply
    return notice;
}

}  // namespace

LRESULT PageProc_KillActive(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32, PageInvocation* inv) {
    if (message != WM_NOTIFY || notifyCode(lParam) != UINT(PSN_KILLACTIVE) || !inv) return 1;
    const int result = onKillActive(inv->event, dialog, message, wParam, lParam, inv->items, inv->count);
    (void)SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return result;
}

int Page_OnSetActive(CtlEvent* event, HWND dialog, const CtlItem* items, INT32 count) {
    return int(setActiveAgain(event, dialog, 0, items, count));
}

int Page_OnKillActive(CtlEvent* event, HWND dialog, const CtlItem* items, INT32 count) {
    PSHNOTIFY notice = noticeOf(dialog, PSN_KILLACTIVE);
    return onKillActive(event, dialog, WM_NOTIFY, 0, LPARAM(&notice), items, count);
}

int Page_OnApply(CtlEvent* event, HWND dialog, const CtlItem* items, INT32 count, WORD hostKind) {
    PSHNOTIFY notice = noticeOf(dialog, PSN_APPLY);
    return onApply(event, dialog, WM_NOTIFY, 0, LPARAM(&notice), items, count, hostKind);
}

void Page_OnReset(CtlEvent* event, HWND dialog, const CtlItem* items, INT32 count, WORD hostKind) {
    PSHNOTIFY notice = noticeOf(dialog, PSN_RESET);
    onReset(event, dialog, WM_NOTIFY, 0, LPARAM(&notice), items, count, hostKind);
}

LRESULT PageProc_Apply(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32, PageInvocation* inv) {
    if (message != WM_NOTIFY || notifyCode(lParam) != UINT(PSN_APPLY) || !inv) return 1;
    const int result = onApply(inv->event, dialog, message, wParam, lParam, inv->items, inv->count, inv->hostKind);
    (void)SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return result;
}

LRESULT PageProc_Reset(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32, PageInvocation* inv) {
    if (message != WM_NOTIFY || notifyCode(lParam) != UINT(PSN_RESET) || !inv) return 1;
    onReset(inv->event, dialog, message, wParam, lParam, inv->items, inv->count, inv->hostKind);
    return 1;
}

LRESULT PageProc_Help(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation*) {
    const int letter = message == WM_NOTIFY ? kHelpNotify : message == WM_HELP ? kHelpMessage : kHelpContextMenu;
    return Help_ShowForControl(dialog, letter, wParam, lParam, pageIndex);
}

LRESULT PageProc_Command(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32, PageInvocation* inv) {
    if (!dialog || !inv || !inv->event || !inv->items) return 1;
    const CtlItem* item = nullptr;
    if (!Items_FindForMessage(dialog, message, wParam, lParam, inv->items, inv->count, &item) || !item) return 1;
    CtlEvent* event = inv->event;
    event->kindHandler = ItemKind_GetHandler(item->kind);
    const ItemKindHandler handler = item->handler ? item->handler : event->kindHandler;
    LRESULT result = 1;
    if (handler) {
        event->message = message;
        result = handler(event, message, wParam, lParam, const_cast<CtlItem*>(item), item->extra);
        if (event->changeCode == 1) {
            (void)CtlEvent_ApplyPage(event, event->idList);
            (void)CtlEvent_SetChange(event, 0, nullptr, nullptr);
        }
    }
    event->kindHandler = nullptr;
    return result;
}

LRESULT PageProc_CommandOrCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 page, PageInvocation* inv) {
    // The sheet's own Cancel is the sheet's.
    if (message == WM_COMMAND && wParam == IDCANCEL) return 0;
    return PageProc_Command(dialog, message, wParam, lParam, page, inv);
}

LRESULT PageProc_MeasureItem(HWND dialog, UINT, WPARAM, LPARAM lParam, INT32, PageInvocation*) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (!measure) return 1;
    measure->itemHeight = UINT(Font_GetDialogHeight(dialog, INT32(measure->CtlID)));
    return 0;
}

LRESULT PageProc_Paint(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32, PageInvocation* inv) {
    if (!dialog || !inv || !inv->event) return 1;
    // A page without items of its own leaves its painting to the dialog manager, which then
    // validates what it painted.
    if (!inv->items) return 0;
    return CtlEvent_CallItemHandlers(inv->event, message, wParam, lParam, inv->items, inv->count, 0);
}

LRESULT PageProc_Destroy(HWND dialog, UINT, WPARAM, LPARAM, INT32, PageInvocation*) {
    Help_QuitForPage(dialog);
    return 0;
}

LRESULT PageProc_QueryPageIndex(HWND, UINT, WPARAM, LPARAM lParam, INT32 pageIndex, PageInvocation*) {
    if (lParam) *reinterpret_cast<INT32*>(lParam) = pageIndex;
    return 0;
}

LRESULT PageProc_ShowNotices(HWND dialog, UINT, WPARAM, LPARAM, INT32, PageInvocation*) {
    SheetState* state = Dlg_GetSheetState(dialog);
    WCHAR caption[128] = {};
    if (!state || !state->notices || LoadStringW(ResModule_Get(), kStrCaption, caption, 128) <= 0) return 0;
    for (WORD k = 0; k < 2; ++k) {
        SHORT status = 0;
        const WCHAR* text = TextPair_Get(state->notices, k, &status);
        if (!text) break;
        (void)Res_MessageBox(dialog, kResTextGiven, caption, MB_OK | MB_ICONWARNING, kResTextGiven, text);
    }
    return TextPair_Free(&state->notices);
}

LRESULT PageProc_CycleChoice(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32, PageInvocation* inv) {
    if (message != kMsgNextChoice) return 0;
    if (!dialog || !inv || !inv->event || !inv->items) return 1;
    const CtlItem* item = nullptr;
    if (!Items_FindById(message, INT32(wParam), inv->items, inv->count, &item)) return 1;
    CtlEvent* event = inv->event;
    const int result = CtlItem_CycleChoice(event, message, wParam, lParam, item);
    if (result && event->changeCode) {
        (void)CtlEvent_ApplyPage(event, event->idList);
        (void)CtlEvent_SetChange(event, 0, nullptr, nullptr);
    }
    event->kindHandler = nullptr;
    return result;
}

int Ui_ReturnZero(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*) { return 0; }
