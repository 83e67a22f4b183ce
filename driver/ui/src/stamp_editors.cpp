// The stamp editor dialogs' item handlers over the working settings of their dialog.
#include "stamp_editors.h"

#include <commdlg.h>
#include <iterator>
#include <prsht.h>

#include "ctl_edit.h"
#include "ctl_event.h"
#include "ctl_items.h"
#include "ctl_list.h"
#include "ctl_radio.h"
#include "ctl_scroll.h"
#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drv_results.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "module_actctx.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_handlers.h"
#include "page_items.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "stamp_preview.h"
#include "stamp_settings.h"
#include "stamps.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_settings.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr WORD kTypeText = 6;
constexpr WORD kOwnColourCode = 8;
constexpr int kFontSetStamp = 1;
constexpr int kStrCaption = 265, kStrNewText = 423, kStrEditText = 424, kStrNewImage = 9376, kStrImageName = 1791, kStrListFull = 427,
              kStrReplace = 428, kStrOtherKind = 9360, kStrImageNamed = 9361, kStrNoPath = 9362,
              kStrPathTooLong = 9364, kStrPathCaption = 9365,
              kStrNoName = 9366, kStrNotStored = 9367;
// The labels of the position group, which show the state of the position setting.
constexpr int kPositionLabels[] = {1385, 1367, 1386, 1387, 1365};
constexpr int kPositionPadding = 100, kPositionCaptionChars = 128;
constexpr int kCustomColours = 16;
constexpr int kBrowseChars = 262;
constexpr LONG kImageStartPosition = 0x202;
// Stamp_CheckName's kinds: an image stamp is saved, a text stamp is saved.
constexpr int kFindImage = 1, kFindText = 2;

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}

bool imagePage(INT32 page) { return page == kStampPageNewImage || page == kStampPageEditImage; }
bool newPage(INT32 page) { return page == kStampPageNewText || page == kStampPageNewImage; }

// Whether the text has an exact ANSI form of at most 260 bytes.
bool fitsAnsi(LPCWSTR text) {
    char* ansi = nullptr;
    int length = 0;
    const bool ok = Str_ToAnsiStrict(text, &ansi, &length) && length <= kImagePathAnsiMax;
    if (ansi) (void)GlobalFree(ansi);
    return ok;
}

// A text setting into `out` of `chars` characters (empty when it cannot be read).
bool readText(const CtlEvent* event, WORD id, WCHAR* out, int chars) {
    out[0] = 0;
    UINT64 value = 0;
    if (!CtlEvent_GetValueById(event, id, &value)) return false;
    if (value) (void)lstrcpynW(out, reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(value)), chars);
    return true;
}

bool writeText(const CtlEvent* event, WORD id, LPCWSTR text) {
    const WCHAR* from = text;
    return DrvDmaSetValue(id, event->devmode, event->printerSettings, kTypeText,
                          INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), &from) == kDmaOk;
}

// A number setting written at the kind and size it is read with.
bool writeNumber(const CtlEvent* event, WORD id, LONG number) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    if (DrvDmaGetValue(id, event->devmode, event->printerSettings, &kind, &size, &old) != kDmaOk || kind == kTypeText)
        return false;
    UINT64 value = UINT64(INT64(number));
    return DrvDmaSetValue(id, event->devmode, event->printerSettings, kind, size, &value) == kDmaOk;
}

bool appendId(CtlEvent* event, WORD id) { return CtlEvent_AppendIds(event, &id, 1) == 1; }

// Whether the event's changed IDs hold the ID.
bool listsId(const CtlEvent* event, WORD id) {
    for (const WORD* at = event->idList; at && *at; ++at)
        if (*at == id) return true;
    return false;
}

// A box of the stamps: the string formatted with the name, caption 265. The box's answer.
int tell(HWND dialog, UINT style, UINT formatId, LPCWSTR name) {
    WCHAR* text = nullptr;
    if (!Res_FormatString(nullptr, &text, 512, formatId, name) || !text) return -1;
    const int answer = Res_MessageBox(dialog, kStrCaption, nullptr, style, kResTextGiven, text);
    Mem_Free(text);
    return answer;
}

