#include "user_papers.h"

#include <commctrl.h>
#include <winspool.h>

#include <cstring>
#include <cwchar>

#include "ctl_label.h"
#include "ctl_walk.h"
#include "ddd_access.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "devmode_upgrade.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvservices.h"
#include "module_paths.h"
#include "paper_notices.h"
#include "printer_info.h"
#include "printer_store.h"
#include "res_strings.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_checks.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr INT32 kLabelBytes = 30;
constexpr WORD kDefaultWidth = 2100, kDefaultHeight = 2970;
constexpr WORD kCustomPaper = 256;
constexpr WORD kUnitMm = 0, kUnitInches = 1;
constexpr int kStrCaption = 265, kStrRangeWarning = 700, kStrMarginRefusal = 728, kStrWidthLabel = 372,
              kStrHeightLabel = 373, kStrLabelLabel = 374, kStrCharWarning = 425, kStrMmLine = 9254,
              kStrInchLine = 9255, kStrWidthFormat = 9214, kStrHeightFormat = 9213, kStrRangeJoin = 466,
              kStrSizesNotStored = 9368, kStrLabelsNotStored = 9369;
constexpr int kRangeWidth = 1275, kRangeHeight = 1276;
constexpr INT32 kUnitNames[] = {1278, 1279, 0};  // ended by 0
constexpr int kTabStops[] = {70, 120};
constexpr int kEditChars = 20, kTextChars = 64;
// The characters a label may hold: printable single-byte ones and the double-byte classes.
constexpr UINT kLabelSingle[] = {9226, 0}, kLabelDouble[] = {9222, 0};
constexpr int kRowInitDialog = 1, kRowCommand = 0, kRowDestroy = 20;

UserPaperEntry*& listOf(SheetState* sheet) { return sheet->userPapers; }

bool roundsToTenths(HWND dialog) {
    DWORD prefs[2] = {};
    SheetState* sheet = Dlg_GetSheetState(dialog);
    return sheet && SheetState_GetUnitPrefs(sheet, prefs) && prefs[1];
}

LONG toDisplay(LONG tenthsOfMm, WORD unit) {
    return unit == kUnitInches ? Units_MmTenthsToInchHundredths(tenthsOfMm) : tenthsOfMm;
}

LONG clamp(LONG v, LONG low, LONG high) { return v < low ? low : v > high ? high : v; }

int selectedIndex(HWND dialog) {
    const LRESULT i = SendDlgItemMessageW(dialog, kPaperList, LB_GETCURSEL, 0, 0);
    return i == LB_ERR ? 0 : int(i);
}

UserPaperEntry* firstOf(HWND dialog) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    return sheet ? sheet->userPapers : nullptr;
}

// The list again with the selection and the top line kept.
void refill(HWND dialog, UserPaperEntry* first) {
    const int selected = selectedIndex(dialog);
    PaperList_Fill(dialog, first);
    (void)SendDlgItemMessageW(dialog, kPaperList, LB_SETCURSEL, WPARAM(selected), 0);
}

void readText(HWND dialog, int control, WCHAR* text, int chars) {
    text[0] = 0;
    (void)GetDlgItemTextW(dialog, control, text, chars);
}

void focusEdit(HWND dialog, int control) { (void)SetFocus(GetDlgItem(dialog, control)); }

// A refusal of apply or step, as the user sees it.
void reportRefusal(HWND dialog, UserPaperEntry* first, int code, int height) {
    HINSTANCE resources = ResModule_Get();
    first->messagePending = 1;
    switch (code) {
        case kPaperOutside: PaperSize_WarnRange(dialog, resources, first, height); break;
        case kPaperWiderThanHigh: (void)Msg_WarnValue(dialog, resources); break;
        case kPaperLowerThanWide: (void)Msg_WarnRange(dialog, resources); break;
        case kPaperMarginsRefuse:
            (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kStrMarginRefusal, nullptr);
            break;
        default: break;
    }
}

void showStored(HWND dialog, UserPaperEntry* first, int index, int height) {
    if (height)
        PaperSize_ShowHeight(dialog, first, index);
    else
        PaperSize_ShowWidth(dialog, first, index);
    focusEdit(dialog, height ? kPaperHeight : kPaperWidth);
}

