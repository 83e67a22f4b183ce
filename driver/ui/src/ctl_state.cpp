// The state columns of plain controls, combo boxes and edits, the images a page holds while it
// is active, and the event's and value-text descriptor's record helpers.
#include "ctl_state.h"

#include <winuser.h>
#include <wingdi.h>

#include "constraint_resolve.h"
#include "constraint_rules.h"
#include "ctl_steps.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "sheet_state.h"
#include "ui_session.h"

namespace {

constexpr WORD kKindCombo = 1, kKindEdit = 4;
constexpr INT32 kEndOfIds = -1;
constexpr WORD kLabelWithText = 2;

// What a store entry owns: the image's handle.
struct ImageEntry {
    HANDLE handle;
};

bool shownDisabled(WORD state) { return state == kUiStateDisabled || state == kUiStateShownDisabled; }

// A control's label, the static text whose id is kLabelOffset more than the control's (the
// resource module's pages give one to each list, field and combo box), takes its control's state.
constexpr INT32 kLabelOffset = 0x4000;
void labelFollows(HWND window, bool shown, bool enabled) {
    HWND parent = GetParent(window);
    HWND label = parent ? GetDlgItem(parent, GetDlgCtrlID(window) + kLabelOffset) : nullptr;
    if (!label) return;
    (void)ShowWindow(label, shown ? SW_SHOW : SW_HIDE);
    (void)EnableWindow(label, enabled ? TRUE : FALSE);
}

UINT64 keyOf(HWND dialog) { return UINT64(reinterpret_cast<UINT_PTR>(dialog)); }

// Loads the ids of one list into a store: false at a failure that ends the load, *missing set
// for an image that could not be had but does not end it.
template <typename Load, typename Drop>
bool loadInto(HWND dialog, int store, const INT32* ids, Load load, Drop drop, bool stopOnMissing, bool* missing) {
    for (const INT32* id = ids; id && *id != kEndOfIds; ++id) {
        HANDLE handle = load(*id);
        if (!handle) {
            *missing = true;
            if (stopOnMissing) return false;
            continue;
        }
        auto* entry = static_cast<ImageEntry*>(Mem_Alloc(sizeof(ImageEntry)));
        if (!entry) {
            drop(handle);
            return false;
        }
        entry->handle = handle;
        const int added = DlgStore_Add(store, dialog, UINT64(*id), keyOf(dialog), entry);
        if (added == 0) continue;
        drop(handle);
        Mem_Free(entry);
        if (added != 2) return false;  // 2: the dialog holds the id already and keeps its own
    }
    return true;
}

template <typename Drop>
void freeFrom(HWND dialog, int store, const INT32* ids, Drop drop) {
    for (const INT32* id = ids; id && *id != kEndOfIds; ++id) {
        if (auto* entry = static_cast<ImageEntry*>(DlgStore_Find(store, dialog, UINT64(*id), keyOf(dialog)))) {
            drop(entry->handle);
            Mem_Free(entry);
        }
        (void)DlgStore_Remove(store, dialog, UINT64(*id), keyOf(dialog));
    }
}

}  // namespace

int CtlWnd_ApplyState(HWND window, WORD state) {
    if (!window) return 0;
    if (shownDisabled(state)) {
        (void)ShowWindow(window, SW_SHOW);
        (void)EnableWindow(window, FALSE);
    } else if (state == kUiStateHidden) {
        (void)EnableWindow(window, FALSE);
        (void)ShowWindow(window, SW_HIDE);
    } else {
        (void)ShowWindow(window, SW_SHOW);
        (void)EnableWindow(window, TRUE);
    }
    labelFollows(window, state != kUiStateHidden, !shownDisabled(state) && state != kUiStateHidden);
    return 1;
}

int CtlCombo_ApplyState(HWND window, WORD state) {
    return CtlWnd_ApplyState(window, state == kUiStateReadOnly ? kUiStateDisabled : state);
}

int CtlEdit_ApplyState(HWND window, INT32 controlId, WORD state) {
    if (!window) return 0;
    HWND parent = GetParent(window);
    auto readOnly = [&](BOOL on) { (void)SendDlgItemMessageW(parent, controlId, EM_SETREADONLY, on, 0); };
    if (state == kUiStateDisabled) {
        readOnly(FALSE);
        (void)ShowWindow(window, SW_SHOW);
        (void)EnableWindow(window, FALSE);
    } else if (state == kUiStateHidden) {
        readOnly(FALSE);
        (void)EnableWindow(window, FALSE);
        (void)ShowWindow(window, SW_HIDE);
    } else {
        // 14 shows the value without letting it be typed over; 15 and the rest leave it editable.
        (void)ShowWindow(window, SW_SHOW);
        (void)EnableWindow(window, TRUE);
        readOnly(state == kUiStateReadOnly);
    }
    labelFollows(window, state != kUiStateHidden, state != kUiStateDisabled && state != kUiStateHidden);
    return 1;
}

