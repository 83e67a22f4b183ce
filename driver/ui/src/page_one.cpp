// The message table's dialog procedures with their records, the preferences sheet's tab record,
// and the first page's item handlers.
#include "page_one.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <string>

#include "ctl_button.h"
#include "ctl_edit.h"
#include "ctl_list.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "option_cache.h"
#include "owner_pages.h"
#include "page_handlers.h"
#include "profile_rules.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "summary_texts.h"
#include "ui_help.h"
#include "ui_session.h"
#include "ui_units.h"

namespace {

constexpr DWORD kCapSkipLeaveCheck = 46, kCapRefreshOpensJob = 0x10000000, kCapOwnerTextAlt = 0x40000000;
constexpr BYTE kJobTypeNoSummary = 5;
constexpr WORD kProfileOpensByItself = 0x2;
constexpr int kStrCaption = 265, kStrCombined = 701, kStrLabelValue = 706, kStrNotEntered = 740,
              kStrBoxMissing = 4726, kStrJobTextMissing = 4727, kStrSecureTextMissing = 4728;
constexpr INT32 kJobSettingsButton = 3833, kUserSizeButton = 1816, kUserSizeList = 1006, kDetailSummary = 3854,
                kSummaryButton = 3859;
constexpr WORD kUserSizePaper = 256;
constexpr DWORD kJobDialogRunning = 2;
constexpr UINT kTabToolFlags = TTF_SUBCLASS;
// The tab buttons stand in columns of four 32-pixel squares beside the status picture; their tool
// ids follow the preview's six tool buttons.
constexpr INT32 kTabAnchor = 1187;
constexpr LONG kTabSize = 32, kTabStep = 34, kTabGap = 2;
constexpr INT32 kTabsPerColumn = 4;
constexpr UINT_PTR kFirstTabTool = 7010;

constexpr PageSubstitute kTabSubstitutes[] = {{1, TabPage_InitDialog}, {2, TabPage_SetActive}};
constexpr PageSubstitute kOwnerSubstitutes[] = {{1, OwnerDlg_OnInitDialog}};

template <INT32 page, WORD host>
INT_PTR dispatch(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, page, host, nullptr, 0);
}

constexpr WORD kLabelPaperTitle = 36891, kLabelLayoutTitle = 36868;
constexpr INT32 kStrDeviceTitle = 4623;

const PageProcRecord kRecords[] = {
    {518, Page1Dlg_Proc, 1, kHostPage, kNoControl, 0},
    {3856, Page1Dlg_Proc, 1, kHostPage, kNoControl, 0},
    {580, Page1Dlg_Proc, 1, kHostPage, kNoControl, 0},
    {566, Page2Dlg_Proc, 2, kHostPage, kNoControl, 0},
    {501, Page5Dlg_Proc, 5, kHostPage, kNoControl, 0},
    {503, Page6Dlg_Proc, 6, kHostPage, kNoControl, 0},
    {503, Page6Dlg_Proc, 6, kHostPage, kStrDeviceTitle, 0},
    {509, Page10Dlg_Proc, 10, kHostOwnDialog, kNoControl, 0},
    {506, Page11Dlg_Proc, 11, kHostChild, kNoControl, 0},
    {2590, Page14Dlg_Proc, 14, kHostChild, kNoControl, 0},
    {529, Page16Dlg_Proc, 16, kHostOwnDialog, kNoControl, kLabelPaperTitle},
    {532, Page20Dlg_Proc, 20, kHostOwnDialog, kNoControl, kLabelLayoutTitle},
    {507, Page27Dlg_Proc, kNoPage, kHostChild, kNoControl, 0},
    {2770, Page29Dlg_Proc, 29, kHostChild, kNoControl, 0},
    {3580, Page46Dlg_Proc, 46, kHostPage, kNoControl, 0},
    {3520, Page47Dlg_Proc, kNoPage, kHostOwnDialog, kNoControl, 0},
};

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}
bool isSetActive(UINT message, LPARAM lParam) { return notifyCode(message, lParam) == UINT(PSN_SETACTIVE); }