// Apply of width (height 0) or height: the typed value checked and stored.
int applySide(CtlEvent* event, UserPaperEntry* first, int index, int height) {
    HWND dialog = CtlEvent_GetDialog(event);
    UserPaperEntry* entry = PaperList_At(first, index);
    if (!dialog || !entry) return kPaperOutside;
    WCHAR text[kEditChars + 1] = {};
    readText(dialog, height ? kPaperHeight : kPaperWidth, text, kEditChars + 1);
    LONG minW = 0, maxW = 0, minH = 0, maxH = 0;
    PaperSize_Limits(dialog, first, &minW, &maxW, &minH, &maxH);
    const LONG typed = PaperSize_Parse(text, first->unit);
    const LONG low = height ? minH : minW, high = height ? maxH : maxW;
    if (typed < 0 || typed < low || typed > high) return kPaperOutside;
    LONG value = typed;
    if (first->unit == kUnitInches)
        value = clamp(Units_InchHundredthsToMmTenths(typed), height ? first->minHeight : first->minWidth,
                      height ? first->maxHeight : first->maxWidth);
    // A size is never wider than high.
    if (height) {
        if (entry->width >= first->minWidth && entry->width <= first->maxWidth && value < entry->width)
            return kPaperLowerThanWide;
    } else if (entry->height >= first->minHeight && entry->height <= first->maxHeight && entry->height < value) {
        return kPaperWiderThanHigh;
    }
    if (PaperMargin_SetFromControl(event, nullptr, entry->paper, height, value, 1) != 1) return kPaperMarginsRefuse;
    (height ? entry->height : entry->width) = WORD(value);
    return kPaperStored;
}

// One unit of the last decimal up or down from what the edit shows.
int stepSide(CtlEvent* event, HWND dialog, UserPaperEntry* first, int index, bool down, int height) {
    UserPaperEntry* entry = PaperList_At(first, index);
    if (!entry) return kPaperOutside;
    const WORD unit = first->unit;
    WCHAR text[kEditChars + 1] = {};
    readText(dialog, height ? kPaperHeight : kPaperWidth, text, kEditChars + 1);
    LONG shown = PaperSize_Parse(text, unit);
    if (shown < 0) shown = toDisplay(height ? entry->height : entry->width, unit);
    shown += down ? -1 : 1;
    LONG minW = 0, maxW = 0, minH = 0, maxH = 0;
    PaperSize_Limits(dialog, first, &minW, &maxW, &minH, &maxH);
    LONG value = unit == kUnitInches ? Units_InchHundredthsToMmTenths(shown) : shown;
    if (PaperMargin_SetFromControl(event, nullptr, entry->paper, height, value, 1) != 1) return kPaperMarginsRefuse;
    const bool widthInRange = entry->width >= first->minWidth && entry->width <= first->maxWidth;
    const bool heightInRange = entry->height >= first->minHeight && entry->height <= first->maxHeight;
    if (height) {
        value = clamp(value, first->minHeight, first->maxHeight);
        if (widthInRange && value < entry->width) return kPaperLowerThanWide;
        entry->height = WORD(value);
        PaperSize_ShowHeight(dialog, first, index);
    } else {
        // Past the widest the width stops at the height where that is narrower.
        if (value > first->maxWidth)
            value = heightInRange && entry->height < first->maxWidth ? entry->height : first->maxWidth;
        value = clamp(value, first->minWidth, first->maxWidth);
        if (heightInRange && entry->height < value) return kPaperWiderThanHigh;
        entry->width = WORD(value);
        PaperSize_ShowWidth(dialog, first, index);
    }
    return kPaperStored;
}

bool writeWord(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, WORD value) {
    return DrvDmaSetValue(id, devmode, settings, 3, 2, &value) == 0;
}

bool writeLabel(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, const WCHAR* label) {
    WCHAR bytes[kLabelBytes / 2] = {};
    lstrcpynW(bytes, label, kLabelBytes / 2);
    const WCHAR* p = bytes;
    return DrvDmaSetValue(id, devmode, settings, 6, kLabelBytes, &p) == 0;
}

// The stored settings block with each entry's values written into it and the session's: sizes
// or labels. A failed write stores nothing; the session takes the values only once the printer
// holds them, so that a refused store leaves the session as the printer is.
template <class Write>
int saveAll(SheetState* sheet, DrvDevmode* devmode, PrinterDataBlock* printerSettings, Write write) {
    auto* stored = static_cast<PrinterDataBlock*>(Mem_Alloc(sizeof(PrinterDataBlock)));
    if (!stored) return 0;
    bool fine = PrinterData_GetUpgraded(sheet->printer, stored, sheet->description) == 1;
    int index = 0;
    for (UserPaperEntry* e = sheet->userPapers; fine && e; e = e->next, ++index) fine = write(devmode, stored, index, e);
    fine = fine && Printer_UpdateSettings(sheet->printer, stored, sheet->description, 1) == 1;
    index = 0;
    for (UserPaperEntry* e = sheet->userPapers; fine && e; e = e->next, ++index)
        fine = write(devmode, printerSettings, index, e);
    Mem_Free(stored);
    return fine ? 1 : 0;
}

}  // namespace

UserPaperEntry* PaperList_At(UserPaperEntry* first, int index) {
    UserPaperEntry* e = first;
    for (int i = 0; e && i < index; ++i) e = e->next;
    return index >= 0 ? e : nullptr;
}

