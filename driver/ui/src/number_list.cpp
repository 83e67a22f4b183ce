// The numbers list: twenty places shown as "3,4,7" and typed back. A refused list keeps the
// stored numbers and shows them again; the message-shown flag of the control's text record
// keeps the focus change that the message box itself causes from raising a second message.
#include "number_list.h"

#include <prsht.h>
#include <winuser.h>

#include "ctl_walk.h"
#include "drvdma.h"
#include "drvmem.h"
#include "option_cache.h"
#include "sheet_state.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

#include <cstring>

namespace {

constexpr int kCaptionString = 265;
constexpr int kMostDigits = 9;
constexpr WORD kTypeWord = 3;
constexpr int kListTextChars = 256;

// What the control keeps while its page is active (dialog store 0 by control id).
struct NumberListText {
    WCHAR* accepted;  // the last accepted text, room for the maximum length
    WCHAR* copy;
    DWORD messageShown;
};

UINT64 subkeyOf(HWND dialog) { return UINT64(reinterpret_cast<UINT_PTR>(dialog)); }

NumberListText* textRecord(HWND dialog, const CtlItem* item) {
    return static_cast<NumberListText*>(DlgStore_Find(kDlgStoreEdits, dialog, UINT64(item->controlId), subkeyOf(dialog)));
}

int maxLengthOf(const EditDescriptor* d) { return d && d->maxLength > 0 && d->maxLength < kListTextChars ? d->maxLength : kListTextChars - 1; }

bool readPlaces(DrvDevmode* devmode, PrinterDataBlock* settings, const CtlItem* item, WORD places[kNumberListPlaces]) {
    if (!item || !item->choices || item->choiceCount < kNumberListPlaces) return false;
    for (int i = 0; i < kNumberListPlaces; ++i) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        if (DrvDmaGetValue(item->choices[i].id, devmode, settings, &kind, &size, &v) != 0) return false;
        places[i] = WORD(v);
    }
    return true;
}

// The message of a parse failure; 0 for one that has none.
int messageOf(int error) {
    switch (error) {
    case kListTooMany: return kStrListTooMany;
    case kListRepeated: return kStrListRepeated;
    case kListBadText:
    case kListOutOfRange: return kStrListBadNumber;
    default: return 0;
    }
}

}  // namespace

void NumberList_Format(const WORD places[kNumberListPlaces], WCHAR* text, int chars) {
    if (!text || chars <= 0) return;
    text[0] = 0;
    for (int i = 0; i < kNumberListPlaces; ++i) {
        if (!places[i]) continue;
        WCHAR* number = nullptr;
        if (!Num_FormatValue(&number, 0, 0, kTypeWord, &places[i])) return;
        (void)Str_AppendBounded(text, number, WORD(chars));
        Mem_Free(number);
        if (i + 1 == kNumberListPlaces || places[i + 1] == 0) return;
        (void)Str_AppendBounded(text, WTEXT(","), WORD(chars));
    }
}

void NumberList_Sort(WORD* numbers, int count) {
    if (count < 2) return;
    const WORD pivot = numbers[count / 2];
    int i = 0, j = count - 1;
    while (i <= j) {
        while (numbers[i] < pivot) ++i;
        while (numbers[j] > pivot) --j;
        if (i <= j) {
            const WORD t = numbers[i];
            numbers[i++] = numbers[j];
            numbers[j--] = t;
        }
    }
    NumberList_Sort(numbers, j + 1);
    NumberList_Sort(numbers + i, count - i);
}