SheetState* sheetOf(const CtlEvent* event) { return Dlg_GetSheetState(CtlEvent_GetDialog(event)); }

bool readNumber(const CtlEvent* event, WORD id, UINT64* value) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) ||
        DrvDmaGetValue(id, devmode, settings, &kind, &size, value) != kDmaOk || kind == 6 || kind == 9)
        return false;
    if (size == 1) *value &= 0xFF;
    else if (size == 2) *value &= 0xFFFF;
    else if (size == 4) *value &= 0xFFFFFFFFu;
    return true;
}

// A text setting that holds nothing; false also when it cannot be read or is no text.
bool isEmptyText(const CtlEvent* event, WORD id) {
    const WCHAR* text = JobSetting_Text(event, id);
    return text && !*text;
}

bool postCommand(HWND dialog, INT32 controlId) {
    return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED), LPARAM(GetDlgItem(dialog, controlId)));
}

// A warning over the page; false when its texts do not load.
bool warn(HWND dialog, int textId, const WCHAR* text) {
    return Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, textId, text) != -1;
}

const WCHAR* featureName(DddHandle* description, WORD id, DddValue** record) {
    BYTE kind = 0;
    WORD options = 0;
    const WCHAR* name = nullptr;
    int err = 0;
    *record = nullptr;
    return Feature_GetDescriptor(description, id, &kind, &options, &name, record, &err) ? name : nullptr;
}

// The required setting's missing text named by the job type's list: "<job type>: <value> ..." with
// "<label>: <the empty text's string>". The job type's name is its entry up to the description a
// carriage return puts after it.
bool warnMissing(CtlEvent* event, HWND dialog, WORD required, int emptyTextId = kStrNotEntered) {
    DddValue* record = nullptr;
    const WCHAR* label = featureName(event->description, required, &record);
    WCHAR* detail = nullptr;
    WCHAR notEntered[128] = {};
    bool shown = false;
    if (label && LoadStringW(ResModule_Get(), UINT(emptyTextId), notEntered, 128) > 0 &&
        Res_FormatString(nullptr, &detail, 0, kStrLabelValue, label, notEntered)) {
        WCHAR* listName = CtlEvent_GetListName(event, kFidJobType);
        JobType_CutDescription(listName);
        WCHAR* listLabel = CtlEvent_GetListLabel(event, kFidJobType);
        WCHAR* text = nullptr;
        if (listName && listLabel && Res_FormatString(nullptr, &text, 0, kStrCombined, listLabel, listName, detail))
            shown = warn(dialog, kResTextGiven, text);
        Mem_Free(text);
        Mem_Free(listName);
        Mem_Free(listLabel);
    }
    Mem_Free(detail);
    Feature_ReleaseDescriptor(record);
    return shown;
}

// The first option's number of a setting: above 0, its text must be entered.
LONG firstNumber(DddHandle* description, WORD id) {
    if (!description) return 0;
    DddValue* option = nullptr;
    WORD kind = 0;
    if (Ddd_QuerySettingOption(1, description->main, description->secondary, id, 1, &kind, &option) != 0 || !option)
        return 0;
    LONG number = 0;
    if (option->kind == kDddKindOption || option->kind == kDddKindOption2) {
        const DddTypedValue& v = reinterpret_cast<const DddOption*>(option)->value;
        if (v.kind == 1 || v.kind == 10) number = LONG(v.number);
        else if (v.kind != 6 && v.data) number = Value_ReadLong(v.data, v.kind);
    }
    (void)DddValue_Free(&option, -1);
    return number;
}

// The kind handler of the item (or of the alternative standing in for it).
int kindHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    ItemKindHandler handler = event && event->kindHandler ? event->kindHandler : item ? ItemKind_GetHandler(item->kind)
                                                                                     : nullptr;
    return handler ? handler(event, message, wParam, lParam, item, extra) : 0;
}

int tabCount(HWND tabControl) { return tabControl ? int(SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0)) : 0; }

}  // namespace

// --- the job settings' checks the job-settings dialogs share ---