int PaperList_Load(SheetState* sheet, DrvDevmode* devmode, PrinterDataBlock* printerSettings) {
    if (!sheet || !sheet->description) return 0;
    // The papers with a size range of their own, in the description's order.
    WORD codes[kUserPaperCount] = {};
    int found = 0;
    LONG minW = 0, minH = 0, maxW = 0, maxH = 0;
    DddHandle* d = sheet->description;
    const WORD records = Ddd_GetCount(d->main, kDddKindPaper);
    for (WORD n = 1; n <= records; ++n) {
        DddValue* record = nullptr;
        if (Ddd_GetRecordById(0, d->main, d->secondary, kDddKindPaper, n, &record) || !record) break;
        WORD lowW = 0, lowH = 0, highW = 0, highH = 0;
        const bool ranged = DddValue_GetType10ListA(record, &lowW, &lowH) == 0 &&
                            DddValue_GetType10ListB(record, &highW, &highH) == 0 && lowW != highW && lowH != highH;
        const WORD code = record->id;
        (void)DddValue_Free(&record, -1);
        if (!ranged || code == kCustomPaper) continue;
        if (found < kUserPaperCount) codes[found++] = code;
        minW = lowW, minH = lowH, maxW = highW, maxH = highH;
    }
    UserPaperEntry*& first = listOf(sheet);
    if (!first) {
        first = static_cast<UserPaperEntry*>(Mem_Alloc(sizeof(UserPaperEntry)));
        if (!first) return 0;
        std::memset(first, 0, sizeof *first);
    }
    first->lastWidthSpin = first->lastHeightSpin = 0;
    first->messagePending = 0;
    DWORD system = 0;
    (void)SheetState_GetMeasureSystem(sheet, &system);
    first->unit = WORD(system);
    first->sizesWritable = Reg_CanWriteLocalMachine() ? 1 : 0;
    first->minWidth = minW, first->minHeight = minH, first->maxWidth = maxW, first->maxHeight = maxH;
    UserPaperEntry* e = first;
    for (int i = 0; i < kUserPaperCount; ++i) {
        if (i > 0) {
            if (!e->next) {
                e->next = static_cast<UserPaperEntry*>(Mem_Alloc(sizeof(UserPaperEntry)));
                if (!e->next) {
                    PaperList_Free(sheet);
                    return 0;
                }
                std::memset(e->next, 0, sizeof(UserPaperEntry));
            }
            e = e->next;
        }
        e->paper = codes[i];
        if (ResString_CustomPaperName(WORD(i), e->formName) != 1) {
            PaperList_Free(sheet);
            return 0;
        }
        e->width = kDefaultWidth, e->height = kDefaultHeight;
        DWORD needed = 0;
        (void)GetFormW(sheet->printer, e->formName, 1, nullptr, 0, &needed);
        if (needed >= sizeof(FORM_INFO_1W)) {
            auto* form = static_cast<FORM_INFO_1W*>(Mem_Alloc(needed));
            if (form && GetFormW(sheet->printer, e->formName, 1, reinterpret_cast<BYTE*>(form), needed, &needed)) {
                e->width = WORD(form->Size.cx / 100);
                e->height = WORD(form->Size.cy / 100);
            }
            Mem_Free(form);
        }
        WORD kind = 0;
        INT32 size = 0;
        const WCHAR* label = nullptr;
        if (DrvDmaGetValue(WORD(kFidUserPaperName + i), devmode, printerSettings, &kind, &size, &label) != 0) {
            PaperList_Free(sheet);
            return 0;
        }
        lstrcpynW(e->label, label ? label : WTEXT(""), kPaperLabelChars + 1);
    }
    return 1;
}

void PaperList_Reset(SheetState* sheet, UserPaperEntry* first) {
    if (!first) return;
    first->lastWidthSpin = first->lastHeightSpin = 0;
    first->messagePending = 0;
    DWORD system = 0;
    if (sheet) (void)SheetState_GetMeasureSystem(sheet, &system);
    first->unit = WORD(system);
    for (UserPaperEntry* e = first; e; e = e->next) {
        if (first->sizesWritable) e->width = kDefaultWidth, e->height = kDefaultHeight;
        lstrcpynW(e->label, e->formName, kPaperLabelChars + 1);
    }
}

void PaperList_Free(SheetState* sheet) {
    if (!sheet) return;
    for (UserPaperEntry* e = sheet->userPapers; e;) {
        UserPaperEntry* next = e->next;
        Mem_Free(e);
        e = next;
    }
    sheet->userPapers = nullptr;
}