void keepName(SheetState* sheet, LPCWSTR name) {
    StampDlg_FreeKeptName(sheet);
    auto* copy = static_cast<WCHAR*>(Mem_Alloc(sizeof(WCHAR) * kStampNameChars));
    if (!copy) return;
    (void)lstrcpynW(copy, name, kStampNameChars);
    sheet->stampKeptName = copy;
}

// The face the settings name is one of the listed faces.
bool faceListed(const CtlEvent* event, LPCWSTR face) {
    const OptionItemList* list = OptionListCache_Find(event, stamp_id::kFace);
    if (!list || list->count <= 0 || !list->items) return false;
    for (INT32 i = 0; i < list->count; ++i)
        if (list->items[i].text && lstrcmpW(list->items[i].text, face) == 0) return true;
    return false;
}

// The IDs font set 1 reports written, appended to the event's changed IDs.
void writeFaceFont(CtlEvent* event) {
    WORD* ids = nullptr;
    INT32 count = 0;
    (void)FontSetting_WriteLogFont(event, &ids, &count, event->devmode, event->printerSettings, kFontSetStamp);
    if (ids && count > 0) (void)CtlEvent_AppendIds(event, ids, count);
    Mem_Free(ids);
}

// The placeholder that heads the page's table (the image dialog's table also ends with one).
bool headsTable(const CtlEvent* event, const CtlItem* item) {
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!PageTable_GetPageItems(event->dialog, event->pageIndex, &items, &count) || count <= 0) return true;
    return item == &items[0];
}

// A stamp that cannot be written is told and keeps the dialog open, so that nothing typed is lost.
bool storeStamp(const CtlEvent* event, SheetState* sheet) {
    StampRecord record{};
    if (StampRecord_FromSettings(event->dialog, event->description, event->devmode, event->printerSettings,
                                 &record) == 1 &&
        Stamp_Write(sheet->printer, &record, event->description) == kStampOk)
        return true;
    (void)tell(event->dialog, MB_OK | MB_ICONWARNING, kStrNotStored, record.name);
    return false;
}

// The edited stamp keeps the name it had when its dialog opened.
bool keepsInitialName(const CtlEvent* event, LPCWSTR name) {
    if (newPage(event->pageIndex)) return false;
    CtlEvent initial = *event;
    if (!Dlg_GetInitialDevmodePair(event->dialog, &initial.devmode, &initial.printerSettings)) return false;
    WCHAR before[kStampNameChars] = {};
    return readText(&initial, stamp_id::kName, before, kStampNameChars) && lstrcmpW(before, name) == 0;
}

// The OK's answer on the name: 0 accepted (stored or not), 1 objected.
int checkName(CtlEvent* event, SheetState* sheet, LPCWSTR name) {
    HWND dialog = event->dialog;
    const bool image = imagePage(event->pageIndex);
    const int found = Stamp_CheckName(sheet->printer, name, event->description, image ? kFindImage : kFindText);
    switch (found) {
        case kStampOk: return storeStamp(event, sheet) ? 0 : 1;
        case kStampNameExists:
        case kStampNameUsedWithText:
        case kStampNameUsedEmpty:
        case kStampBuiltinNotEditable:
            if (keepsInitialName(event, name)) return storeStamp(event, sheet) ? 0 : 1;
            if (found == kStampNameExists) {
                if (tell(dialog, MB_OKCANCEL | MB_ICONWARNING, kStrReplace, name) != IDOK) return 1;
                return storeStamp(event, sheet) ? 0 : 1;
            }
            (void)tell(dialog, MB_OK | MB_ICONWARNING, found == kStampNameUsedEmpty ? kStrImageNamed : kStrOtherKind,
                       name);
            return 1;
        case kStampListFull:
            (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kStrListFull, nullptr);
            return 1;
        default: return 0;
    }
}

