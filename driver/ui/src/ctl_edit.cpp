// The text-edit kind: showing a setting in an edit, reading and checking what was typed,
// converting it to the stored form and trying it as the setting's value.
#include "ctl_edit.h"

#include <winuser.h>
#include <prsht.h>

#include <cstring>

#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "option_cache.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

// The file-name edit of printing to a file takes a short name only.
constexpr INT32 kFileNameControl = 1539;
constexpr int kFileNameChars = 260, kShortName = 8, kShortLastPart = 9;
constexpr int kStrCaption = 265, kStrShortName = 9371;
constexpr INT32 kNoMessage = -3;
constexpr UINT kNumberRanges[] = {9219, 0}, kNumberDoubleRanges[] = {9233, 0};
constexpr WORD kTypeLong = 4;
constexpr WORD kKindCombo = 1;
// The margin offsets switch to fixed point in inches; the other lengths only change decimals.
constexpr WORD kMarginOffsets[] = {268, 269, 324};
constexpr WORD kFineLengths[] = {460, 461, 1825, 1826, 1827, 1828, 1863, 1864};

// Guards the commit an edit of flag 0x400 runs on every change against the changes it makes.
bool g_committingAtOnce = false;

struct WorkingDescriptor {
    EditDescriptor edit;
    NumberFormat format;
};

UINT notifyCode(LPARAM lParam) { return lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0; }

bool has(const EditDescriptor* d, WORD flag) { return (d->flags & flag) != 0; }
int decimalsOf(const EditDescriptor* d) { return d->format ? d->format->decimals : 0; }
bool unitScaled(const EditDescriptor* d) { return d->format && d->format->unitScale; }

bool listed(const WORD* ids, size_t n, WORD id) {
    for (size_t i = 0; i < n; ++i)
        if (ids[i] == id) return true;
    return false;
}

UINT64 subkeyOf(HWND dialog) { return UINT64(reinterpret_cast<UINT_PTR>(dialog)); }

// The control's whole text as a new block, or null.
WCHAR* controlText(HWND dialog, INT32 id, int most) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return nullptr;
    int n = GetWindowTextLengthW(control);
    if (most >= 0 && n > most) n = most;
    auto* text = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(n + 1) * sizeof(WCHAR)));
    if (text) (void)GetWindowTextW(control, text, n + 1);
    return text;
}

// The limits of the item: its list's, else no shortest and the control's longest.
void limitsOf(const CtlEvent* event, const CtlItem* item, const EditDescriptor* d, LONG* low, LONG* high) {
    if (CtlItem_GetEditLimits(event, item, low, high)) return;
    *low = 0;
    *high = d->maxLength;
}

// The text as the setting stores it: scrambled where the descriptor says so (a new block).
WCHAR* storedForm(const EditDescriptor* d, const WCHAR* text) {
    if (!text) return nullptr;
    WCHAR* out = nullptr;
    // The empty text is its own stored form.
    if (has(d, kEditScrambled) && text[0]) return Text_ScrambleCodec(1, text, &out) ? out : nullptr;
    return Mem_DupText(text);
}

void copyInto(WCHAR* target, WORD capacity, const WCHAR* text) {
    if (!target || !capacity) return;
    target[0] = 0;
    (void)Str_AppendBounded(target, text ? text : WTEXT(""), capacity);
}

// A short file name: without a backslash at most 8 characters; with one, its last part (the
// backslash with it) at most 9 and more than the backslash alone.
bool shortFileName(const WCHAR* text) {
    int length = 0, last = -1;
    for (; text[length]; ++length)
        if (text[length] == WCHAR('\\')) last = length;
    if (last < 0) return length <= kShortName;
    const int part = length - last;
    return part <= kShortLastPart && part > 1;
}

constexpr int kNumberChars = 24;