void PaperList_Fill(HWND dialog, UserPaperEntry* first) {
    if (!dialog || !first) return;
    const LRESULT top = SendDlgItemMessageW(dialog, kPaperList, LB_GETTOPINDEX, 0, 0);
    (void)SendDlgItemMessageW(dialog, kPaperList, LB_RESETCONTENT, 0, 0);
    (void)SendDlgItemMessageW(dialog, kPaperList, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kTabStops));
    const bool tenths = roundsToTenths(dialog);
    WCHAR format[kTextChars] = {};
    (void)LoadStringW(ResModule_Get(), first->unit == kUnitInches ? kStrInchLine : kStrMmLine, format, kTextChars);
    for (UserPaperEntry* e = first; e; e = e->next) {
        WCHAR w[16] = {}, h[16] = {}, size[kTextChars] = {}, line[2 * kTextChars] = {};
        if (first->unit == kUnitInches) {
            const LONG wi = Units_MmTenthsToInchHundredths(e->width), hi = Units_MmTenthsToInchHundredths(e->height);
            if (tenths) {
                wsprintfW(w, WTEXT("%2d.%d"), int(wi / 100), int((wi % 100 + 5) / 10 % 10));
                wsprintfW(h, WTEXT("%2d.%d"), int(hi / 100), int((hi % 100 + 5) / 10 % 10));
            } else {
                wsprintfW(w, WTEXT("%2d.%02d"), int(wi / 100), int(wi % 100));
                wsprintfW(h, WTEXT("%2d.%02d"), int(hi / 100), int(hi % 100));
            }
        } else {
            wsprintfW(w, WTEXT("%3d"), int(e->width / 10));
            wsprintfW(h, e->height >= 1000 ? WTEXT("%3d") : WTEXT("%2d"), int(e->height / 10));
        }
        wsprintfW(size, format, w, h);
        wsprintfW(line, WTEXT("%s\t%s\t%s"), e->formName, size, e->label);
        (void)SendDlgItemMessageW(dialog, kPaperList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    if (top != LB_ERR) (void)SendDlgItemMessageW(dialog, kPaperList, LB_SETTOPINDEX, WPARAM(top), 0);
}

LONG PaperSize_Parse(LPCWSTR text, WORD unit) {
    if (!text || !*text) return -1;
    const int most = unit == kUnitInches ? 2 : 1;
    LONG whole = 0;
    const WCHAR* p = text;
    bool digits = false;
    for (; *p >= WTEXT('0') && *p <= WTEXT('9'); ++p) {
        whole = whole * 10 + (*p - WTEXT('0'));
        digits = true;
        if (whole > 100000) return -1;
    }
    int decimals = 0;
    LONG fraction = 0;
    if (*p == WTEXT('.')) {
        for (++p; *p >= WTEXT('0') && *p <= WTEXT('9'); ++p) {
            if (++decimals > most) return -1;
            fraction = fraction * 10 + (*p - WTEXT('0'));
        }
    }
    if (*p || !digits) return -1;
    for (; decimals < most; ++decimals) fraction *= 10;
    return whole * (unit == kUnitInches ? 100 : 10) + fraction;
}

void PaperSize_Format(LONG value, WCHAR* text, WORD unit) {
    if (!text) return;
    if (unit == kUnitInches)
        wsprintfW(text, WTEXT("%d.%02d"), int(value / 100), int(value % 100));
    else
        wsprintfW(text, WTEXT("%d.%d"), int(value / 10), int(value % 10));
}

void PaperSize_Limits(HWND dialog, const UserPaperEntry* first, LONG* minWidth, LONG* maxWidth, LONG* minHeight,
                      LONG* maxHeight) {
    LONG v[4] = {first->minWidth, first->maxWidth, first->minHeight, first->maxHeight};
    if (first->unit == kUnitInches) {
        const bool tenths = roundsToTenths(dialog);
        for (LONG& x : v) {
            x = Units_MmTenthsToInchHundredths(x);
            if (tenths) x = (x + 5) / 10 * 10;
        }
    }
    *minWidth = v[0], *maxWidth = v[1], *minHeight = v[2], *maxHeight = v[3];
}

int PaperSize_ApplyWidth(CtlEvent* event, UserPaperEntry* first, int index) { return applySide(event, first, index, 0); }
int PaperSize_ApplyHeight(CtlEvent* event, UserPaperEntry* first, int index) { return applySide(event, first, index, 1); }
int PaperSize_StepWidth(CtlEvent* event, HWND dialog, UserPaperEntry* first, int index, bool down) {
    return stepSide(event, dialog, first, index, down, 0);
}
int PaperSize_StepHeight(CtlEvent* event, HWND dialog, UserPaperEntry* first, int index, bool down) {
    return stepSide(event, dialog, first, index, down, 1);
}

void PaperSize_WarnRange(HWND dialog, HINSTANCE instance, const UserPaperEntry* first, int height) {
    LONG minW = 0, maxW = 0, minH = 0, maxH = 0;
    PaperSize_Limits(dialog, first, &minW, &maxW, &minH, &maxH);
    WCHAR label[kTextChars] = {}, low[16] = {}, high[16] = {};
    (void)LoadStringW(instance, height ? kStrHeightLabel : kStrWidthLabel, label, kTextChars);
    PaperSize_Format(height ? minH : minW, low, first->unit);
    PaperSize_Format(height ? maxH : maxW, high, first->unit);
    WCHAR* text = nullptr;
    if (Res_FormatString(instance, &text, 256, kStrRangeWarning, label, low, high) == 1 && text)
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
    Mem_Free(text);
}

void PaperSize_ShowWidth(HWND dialog, const UserPaperEntry* first, int index) {
    const UserPaperEntry* e = PaperList_At(const_cast<UserPaperEntry*>(first), index);
    if (!e) return;
    LONG minW = 0, maxW = 0, minH = 0, maxH = 0;
    PaperSize_Limits(dialog, first, &minW, &maxW, &minH, &maxH);
    LONG v = toDisplay(e->width, first->unit);
    if (first->unit == kUnitInches) v = clamp(v, minW, maxW);
    WCHAR text[16] = {};
    PaperSize_Format(v, text, first->unit);
    (void)SetDlgItemTextW(dialog, kPaperWidth, text);
}

void PaperSize_ShowHeight(HWND dialog, const UserPaperEntry* first, int index) {
    const UserPaperEntry* e = PaperList_At(const_cast<UserPaperEntry*>(first), index);
    if (!e) return;
    LONG minW = 0, maxW = 0, minH = 0, maxH = 0;
    PaperSize_Limits(dialog, first, &minW, &maxW, &minH, &maxH);
    LONG v = toDisplay(e->height, first->unit);
    if (first->unit == kUnitInches) v = clamp(v, minH, maxH);
    WCHAR text[16] = {};
    PaperSize_Format(v, text, first->unit);
    (void)SetDlgItemTextW(dialog, kPaperHeight, text);
}

void PaperLabel_Show(HWND dialog, const UserPaperEntry* first, int index) {
    const UserPaperEntry* e = PaperList_At(const_cast<UserPaperEntry*>(first), index);
    if (!e) return;
    const bool empty = e->label[0] == 0;
    (void)CheckDlgButton(dialog, kPaperHasLabel, empty ? BST_UNCHECKED : BST_CHECKED);
    (void)SetDlgItemTextW(dialog, kPaperLabel, e->label);
    const BOOL editable = !empty && Token_IsAdmin() ? TRUE : FALSE;
    (void)EnableWindow(GetDlgItem(dialog, kPaperLabelName), editable);
    (void)EnableWindow(GetDlgItem(dialog, kPaperLabel), editable);
}

int PaperLabel_Store(HWND dialog, UserPaperEntry* first, int index) {
    UserPaperEntry* e = PaperList_At(first, index);
    if (!e) return 0;
    WCHAR text[33] = {};
    if (IsWindowEnabled(GetDlgItem(dialog, kPaperLabel))) readText(dialog, kPaperLabel, text, 33);
    if (text[0]) {
        const WORD bytes = Str_AnsiLength(text);
        if (bytes < 1 || bytes > kPaperLabelChars) return 0;
    }
    lstrcpynW(e->label, text, kPaperLabelChars + 1);
    return 1;
}

int PaperLabel_Check(HWND dialog, UserPaperEntry* first, int index) {
    if (!first) return 0;
    if (first->messagePending) {
        first->messagePending = 0;
        return 1;
    }
    WCHAR text[33] = {};
    readText(dialog, kPaperLabel, text, 33);
    if (Str_ValidateInput(text, kLabelSingle, kLabelDouble, nullptr, nullptr, kInputEmptyAccepted, 0)) {
        (void)SendDlgItemMessageW(dialog, kPaperLabel, EM_EMPTYUNDOBUFFER, 0, 0);
        return 1;
    }
    WCHAR label[kTextChars] = {};
    (void)LoadStringW(ResModule_Get(), kStrLabelLabel, label, kTextChars);
    WCHAR* message = nullptr;
    first->messagePending = 1;
    // Name, lowest, highest, highest and half of it, as every range warning of a text names them.
    WCHAR low[8] = {}, high[8] = {}, half[8] = {};
    wsprintfW(low, WTEXT("%d"), 0);
    wsprintfW(high, WTEXT("%d"), kPaperLabelChars);
    wsprintfW(half, WTEXT("%d"), kPaperLabelChars / 2);
    if (Res_FormatString(ResModule_Get(), &message, 256, kStrCharWarning, label, low, high, high, half) == 1 && message)
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, message);
    Mem_Free(message);
    focusEdit(dialog, kPaperLabel);
    (void)SendDlgItemMessageW(dialog, kPaperLabel, EM_UNDO, 0, 0);
    (void)PaperLabel_Store(dialog, first, index);
    refill(dialog, first);
    return 0;
}