// The edits: a name of 32 characters and a text of 64, both kept as typed and never blank; the
constexpr EditDescriptor kNameDescriptor{kEditKeptText | kEditNoBlank, 32, nullptr, nullptr, 0, nullptr};
constexpr EditDescriptor kTextDescriptor{kEditKeptText | kEditNoBlank, 64, nullptr, nullptr, 0, nullptr};
// angle a signed number of 3 digits, the scale an unsigned one of 5, both shown in whole degrees
// and percent through the unit scale (the settings hold tenths).
constexpr NumberFormat kTenthsShownWhole{0, 1};
constexpr EditDescriptor kAngleDescriptor{kEditNumber | kEditSignAccepted, 3, nullptr, &kTenthsShownWhole, 0, nullptr};
constexpr EditDescriptor kScaleDescriptor{kEditNumber | kEditSignRefused, 5, nullptr, &kTenthsShownWhole, 0, nullptr};
// The font size: a number of 3 digits typed into the size list's field, never blank.
EditDescriptor gSizeDescriptor{kEditNumber | kEditNoBlank, 3, nullptr, nullptr, 0, nullptr};

constexpr INT32 kFrameButtons[] = {1398, 1373, 1392};
constexpr INT32 kPositionButtons[] = {1437, 1438, 1439, 1440, 1441, 1442, 1443, 1444, 1445};

const SubPage kNewTextPage[] = {{kStampTextDialog, StampDlg18_Proc, kStampPageNewText}};
const SubPage kEditTextPage[] = {{kStampTextDialog, StampDlg19_Proc, kStampPageEditText}};
const SubPage kNewImagePage[] = {{kStampImageDialog, StampDlg50_Proc, kStampPageNewImage}};
const SubPage kEditImagePage[] = {{kStampImageDialog, StampDlg51_Proc, kStampPageEditImage}};
constexpr INT32 kTitleNewText = 423, kTitleEditText = 424;
const SubDialogDesc kNewTextDesc{kNewTextPage, 1, kStampTextDialog, kTitleNewText, 0, 0, 0};
const SubDialogDesc kEditTextDesc{kEditTextPage, 1, kStampTextDialog, kTitleEditText, 0, 0, 0};
const SubDialogDesc kNewImageDesc{kNewImagePage, 1, kStampImageDialog, kNoControl, 0, 0, 0};
const SubDialogDesc kEditImageDesc{kEditImagePage, 1, kStampImageDialog, kNoControl, 0, 0, 0};

}  // namespace

const EditItemExtra kStampNameEdit{&kNameDescriptor};
const RadioGroupDesc kStampFrameGroup{DWORD(std::size(kFrameButtons)), kFrameButtons};
const RadioGroupDesc kStampPositionGroup{DWORD(std::size(kPositionButtons)), kPositionButtons};
const ListDescriptor kStampChoiceList{.mode = kListModeValues};
const ListDescriptor kStampSizeList{.mode = kListModeValues, .flags = kListEditable, .edit = &gSizeDescriptor};
const SliderDesc kStampTenthsSlider{10, 0, 1};
const SpinDesc kStampTenthsSpin{1};
const EditItemExtra kStampTextEditExtra{&kTextDescriptor};
const EditItemExtra kStampAngleEdit{&kAngleDescriptor};
const EditItemExtra kStampScaleEdit{&kScaleDescriptor};
const ButtonAction kStampNewTextAction{kActionSubDialog, &kNewTextDesc};
const ButtonAction kStampEditTextAction{kActionSubDialog, &kEditTextDesc};
const ButtonAction kStampNewImageAction{kActionSubDialog, &kNewImageDesc};
const ButtonAction kStampEditImageAction{kActionSubDialog, &kEditImageDesc};

