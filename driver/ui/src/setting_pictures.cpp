// The setting pictures' tables, the own dialogs' procedures and the pair dialog's checks.
#include "setting_pictures.h"

#include "choice_check.h"
#include "constraint_resolve.h"
#include "constraint_rules.h"
#include "ctl_button.h"
#include "ctl_edit.h"
#include "ctl_items.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "option_cache.h"
#include "page_procs.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "ui_settings.h"
#include "ui_units.h"

namespace {

constexpr INT32 kNoPage = -4;
constexpr WORD kPortrait = 1;
constexpr DWORD kCapSecondPictures = 0x80000000;
constexpr int kEntry5Other = 2;

const PictureRow kStaples[] = {{1, 5648}, {2, 5647}};
const PictureRow kStaplesOther[] = {{1, 5649}, {2, 5650}};
const PictureRow kDuplex[] = {{0, 5314}, {1, 5315}, {2, 5316}};
const PictureRow kModes[] = {{264, 5341}, {513, 5342}, {1, 5343},    {8, 5344},    {769, 5345},
                             {257, 5346}, {776, 5347}, {1032, 5348}, {1288, 5349}, {1025, 5343}};
const PictureRow kModesMono[] = {{264, 5400}, {513, 5401}, {1, 5402},    {8, 5403},    {769, 5404},
                                 {257, 5405}, {776, 5406}, {1032, 5407}, {1288, 5408}, {1025, 5402}};
const PictureRow kGloss[] = {{1, 5317}, {2, 5318}, {3, 5399}, {4, 5320}};
const PictureRow kScreens[] = {{0, 5321}, {1, 5322}, {2, 5323}, {3, 5324},
                               {4, 5325}, {6, 5327}, {8, 5329}, {9, 5330}};
const PictureRow kToner[] = {{0, 5334}, {3, 5337}, {4, 5338}, {5, 5339}, {6, 5340}};
const PictureRow kFold[] = {{0, 5393}, {1, 5394}, {2, 5395}, {3, 5396}, {4, 5397}, {5, 5398}};
const PictureRow kJob[] = {{0, 5352}, {1, 5353}, {2, 5354}, {3, 5356}, {4, 5355}, {5, 5357}};
const PictureRow2 kPagesPerSide[] = {{1, 5358, 5646}, {2, 5359, 5360}, {3, 5361, 5362}};
const PictureRow2 kStaple[] = {{0, 5363, 5363},  {1, 5364, 5365},  {2, 5366, 5367},  {3, 5368, 5369},
                               {4, 5370, 5371},  {5, 5372, 5373},  {6, 5374, 5375},  {7, 5376, 5377},
                               {8, 5378, 5379},  {9, 5380, 5380},  {10, 5381, 5381}, {11, 5382, 5382}};
const PictureRow2 kBinding[] = {{0, 5383, 5383}, {1, 5384, 5385}, {2, 5386, 5387},
                                {3, 5388, 5389}, {4, 5390, 5391}, {5, 5392, 5392}};

template <class Row, size_t n>
constexpr int rowsOf(const Row (&)[n]) {
    return int(n);
}

// The item's selected entry's value as a 16-bit number, with its setting.
bool selectedValue(HWND dialog, INT32 controlId, WORD* value, WORD* id) {
    INT32 page = kNoPage;
    (void)SendMessageW(dialog, kMsgPageQuery, 0, LPARAM(&page));
    if (page == kNoPage) return false;
    const CtlItem* item = PageTable_FindItem(dialog, page, controlId);
    CtlValue* entry = item ? CtlItem_GetSelectedEntry(dialog, item) : nullptr;
    WORD type = 0;
    DWORD size = 0;
    void* data = nullptr;
    if (!entry || !CtlValue_Get(entry, id, &type, &size, &data) || !data) return false;
    *value = WORD(Value_ReadShort(data, type));
    return true;
}

bool portrait(HWND dialog) {
    UiSession* session = Dlg_GetUserData(dialog);
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    return session &&
           DrvDmaGetValue(kFidOrientation, session->working.devmode, session->working.printerSettings, &kind, &size,
                          &v) == 0 &&
           v == kPortrait;
}

}  // namespace

INT32 Picture_ValueToBitmap(HWND dialog, const PictureRow* table, int rows, INT32 controlId) {
    WORD value = 0, id = 0;
    if (!table || !selectedValue(dialog, controlId, &value, &id)) return kNoPicture;
    for (int i = 0; i < rows; ++i)
        if (table[i].value == value) return table[i].bitmap;
    return kNoPicture;
}