void PaperLabel_EnableByCheck(HWND dialog, UserPaperEntry* first, int index) {
    UserPaperEntry* e = PaperList_At(first, index);
    if (!e) return;
    const bool on = IsDlgButtonChecked(dialog, kPaperHasLabel) == BST_CHECKED;
    (void)EnableWindow(GetDlgItem(dialog, kPaperLabelName), on ? TRUE : FALSE);
    (void)EnableWindow(GetDlgItem(dialog, kPaperLabel), on ? TRUE : FALSE);
    if (!on) e->label[0] = 0;
    (void)SetDlgItemTextW(dialog, kPaperLabel, e->label);
}

void PaperDlg_ShowUnitTexts(HWND dialog, const UserPaperEntry* first) {
    if (!first) return;
    (void)UnitLabel_SetTexts(dialog, first->unit, kUnitNames);
    struct Range {
        int control, label, format;
        LONG low, high;
    } ranges[] = {{kRangeWidth, kStrWidthLabel, kStrWidthFormat, first->minWidth, first->maxWidth},
                  {kRangeHeight, kStrHeightLabel, kStrHeightFormat, first->minHeight, first->maxHeight}};
    for (const Range& r : ranges) {
        WCHAR limits[kTextChars] = {}, text[2 * kTextChars] = {};
        if (CtlRange_FormatLimits(dialog, kFidUserPaperWidth, r.low, r.high, first->unit, limits, kTextChars) &&
            Res_FormatRangeById(ResModule_Get(), text, 2 * kTextChars, r.label, r.format, kStrRangeJoin, limits))
            (void)SetDlgItemTextW(dialog, r.control, text);
    }
}