INT_PTR CALLBACK StampDlg18_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kStampPageNewText, kHostOwnDialog, nullptr, 0);
}
INT_PTR CALLBACK StampDlg19_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kStampPageEditText, kHostOwnDialog, nullptr, 0);
}
INT_PTR CALLBACK StampDlg50_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kStampPageNewImage, kHostOwnDialog, nullptr, 0);
}
INT_PTR CALLBACK StampDlg51_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kStampPageEditImage, kHostOwnDialog, nullptr, 0);
}

void StampDlg_FreeKeptName(SheetState* sheet) {
    if (!sheet) return;
    Mem_Free(sheet->stampKeptName);
    sheet->stampKeptName = nullptr;
}

int StampName_FromText(LPCWSTR text, WCHAR* name) {
    if (!text || !name) return 0;
    WCHAR cut[65] = {};
    (void)lstrcpynW(cut, text, 65);
    if (!Str_TruncateAnsi(kStampNameAnsiMax, cut)) return 0;
    (void)lstrcpynW(name, cut, kStampNameChars);
    return 1;
}

bool Text_IsAllSpaces(LPCWSTR text) {
    for (const WCHAR* c = text; c && *c; ++c)
        if (*c != WCHAR(' ')) return false;
    return true;
}

void StampDlg_Init(CtlEvent* event, HWND window, HINSTANCE resources, SheetState* sheet) {
    if (!event || !window || !sheet || !event->devmode) return;
    const INT32 page = event->pageIndex;
    // The edited text stamp's title is its dialog record's, which a dialog of its own shows only so.
    if (newPage(page) || page == kStampPageEditText) {
        WCHAR title[128] = {};
        const UINT titleId = page == kStampPageNewText ? kStrNewText : page == kStampPageNewImage ? kStrNewImage : kStrEditText;
        if (LoadStringW(resources, titleId, title, 128) > 0) (void)SetWindowTextW(window, title);
    }
    if (newPage(page)) {
        (void)StampRecord_ToSettings(nullptr, window, kStampLoadBuiltin, event->description, event->devmode,
                                     event->printerSettings);
        if (page == kStampPageNewImage) (void)writeText(event, stamp_id::kText, WTEXT(""));
        WCHAR name[kStampNameChars] = {};
        if (readText(event, stamp_id::kName, name, kStampNameChars)) keepName(sheet, name);
    }
    WCHAR face[LF_FACESIZE] = {};
    if (readText(event, stamp_id::kFace, face, LF_FACESIZE) && !faceListed(event, face)) writeFaceFont(event);
}

void StampImageDlg_InitNew(CtlEvent* event, HWND window, HINSTANCE resources, SheetState*) {
    if (!event || !window || !event->devmode || event->pageIndex != kStampPageNewImage) return;
    WCHAR name[kStampNameChars] = {};
    (void)LoadStringW(resources, kStrImageName, name, kStampNameChars);
    (void)SetDlgItemTextW(window, kStampImageName, name);
    (void)writeText(event, stamp_id::kName, name);
    (void)writeText(event, stamp_id::kImagePath, WTEXT(""));
    (void)writeText(event, stamp_id::kText, WTEXT(""));
    // A new image starts in the middle of the page.
    (void)writeNumber(event, stamp_id::kPosition, kImageStartPosition);
}

int StampDlg_OnPageItem(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!sheet || !headsTable(event, item)) return 0;
    const UINT code = notifyCode(message, lParam);
    if (message == WM_INITDIALOG) {
        StampDlg_Init(event, dialog, ResModule_Get(), sheet);
        StampImageDlg_InitNew(event, dialog, ResModule_Get(), sheet);
    } else if (code == UINT(PSN_SETACTIVE)) {
        if (!imagePage(event->pageIndex)) (void)Font_CreateBoldPair(dialog, kStampBoldCheck, kStampItalicCheck);
    } else if (code == UINT(PSN_KILLACTIVE) || code == UINT(PSN_APPLY) || code == UINT(PSN_RESET)) {
        (void)Font_FreeBoldPair(sheet);
    }
    return 0;
}

