// The quality page and the job dialog pages (quality_pages.h).
#include "quality_pages.h"

#include <prsht.h>
#include <winuser.h>

#include <algorithm>
#include <iterator>

#include "conflict_messages.h"
#include "ctl_button.h"
#include "ctl_items.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "setting_context.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_settings.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr WORD kChoiceFine = 390, kChoiceStandard = 23, kChoiceNone = 36907;
constexpr UINT64 kJobTypeNoDefaults = 5, kQualityKindOwnResolution = 1032;
constexpr DWORD kCapResolutionDefault = 0x80000;
constexpr int kDefaultDpi = 300;
constexpr WORD kStateHidden = 6;
constexpr int kStrCaption = 265;

constexpr WORD kMediaRecords = 0x800B;
constexpr DWORD kCapDuplexNote = 37;
constexpr INT32 kNoteText = 1572, kNoteMark = 1573;
constexpr UINT64 kOutputNoted = 1, kSourceNoted = 4, kSimplex = 1;

constexpr INT32 kPage4Text = 1315;
constexpr UINT kStrJobTimeFirst = 9257, kStrJobTimeSecond = 9258;
constexpr int kJobTimeFirstChars = 770, kJobTimeSecondChars = 256;

constexpr PageSubstitute kPage4Substitutes[] = {{1, Page4Dlg_Init}};

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}
bool activatedOrRefreshed(UINT message, LPARAM lParam) {
    return notifyCode(message, lParam) == UINT(PSN_SETACTIVE) || message == kMsgRefresh;
}

int kindHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}

// The item shows the choice of that function ID, where it has one.
void selectChoice(HWND dialog, const CtlItem* item, WORD id) {
    INT32 index = -1;
    if (CtlItem_FindChoice(item, id, &index)) (void)CtlItem_SetSelection(dialog, item, index);
}

// The print quality's change notice in a warning over the page.
void showQualityNotice(CtlEvent* event, HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    DWORD units[2] = {};
    if (state) (void)SheetState_GetUnitPrefs(state, units);
    const SettingContext ctx{event->description, event->devmode, event->printerSettings};
    WCHAR* text = nullptr;
    if (Setting_FormatChange(&text, ResModule_Get(), &ctx, kFidResolution, units) && text)
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
    Mem_Free(text);
}

// Whether the description's default of setting 271 equals `now`: 1 equal, 0 not, -1 when the
// description gives none.
int descriptionQualityKindIs(DddHandle* description, UINT64 now) {
    WORD type = 0;
    INT32 size = 0;
    void* value = nullptr;
    if (Setting_GetByHandler(description, kFidPrintMode, &type, &size, &value) != 1 || !value) return -1;
    UINT64 given = 0;
    switch (size) {
        case 1: given = *static_cast<const BYTE*>(value); break;
        case 2: given = *static_cast<const WORD*>(value); break;
        case 4: given = *static_cast<const DWORD*>(value); break;
        default: given = *static_cast<const UINT64*>(value); break;
    }
    Setting_FreeByHandler(kFidPrintMode, value, type);
    return given == now ? 1 : 0;
}

}  // namespace

INT_PTR CALLBACK QualityPageDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 3, kHostPage, nullptr, 0);
}

INT_PTR CALLBACK Page4Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 4, kHostOwnDialog, kPage4Substitutes, 1);
}

INT_PTR CALLBACK Page21Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 21, kHostOwnDialog, nullptr, 0);
}