WCHAR* JobType_Description(WCHAR* entry) {
    WCHAR* last = nullptr;
    for (WCHAR* p = entry; p && *p; ++p)
        if (*p == WCHAR('\r')) last = p;
    return last;
}
void JobType_CutDescription(WCHAR* entry) {
    if (WCHAR* at = JobType_Description(entry)) *at = 0;
}

int JobSetting_ReadNumber(const CtlEvent* event, WORD id, UINT64* value) { return readNumber(event, id, value) ? 1 : 0; }
const WCHAR* JobSetting_Text(const CtlEvent* event, WORD id) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) ||
        DrvDmaGetValue(id, devmode, settings, &kind, &size, &value) != kDmaOk || kind != 6 || !value)
        return nullptr;
    return reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
}
int JobSetting_IsEmptyText(const CtlEvent* event, WORD id) { return isEmptyText(event, id) ? 1 : 0; }
LONG JobSetting_FirstNumber(DddHandle* description, WORD id) { return firstNumber(description, id); }
int JobSetting_WarnMissing(CtlEvent* event, HWND dialog, WORD id, int emptyTextId) {
    return warnMissing(event, dialog, id, emptyTextId) ? 1 : 0;
}
int ItemKind_CallDefault(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    return kindHandler(event, message, wParam, lParam, item, extra);
}

// --- the dialog procedures ---

const PageProcRecord* PageProcRecords_Get(int* count) {
    if (count) *count = int(sizeof kRecords / sizeof kRecords[0]);
    return kRecords;
}

int PageProcRecord_GetTitle(const PageProcRecord* record, DddHandle* description, WCHAR* buffer, int chars) {
    if (!record || !buffer || chars <= 0) return 0;
    buffer[0] = 0;
    if (record->titleId != kNoControl) return LoadStringW(ResModule_Get(), UINT(record->titleId), buffer, chars) > 0;
    if (!record->titleSetting || !description) return 0;
    DddValue* entry = nullptr;
    const WCHAR* name = featureName(description, record->titleSetting, &entry);
    const bool found = name && *name;
    if (found) {
        const std::basic_string<WCHAR> text(name);
        const size_t n = text.size() < size_t(chars - 1) ? text.size() : size_t(chars - 1);
        std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
        buffer[n] = 0;
    }
    Feature_ReleaseDescriptor(entry);
    return found ? 1 : 0;
}

INT_PTR CALLBACK Page1Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 1, kHostPage, kTabSubstitutes, 2);
}
// The second page takes the same two procedures: by the message's row, as the first page does,
// so no other message reaches them.
INT_PTR CALLBACK Page2Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 2, kHostPage, kTabSubstitutes, 2);
}
INT_PTR CALLBACK Page5Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<5, kHostPage>(d, m, w, l); }
INT_PTR CALLBACK Page6Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<6, kHostPage>(d, m, w, l); }
INT_PTR CALLBACK Page10Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<10, kHostOwnDialog>(d, m, w, l); }
INT_PTR CALLBACK Page11Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<11, kHostChild>(d, m, w, l); }
INT_PTR CALLBACK Page14Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<14, kHostChild>(d, m, w, l); }
INT_PTR CALLBACK Page16Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<16, kHostOwnDialog>(d, m, w, l); }
INT_PTR CALLBACK Page20Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<20, kHostOwnDialog>(d, m, w, l); }
INT_PTR CALLBACK Page27Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<27, kHostChild>(d, m, w, l); }
INT_PTR CALLBACK Page29Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<29, kHostChild>(d, m, w, l); }
INT_PTR CALLBACK Page46Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return dispatch<46, kHostPage>(d, m, w, l); }
// The owner dialog judges after the common start what a user without permission may change.
INT_PTR CALLBACK Page47Dlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) {
    return PageDialog_Dispatch(d, m, w, l, 47, kHostOwnDialog, kOwnerSubstitutes, 1);
}