int PaperList_SaveSizes(HWND, SheetState* sheet, DrvDevmode* devmode, PrinterDataBlock* printerSettings) {
    if (!sheet || !sheet->userPapers) return 0;
    if (!sheet->userPapers->sizesWritable) return 1;
    HANDLE printer = SheetState_OpenPrinterAdmin(sheet);
    if (!printer) return 0;
    // A form the printer lacks cannot take its size: then no form is changed at all, so that the
    // forms and the stored sizes never part.
    bool fine = true;
    for (UserPaperEntry* e = sheet->userPapers; fine && e; e = e->next) {
        DWORD needed = 0;
        (void)GetFormW(printer, e->formName, 1, nullptr, 0, &needed);
        fine = needed >= sizeof(FORM_INFO_1W);
    }
    for (UserPaperEntry* e = sheet->userPapers; fine && e; e = e->next) {
        FORM_INFO_1W form{};
        form.Flags = FORM_PRINTER;
        WCHAR name[32] = {};
        lstrcpynW(name, e->formName, 32);
        form.pName = name;
        form.Size = SIZEL{LONG(e->width) * 100, LONG(e->height) * 100};
        form.ImageableArea = RECTL{0, 0, form.Size.cx, form.Size.cy};
        fine = SetFormW(printer, name, 1, reinterpret_cast<BYTE*>(&form)) != FALSE;
    }
    (void)ClosePrinter(printer);
    if (!fine) return 0;
    return saveAll(sheet, devmode, printerSettings,
                   [](DrvDevmode* dm, PrinterDataBlock* pd, int i, const UserPaperEntry* e) {
                       return writeWord(dm, pd, WORD(kFidUserPaperWidth + i), e->width) &&
                              writeWord(dm, pd, WORD(kFidUserPaperHeight + i), e->height);
                   });
}

int PaperList_SaveLabels(HWND, SheetState* sheet, DrvDevmode* devmode, PrinterDataBlock* printerSettings) {
    if (!sheet || !sheet->userPapers) return 0;
    return saveAll(sheet, devmode, printerSettings,
                   [](DrvDevmode* dm, PrinterDataBlock* pd, int i, const UserPaperEntry* e) {
                       return writeLabel(dm, pd, WORD(kFidUserPaperName + i), e->label);
                   });
}

LRESULT PaperDlg_OnInitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                              PageInvocation* inv) {
    (void)SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(lParam));
    auto* session = reinterpret_cast<UiSession*>(lParam);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (sheet && session) (void)PaperList_Load(sheet, session->working.devmode, session->working.printerSettings);
    PaperDlg_ShowUnitTexts(dialog, firstOf(dialog));
    const LRESULT result = DlgProc_InitDialog(dialog, message, wParam, lParam, pageIndex, inv);
    if (result != 0) return result;
    UserPaperEntry* first = firstOf(dialog);
    if (first && !first->sizesWritable)
        for (int control : {kPaperWidth, kPaperWidthSpin, kPaperHeight, kPaperHeightSpin})
            (void)EnableWindow(GetDlgItem(dialog, control), FALSE);
    return result;
}