int StampImageDlg_OnInit(CtlEvent* event, UINT message, WPARAM, LPARAM, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_INITDIALOG && dialog)
        StampImageDlg_InitNew(event, dialog, ResModule_Get(), Dlg_GetSheetState(dialog));
    return 0;
}

int StampText_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (!event || !item) return 0;
    if (message == kMsgRefresh && !listsId(event, stamp_id::kText)) return 0;
    const int result = CtlEditText_Handler(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    // The kind writes the text as it is typed, so the field's leaving is where the name follows it.
    if (message != WM_COMMAND || HIWORD(wParam) != EN_KILLFOCUS || !sheet || !sheet->stampKeptName ||
        !event->devmode)
        return result;
    HWND focus = GetFocus();
    if (focus && focus == GetDlgItem(dialog, kStampTextReset)) return result;
    WCHAR name[kStampNameChars] = {}, text[65] = {}, made[kStampNameChars] = {};
    if (!readText(event, stamp_id::kName, name, kStampNameChars) || lstrcmpW(name, sheet->stampKeptName) != 0 ||
        !readText(event, stamp_id::kText, text, 65) || !StampName_FromText(text, made) || lstrcmpW(made, name) == 0)
        return result;
    // The name follows the text for as long as the user leaves it as the text made it.
    if (writeText(event, stamp_id::kName, made) && appendId(event, stamp_id::kName)) {
        keepName(sheet, made);
        (void)CtlEvent_SetChange(event, 1, event->idList, item);
    }
    return result;
}

int StampFont_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (!event || !item) return 0;
    if (message == kMsgRefresh && !listsId(event, stamp_id::kFace)) return 0;
    const int result = CtlCombo_Handler(event, message, wParam, lParam, item, extra);
    if (event->changeCode && message == WM_COMMAND && event->devmode) writeFaceFont(event);
    return result;
}

int StampColour_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (!event || !item) return 0;
    const ItemKindHandler kind = event->kindHandler ? event->kindHandler : ItemKind_GetHandler(item->kind);
    const int result = kind ? kind(event, message, wParam, lParam, item, extra) : 0;
    if (!event->changeCode || message != WM_COMMAND || !event->devmode) return result;
    UINT64 code = 0, colour = 0;
    if (!CtlEvent_GetValueById(event, kFidColourCode, &code)) return result;
    DWORD rgb = 0;
    if (code == kOwnColourCode) {
        if (!CtlEvent_GetValueById(event, kStampOwnColour, &colour)) return result;
        rgb = DWORD(colour);
    } else if (!ColorCode_ToRgb(int(code), &rgb, -1)) {
        return result;
    }
    if (writeNumber(event, stamp_id::kColour, LONG(rgb))) (void)appendId(event, stamp_id::kColour);
    return result;
}

int StampColourButton_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                             void* extra) {
    if (message != WM_COMMAND) return CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !dialog || !event->devmode) return 0;
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!PageTable_GetPageItems(dialog, event->pageIndex, &items, &count)) return 0;
    const int objected = CtlEvent_CallItemHandlers(event, kMsgValidate, 0, 0, items, count, 0);
    if (event->changeCode) {
        event->changeCode = 0;
        (void)CtlEvent_ApplyPage(event, event->idList);
        (void)CtlEvent_SetChange(event, 0, nullptr, nullptr);
    }
    if (objected != 0) return 0;
    UINT64 own = 0;
    if (!CtlEvent_GetValueById(event, kStampOwnColour, &own)) return 0;
    COLORREF custom[kCustomColours];
    custom[0] = COLORREF(own);
    for (int i = 1; i < kCustomColours; ++i) custom[i] = RGB(255, 255, 255);
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog;
    choose.rgbResult = COLORREF(own);
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    ULONG_PTR cookie = 0;
    if (!ModuleActCtx_Activate(&cookie)) return 0;
    const BOOL chosen = ChooseColorW(&choose);
    ModuleActCtx_Deactivate(cookie);
    if (!chosen) return 0;
    if (writeNumber(event, kStampOwnColour, LONG(choose.rgbResult)) &&
        writeNumber(event, stamp_id::kColour, LONG(choose.rgbResult)) && appendId(event, stamp_id::kColour))
        (void)CtlEvent_SetChange(event, 1, event->idList, item);
    return 0;
}