int CtlItem_ApplyState(HWND dialog, const CtlItem* item, WORD* state) {
    INT32 id = kNoControl;
    WORD kind = 0, code = kUiStateNormal, word = 0;
    if (!CtlItem_GetId(item, &id) || id == kNoControl || !CtlItem_GetKind(item, &kind)) return 0;
    if (!CtlItem_GetUiState(dialog, item, &code, &word)) return 0;
    if (state) *state = code;
    HWND window = GetDlgItem(dialog, id);
    switch (kind) {
        case kKindEdit: return CtlEdit_ApplyState(window, id, code);
        case kKindCombo: return CtlCombo_ApplyState(window, code);
        default: return CtlWnd_ApplyState(window, code);
    }
}

int CtlItem_ResolveState(CtlEvent* event, const CtlItem* item, WORD* state) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    CtlValue* value = dialog && item ? CtlItem_GetSelectedEntry(dialog, item) : nullptr;
    ConflictText* record = value ? OptionSlot_GetSummary(OptionSlot_Lookup(dialog, value->id)) : nullptr;
    if (!sheet || !value || !record || !event->devmode || !state) return 0;
    constexpr WORD kTypeText = 6;
    const void* current =
        value->type == kTypeText ? reinterpret_cast<const void*>(static_cast<UINT_PTR>(value->value)) : &value->value;
    if (Constraint_Resolve(0, sheet->printer, event->description, event->devmode, event->printerSettings, nullptr,
                           value->id, value->type, current, record, nullptr, kJudgeSetting) != 0)
        return 0;
    *state = record->kind;
    return 1;
}

WORD UiState_Merge(WORD first, WORD second) {
    WORD merged = first;
    ConflictText_RaiseKind(&merged, second);
    return merged;
}

WORD UiState_ForPermission(DWORD permission, WORD state) {
    return permission || state == kUiStateNormal || state == kUiStateHidden ? state : kUiStateDisabled;
}

int DlgImages_Load(const CtlEvent* event, const INT32* bitmaps, const INT32* icons) {
    HWND dialog = CtlEvent_GetDialog(event);
    HMODULE resources = ResModule_Get();
    if (!dialog || !resources) return 0;
    bool missing = false;
    auto loadBitmap = [&](INT32 id) -> HANDLE { return LoadBitmapW(resources, MAKEINTRESOURCEW(id)); };
    auto dropBitmap = [](HANDLE h) { (void)DeleteObject(static_cast<HGDIOBJ>(h)); };
    if (!loadInto(dialog, kDlgStoreBitmaps, bitmaps, loadBitmap, dropBitmap, true, &missing)) return 0;
    auto loadIcon = [&](INT32 id) -> HANDLE { return LoadIconW(resources, MAKEINTRESOURCEW(id)); };
    // An icon of the resource module is shared: forgetting it is all its entry needs.
    auto dropIcon = [](HANDLE) {};
    if (!loadInto(dialog, kDlgStoreIcons, icons, loadIcon, dropIcon, false, &missing)) return 0;
    return missing ? 0 : 1;
}

int DlgImages_Free(const CtlEvent* event, const INT32* bitmaps, const INT32* icons) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog) return 0;
    freeFrom(dialog, kDlgStoreBitmaps, bitmaps, [](HANDLE h) { (void)DeleteObject(static_cast<HGDIOBJ>(h)); });
    freeFrom(dialog, kDlgStoreIcons, icons, [](HANDLE) {});
    return 1;
}

HICON DlgImages_GetIcon(const CtlEvent* event, INT32 id) {
    HWND dialog = CtlEvent_GetDialog(event);
    auto* entry = static_cast<ImageEntry*>(DlgStore_Find(kDlgStoreIcons, dialog, UINT64(id), keyOf(dialog)));
    return entry ? static_cast<HICON>(entry->handle) : nullptr;
}

int CtlEvent_AppendIds(CtlEvent* event, const WORD* ids, INT32 count) {
    if (!event || count < 0 || (count && !ids)) return 0;
    INT32 current = 0;
    while (event->idList && event->idList[current]) ++current;
    auto* list = static_cast<WORD*>(Mem_Alloc(SIZE_T(current + count + 1) * sizeof(WORD)));
    if (!list) return 0;
    for (INT32 i = 0; i < current; ++i) list[i] = event->idList[i];
    for (INT32 i = 0; i < count; ++i) list[current + i] = ids[i];
    Mem_Free(event->idList);
    event->idList = list;
    return 1;
}

int CtlLabel_CloneWithText(const LabelDesc* descriptor, INT32 stringId, LabelDesc** copy) {
    if (copy) *copy = nullptr;
    if (!descriptor || !copy || descriptor->mode != kLabelWithText) return 0;
    auto* made = static_cast<LabelDesc*>(Mem_Alloc(sizeof(LabelDesc)));
    if (!made) return 0;
    *made = *descriptor;
    made->stringId = stringId;
    *copy = made;
    return 1;
}