// A typed text the character classes accept, and for the file name of printing to a file a
// short name.
bool textPasses(const EditDescriptor* d, INT32 controlId, const WCHAR* text) {
    const CharClassSet* c = d->classes;
    if (c && !Str_ValidateInput(text, c->singleByteRanges, c->doubleByteRanges, c->forbiddenSingleBytes,
                                c->forbiddenDoubleBytes, d->flags, 0))
        return false;
    return controlId != kFileNameControl || shortFileName(text);
}

WCHAR* numberText(LONG n) {
    auto* text = static_cast<WCHAR*>(Mem_Alloc(kNumberChars * sizeof(WCHAR)));
    if (text) (void)Value_FormatNumber(kTypeLong, &n, text);
    return text;
}

// The room of the kept stored text: the scrambled form of the longest text, or that text.
int storedCapacity(const EditDescriptor* d) {
    return has(d, kEditScrambled) ? Base64_EncodedSize(d->maxLength * int(sizeof(WCHAR))) + 1 : d->maxLength + 1;
}

// The refusal message of the descriptor's class set with the values its id takes.
WCHAR* limitMessage(const CtlEvent* event, const CtlItem* item, const EditDescriptor* d, INT32 id) {
    HWND dialog = CtlEvent_GetDialog(event);
    LONG low = 0, high = 0;
    limitsOf(event, item, d, &low, &high);
    const CtlChoice* first = CtlItem_GetChoiceEntry(item, 0);
    if (id == 738 && first && first->id == kFidHoldText) low = 1;
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    const WCHAR* label = list ? ItemList_GetItems(list) : nullptr;
    if (!label) label = WTEXT("");
    WCHAR* lowText = numberText(low);
    WCHAR* highText = numberText(high);
    WCHAR* halfText = numberText(high / 2);
    WCHAR* text = nullptr;
    if (lowText && highText && halfText) {
        int ok = 0;
        switch (id) {
            case 425: ok = Res_FormatString(nullptr, &text, 0, UINT(id), label, lowText, highText, highText, halfText); break;
            case 445:
            case 447:
            case 743:
            case 738: ok = Res_FormatString(nullptr, &text, 0, UINT(id), label, lowText, highText); break;
            case 737: ok = Res_FormatString(nullptr, &text, 0, UINT(id), label, highText); break;
            default: ok = Res_FormatString(nullptr, &text, 0, UINT(id)); break;
        }
        if (!ok) text = nullptr;
    }
    Mem_Free(lowText);
    Mem_Free(highText);
    Mem_Free(halfText);
    return text;
}

// A value handed to the setting layer at the setting's type: a number in the low bytes, a text
// by its address.
int tryValue(CtlEvent* event, const CtlItem* item, const EditDescriptor* d, LONG number, const WCHAR* text,
             WORD** changed) {
    HWND dialog = CtlEvent_GetDialog(event);
    CtlValue* current = CtlItem_GetSelectedEntry(dialog, item);
    if (!current) return -1;
    if (has(d, kEditNumber)) {
        const UINT64 raw = UINT64(DWORD(number));
        return CtlItem_TryValue(event, item, current, current->type, &raw, changed);
    }
    return CtlItem_TryValue(event, item, current, current->type, text, changed);
}

}  // namespace

EditDescriptor* CtlEdit_WorkingDescriptor(HWND dialog, const CtlItem* item, const EditDescriptor* shared) {
    ItemState* state = ItemState_Find(dialog, item);
    if (!state || !shared) return nullptr;
    if (!state->descriptorCopy) {
        auto* copy = static_cast<WorkingDescriptor*>(CtlHeap_Alloc(sizeof(WorkingDescriptor)));
        if (!copy) return nullptr;
        copy->edit = *shared;
        if (shared->format) {
            copy->format = *shared->format;
            copy->edit.format = &copy->format;
        }
        state->descriptorCopy = copy;
    }
    return &static_cast<WorkingDescriptor*>(state->descriptorCopy)->edit;
}