int StampPosition_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = CtlRadio_Handler(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item) return result;
    if (message == WM_INITDIALOG) {
        // The captions move out of sight: the place shows by the labels beside the buttons.
        // A button without a caption has nothing to move and keeps none.
        for (int id = kStampPositionFirst; id <= kStampPositionLast; ++id) {
            WCHAR caption[kPositionPadding + kPositionCaptionChars + 1] = {};
            if (GetDlgItemTextW(dialog, id, caption + kPositionPadding, kPositionCaptionChars) <= 0) continue;
            for (int i = 0; i < kPositionPadding; ++i) caption[i] = WCHAR(' ');
            (void)SetDlgItemTextW(dialog, id, caption);
        }
        return result;
    }
    const bool activated = notifyCode(message, lParam) == UINT(PSN_SETACTIVE);
    if ((activated || message == kMsgRefresh) && event->permission == 1) {
        WORD state = 0;
        if (CtlItem_ApplyState(dialog, item, &state))
            for (int label : kPositionLabels)
                if (HWND control = GetDlgItem(dialog, label)) (void)CtlWnd_ApplyState(control, state);
    }
    return result;
}

int StampImagePath_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (!event || !item || !event->dialog) return 0;
    HWND edit = GetDlgItem(event->dialog, kImagePathEdit);
    if (!edit) return 0;
    (void)CtlEditText_Handler(event, message, wParam, lParam, item, extra);
    const UINT code = notifyCode(message, lParam);
    const bool ours = message == WM_COMMAND && LOWORD(wParam) == kImagePathEdit;
    WCHAR text[kImagePathChars] = {};
    if (ours && HIWORD(wParam) == EN_CHANGE) {
        // One character more than a path holds, so that a 261st is seen and taken back.
        WCHAR typed[kImagePathChars + 1] = {};
        (void)GetWindowTextW(edit, typed, kImagePathChars + 1);
        if (fitsAnsi(typed)) {
            (void)SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
        } else {
            // The undo's own change comes back here and is kept.
            (void)SendMessageW(edit, EM_UNDO, 0, 0);
            (void)SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
            (void)SendMessageW(edit, EM_SETSEL, kImagePathAnsiMax, kImagePathAnsiMax);
        }
        return 0;
    }
    if (!event->devmode) return 0;
    if (code == UINT(PSN_SETACTIVE) || message == kMsgRefresh) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        if (DrvDmaGetValue(stamp_id::kImagePath, event->devmode, event->printerSettings, &kind, &size, &value) ==
                kDmaOk &&
            kind == kTypeText)
            (void)SetWindowTextW(edit, value ? reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(value)) : WTEXT(""));
        return 0;
    }
    if (code == UINT(PSN_KILLACTIVE) || message == kMsgValidate || (ours && HIWORD(wParam) == EN_KILLFOCUS)) {
        (void)GetWindowTextW(edit, text, kImagePathChars);
        (void)writeText(event, stamp_id::kImagePath, text);
        if (HWND preview = GetDlgItem(event->dialog, kPreviewImage)) {
            (void)InvalidateRect(preview, nullptr, TRUE);
            (void)UpdateWindow(preview);
        }
    }
    return 0;
}