LRESULT PaperDlg_OnCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                           PageInvocation* inv) {
    if (LOWORD(wParam) == IDCANCEL) PaperList_Free(Dlg_GetSheetState(dialog));
    return PageProc_Command(dialog, message, wParam, lParam, pageIndex, inv);
}

// A dialog that goes without OK, Close or Cancel leaves no list behind.
LRESULT PaperDlg_OnDestroy(HWND dialog, UINT, WPARAM, LPARAM, INT32, PageInvocation*) {
    PaperList_Free(Dlg_GetSheetState(dialog));
    return 0;
}

INT_PTR CALLBACK PaperDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const PageSubstitute kOwn[] = {
        {kRowInitDialog, PaperDlg_OnInitDialog}, {kRowCommand, PaperDlg_OnCommand}, {kRowDestroy, PaperDlg_OnDestroy}};
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kPaperPageIndex, kHostOwnDialog, kOwn, 3);
}

// --- the controls ---

int PaperDlgList_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    UserPaperEntry* first = firstOf(dialog);
    if (!first) return 0;
    if (message == WM_INITDIALOG) {
        PaperList_Fill(dialog, first);
        (void)SendDlgItemMessageW(dialog, kPaperList, LB_SETCURSEL, 0, 0);
        return 1;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
        const LRESULT top = SendDlgItemMessageW(dialog, kPaperList, LB_GETTOPINDEX, 0, 0);
        const int index = selectedIndex(dialog);
        PaperSize_ShowWidth(dialog, first, index);
        PaperSize_ShowHeight(dialog, first, index);
        PaperLabel_Show(dialog, first, index);
        (void)SendDlgItemMessageW(dialog, kPaperList, LB_SETTOPINDEX, WPARAM(top), 0);
    }
    return 0;
}

namespace {

int sizeEditItem(CtlEvent* event, UINT message, WPARAM wParam, int height) {
    HWND dialog = CtlEvent_GetDialog(event);
    UserPaperEntry* first = firstOf(dialog);
    if (!first) return 0;
    const int control = height ? kPaperHeight : kPaperWidth;
    if (message == WM_INITDIALOG) {
        (void)SendDlgItemMessageW(dialog, control, EM_LIMITTEXT, kEditChars, 0);
        showStored(dialog, first, 0, height);
        return 0;
    }
    if (message != WM_COMMAND || HIWORD(wParam) != EN_KILLFOCUS) return 0;
    if (first->messagePending) {
        first->messagePending = 0;
        return 0;
    }
    const int index = selectedIndex(dialog);
    const int code = height ? PaperSize_ApplyHeight(event, first, index) : PaperSize_ApplyWidth(event, first, index);
    if (code == kPaperStored) {
        if (height)
            PaperSize_ShowHeight(dialog, first, index);
        else
            PaperSize_ShowWidth(dialog, first, index);
        refill(dialog, first);
        return 0;
    }
    reportRefusal(dialog, first, code, height);
    showStored(dialog, first, index, height);
    return 1;
}

}  // namespace

int PaperDlgWidth_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    return sizeEditItem(event, message, wParam, 0);
}

int PaperDlgHeight_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    return sizeEditItem(event, message, wParam, 1);
}

int PaperDlgSpin_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    UserPaperEntry* first = firstOf(dialog);
    if (!first || !item || message != WM_VSCROLL || HWND(lParam) != GetDlgItem(dialog, item->controlId)) return 0;
    const int height = item->controlId == kPaperHeightSpin ? 1 : 0;
    const int index = selectedIndex(dialog);
    if (LOWORD(wParam) == SB_THUMBPOSITION) {
        const WORD position = HIWORD(wParam);
        WORD& last = height ? first->lastHeightSpin : first->lastWidthSpin;
        const bool down = position != 0 && position >= last;
        last = position;
        const int code = height ? PaperSize_StepHeight(event, dialog, first, index, down)
                                : PaperSize_StepWidth(event, dialog, first, index, down);
        if (code == kPaperStored) return 1;
        if (first->messagePending)
            first->messagePending = 0;
        else
            reportRefusal(dialog, first, code, height);
        showStored(dialog, first, index, height);
        return 0;
    }
    if (LOWORD(wParam) == SB_ENDSCROLL) refill(dialog, first);
    return 0;
}