int CtlEdit_ConvertUnit(HWND dialog, int direction, WORD id, WORD type, const void* value, LONG* out,
                        EditDescriptor* d) {
    if (!value || !out || !d) return 0;
    const LONG v = Value_ReadLong(value, type);
    *out = v;
    SheetState* sheet = Dlg_GetSheetState(dialog);
    const bool offset = listed(kMarginOffsets, 3, id);
    if (!sheet || (!offset && !listed(kFineLengths, 8, id))) return 0;
    const int unit = int(sheet->unit);
    int decimals = 0;
    // The working copy's own format: the shared tables are never written.
    if (d->format && Unit_GetDecimals(id, unit, &decimals)) const_cast<NumberFormat*>(d->format)->decimals = decimals;
    if (offset) d->flags = unit == 1 ? WORD(d->flags | kEditFixedPoint) : WORD(d->flags & ~kEditFixedPoint);
    if (unit != 1) return 1;
    *out = direction == 1 ? Unit_ToMmTenths(v) : Unit_ClampMarginOffset(v, id);
    return 1;
}

int Num_ParseDecimal(LPCSTR text, LONG* value, int decimals, DWORD flags) {
    if (!text || !value || decimals < 0 || decimals > 9) return 0;
    const char* point = nullptr;
    for (const char* p = text; *p; ++p) {
        if (*p != '.') continue;
        if (point) return 0;
        point = p;
    }
    const bool negative = text[0] == '-';
    const char* digits = negative ? text + 1 : text;
    char whole[16] = {}, fraction[16] = {};
    const size_t wholeLength = point ? size_t(point - digits) : std::strlen(digits);
    if (wholeLength == 0 || wholeLength >= sizeof whole) return 0;
    std::memcpy(whole, digits, wholeLength);
    size_t fractionLength = point ? std::strlen(point + 1) : 0;
    if (fractionLength > size_t(decimals)) {
        if (!(flags & kEditEmptyAccepted)) return 0;
        fractionLength = size_t(decimals);  // the surplus decimals go
    }
    if (point) std::memcpy(fraction, point + 1, fractionLength);
    for (size_t i = fractionLength; i < size_t(decimals); ++i) fraction[i] = '0';
    if ((flags & kEditHalfStep) && decimals > 0) {
        if (fraction[0] >= '1' && fraction[0] <= '4') fraction[0] = '0';
        if (fraction[0] >= '6' && fraction[0] <= '9') fraction[0] = '5';
    }
    LONG integer = 0, part = 0;
    if (!Num_ParseLong(whole, &integer) || integer < 0) return 0;
    if (decimals > 0 && !Num_ParseLong(fraction, &part)) return 0;
    LONG scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long result = (long long)(integer) * scale + part;
    if (result > 0x7FFFFFFFLL) return 0;
    *value = LONG(negative ? -result : result);
    return 1;
}

KeptEditText* CtlText_Find(HWND dialog, INT32 controlId) {
    return static_cast<KeptEditText*>(DlgStore_Find(kDlgStoreEdits, dialog, UINT64(controlId), subkeyOf(dialog)));
}

void CtlText_Free(KeptEditText* kept) {
    if (!kept) return;
    Mem_Free(kept->stored);
    Mem_Free(kept->shown);
    Mem_Free(kept);
}

void CtlText_Discard(CtlEvent* event, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item) return;
    CtlText_Free(CtlText_Find(dialog, item->controlId));
    (void)DlgStore_Remove(kDlgStoreEdits, dialog, UINT64(item->controlId), subkeyOf(dialog));
}