int NumberList_Parse(LPCWSTR text, const CharClassSet* classes, DWORD inputFlags, bool haveLimits, LONG low, LONG high,
                     int level, WORD places[kNumberListPlaces]) {
    std::memset(places, 0, sizeof(WORD) * kNumberListPlaces);
    if (!text) return kListBadText;
    if (classes && !Str_ValidateInput(text, classes->singleByteRanges, classes->doubleByteRanges,
                                      classes->forbiddenSingleBytes, classes->forbiddenDoubleBytes, inputFlags, 0))
        return kListBadText;
    int count = 0;
    for (const WCHAR* p = text; *p;) {
        const WCHAR* end = p;
        while (*end && *end != WCHAR(',')) ++end;
        const int length = int(end - p);
        if (length > 0) {
            if (count == kNumberListPlaces) return kListTooMany;
            WCHAR piece[kListTextChars] = {};
            if (length >= kListTextChars) return kListOutOfRange;
            std::memcpy(piece, p, SIZE_T(length) * sizeof(WCHAR));
            char* ansi = nullptr;
            int bytes = 0;
            if (!Str_ToAnsiStrict(piece, &ansi, &bytes)) return kListBadText;
            GlobalFree(ansi);
            if (length > kMostDigits) return kListOutOfRange;
            LONG value = 0;
            for (int k = 0; k < length; ++k) {
                if (piece[k] < WCHAR('0') || piece[k] > WCHAR('9')) return kListNotANumber;
                value = value * 10 + (piece[k] - WCHAR('0'));
            }
            if (!haveLimits) return kListNotANumber;
            if (value < low || value > high) return kListOutOfRange;
            places[count++] = WORD(value);
        }
        p = *end ? end + 1 : end;
    }
    if (count == 0) return kListBadText;
    if (level == 1) {
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (places[i] == places[j]) return kListRepeated;
    } else if (level == 2) {
        NumberList_Sort(places, count);
    }
    return kListAccepted;
}

int NumberList_Show(HWND dialog, const CtlItem* item, const EditDescriptor* descriptor, int count) {
    UiSession* session = Dlg_GetUserData(dialog);
    WORD places[kNumberListPlaces] = {};
    if (!session || count != kNumberListPlaces ||
        !readPlaces(session->working.devmode, session->working.printerSettings, item, places))
        return 0;
    WCHAR text[kListTextChars] = {};
    NumberList_Format(places, text, maxLengthOf(descriptor) + 1);
    return SetDlgItemTextW(dialog, item->controlId, text) ? 1 : 0;
}

int NumberList_Commit(CtlEvent* event, const CtlItem* item, const EditDescriptor* descriptor) {
    LONG low = 0, high = 0;
    const bool haveLimits = item && CtlItem_GetEditLimits(event, item, &low, &high) == 1;
    return NumberList_CommitWithLimits(event, item, descriptor, haveLimits, low, high);
}

int NumberList_CommitWithLimits(CtlEvent* event, const CtlItem* item, const EditDescriptor* descriptor,
                                bool haveLimits, LONG low, LONG high) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = dialog && item ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (!control) return -1;
    if (!IsWindowEnabled(control)) return 3;
    WCHAR text[kListTextChars] = {};
    GetWindowTextW(control, text, maxLengthOf(descriptor) + 1);
    int level = 0;
    (void)SheetState_GetCapabilityLevel(Dlg_GetSheetState(dialog), &level);
    WORD places[kNumberListPlaces] = {};
    const int error = NumberList_Parse(text, descriptor ? descriptor->classes : nullptr, descriptor ? descriptor->flags : 0,
                                       haveLimits, low, high, level, places);
    if (error == kListAccepted) {
        for (int i = 0; i < kNumberListPlaces; ++i)
            if (DrvDmaSetValue(item->choices[i].id, event->devmode, event->printerSettings, kTypeWord, sizeof(WORD),
                               &places[i]) != 0)
                return -1;
        return 1;
    }
    NumberListText* record = textRecord(dialog, item);
    if (record && record->messageShown) return 2;
    const int message = messageOf(error);
    if (!message) return -1;
    if (record) record->messageShown = 1;
    const int shown = Res_MessageBox(dialog, kCaptionString, nullptr, MB_OK | MB_ICONWARNING, message, nullptr);
    int result = 2;
    if (shown <= 0) {
        result = -1;
    } else {
        (void)NumberList_Show(dialog, item, descriptor, kNumberListPlaces);
        SetFocus(control);
    }
    if (record) record->messageShown = 0;
    return result;
}