int PaperDlgUnit_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    UserPaperEntry* first = firstOf(dialog);
    if (!first || !item) return 0;
    if (message == WM_INITDIALOG) {
        (void)CheckRadioButton(dialog, kPaperMillimetres, kPaperInches,
                               first->unit == kUnitInches ? kPaperInches : kPaperMillimetres);
        return 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != WORD(item->controlId)) return 0;
    first->unit = item->controlId == kPaperInches ? kUnitInches : kUnitMm;
    PaperDlg_ShowUnitTexts(dialog, first);
    const int index = selectedIndex(dialog);
    PaperSize_ShowWidth(dialog, first, index);
    PaperSize_ShowHeight(dialog, first, index);
    refill(dialog, first);
    return 0;
}

int PaperDlgLabelCheck_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    UserPaperEntry* first = firstOf(dialog);
    if (!first || message != WM_COMMAND || LOWORD(wParam) != kPaperHasLabel) return 0;
    PaperLabel_EnableByCheck(dialog, first, selectedIndex(dialog));
    refill(dialog, first);
    return 0;
}

int PaperDlgLabel_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    UserPaperEntry* first = firstOf(dialog);
    if (!first || !item || item->controlId != kPaperLabel) return 0;
    const int index = selectedIndex(dialog);
    if (message == WM_INITDIALOG) {
        (void)SendDlgItemMessageW(dialog, kPaperLabel, EM_LIMITTEXT, kPaperLabelChars, 0);
        PaperLabel_Show(dialog, first, 0);
        return 0;
    }
    if (message == kMsgValidate) return PaperLabel_Check(dialog, first, index) ? 0 : 1;
    if (message != WM_COMMAND || LOWORD(wParam) != kPaperLabel) return 0;
    if (HIWORD(wParam) == EN_CHANGE) {
        WCHAR text[33] = {};
        readText(dialog, kPaperLabel, text, 33);
        if (Str_AnsiLength(text) == kPaperLabelChars)
            (void)SendDlgItemMessageW(dialog, kPaperLabel, EM_SETSEL, kPaperLabelChars, kPaperLabelChars);
        if (PaperLabel_Store(dialog, first, index))
            refill(dialog, first);
        else
            PaperLabel_Show(dialog, first, index);
    } else if (HIWORD(wParam) == EN_KILLFOCUS) {
        (void)PaperLabel_Check(dialog, first, index);
    }
    return 0;
}

int PaperDlgDefaults_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    UserPaperEntry* first = firstOf(dialog);
    if (!first || message != WM_COMMAND || LOWORD(wParam) != kPaperDefaults) return 0;
    (void)SetFocus(GetDlgItem(dialog, kPaperDefaults));
    PaperList_Reset(Dlg_GetSheetState(dialog), first);
    PaperList_Fill(dialog, first);
    (void)SendDlgItemMessageW(dialog, kPaperList, LB_SETCURSEL, 0, 0);
    PaperSize_ShowWidth(dialog, first, 0);
    PaperSize_ShowHeight(dialog, first, 0);
    PaperLabel_Show(dialog, first, 0);
    (void)CheckRadioButton(dialog, kPaperMillimetres, kPaperInches,
                           first->unit == kUnitInches ? kPaperInches : kPaperMillimetres);
    PaperDlg_ShowUnitTexts(dialog, first);
    for (int spin : {kPaperWidthSpin, kPaperHeightSpin}) (void)SendDlgItemMessageW(dialog, spin, UDM_SETPOS, 0, 0);
    return 0;
}

int PaperDlgOk_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    UserPaperEntry* first = firstOf(dialog);
    if (!first || !sheet || message != WM_COMMAND || LOWORD(wParam) != kPaperOk) return 0;
    // The control with the focus first gives up what it holds.
    const int index = selectedIndex(dialog);
    const int focused = GetDlgCtrlID(GetFocus());
    if (focused == kPaperWidth || focused == kPaperHeight) {
        const int height = focused == kPaperHeight ? 1 : 0;
        const int code = height ? PaperSize_ApplyHeight(event, first, index) : PaperSize_ApplyWidth(event, first, index);
        if (code != kPaperStored) {
            reportRefusal(dialog, first, code, height);
            showStored(dialog, first, index, height);
            return 1;
        }
    } else if (focused == kPaperLabel && !PaperLabel_Check(dialog, first, index)) {
        return 1;
    }
    // What cannot be stored is told, and the dialog stays with what the user gave it.
    if (!PaperList_SaveSizes(dialog, sheet, event->devmode, event->printerSettings)) {
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kStrSizesNotStored, nullptr);
        return 1;
    }
    if (!PaperList_SaveLabels(dialog, sheet, event->devmode, event->printerSettings)) {
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kStrLabelsNotStored, nullptr);
        return 1;
    }
    PaperList_Free(sheet);
    (void)EndDialog(dialog, kPaperOk);
    return 1;
}

int PaperDlgClose_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message != WM_COMMAND || LOWORD(wParam) != kPaperClose) return 0;
    PaperList_Free(Dlg_GetSheetState(dialog));
    (void)EndDialog(dialog, kPaperClose);
    return 1;
}