LRESULT TabPage_InitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                           PageInvocation* inv) {
    const LRESULT result = PageProc_InitDialog(dialog, message, wParam, lParam, pageIndex, inv);
    SheetState* state = Dlg_GetSheetState(dialog);
    if (TabInfo_Create(state, dialog, pageIndex)) (void)Tooltip_AddTabTips(dialog, state->tabs);
    return result;
}

LRESULT TabPage_SetActive(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                          PageInvocation* inv) {
    if (SheetState* state = Dlg_GetSheetState(dialog)) (void)TabInfo_Layout(dialog, state->tabs);
    return PageProc_SetActive(dialog, message, wParam, lParam, pageIndex, inv);
}

// --- the tab record ---

int TabInfo_Create(SheetState* state, HWND page, INT32 pageIndex) {
    if (!state || state->tabs || !page) return 0;
    const INT32 count = state->tabPages ? state->tabPageCount : 0;
    auto* tabs = static_cast<TabInfo*>(Mem_Alloc(sizeof(TabInfo)));
    if (!tabs) return 0;
    *tabs = TabInfo{pageIndex, 0, nullptr};
    if (count > 0) {
        tabs->buttons = static_cast<TabButton*>(Mem_Alloc(sizeof(TabButton) * SIZE_T(count)));
        if (!tabs->buttons) {
            Mem_Free(tabs);
            return 0;
        }
        std::memset(tabs->buttons, 0, sizeof(TabButton) * SIZE_T(count));
        // The sheet shows the pages in the order they were added: button k's tip is tab k's title.
        HWND tabControl = PropSheet_GetTabControl(GetParent(page));
        const int shown = tabCount(tabControl);
        for (INT32 k = 0; k < count; ++k) {
            tabs->buttons[k].pageIndex = state->tabPages[k];
            if (k >= shown) continue;
            TCITEMW entry{};
            entry.mask = TCIF_TEXT;
            entry.pszText = tabs->buttons[k].title;
            entry.cchTextMax = int(sizeof tabs->buttons[k].title / sizeof(WCHAR));
            (void)SendMessageW(tabControl, TCM_GETITEMW, WPARAM(k), LPARAM(&entry));
        }
        tabs->count = count;
    }
    state->tabs = tabs;
    return 1;
}

int TabInfo_Layout(HWND dialog, TabInfo* tabs) {
    HWND anchor = dialog ? GetDlgItem(dialog, kTabAnchor) : nullptr;
    HWND tip = SheetState_GetTooltip(Dlg_GetSheetState(dialog), kHostPage);
    if (!tabs || !anchor || !tip) return 0;
    RECT place{};
    if (!GetWindowRect(anchor, &place)) return 0;
    (void)MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    for (INT32 k = 0; k < tabs->count; ++k) {
        RECT& area = tabs->buttons[k].rect;
        area.left = place.right + kTabGap + (k / kTabsPerColumn) * kTabStep;
        area.top = place.top + (k % kTabsPerColumn) * kTabStep;
        area.right = area.left + kTabSize;
        area.bottom = area.top + kTabSize;
        Tooltip_SetRect(dialog, tip, kFirstTabTool + UINT_PTR(k), kTabToolFlags, &area);
        Tooltip_UpdateText(dialog, tip, kFirstTabTool + UINT_PTR(k), kTabToolFlags, tabs->buttons[k].title);
    }
    return 1;
}

int Tooltip_AddTabTips(HWND dialog, TabInfo* tabs) {
    HWND tip = SheetState_GetTooltip(Dlg_GetSheetState(dialog), kHostPage);
    if (!tabs || !tip) return 0;
    for (INT32 k = 0; k < tabs->count; ++k)
        if (!Tooltip_AddTool(dialog, tip, kFirstTabTool + UINT_PTR(k), kTabToolFlags, tabs->buttons[k].title))
            return 0;
    return 1;
}

int SheetState_GetTabCount(const SheetState* state, INT32* pageIndex) {
    if (!state || !state->tabs || !pageIndex) return 0;
    *pageIndex = state->tabs->pageIndex;
    return 1;
}