int CtlEdit_ShowValue(CtlEvent* event, const CtlItem* item, EditDescriptor* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    INT32 id = kNoControl;
    if (!dialog || !d || !CtlItem_GetId(item, &id) || id == kNoControl) return 0;
    CtlValue* value = CtlItem_GetSelectedEntry(dialog, item);
    if (!value) return 0;
    WCHAR* text = nullptr;
    const WCHAR* shown = nullptr;
    if (has(d, kEditNumber)) {
        LONG n = Value_ReadLong(&value->value, value->type);
        if (unitScaled(d) && !Unit_ScaleValue(2, value->id, value->type, &value->value, &n))
            n = Value_ReadLong(&value->value, value->type);
        if (has(d, kEditDisplayUnit)) {
            LONG converted = n;
            (void)CtlEdit_ConvertUnit(dialog, 2, value->id, kTypeLong, &n, &converted, d);
            n = converted;
        }
        const int isSigned = has(d, kEditSignAccepted) ? 1 : 0;
        const int ok = has(d, kEditFixedPoint) ? Num_FormatFixed(&text, decimalsOf(d), isSigned, d->flags, n)
                                               : Num_FormatValue(&text, 0, isSigned, kTypeLong, &n);
        if (!ok) return 0;
        shown = text;
    } else {
        const auto* stored = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value->value));
        shown = stored ? stored : WTEXT("");
        if (has(d, kEditScrambled) && stored && Text_ScrambleCodec(2, stored, &text)) shown = text;
    }
    (void)SetDlgItemTextW(dialog, id, shown);
    Mem_Free(text);
    WORD state = kUiStateNormal;
    if (event->permission) (void)CtlItem_ApplyState(dialog, item, &state);
    return 1;
}

int CtlEdit_Setup(HWND dialog, CtlEvent* event, const CtlItem* item, EditDescriptor* d) {
    INT32 id = kNoControl;
    WORD kind = 0;
    if (!dialog || !d || !CtlItem_GetId(item, &id) || !CtlItem_GetKind(item, &kind)) return 0;
    (void)SendDlgItemMessageW(dialog, id, kind == kKindCombo ? CB_LIMITTEXT : EM_LIMITTEXT, WPARAM(d->maxLength), 0);
    (void)CtlEdit_ShowValue(event, item, d);
    if (!has(d, kEditKeptText) || CtlText_Find(dialog, id)) return 1;
    auto* kept = static_cast<KeptEditText*>(Mem_Alloc(sizeof(KeptEditText)));
    if (!kept) return 0;
    const int storedChars = storedCapacity(d);
    kept->stored = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(storedChars) * sizeof(WCHAR)));
    kept->shown = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(d->maxLength + 1) * sizeof(WCHAR)));
    WCHAR* stored = nullptr;
    if (kept->stored && kept->shown) {
        (void)GetDlgItemTextW(dialog, id, kept->shown, d->maxLength + 1);
        stored = storedForm(d, kept->shown);
    }
    if (!stored || DlgStore_Add(kDlgStoreEdits, dialog, UINT64(id), subkeyOf(dialog), kept) != 0) {
        Mem_Free(stored);
        CtlText_Free(kept);
        return 0;
    }
    copyInto(kept->stored, WORD(storedChars), stored);
    Mem_Free(stored);
    return 1;
}