int StampImageBrowse_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                            void* extra) {
    const int routed = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (message != WM_COMMAND || LOWORD(wParam) != kStampImageBrowse || !dialog) return routed;
    if (!event->devmode) {
        (void)MessageBoxW(dialog, WTEXT("Error"), WTEXT("Message"), MB_OK);
        return routed;
    }
    for (;;) {
        WCHAR path[kBrowseChars] = {};
        OPENFILENAMEW open{};
        open.lStructSize = sizeof open;
        open.hwndOwner = dialog;
        open.lpstrFilter = WTEXT("Bitmap File (*.Bmp)\0*.bmp\0");
        open.nFilterIndex = 1;
        open.lpstrFile = path;
        open.nMaxFile = kBrowseChars;
        open.lpstrInitialDir = WTEXT("C:");
        open.lpstrDefExt = WTEXT(".bmp");
        open.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOREADONLYRETURN | OFN_NONETWORKBUTTON;
        ULONG_PTR cookie = 0;
        if (!ModuleActCtx_Activate(&cookie)) break;
        const BOOL chosen = GetOpenFileNameW(&open);
        ModuleActCtx_Deactivate(cookie);
        if (!chosen) break;
        if (fitsAnsi(path)) {
            if (writeText(event, stamp_id::kImagePath, path)) (void)SetDlgItemTextW(dialog, kImagePathEdit, path);
            break;
        }
        WCHAR* text = nullptr;
        if (Res_FormatString(nullptr, &text, 512, kStrPathTooLong, path) && text)
            (void)Res_MessageBox(dialog, kStrPathCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
        Mem_Free(text);
    }
    if (HWND preview = GetDlgItem(dialog, kPreviewImage)) (void)InvalidateRect(preview, nullptr, TRUE);
    return routed;
}

int StampDlg_Validate(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message != kMsgValidate) return CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!event || event->mode != kActionOk || !sheet || !event->devmode) return 0;
    const bool image = imagePage(event->pageIndex);
    WCHAR name[kStampNameChars] = {};
    if (!readText(event, stamp_id::kName, name, kStampNameChars)) return 0;
    int objected = 0;
    // The list keeps stamps by their names: one without a name could never be stored.
    if (Text_IsAllSpaces(name)) {
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kStrNoName, nullptr);
        (void)SetFocus(GetDlgItem(dialog, image ? kStampImageName : kStampTextName));
        return 1;
    }
    if (image) {
        WCHAR path[kImagePathChars] = {};
        (void)readText(event, stamp_id::kImagePath, path, kImagePathChars);
        if (Text_IsAllSpaces(path)) {
            (void)tell(dialog, MB_OK | MB_ICONWARNING, kStrNoPath, name);
            (void)SetFocus(GetDlgItem(dialog, kImagePathEdit));
            return 1;
        }
    }
    objected = checkName(event, sheet, name);
    if (objected) (void)SetFocus(GetDlgItem(dialog, image ? kStampImageName : kStampTextName));
    return objected;
}

int StampDlg_Reset(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message != WM_COMMAND) return CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !dialog || !item || !event->devmode) return 0;
    (void)SetFocus(GetDlgItem(dialog, item->controlId));
    const bool image = imagePage(event->pageIndex);
    WCHAR name[kStampNameChars] = {}, path[kImagePathChars] = {};
    if (!readText(event, stamp_id::kName, name, kStampNameChars)) return 0;
    if (image && !readText(event, stamp_id::kImagePath, path, kImagePathChars)) return 0;
    // The new text stamp's look is the built-in default; another stamp's that of its built-in namesake.
    const LPCWSTR look = event->pageIndex == kStampPageNewText ? nullptr : name;
    if (StampRecord_ToSettings(look, dialog, kStampLoadBuiltin, event->description, event->devmode,
                               event->printerSettings) != 0)
        return 0;
    (void)writeText(event, stamp_id::kName, name);
    (void)StampIds_AppendChanged(event);
    if (image) {
        (void)writeText(event, stamp_id::kText, WTEXT(""));
        (void)writeText(event, stamp_id::kImagePath, path);
    }
    (void)CtlEvent_SetChange(event, 1, event->idList, item);
    return 0;
}