INT32 Picture_ValueToBitmap2(HWND dialog, const PictureRow2* table, int rows, INT32 controlId) {
    WORD value = 0, id = 0;
    if (!table || !selectedValue(dialog, controlId, &value, &id)) return kNoPicture;
    const bool first = portrait(dialog);
    for (int i = 0; i < rows; ++i)
        if (table[i].value == value) return first ? table[i].portrait : table[i].other;
    return kNoPicture;
}

INT32 Picture_BitmapForItem(HWND dialog, INT32 controlId) {
    SheetState* state = Dlg_GetSheetState(dialog);
    switch (controlId) {
        case 3465:
            return state && SheetState_TestCapability(state, kCapSecondPictures)
                       ? Picture_ValueToBitmap(dialog, kStaples, rowsOf(kStaples), controlId)
                       : Picture_ValueToBitmap(dialog, kStaplesOther, rowsOf(kStaplesOther), controlId);
        case 3849:
        case 2232: return Picture_ValueToBitmap(dialog, kDuplex, rowsOf(kDuplex), controlId);
        case 2233:
            // The quality page of a device without colour has the second set.
            return state && state->description && Ui_GetEntry5Kind(state->description) == kEntry5Other
                       ? Picture_ValueToBitmap(dialog, kModesMono, rowsOf(kModesMono), controlId)
                       : Picture_ValueToBitmap(dialog, kModes, rowsOf(kModes), controlId);
        case 2234: return Picture_ValueToBitmap(dialog, kGloss, rowsOf(kGloss), controlId);
        case 2235: {
            WORD value = 0, id = 0;
            if (!selectedValue(dialog, controlId, &value, &id) || id != kFidScreenSwitch) return kNoPicture;
            return Picture_ValueToBitmap(dialog, kScreens, rowsOf(kScreens), controlId);
        }
        case 2236: return Picture_ValueToBitmap(dialog, kToner, rowsOf(kToner), controlId);
        case 3772: return Picture_ValueToBitmap(dialog, kFold, rowsOf(kFold), controlId);
        case 3836: return Picture_ValueToBitmap(dialog, kJob, rowsOf(kJob), controlId);
        case 3838: return Picture_ValueToBitmap2(dialog, kPagesPerSide, rowsOf(kPagesPerSide), controlId);
        case 3850: return Picture_ValueToBitmap2(dialog, kStaple, rowsOf(kStaple), controlId);
        case 3851: return Picture_ValueToBitmap2(dialog, kBinding, rowsOf(kBinding), controlId);
        default: return kNoPicture;
    }
}

int Picture_LoadForSetting(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                           HPALETTE* palette) {
    const INT32 bitmap = Picture_BitmapForItem(dialog, controlId);
    if (bitmap == kNoPicture) return kPicFailed;
    return Bitmap_LoadForControl(resources, dialog, controlId, UINT(bitmap), bitmaps, palette);
}

const PictureSpec kPictureSetting{Picture_LoadForSetting, 0, nullptr, 0, 0, kPicBackFace, 0};

INT_PTR CALLBACK DlgProc_Page35(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 35, kHostOwnDialog, nullptr, 0);
}
INT_PTR CALLBACK DlgProc_Page36(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 36, kHostOwnDialog, nullptr, 0);
}
INT_PTR CALLBACK DlgProc_Page53(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 53, kHostOwnDialog, nullptr, 0);
}
INT_PTR CALLBACK DlgProc_Page54(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 54, kHostOwnDialog, nullptr, 0);
}
INT_PTR CALLBACK DlgProc_Page55(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, 55, kHostOwnDialog, nullptr, 0);
}

// --- the pair of lengths (dialog 3790) ---

namespace {

constexpr INT32 kFirstEdit = 3791, kSecondEdit = 3792;
constexpr INT32 kPairPage = 55;
constexpr int kStrCaption = 265, kStrValueWarning = 379, kStrRangeWarning = 377;
constexpr DWORD kUnitInches = 1;
constexpr WORD kResolvedByHandling = 4;

// One warning of the check at a time, in every dialog of the process.
bool g_pairWarningOpen = false;

const EditDescriptor* editOf(const CtlItem* item) {
    const auto* extra = item ? static_cast<const EditItemExtra*>(item->extra) : nullptr;
    return extra ? extra->edit : nullptr;
}

// The number an edit shows, as typed: 0 read, -2 refused, -1 failure.
int shownNumber(CtlEvent* event, const CtlItem* item, LONG* number) {
    const EditDescriptor* shared = editOf(item);
    if (!shared) return -1;
    EditDescriptor d = *shared;
    NumberFormat format = shared->format ? *shared->format : NumberFormat{};
    if (shared->format) d.format = &format;
    EditValue value{};
    const int read = CtlEdit_ReadNumber(event, item, &value, nullptr, &d, 0);
    Mem_Free(value.text);
    *number = value.number;
    return read;
}

}  // namespace