int CtlEdit_ReadNumber(CtlEvent* event, const CtlItem* item, EditValue* value, WCHAR** typed, EditDescriptor* d,
                       int check) {
    HWND dialog = CtlEvent_GetDialog(event);
    INT32 id = kNoControl;
    if (typed) *typed = nullptr;
    if (!dialog || !value || !d || !CtlItem_GetId(item, &id)) return -1;
    *value = EditValue{};
    LONG low = 0, high = 0;
    limitsOf(event, item, d, &low, &high);
    // A number is read whole: its first digits alone would be another number than the one shown,
    // and a program's text is not bound by the field's typing limit. A longer one is refused.
    const bool number = has(d, kEditNumber);
    WCHAR* text = controlText(dialog, id, number ? -1 : d->maxLength);
    if (!text) return -1;
    char* ansi = nullptr;
    int length = 0;
    bool refused = !Str_ToAnsiStrict(text, &ansi, &length);
    if (number && d->maxLength >= 0 && GetWindowTextLengthW(GetDlgItem(dialog, id)) > d->maxLength) refused = true;
    if (!refused && has(d, kEditNumber)) {
        if (check && !Str_ValidateInput(text, kNumberRanges, kNumberDoubleRanges, nullptr, nullptr, d->flags, decimalsOf(d)))
            refused = true;
        else if (has(d, kEditFixedPoint))
            refused = !Num_ParseDecimal(ansi, &value->number, decimalsOf(d), d->flags);
        else
            refused = !Num_ParseLong(ansi, &value->number);
    } else if (!refused) {
        if (check && !textPasses(d, id, text)) refused = true;
        // A long file name is no file name of printing to a file, checked or not.
        if (id == kFileNameControl && !shortFileName(text)) refused = true;
        const LONG bytes = LONG(Str_AnsiLength(text));
        if (!(bytes == 0 && has(d, kEditEmptyAccepted)) && (bytes < low || bytes > high)) refused = true;
        if (!refused && !(value->text = Mem_DupText(text))) {
            Mem_Free(ansi);
            Mem_Free(text);
            return -1;
        }
    }
    Mem_Free(ansi);
    if (typed)
        *typed = text;
    else
        Mem_Free(text);
    if (!refused) return 0;
    if (has(d, kEditNumber)) {
        // A refused number still goes on as one past the highest, which the rules then refuse.
        LONG n = high + 1;
        CtlValue* current = CtlItem_GetSelectedEntry(dialog, item);
        if (unitScaled(d) && current) {
            LONG scaled = n;
            if (Unit_ScaleValue(2, current->id, kTypeLong, &n, &scaled)) n = scaled;
        }
        if (has(d, kEditDisplayUnit) && current) {
            LONG converted = n;
            (void)CtlEdit_ConvertUnit(dialog, 2, current->id, kTypeLong, &n, &converted, d);
            n = converted;
        }
        value->number = n;
    }
    return -2;
}