int QualityPage_ModeHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    UINT64 mode = 0;
    if (dialog && item && activatedOrRefreshed(message, lParam) &&
        CtlEvent_GetValueById(event, kFidColorMatching, &mode)) {
        if (mode == 2) {
            selectChoice(dialog, item, kChoiceFine);
        } else if (mode == 3) {
            selectChoice(dialog, item, kChoiceStandard);
        } else {
            (void)CtlWnd_ApplyState(GetDlgItem(dialog, item->controlId), kStateHidden);
            selectChoice(dialog, item, kChoiceNone);
        }
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int QualityPage_ModePictureHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                   void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    UINT64 mode = 0;
    if (dialog && item && activatedOrRefreshed(message, lParam) &&
        CtlEvent_GetValueById(event, kFidColorMatching, &mode))
        selectChoice(dialog, item, mode == 2 ? kChoiceFine : kChoiceNone);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int QualityPage_DefaultsHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_COMMAND) return QualityPage_DefaultsClick(event, message, wParam, lParam, item, extra);
    UINT64 jobType = 0;
    if (dialog && item && notifyCode(message, lParam) == UINT(PSN_SETACTIVE) &&
        CtlEvent_GetValueById(event, kFidJobType, &jobType)) {
        HWND button = GetDlgItem(dialog, item->controlId);
        (void)EnableWindow(button, jobType != kJobTypeNoDefaults);
        (void)ShowWindow(button, SW_SHOW);
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int QualityPage_DefaultsHandler2(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                 void* extra) {
    if (message == WM_COMMAND) return QualityPage_DefaultsClick(event, message, wParam, lParam, item, extra);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int QualityPage_DefaultsClick(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !dialog) return 0;
    UINT64 kindBefore = 0;
    if (!CtlEvent_GetValueById(event, kFidPrintMode, &kindBefore)) return 1;
    (void)kindHandler(event, message, wParam, lParam, item, extra);
    if (event->status != 1) return 0;
    UINT64 fixed = 1;
    if (SheetState_TestCapability(Dlg_GetSheetState(dialog), kCapResolutionDefault) &&
        CtlEvent_GetValueById(event, kFidFixedResolution, &fixed) && fixed == 0)
        (void)Devmode_SetResolution(event->devmode, event->printerSettings, kDefaultDpi);
    if (kindBefore == kQualityKindOwnResolution) {
        if (Setting_ApplyHandler(event->description, event->devmode, kFidResolution, event->printerSettings) != 1)
            return 1;
        showQualityNotice(event, dialog);
    }
    UINT64 kindNow = 0;
    if (!CtlEvent_GetValueById(event, kFidPrintMode, &kindNow)) return 1;
    switch (descriptionQualityKindIs(event->description, kindNow)) {
        case 1:
            return Setting_ApplyHandler(event->description, event->devmode, kFidQualityFollower,
                                        event->printerSettings) == 1
                       ? 0
                       : 1;
        case 0: return 0;
        default: return 1;
    }
}

int Page4_ComposeText(const WCHAR* first, const WCHAR* second, WCHAR* out, int chars) {
    if (!out || chars <= 0) return 0;
    out[0] = 0;
    const WString a = first ? first : WTEXT(""), b = second ? second : WTEXT("");
    WString text = a;
    if (a.size() + b.size() < size_t(kJobTimeFirstChars)) text += WTEXT("\n") + b;
    const size_t n = std::min(text.size(), size_t(chars - 1));
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
    return int(n);
}

LRESULT Page4Dlg_Init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                      PageInvocation* invocation) {
    const LRESULT result = DlgProc_InitDialog(dialog, message, wParam, lParam, pageIndex, invocation);
    WCHAR first[kJobTimeFirstChars] = {}, second[kJobTimeSecondChars] = {};
    (void)LoadStringW(ResModule_Get(), kStrJobTimeFirst, first, kJobTimeFirstChars);
    (void)LoadStringW(ResModule_Get(), kStrJobTimeSecond, second, kJobTimeSecondChars);
    WCHAR text[kJobTimeFirstChars + kJobTimeSecondChars + 1] = {};
    (void)Page4_ComposeText(first, second, text, int(std::size(text)));
    (void)SetDlgItemTextW(dialog, kPage4Text, text);
    return result;
}

int Page21_NoteHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (dialog && activatedOrRefreshed(message, lParam) &&
        SheetState_TestCapability(Dlg_GetSheetState(dialog), CapBit(kCapDuplexNote)))
        (void)DuplexNote_Update(event, dialog);
    return result;
}

int DuplexNote_Update(CtlEvent* event, HWND dialog) {
    UINT64 output = 0, source = 0, media = 0, duplex = 0;
    if (!event || !event->description || !CtlEvent_GetValueById(event, kFidBanner, &output) ||
        !CtlEvent_GetValueById(event, kFidSecondSideMedia, &source) ||
        !CtlEvent_GetValueById(event, kFidMediaPrivate, &media) || !CtlEvent_GetValueById(event, kFidDuplex, &duplex))
        return 0;
    const WORD key = WORD(media);
    WORD kind = 0;
    DddValue* record = nullptr;
    if (Ddd_QuerySetting(0, event->description->main, event->description->secondary, kMediaRecords, &key, &kind,
                         &record) != 0 ||
        !record)
        return 0;
    BYTE flag = 0;
    const bool flagRead = DddValue_GetType19Flag(record, &flag) == 0;
    (void)DddValue_Free(&record, kind);
    if (!flagRead) return 0;
    const bool show = output == kOutputNoted && source == kSourceNoted && WORD(duplex) != kSimplex && flag != 1;
    (void)ShowWindow(GetDlgItem(dialog, kNoteText), show ? SW_SHOW : SW_HIDE);
    (void)ShowWindow(GetDlgItem(dialog, kNoteMark), show ? SW_SHOW : SW_HIDE);
    return 1;
}