int SheetState_FreeTabInfo(SheetState* state) {
    if (!state || !state->tabs) return 0;
    Mem_Free(state->tabs->buttons);
    Mem_Free(state->tabs);
    state->tabs = nullptr;
    return 1;
}

// --- the first page ---

void LeaveCheck_SkipOnce(CtlEvent* event) {
    SheetState* state = sheetOf(event);
    if (SheetState_TestCapability(state, CapBit(kCapSkipLeaveCheck))) (void)SheetState_SetAuxValue(state, 1);
}

int JobSettings_NeedsDialog(CtlEvent* event) {
    UINT64 jobType = 0;
    WORD flags = 0;
    if (!isEmptyText(event, kFidUserId) || !readNumber(event, kFidJobType, &jobType) || (jobType != 1 && jobType != 2))
        return 0;
    if (!event->description || !Profile_GetItemFlags(kFidJobType, event->description->cfgProfile, &flags)) return 0;
    return (flags & kProfileOpensByItself) ? 1 : 0;
}

int JobSettings_CheckOnLeave(CtlEvent* event, HWND dialog) {
    UINT64 jobType = 0;
    if (!readNumber(event, kFidJobType, &jobType)) return 0;
    switch (jobType) {
        case 1: {
            if (isEmptyText(event, kFidUserId)) return warn(dialog, kStrJobTextMissing, nullptr) ? 1 : 0;
            const WORD required =
                SheetState_TestCapability(sheetOf(event), kCapOwnerTextAlt) ? kFidScrambledText1 : kFidJobPassword;
            if (firstNumber(event->description, required) > 0 && isEmptyText(event, required))
                return warnMissing(event, dialog, required) ? 1 : 0;
            return 0;
        }
        case 2:
            return isEmptyText(event, kFidUserId) && warn(dialog, kStrSecureTextMissing, nullptr) ? 1 : 0;
        case 3: return isEmptyText(event, kFidBoxName) && warn(dialog, kStrBoxMissing, nullptr) ? 1 : 0;
        default: return 0;
    }
}

int JobSettingsButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* state = sheetOf(event);
    const UINT code = notifyCode(message, lParam);
    if (code == UINT(PSN_KILLACTIVE)) {
        DWORD aux = 0;
        if (SheetState_TestCapability(state, CapBit(kCapSkipLeaveCheck)) && SheetState_GetAuxValue(state, &aux)) {
            if (aux) {
                (void)SheetState_SetAuxValue(state, 0);
                return 0;
            }
            if (JobSettings_CheckOnLeave(event, dialog)) {
                (void)postCommand(dialog, kJobSettingsButton);
                return 1;
            }
        }
        if (state && state->jobDialogOffered != kJobDialogRunning) state->jobDialogOffered = 0;
    } else if (code == UINT(PSN_SETACTIVE)) {
        // Once per activation: the page is activated again as the dialog closes, and a dialog
        // cancelled with its text still empty would open again for ever.
        if (state && !state->jobDialogOffered && JobSettings_NeedsDialog(event)) {
            state->jobDialogOffered = 1;
            (void)postCommand(dialog, kJobSettingsButton);
        }
    } else if (message == WM_COMMAND) {
        LeaveCheck_SkipOnce(event);
        UINT64 jobType = 0;
        const auto* buttons = static_cast<const JobSettingsButtons*>(extra);
        if (readNumber(event, kFidJobType, &jobType) && buttons && INT64(jobType) < buttons->count) {
            item = const_cast<CtlItem*>(&buttons->alternatives[jobType]);
            extra = item->extra;
        }
        // The page is left and activated again around the dialog: that is no arrival of the user.
        const DWORD offered = state ? state->jobDialogOffered : 0;
        if (state) state->jobDialogOffered = kJobDialogRunning;
        const int result = kindHandler(event, message, wParam, lParam, item, extra);
        if (state) state->jobDialogOffered = offered;
        return result;
    } else if (message == kMsgRefresh && SheetState_TestCapability(state, kCapRefreshOpensJob)) {
        for (const WORD* id = event->idList; id && *id; ++id)
            if (*id == kFidJobType) {
                (void)postCommand(dialog, kJobSettingsButton);
                break;
            }
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int SubDialogButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message == WM_COMMAND) LeaveCheck_SkipOnce(event);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int SubDialogButtonB_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    return SubDialogButton_Handler(event, message, wParam, lParam, item, extra);
}

int LevelButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    int level = 0;
    if (!SheetState_GetCapabilityLevel(sheetOf(event), &level)) level = 0;
    if (const auto* buttons = static_cast<const LevelButtons*>(extra); buttons && level < buttons->count) {
        item = const_cast<CtlItem*>(&buttons->alternatives[level]);
        extra = item->extra;
    }
    if (message == WM_COMMAND) LeaveCheck_SkipOnce(event);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int ChoiceRefill_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message == kMsgRefresh) (void)CtlItem_FillChoices(event, item);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int PaperSizeCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (isSetActive(message, lParam)) {
        const WORD id = CtlItem_GetSelectedValue(dialog, item);
        if (id && !OptionListCache_Rebuild(dialog, id)) return 0;
    } else if (message == kMsgRefresh) {
        UINT64 paper = 0;
        bool changed = false;
        for (const WORD* id = event->idList; id && *id; ++id) changed = changed || *id == kFidPaperSize;
        if (item && item->controlId == kUserSizeList && changed && readNumber(event, kFidPaperSize, &paper) &&
            paper == kUserSizePaper)
            (void)PostMessageW(dialog, kMsgItemDeferred, WPARAM(kUserSizeList), 0);
    } else if (message == kMsgItemDeferred) {
        INT32 page = kNoPage;
        const CtlItem* button = nullptr;
        if (SheetState_GetTabCount(sheetOf(event), &page) &&
            (button = PageTable_FindItem(dialog, page, kUserSizeButton)) != nullptr)
            (void)CtlEvent_RouteMessage(event, WM_COMMAND, MAKEWPARAM(kUserSizeButton, BN_CLICKED),
                                        LPARAM(GetDlgItem(dialog, kUserSizeButton)), const_cast<CtlItem*>(button),
                                        button->extra);
        return 0;
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int EditDigits_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (isSetActive(message, lParam)) {
        LONG low = 0, high = 0;
        const auto* edit = static_cast<const EditItemExtra*>(extra);
        EditDescriptor* working =
            edit ? CtlEdit_WorkingDescriptor(CtlEvent_GetDialog(event), item, edit->edit) : nullptr;
        if (working && CtlItem_GetEditLimits(event, item, &low, &high)) {
            INT32 digits = 1;
            for (LONG rest = high < 0 ? -high : high; rest >= 10; rest /= 10) ++digits;
            working->maxLength = digits;
        }
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int Page1SummaryText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS) {
        if (HWND next = GetNextDlgTabItem(dialog, GetDlgItem(dialog, kDetailSummary), FALSE)) (void)SetFocus(next);
    } else if (message == kMsgRefresh) {
        (void)DetailSummary_Fill(event);
    } else if (isSetActive(message, lParam)) {
        (void)OptionListCache_Rebuild(dialog, kFidPaperSize);
        (void)DetailSummary_Fill(event);
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int SummaryTextB_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS) (void)SetFocus(GetDlgItem(dialog, kSummaryButton));
    else if (isSetActive(message, lParam) || message == kMsgRefresh) (void)SettingsSummary_Show(event);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int SummaryButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message == WM_COMMAND) LeaveCheck_SkipOnce(event);
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (isSetActive(message, lParam) || message == kMsgRefresh) {
        UINT64 jobType = 0;
        if (readNumber(event, kFidJobType, &jobType))
            (void)EnableWindow(GetDlgItem(CtlEvent_GetDialog(event), kSummaryButton),
                               jobType == kJobTypeNoSummary ? FALSE : TRUE);
    }
    return result;
}

namespace {
constexpr EditDescriptor kCopiesEdit{kEditNumber, 3, nullptr, nullptr, 0, nullptr};
}  // namespace
const EditItemExtra kCopiesEditExtra{&kCopiesEdit};