int NumberList_CheckTyping(CtlEvent* event, const CtlItem* item, const EditDescriptor* descriptor) {
    HWND dialog = CtlEvent_GetDialog(event);
    NumberListText* record = dialog && item ? textRecord(dialog, item) : nullptr;
    if (!record) return 0;
    const int most = maxLengthOf(descriptor);
    WCHAR text[kListTextChars] = {};
    GetDlgItemTextW(dialog, item->controlId, text, most + 1);
    char* ansi = nullptr;
    int bytes = 0;
    const bool fits = Str_ToAnsiStrict(text, &ansi, &bytes) && bytes <= most;
    if (ansi) GlobalFree(ansi);
    if (fits) {
        lstrcpynW(record->accepted, text, most + 1);
        return 1;
    }
    (void)SetDlgItemTextW(dialog, item->controlId, record->accepted);
    return 0;
}

int NumberList_SaveText(HWND dialog, const CtlItem* item, const EditDescriptor* descriptor) {
    if (!dialog || !item) return 0;
    NumberList_DiscardText(dialog, item);
    const int most = maxLengthOf(descriptor);
    auto* record = static_cast<NumberListText*>(Mem_Alloc(sizeof(NumberListText)));
    if (!record) return 0;
    record->accepted = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(most + 1) * sizeof(WCHAR)));
    record->copy = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(most + 1) * sizeof(WCHAR)));
    if (record->accepted && record->copy) {
        GetDlgItemTextW(dialog, item->controlId, record->accepted, most + 1);
        lstrcpyW(record->copy, record->accepted);
        if (DlgStore_Add(kDlgStoreEdits, dialog, UINT64(item->controlId), subkeyOf(dialog), record) == 0) return 1;
    }
    Mem_Free(record->accepted);
    Mem_Free(record->copy);
    Mem_Free(record);
    return 0;
}

void NumberList_DiscardText(HWND dialog, const CtlItem* item) {
    NumberListText* record = dialog && item ? textRecord(dialog, item) : nullptr;
    if (!record) return;
    (void)DlgStore_Remove(kDlgStoreEdits, dialog, UINT64(item->controlId), subkeyOf(dialog));
    Mem_Free(record->accepted);
    Mem_Free(record->copy);
    Mem_Free(record);
}

namespace {

UINT notifyCodeOf(LPARAM lParam) { return lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0; }

// A commit that showed its message or failed keeps the page.
int keepsPage(int commit) { return commit == 2 || commit == -1 ? 1 : 0; }

}  // namespace

void NumberList_Refresh(HWND dialog, CtlEvent*, const CtlItem* item, const EditDescriptor* descriptor, int count) {
    HWND shared = dialog ? GetDlgItem(dialog, kNumberListFocusControl) : nullptr;
    if (shared && GetFocus() == shared) (void)NumberList_Show(dialog, item, descriptor, count);
}

int NumberList_ItemHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const EditDescriptor* d = extra ? static_cast<const EditItemExtra*>(extra)->edit : nullptr;
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !item || !dialog) return 0;
    switch (message) {
        case WM_NOTIFY:
            switch (notifyCodeOf(lParam)) {
                case UINT(PSN_SETACTIVE):
                    (void)NumberList_Show(dialog, item, d, kNumberListPlaces);
                    (void)NumberList_SaveText(dialog, item, d);
                    return 0;
                case UINT(PSN_KILLACTIVE):
                    // Cancel leaves the stored numbers as they were.
                    if (event->mode == kActionCancel) return 0;
                    return keepsPage(NumberList_Commit(event, item, d));
                case UINT(PSN_APPLY):
                case UINT(PSN_RESET): NumberList_DiscardText(dialog, item); return 0;
                default: return 0;
            }
        case WM_COMMAND:
            switch (HIWORD(wParam)) {
                case EN_CHANGE: (void)NumberList_CheckTyping(event, item, d); return 0;
                case EN_KILLFOCUS:
                    // Only a list the page shows is committed; the message box's own focus change
                    // finds the message-shown flag set.
                    if (textRecord(dialog, item)) (void)NumberList_Commit(event, item, d);
                    return 0;
                default: return 0;
            }
        case kMsgRefresh: NumberList_Refresh(dialog, event, item, d, kNumberListPlaces); return 0;
        case kMsgValidate: return keepsPage(NumberList_Commit(event, item, d));
        default: return 0;
    }
}