int PairDlg_CheckEdit(CtlEvent* event, UINT, const CtlItem* item, const EditDescriptor*, const void* value, void*) {
    if (g_pairWarningOpen) return 2;
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !value || (item->controlId != kFirstEdit && item->controlId != kSecondEdit)) return -1;
    const INT32 partnerId = item->controlId == kFirstEdit ? kSecondEdit : kFirstEdit;
    const CtlItem* partner = PageTable_FindItem(dialog, kPairPage, partnerId);
    LONG edited = 0, other = 0;
    const int readEdited = shownNumber(event, item, &edited);
    const int readOther = partner ? shownNumber(event, partner, &other) : -1;
    if (readEdited == -1 || readOther == -1) return -1;
    if (readEdited == -2 || readOther == -2) return 1;
    // The edit kind hands the value it will write; a display that is the stored value's own keeps
    // the stored device value rather than a rounded conversion of it.
    LONG* device = static_cast<LONG*>(const_cast<void*>(value));
    SheetState* state = Dlg_GetSheetState(dialog);
    const bool inches = state && state->unit == kUnitInches;
    if (inches) {
        LONG low = 0, high = 0;
        const bool limited = CtlItem_GetEditLimits(event, item, &low, &high) == 1;
        CtlValue* current = CtlItem_GetSelectedEntry(dialog, item);
        const LONG stored = current ? LONG(DWORD(current->value)) : 0;
        const KeptEditText* kept = CtlText_Find(dialog, item->controlId);
        if (kept && kept->busy) {
            // The up-down steps in inches: its lowest step is the lower limit as inches show it.
            if (limited && *device == low) *device = Units_InchHundredthsToMmTenths(Units_MmTenthsToInchHundredths(low));
        } else if (limited && edited >= Units_MmTenthsToInchHundredths(low) &&
                   edited <= Units_MmTenthsToInchHundredths(high) && (*device < low || *device > high))
            *device = *device < low ? low : high;
        else if (current && edited == Units_MmTenthsToInchHundredths(stored))
            *device = stored;
    }
    const LONG first = item->controlId == kFirstEdit ? edited : other;
    const LONG second = item->controlId == kFirstEdit ? other : edited;
    if (first > second) {
        g_pairWarningOpen = true;
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING,
                             item->controlId == kFirstEdit ? kStrValueWarning : kStrRangeWarning, nullptr);
        g_pairWarningOpen = false;
        return 2;
    }
    // The pair's store in the paper margins comes with the margins' own dialog code; until then
    // the accepted value is only the edit's.
    return 1;
}

int PairDlg_OnOk(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message != WM_COMMAND || !dialog) return 0;
    INT32 count = 0;
    const CtlItem* items = nullptr;
    if (!PageTable_GetPageItems(dialog, kPairPage, &items, &count)) return 1;
    if (CtlEvent_CallItemHandlers(event, kMsgValidate, 0, 0, items, count, 0) != 0) return 1;
    // The items hold what they wrote, so that the closing steps find nothing left to write.
    if (!CtlItems_LoadValues(event, items, count)) return 1;
    SheetState* state = Dlg_GetSheetState(dialog);
    WORD type = 0;
    INT32 size = 0;
    UINT64 paper = 0;
    if (!state || DrvDmaGetValue(kFidPaperSize, event->devmode, event->printerSettings, &type, &size, &paper) != 0)
        return 1;
    ConflictText record{};
    bool closes = false;
    if (Constraint_Resolve(0, state->printer, event->description, event->devmode, event->printerSettings, nullptr,
                           kFidPaperSize, type, &paper, &record, nullptr, 0) == 0) {
        if (record.kind == 0) {
            closes = true;
        } else {
            WORD* changed = nullptr;
            closes = Setting_CheckChoice(dialog, state->printer, 1, event->description, event->devmode,
                                         event->printerSettings, kFidPaperSize, type, &paper, &changed,
                                         &record) == kResolvedByHandling;
            Mem_Free(changed);
        }
    }
    (void)ConflictText_Free(&record);
    return closes ? CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra) : 1;
}