int CtlEdit_ShowLimitMessage(HWND dialog, CtlEvent* event, const CtlItem* item, INT32 controlId,
                             const EditDescriptor* d) {
    if (!dialog || !d || !d->classes || d->classes->messageId == kNoMessage) return 0;
    KeptEditText* kept = CtlText_Find(dialog, controlId);
    if (kept && kept->busy) return 0;
    WCHAR* text = limitMessage(event, item, d, d->classes->messageId);
    if (!text) return 0;
    if (kept) kept->busy = 1;
    (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
    Mem_Free(text);
    // The record may have gone while the box was open.
    if ((kept = CtlText_Find(dialog, controlId))) kept->busy = 0;
    return 1;
}

int CtlEdit_ReadValue(CtlEvent* event, WPARAM, const CtlItem* item, EditDescriptor* d, int check, EditValue* value) {
    HWND dialog = CtlEvent_GetDialog(event);
    INT32 id = kNoControl;
    if (!dialog || !d || !value || !CtlItem_GetId(item, &id)) return -1;
    HWND control = GetDlgItem(dialog, id);
    if (!control || !IsWindowEnabled(control)) return 3;
    WCHAR* typed = nullptr;
    const int read = CtlEdit_ReadNumber(event, item, value, &typed, d, check);
    if (read == -1) return -1;
    const bool textRefused = read == -2 && !has(d, kEditNumber);
    if (read == -2 && (has(d, kEditKeptText) || textRefused)) {
        const bool told = has(d, kEditKeptText) && CtlEdit_ShowLimitMessage(dialog, event, item, id, d);
        // A refused text never goes on to the setting: only a number has a value to hand out.
        if (told || textRefused) {
            (void)SetFocus(control);
            (void)CtlEdit_ShowValue(event, item, d);
            (void)CtlEvent_SetChange(event, 1, nullptr, const_cast<CtlItem*>(item));
            Mem_Free(typed);
            Mem_Free(value->text);
            value->text = nullptr;
            return 2;
        }
    }
    CtlValue* current = CtlItem_GetSelectedEntry(dialog, item);
    if (has(d, kEditNumber) && current) {
        if (has(d, kEditDisplayUnit)) {
            LONG stored = value->number;
            (void)CtlEdit_ConvertUnit(dialog, 1, current->id, kTypeLong, &value->number, &stored, d);
            value->number = stored;
        }
        if (unitScaled(d)) {
            LONG stored = value->number;
            if (!Unit_ScaleValue(1, current->id, kTypeLong, &value->number, &stored)) {
                Mem_Free(typed);
                return -1;
            }
            value->number = stored;
        }
    }
    if (KeptEditText* kept = has(d, kEditKeptText) ? CtlText_Find(dialog, id) : nullptr; kept && value->text) {
        WCHAR* stored = storedForm(d, value->text);
        copyInto(kept->stored, WORD(storedCapacity(d)), stored);
        copyInto(kept->shown, WORD(d->maxLength + 1), typed);
        Mem_Free(stored);
    }
    Mem_Free(typed);
    return 1;
}

int CtlEdit_Commit(CtlEvent* event, UINT message, const CtlItem* item, EditDescriptor* d, int check) {
    HWND dialog = CtlEvent_GetDialog(event);
    EditValue value{};
    const int read = CtlEdit_ReadValue(event, 0, item, d, check, &value);
    if (read != 1) {
        Mem_Free(value.text);
        return read;
    }
    int tried = 2;
    WORD* changed = nullptr;
    const void* handed = has(d, kEditNumber) ? static_cast<const void*>(&value.number) : &value.text;
    if (!d->hook || d->hook(event, message, item, d, handed, nullptr) == 1) {
        // A secret is written in its stored form even when the control keeps no text of its own.
        WCHAR* stored = has(d, kEditNumber) ? nullptr : storedForm(d, value.text);
        tried = has(d, kEditNumber) || stored ? tryValue(event, item, d, value.number, stored, &changed) : -1;
        Mem_Free(stored);
    }
    Mem_Free(value.text);
    if (tried == 1) {
        (void)CtlEvent_SetChange(event, 1, changed, const_cast<CtlItem*>(item));
        return 1;
    }
    Mem_Free(changed);
    (void)CtlEdit_ShowValue(event, item, d);
    if (tried == 2) {
        if (HWND control = GetDlgItem(dialog, item->controlId)) (void)SetFocus(control);
        return 2;
    }
    return tried == 3 ? 1 : -1;  // 3: the value it has already
}

int CtlEdit_CommitIfAllowed(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, const CtlItem* item,
                            EditDescriptor* d, int check) {
    if (!event || event->mode == kActionCancel) return 0;
    if (message == WM_NOTIFY && notifyCode(lParam) == UINT(PSN_RESET)) return 0;
    return CtlEdit_Commit(event, message, item, d, check) == 2 ? 1 : 0;
}

void CtlEdit_OnChange(CtlEvent* event, const CtlItem* item, EditDescriptor* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !d || !item || !has(d, kEditKeptText)) return;
    KeptEditText* kept = CtlText_Find(dialog, item->controlId);
    HWND control = GetDlgItem(dialog, item->controlId);
    if (!kept || !control) return;
    LONG low = 0, high = 0;
    limitsOf(event, item, d, &low, &high);
    WCHAR* text = controlText(dialog, item->controlId, -1);
    if (!text) return;
    char* ansi = nullptr;
    int bytes = 0;
    const bool fits = Str_ToAnsiStrict(text, &ansi, &bytes) && bytes <= high && bytes <= d->maxLength;
    Mem_Free(ansi);
    // What the classes refuse is not written on the way: the setting keeps its last good text
    // until the commit tells the user.
    if (fits && !textPasses(d, item->controlId, text)) {
        Mem_Free(text);
        return;
    }
    if (fits) {
        WCHAR* stored = storedForm(d, text);
        WORD* changed = nullptr;
        if (stored && tryValue(event, item, d, 0, stored, &changed) == 1) {
            (void)CtlEvent_SetChange(event, 1, changed, const_cast<CtlItem*>(item));
            copyInto(kept->stored, WORD(storedCapacity(d)), stored);
            copyInto(kept->shown, WORD(d->maxLength + 1), text);
        } else {
            Mem_Free(changed);
        }
        Mem_Free(stored);
    } else {
        // The text goes back to what it was, the caret where the longest text ends.
        (void)SetWindowTextW(control, kept->shown);
        (void)SendMessageW(control, EM_SETSEL, WPARAM(high), LPARAM(high));
    }
    Mem_Free(text);
    if (has(d, kEditDisplayUnit) && IsWindowEnabled(control) && GetFocus() == control && !g_committingAtOnce) {
        // The commit shows the value again; while the person types, the caret stays where it
        // was when the text shown is the one typed, so the next key lands after the last one.
        DWORD start = 0, end = 0;
        (void)SendMessageW(control, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        WCHAR* before = controlText(dialog, item->controlId, -1);
        g_committingAtOnce = true;
        (void)CtlEdit_Commit(event, WM_COMMAND, item, d, 1);
        g_committingAtOnce = false;
        WCHAR* after = controlText(dialog, item->controlId, -1);
        if (before && after && !lstrcmpW(before, after))
            (void)SendMessageW(control, EM_SETSEL, WPARAM(start), LPARAM(end));
        Mem_Free(before);
        Mem_Free(after);
    }
}

int CtlEdit_OnCommand(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, const CtlItem* item, EditDescriptor* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !d) return 0;
    switch (HIWORD(wParam)) {
        case EN_KILLFOCUS: {
            if (item->controlId == kFileNameControl) {
                WCHAR* text = controlText(dialog, item->controlId, kFileNameChars);
                const bool fine = text && shortFileName(text);
                Mem_Free(text);
                if (!fine) {
                    (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kStrShortName, nullptr);
                    return 0;
                }
            }
            KeptEditText* kept = CtlText_Find(dialog, item->controlId);
            if (kept && !kept->busy) (void)CtlEdit_Commit(event, message, item, d, d->checkMask & kEditCheckOnFocus);
            return 0;
        }
        case EN_CHANGE: CtlEdit_OnChange(event, item, d); return 0;
        default: return 1;
    }
}

int CtlEditText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const auto* shared = extra ? static_cast<const EditItemExtra*>(extra)->edit : nullptr;
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !item || !shared || !dialog) return 0;
    // Without the item's state the message works on a copy of its own.
    EditDescriptor local = *shared;
    NumberFormat localFormat = shared->format ? *shared->format : NumberFormat{};
    if (shared->format) local.format = &localFormat;
    EditDescriptor* d = CtlEdit_WorkingDescriptor(dialog, item, shared);
    if (!d) d = &local;
    switch (message) {
        case WM_NOTIFY:
            switch (notifyCode(lParam)) {
                case UINT(PSN_SETACTIVE): (void)CtlEdit_Setup(dialog, event, item, d); return 0;
                case UINT(PSN_KILLACTIVE): {
                    const int r =
                        CtlEdit_CommitIfAllowed(event, message, wParam, lParam, item, d, d->checkMask & kEditCheckOnLeave);
                    CtlText_Discard(event, item);
                    return r;
                }
                case UINT(PSN_RESET):
                case UINT(PSN_APPLY): CtlText_Discard(event, item); return 0;
                default: return 0;
            }
        case WM_COMMAND: return CtlEdit_OnCommand(event, message, wParam, lParam, item, d);
        case kMsgRefresh: {
            const CtlItem* changed = event->changedItem;
            if (!changed || changed->controlId == kNoControl) return 0;
            if (!has(d, kEditKeptText)) return CtlEdit_ShowValue(event, item, d);
            // The typed text stays while this control itself made the change.
            if (changed->controlId == item->controlId) return 0;
            if (KeptEditText* kept = CtlText_Find(dialog, item->controlId)) {
                CtlValue* current = CtlItem_GetSelectedEntry(dialog, item);
                const auto* stored = current ? reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(current->value)) : nullptr;
                copyInto(kept->stored, WORD(storedCapacity(d)), stored);
            }
            return CtlEdit_ShowValue(event, item, d);
        }
        case kMsgRestore: return CtlEdit_ShowValue(event, item, d);
        case kMsgValidate:
            return CtlEdit_CommitIfAllowed(event, message, wParam, lParam, item, d, d->checkMask & kEditCheckOnValidate);
        default: return 0;
    }
}
