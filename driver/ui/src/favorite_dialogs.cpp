// The add and edit dialogs of the favourites and the set operations behind them.
#include "favorite_dialogs.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ctl_button.h"
#include "ctl_file.h"
#include "ctl_items.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvmem.h"
#include "favorite_combo.h"
#include "favorite_file.h"
#include "favorites.h"
#include "module_paths.h"
#include "printer_store.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "summary_tree.h"
#include "text_format_args.h"
#include "ui_session.h"
#include "ui_input.h"
#include "ui_text.h"
#include "ui_units.h"
#include "winuser.h"
#include "wtext.h"

namespace {

constexpr int kNameBytes = 32, kCommentBytes = 255;
constexpr DWORD kFlagsEmptyPasses = 514, kFlagsEmptyFails = 258;
constexpr UINT kNameSingle[] = {9235, 9220, 9221, 0}, kNameDouble[] = {9222, 0};
constexpr UINT kCommentSingle[] = {9231, 9235, 9220, 9221, 0}, kCommentDouble[] = {9222, 0};
constexpr UINT kStrRange = 425, kStrName = 4712, kStrComment = 4713, kStrHeading = 4714, kStrNameUsed = 4717,
               kStrTooMany = 482, kStrDelete = 484;
constexpr int kStrCaption = 265;
constexpr DWORD kUserFavorite = 1;
constexpr int kEditMode = 2;  // the mode of a dialog of its own closed by its buttons

struct Where {
    HWND dialog = nullptr;
    SheetState* state = nullptr;
    FavoriteSet* set = nullptr;
};

bool whereOf(CtlEvent* event, Where* w) {
    w->dialog = CtlEvent_GetDialog(event);
    w->state = Dlg_GetSheetState(w->dialog);
    if (!SheetState_GetFavorites(w->state, &w->set)) return false;
    // The set's room as the main list gave it, or as the description gives it.
    if (w->set->maxCount <= 0) w->set->maxCount = INT32(FavoriteChoices_Count(w->state->description)) + kFavUserRoom;
    return true;
}

bool notifies(UINT message, LPARAM lParam, int code) {
    return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(code);
}

WORD commandCode(UINT message, WPARAM wParam) { return message == WM_COMMAND ? HIWORD(wParam) : WORD(0xFFFF); }

// The control's text, at most `units` characters with the terminator.
std::vector<WCHAR> textOf(HWND dialog, INT32 id, int units = 512) {
    std::vector<WCHAR> text(size_t(units), 0);
    (void)GetDlgItemTextW(dialog, id, text.data(), units);
    return text;
}

// A warning or question of the favourites: the format with its texts, caption 265.
int show(HWND dialog, UINT style, UINT formatId, LPCWSTR a, LPCWSTR b = nullptr, LPCWSTR c = nullptr,
         LPCWSTR d = nullptr, LPCWSTR e = nullptr) {
    WCHAR* text = nullptr;
    if (!Res_FormatString(nullptr, &text, 512, formatId, a, b, c, d, e) || !text) return -1;
    const int answer = Res_MessageBox(dialog, kStrCaption, nullptr, style, kResTextGiven, text);
    Mem_Free(text);
    return answer;
}

struct Loaded {
    WCHAR text[128] = {};
    explicit Loaded(UINT id) { (void)LoadStringW(ResModule_Get(), id, text, 128); }
};

struct Number {
    WCHAR text[16] = {};
    explicit Number(int n) { (void)Text_FormatArgs(text, 16, WTEXT("%1d"), n); }
};

// The range message of a name (minimum 1) or comment (minimum 0 or 1).
void showRange(HWND dialog, bool name, int minimum) {
    const Loaded what(name ? kStrName : kStrComment);
    const int most = name ? kNameBytes : kCommentBytes;
    (void)show(dialog, MB_OK | MB_ICONWARNING, kStrRange, what.text, Number(minimum).text, Number(most).text,
               Number(most).text, Number(most / 2).text);
}

bool fits(LPCWSTR text, int bytes) {
    char* ansi = nullptr;
    int length = 0;
    if (!Str_ToAnsiStrict(text, &ansi, &length)) return false;
    GlobalFree(ansi);
    return length <= bytes;
}

bool nameValid(LPCWSTR text, DWORD flags, bool ranges) {
    return fits(text, kNameBytes) && Str_ValidateInput(text, ranges ? kNameSingle : nullptr,
                                                       ranges ? kNameDouble : nullptr, nullptr, nullptr, flags, 0);
}

bool commentValid(LPCWSTR text) {
    return fits(text, kCommentBytes) &&
           Str_ValidateInput(text, kCommentSingle, kCommentDouble, nullptr, nullptr, kFlagsEmptyPasses, 0);
}

bool isBuiltInName(FavoriteSet* set, LPCWSTR name) {
    for (INT32 i = 0; i < FavoriteSet_Count(set); ++i) {
        const FavoriteEntry* e = FavoriteSet_EntryAt(set, i);
        if (e->userFlag != kUserFavorite && !lstrcmpW(e->name, name)) return true;
    }
    return false;
}

void focus(HWND dialog, INT32 id) { (void)SetFocus(GetDlgItem(dialog, id)); }

void setCaretAtEnd(HWND control, bool combo, int at) {
    if (combo) (void)SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(at, at));
    else (void)SendMessageW(control, EM_SETSEL, WPARAM(at), LPARAM(at));
}

// A typed change undone when its ANSI form needs more than `bytes` bytes.
void undoPast(HWND dialog, INT32 id, int bytes) {
    HWND control = GetDlgItem(dialog, id);
    const auto text = textOf(dialog, id, 1024);
    if (fits(text.data(), bytes)) return;
    (void)SendMessageW(control, EM_UNDO, 0, 0);
    (void)SendMessageW(control, EM_EMPTYUNDOBUFFER, 0, 0);
    setCaretAtEnd(control, false, bytes);
}

// The field's comment checked as it loses the focus: 1 kept, 0 refused (the message shown, the
// kept text back and the field focused).
int leaveComment(HWND dialog, INT32 id, WCHAR* kept, int keptUnits, int minimum) {
    const auto text = textOf(dialog, id, 1024);
    if (commentValid(text.data())) {
        (void)lstrcpynW(kept, text.data(), keptUnits);
        return 1;
    }
    showRange(dialog, false, minimum);
    (void)SetDlgItemTextW(dialog, id, kept);
    focus(dialog, id);
    return 0;
}

// The common steps of the dialogs' fields: the limit when the dialog shows, Cancel focused as a
// closing dialog leaves.
bool fieldSteps(CtlEvent* event, UINT message, LPARAM lParam, INT32 id, int limit, bool combo) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (notifies(message, lParam, PSN_SETACTIVE)) {
        (void)SendDlgItemMessageW(dialog, id, combo ? CB_LIMITTEXT : EM_LIMITTEXT, WPARAM(limit), 0);
        return true;
    }
    if (notifies(message, lParam, PSN_KILLACTIVE)) {
        if (event->mode == kEditMode) focus(dialog, kFavCancel);
        return true;
    }
    return false;
}

void removeNumber(WORD* index, INT32 count, DWORD number) {
    for (INT32 i = 0; i < count; ++i) {
        if (index[i] != number) continue;
        for (INT32 j = i; j + 1 < count; ++j) index[j] = index[j + 1];
        index[count - 1] = 0;
        return;
    }
}

// --- the edit dialog's list ---

INT32 itemCount(HWND dialog) {
    const LRESULT n = SendDlgItemMessageW(dialog, kFavEditList, LB_GETCOUNT, 0, 0);
    return n > 0 ? INT32(n) : 0;
}

FavoriteListItem* itemAt(HWND dialog, INT32 position) {
    const LRESULT data = SendDlgItemMessageW(dialog, kFavEditList, LB_GETITEMDATA, WPARAM(position), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<FavoriteListItem*>(data);
}

INT32 selectedPosition(HWND dialog) {
    const LRESULT at = SendDlgItemMessageW(dialog, kFavEditList, LB_GETCURSEL, 0, 0);
    return at == LB_ERR ? -1 : INT32(at);
}

bool insertItem(HWND dialog, INT32 position, FavoriteListItem* item) {
    const LRESULT at = SendDlgItemMessageW(dialog, kFavEditList, LB_INSERTSTRING, WPARAM(position),
                                           reinterpret_cast<LPARAM>(item->name));
    if (at < 0) return false;
    (void)SendDlgItemMessageW(dialog, kFavEditList, LB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(item));
    return true;
}

void freeItem(FavoriteListItem* item) {
    if (!item) return;
    Mem_Free(item->comment);
    Mem_Free(item);
}

void freeItems(HWND dialog) {
    for (INT32 i = itemCount(dialog) - 1; i >= 0; --i) freeItem(itemAt(dialog, i));
    (void)SendDlgItemMessageW(dialog, kFavEditList, LB_RESETCONTENT, 0, 0);
}

INT32 positionOfItemNumber(HWND dialog, DWORD number) {
    for (INT32 i = 0; i < itemCount(dialog); ++i)
        if (itemAt(dialog, i)->number == number) return i;
    return -1;
}

bool nameUsedByOther(HWND dialog, LPCWSTR name, INT32 self) {
    for (INT32 i = 0; i < itemCount(dialog); ++i)
        if (i != self && !lstrcmpW(itemAt(dialog, i)->name, name)) return true;
    return false;
}

void enable(HWND dialog, INT32 id, bool on) { (void)EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// The selected item in the tree and the fields, and the buttons as it allows them.
void showSelected(CtlEvent* event, HWND dialog) {
    const INT32 at = selectedPosition(dialog);
    const FavoriteListItem* item = at >= 0 ? itemAt(dialog, at) : nullptr;
    Where w;
    if (item && whereOf(event, &w))
        (void)SummaryTree_Fill(event, dialog, w.state->description, nullptr, int(item->number), kFavEditTree);
    (void)SetDlgItemTextW(dialog, kFavEditName, item ? item->name : WTEXT(""));
    (void)SetDlgItemTextW(dialog, kFavEditComment, item && item->comment ? item->comment : WTEXT(""));
    FavEditDlg_UpdateButtons(dialog);
}

void selectItem(HWND dialog, INT32 position) {
    (void)SendDlgItemMessageW(dialog, kFavEditList, LB_SETCURSEL, WPARAM(position), 0);
}

// Positions the open edit dialog deleted, kept whatever their number.
bool rememberDeleted(FavoriteSet* set, INT32 position) {
    if (set->deletedCount >= set->deletedRoom) {
        const INT32 room = set->deletedRoom ? set->deletedRoom * 2 : 24;
        auto* grown = static_cast<INT32*>(Mem_Alloc(SIZE_T(room) * sizeof(INT32)));
        if (!grown) return false;
        if (set->deleted) std::memcpy(grown, set->deleted, SIZE_T(set->deletedCount) * sizeof(INT32));
        Mem_Free(set->deleted);
        set->deleted = grown;
        set->deletedRoom = room;
    }
    set->deleted[set->deletedCount++] = position;
    return true;
}

bool wasDeleted(const FavoriteSet* set, INT32 position) {
    for (INT32 i = 0; i < set->deletedCount; ++i)
        if (set->deleted[i] == position) return true;
    return false;
}

INT32 deletedBelow(const FavoriteSet* set, INT32 position) {
    INT32 n = 0;
    for (INT32 i = 0; i < set->deletedCount; ++i)
        if (set->deleted[i] < position) ++n;
    return n;
}

bool readPosition(CtlEvent* event, BYTE* position) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(kFidFavoritePosition, event->devmode, event->printerSettings, &kind, &size, &value) != kDmaOk)
        return false;
    *position = BYTE(value);
    return true;
}

bool writePosition(CtlEvent* event, INT32 position) {
    const BYTE value = BYTE(position);
    return DrvDmaSetValue(kFidFavoritePosition, event->devmode, event->printerSettings, kDmaKindByte, 1, &value) ==
           kDmaOk;
}

void moveSelected(CtlEvent* event, int step) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!FavEditDlg_CheckName(dialog)) return;
    const INT32 at = selectedPosition(dialog), to = at + step, count = itemCount(dialog);
    if (at < 0 || to < 0 || to >= count) return;
    FavoriteListItem* item = itemAt(dialog, at);
    (void)SendDlgItemMessageW(dialog, kFavEditList, LB_DELETESTRING, WPARAM(at), 0);
    if (!insertItem(dialog, to, item)) {
        freeItem(item);
        return;
    }
    selectItem(dialog, to);
    FavEditDlg_UpdateButtons(dialog);
    if (to == 0) focus(dialog, kFavEditDown);
    else if (to == count - 1) focus(dialog, kFavEditUp);
}

constexpr WORD kFidExportFolder = 36886;
constexpr int kExportNameBytes = 66;

// The file dialogs' choices: an import shows its own warning, an export that fails says nothing
// (the earlier file stays); either way the dialog does not open again.
int importChosen(CtlEvent* event, const WCHAR* path, int, int) {
    (void)FavEditDlg_ImportFile(event, path);
    return 1;
}

int exportChosen(CtlEvent* event, const WCHAR* path, int, int) {
    HWND dialog = CtlEvent_GetDialog(event);
    const INT32 at = selectedPosition(dialog);
    const FavoriteListItem* item = at >= 0 ? itemAt(dialog, at) : nullptr;
    if (item) (void)FavFile_Export(dialog, event->description, int(item->number), path);
    return 1;
}

bool setExportName(CtlEvent* event, const WCHAR* name) {
    WCHAR text[kExportNameBytes / 2] = {};
    (void)lstrcpynW(text, name, int(std::size(text)));
    const WCHAR* value = text;
    return DrvDmaSetValue(kFidOneTimeFile, event->devmode, event->printerSettings, kDmaKindText, kExportNameBytes,
                          &value) == kDmaOk;
}

constexpr FileDialogDesc fileDialog(INT32 titleId, WORD proposed, FileAcceptHook hook) {
    FileDialogDesc d{};
    d.filterTextId = 4707;
    d.filterPatternId = 4708;
    d.filterIndex = 1;
    d.nameLimit = kFileNameChars - 1;
    d.directoryLimit = kFileNameChars - 1;
    d.pathLimit = kFileNameChars - 1;
    d.lengthMessageId = kNoControl;
    d.proposedSetting = proposed;
    d.directoryStringId = kNoControl;
    d.directorySetting = kFidExportFolder;
    d.titleId = titleId;
    d.defaultExtensionId = 4711;
    d.flags = kFileDefaultFlags;
    d.hook = hook;
    return d;
}

const FileDialogDesc kImportDialog = fileDialog(4709, 0, importChosen);
const FileDialogDesc kExportDialog = fileDialog(4710, kFidOneTimeFile, exportChosen);

}  // namespace

const ButtonAction kFavImportAction{kActionOpenFile, &kImportDialog};
const ButtonAction kFavExportAction{kActionSaveFile, &kExportDialog};

// --- the set ---

int FavoriteSet_RemoveUserByName(FavoriteSet* set, INT32 count, LPCWSTR name, WORD* index) {
    if (!set || !name) return 0;
    for (INT32 i = 0; i < FavoriteSet_Count(set); ++i) {
        FavoriteEntry* e = FavoriteSet_EntryAt(set, i);
        if (lstrcmpW(e->name, name)) continue;
        if (e->userFlag != kUserFavorite) return 0;
        if (index) removeNumber(index, count, e->number);
        // Its stored settings stay until the number is given again.
        FavoriteEntry_Free(e);
        (void)UiList_RemoveAt(set->entries, i);
        return 1;
    }
    return 1;
}

int FavoriteSet_AddCurrent(CtlEvent* event, HANDLE printer, FavoriteSet* set, LPCWSTR name, WORD* index) {
    if (!event || !set || !name || !index || set->maxCount <= 0) return 0;
    const INT32 room = FavoriteSet_IndexRoom(set);
    std::vector<int> numbers(size_t(room), 0);
    INT32 used = 0;
    for (; used < set->maxCount && index[used]; ++used) numbers[size_t(used)] = index[used];
    const int number = List_FindFreeNumber(numbers.data(), set->maxCount);
    // A full index keeps its end: the new number has no room.
    if (number < 1 || used >= set->maxCount) return 0;
    for (INT32 i = room - 1; i > 0; --i) index[i] = index[i - 1];
    index[0] = WORD(number);
    DddHandle* description = event->description;
    if (!Favorite_WriteIndex(printer, description, index, WORD(room))) return 0;
    const DWORD flag = kUserFavorite;
    if (!Favorite_WriteSel(printer, description, number, event->devmode, name, set->comment, &flag)) return 0;
    if (!FavoriteMargins_Store(printer, description, event->devmode, number)) return 0;
    if (!set->entries && !(set->entries = UiList_Create())) return 0;
    FavoriteEntry* entry = FavoriteEntry_Make(name, set->comment, kUserFavorite, DWORD(number),
                                              FavoriteChoices_Count(description));
    if (!entry) return 0;
    if (!UiList_InsertAt(set->entries, 0, DWORD(number), 0, entry)) {
        FavoriteEntry_Free(entry);
        return 0;
    }
    set->modified = 0;
    return writePosition(event, 0) ? 1 : 0;
}

int FavoriteSet_Rebuild(HWND dialog, FavoriteListItem** items, INT32 count) {
    SheetState* state = Dlg_GetSheetState(dialog);
    FavoriteSet* set = nullptr;
    if (!SheetState_GetFavorites(state, &set) || (count > 0 && !items)) return 0;
    FavoriteSet_ClearEntries(set);
    if (!set->entries && !(set->entries = UiList_Create())) return 0;
    for (INT32 i = 0; i < count; ++i) {
        FavoriteListItem* item = items[i];
        auto* entry = static_cast<FavoriteEntry*>(Mem_Alloc(sizeof(FavoriteEntry)));
        if (!entry) return 0;
        (void)lstrcpynW(entry->name, item->name, int(kFavEntryNameUnits));
        entry->comment = item->comment ? item->comment : Mem_DupText(WTEXT(""));
        item->comment = nullptr;
        entry->userFlag = item->userFlag;
        entry->number = item->number;
        entry->icon = item->icon;
        if (!entry->comment || !UiList_Push(set->entries, entry->number, 0, entry)) {
            FavoriteEntry_Free(entry);
            return 0;
        }
    }
    return 1;
}

// --- the add dialog ---

int FavAddDlg_OnName(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem*, void*) {
    Where w;
    if (!whereOf(event, &w)) return 0;
    HWND dialog = w.dialog;
    HWND combo = GetDlgItem(dialog, kFavAddName);
    if (message == WM_INITDIALOG) {
        for (INT32 i = 0; i < FavoriteSet_Count(w.set); ++i) {
            const FavoriteEntry* e = FavoriteSet_EntryAt(w.set, i);
            if (e->userFlag == kUserFavorite)
                (void)SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->name));
        }
        (void)SetWindowTextW(combo, w.set->name);
        return 0;
    }
    if (fieldSteps(event, message, lParam, kFavAddName, kNameBytes, true)) return 0;
    const WORD code = commandCode(message, wParam);
    if (code == CBN_EDITCHANGE) {
        auto text = textOf(dialog, kFavAddName, 1024);
        // A text without an ANSI form stays as typed; the check refuses it later.
        if (!fits(text.data(), kNameBytes) && Str_AnsiLength(text.data()) && Str_TruncateAnsi(kNameBytes, text.data())) {
            (void)SetWindowTextW(combo, text.data());
            setCaretAtEnd(combo, true, lstrlenW(text.data()));
        }
        return 0;
    }
    const bool leaving = code == CBN_KILLFOCUS;
    if (!leaving && message != kMsgValidate) return 0;
    const auto text = textOf(dialog, kFavAddName, 1024);
    const bool builtIn = isBuiltInName(w.set, text.data());
    if (!builtIn && nameValid(text.data(), kFlagsEmptyPasses, true)) {
        (void)lstrcpynW(w.set->name, text.data(), int(kFavSetNameUnits));
        return 0;
    }
    if (!leaving) {
        focus(dialog, kFavAddComment);
        return 1;
    }
    if (builtIn) (void)show(dialog, MB_OK | MB_ICONWARNING, kStrNameUsed, Loaded(kStrName).text, text.data());
    else showRange(dialog, true, 1);
    (void)SetWindowTextW(combo, w.set->name);
    focus(dialog, kFavAddName);
    return 1;
}

int FavAddDlg_OnComment(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem*, void*) {
    Where w;
    if (!whereOf(event, &w)) return 0;
    if (message == WM_INITDIALOG) {
        (void)SetDlgItemTextW(w.dialog, kFavAddComment, w.set->comment);
        return 0;
    }
    if (fieldSteps(event, message, lParam, kFavAddComment, kCommentBytes, false)) return 0;
    const WORD code = commandCode(message, wParam);
    if (code == EN_CHANGE) undoPast(w.dialog, kFavAddComment, kCommentBytes);
    else if (code == EN_KILLFOCUS)
        (void)leaveComment(w.dialog, kFavAddComment, w.set->comment, int(kFavSetCommentUnits), 1);
    return 0;
}

int FavAddDlg_OnOk(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    Where w;
    if (message != WM_COMMAND || !whereOf(event, &w)) return 0;
    HWND dialog = w.dialog;
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!PageTable_GetPageItems(dialog, CtlEvent_GetPageIndex(event), &items, &count)) return 0;
    if (CtlEvent_CallItemHandlers(event, kMsgValidate, 0, 0, items, count, 0) != 0) return 1;
    if (!w.set->name[0] || !nameValid(w.set->name, kFlagsEmptyFails, false)) {
        showRange(dialog, true, 1);
        focus(dialog, kFavAddName);
        return 1;
    }
    std::vector<WORD> index(size_t(FavoriteSet_IndexRoom(w.set)), 0);
    if (!Favorite_ReadIndex(w.state->printer, event->description, index.data(), WORD(index.size()))) return 0;
    index.back() = 0;
    if (!FavoriteSet_RemoveUserByName(w.set, INT32(index.size()), w.set->name, index.data())) return 1;
    if (FavoriteSet_Count(w.set) >= w.set->maxCount) {
        (void)show(dialog, MB_OK | MB_ICONWARNING, kStrTooMany, Loaded(kStrHeading).text, Number(w.set->maxCount).text);
        focus(dialog, kFavAddName);
        return 1;
    }
    WCHAR name[kFavSetNameUnits];
    (void)lstrcpynW(name, w.set->name, int(kFavSetNameUnits));
    if (!FavoriteSet_AddCurrent(event, w.state->printer, w.set, name, index.data())) return 0;
    return CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
}

// --- the edit dialog ---

void FavEditDlg_UpdateButtons(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    FavoriteSet* set = nullptr;
    const INT32 room = SheetState_GetFavorites(state, &set) ? set->maxCount : 0;
    const INT32 count = itemCount(dialog), at = selectedPosition(dialog);
    const FavoriteListItem* item = at >= 0 ? itemAt(dialog, at) : nullptr;
    const bool user = item && item->userFlag == kUserFavorite;
    for (INT32 id : {kFavEditName, kFavEditComment, kFavEditNameLabel, kFavEditCommentLabel, kFavEditDelete,
                     kFavEditExport})
        enable(dialog, id, user);
    enable(dialog, kFavEditImport, count < room);
    enable(dialog, kFavEditUp, item && at != 0);
    enable(dialog, kFavEditDown, item && at != count - 1);
    if (!item) {
        (void)SetDlgItemTextW(dialog, kFavEditName, WTEXT(""));
        (void)SetDlgItemTextW(dialog, kFavEditComment, WTEXT(""));
        (void)SendDlgItemMessageW(dialog, kFavEditTree, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    }
}

int FavEditDlg_CheckName(HWND dialog) {
    const INT32 at = selectedPosition(dialog);
    const auto text = textOf(dialog, kFavEditName, int(kFavSetNameUnits));
    if (at < 0 || (nameValid(text.data(), kFlagsEmptyFails, true) && !nameUsedByOther(dialog, text.data(), at)))
        return 1;
    focus(dialog, kFavEditComment);
    return 0;
}

int FavEditDlg_OnList(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    Where w;
    if (!whereOf(event, &w)) return 0;
    HWND dialog = w.dialog;
    if (message == WM_INITDIALOG) {
        freeItems(dialog);
        for (INT32 i = 0; i < FavoriteSet_Count(w.set); ++i) {
            const FavoriteEntry* e = FavoriteSet_EntryAt(w.set, i);
            auto* copy = static_cast<FavoriteListItem*>(Mem_Alloc(sizeof(FavoriteListItem)));
            if (!copy) break;
            (void)lstrcpynW(copy->name, e->name, int(kFavEntryNameUnits));
            copy->comment = Mem_DupText(e->comment ? e->comment : WTEXT(""));
            copy->userFlag = e->userFlag;
            copy->number = e->number;
            copy->icon = e->icon;
            if (!copy->comment || !insertItem(dialog, i, copy)) {
                freeItem(copy);
                break;
            }
        }
        selectItem(dialog, w.set->selectedPosition);
        Mem_Free(w.set->deleted);
        w.set->deleted = nullptr;
        w.set->deletedCount = w.set->deletedRoom = 0;
        return 0;
    }
    if (message == WM_DRAWITEM) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!draw || !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || draw->itemID == UINT(-1)) return 0;
        const auto* entry = reinterpret_cast<const FavoriteListItem*>(draw->itemData);
        return entry ? FavoriteEntry_Draw(event, item, draw, entry->name, entry->icon) : 0;
    }
    if (message == WM_DESTROY) {
        freeItems(dialog);
        return 0;
    }
    if (notifies(message, lParam, PSN_SETACTIVE) || commandCode(message, wParam) == LBN_SELCHANGE)
        showSelected(event, dialog);
    return 0;
}

int FavEditDlg_OnUp(CtlEvent* event, UINT message, WPARAM, LPARAM, CtlItem*, void*) {
    if (message == WM_COMMAND) moveSelected(event, -1);
    return 0;
}

int FavEditDlg_OnDown(CtlEvent* event, UINT message, WPARAM, LPARAM, CtlItem*, void*) {
    if (message == WM_COMMAND) moveSelected(event, 1);
    return 0;
}

int FavEditDlg_OnDelete(CtlEvent* event, UINT message, WPARAM, LPARAM, CtlItem*, void*) {
    Where w;
    if (message != WM_COMMAND || !whereOf(event, &w)) return 0;
    HWND dialog = w.dialog;
    if (!FavEditDlg_CheckName(dialog)) return 0;
    const INT32 at = selectedPosition(dialog);
    FavoriteListItem* item = at >= 0 ? itemAt(dialog, at) : nullptr;
    if (!item) return 0;
    if (item->userFlag != kUserFavorite) {
        enable(dialog, kFavEditDelete, false);
        return 0;
    }
    if (show(dialog, MB_OKCANCEL | MB_ICONINFORMATION, kStrDelete, Loaded(kStrHeading).text) != IDOK) return 0;
    std::vector<WORD> index(size_t(FavoriteSet_IndexRoom(w.set)), 0);
    if (!Favorite_ReadIndex(w.state->printer, event->description, index.data(), WORD(index.size()))) return 0;
    index.back() = 0;
    for (INT32 i = 0; i < FavoriteSet_Count(w.set); ++i) {
        FavoriteEntry* e = FavoriteSet_EntryAt(w.set, i);
        if (e->number != item->number) continue;
        if (e->userFlag != kUserFavorite) return 0;
        removeNumber(index.data(), INT32(index.size()), e->number);
        FavoriteEntry_Free(e);
        (void)UiList_RemoveAt(w.set->entries, i);
        if (!rememberDeleted(w.set, i)) return 0;
        // A delete is kept at once; Cancel does not bring it back.
        if (!Favorite_WriteIndex(w.state->printer, event->description, index.data(), WORD(index.size()))) return 0;
        break;
    }
    (void)SendDlgItemMessageW(dialog, kFavEditList, LB_DELETESTRING, WPARAM(at), 0);
    freeItem(item);
    // Favourite 1 takes the selection; without it nothing is selected.
    selectItem(dialog, positionOfItemNumber(dialog, 1));
    focus(dialog, kFavEditList);
    showSelected(event, dialog);
    return 0;
}

int FavEditDlg_OnName(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || fieldSteps(event, message, lParam, kFavEditName, kNameBytes, false)) return 0;
    const WORD code = commandCode(message, wParam);
    if (code == EN_CHANGE) {
        undoPast(dialog, kFavEditName, kNameBytes);
        return 0;
    }
    const bool leaving = code == EN_KILLFOCUS;
    if (!leaving && message != kMsgValidate) return 0;
    const INT32 at = selectedPosition(dialog);
    FavoriteListItem* item = at >= 0 ? itemAt(dialog, at) : nullptr;
    if (!item || item->userFlag != kUserFavorite) return 0;
    const auto text = textOf(dialog, kFavEditName, int(kFavSetNameUnits));
    const bool used = nameUsedByOther(dialog, text.data(), at);
    if (!used && nameValid(text.data(), kFlagsEmptyFails, true)) {
        if (lstrcmpW(item->name, text.data())) {
            (void)lstrcpynW(item->name, text.data(), int(kFavEntryNameUnits));
            (void)SendDlgItemMessageW(dialog, kFavEditList, LB_DELETESTRING, WPARAM(at), 0);
            if (!insertItem(dialog, at, item)) return 0;
            selectItem(dialog, at);
        }
        return 0;
    }
    if (!leaving) {
        focus(dialog, kFavEditComment);
        return 1;
    }
    if (used) (void)show(dialog, MB_OK | MB_ICONWARNING, kStrNameUsed, Loaded(kStrHeading).text, text.data());
    else showRange(dialog, true, 1);
    (void)SetDlgItemTextW(dialog, kFavEditName, item->name);
    focus(dialog, kFavEditName);
    return 1;
}

int FavEditDlg_OnComment(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || fieldSteps(event, message, lParam, kFavEditComment, kCommentBytes, false)) return 0;
    const WORD code = commandCode(message, wParam);
    if (code == EN_CHANGE) {
        undoPast(dialog, kFavEditComment, kCommentBytes);
        return 0;
    }
    if (code != EN_KILLFOCUS) return 0;
    const INT32 at = selectedPosition(dialog);
    FavoriteListItem* item = at >= 0 ? itemAt(dialog, at) : nullptr;
    if (!item || item->userFlag != kUserFavorite) return 0;
    WCHAR kept[kFavSetCommentUnits] = {};
    (void)lstrcpynW(kept, item->comment ? item->comment : WTEXT(""), int(kFavSetCommentUnits));
    if (!leaveComment(dialog, kFavEditComment, kept, int(kFavSetCommentUnits), 0)) return 0;
    WCHAR* copy = Mem_DupText(kept);
    if (!copy) return 0;
    Mem_Free(item->comment);
    item->comment = copy;
    return 0;
}

int FavEditDlg_OnOk(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    Where w;
    if (message != WM_COMMAND || !whereOf(event, &w)) return 0;
    HWND dialog = w.dialog;
    const CtlItem* items = nullptr;
    INT32 pageCount = 0;
    if (!PageTable_GetPageItems(dialog, CtlEvent_GetPageIndex(event), &items, &pageCount)) return 0;
    if (CtlEvent_CallItemHandlers(event, kMsgValidate, 0, 0, items, pageCount, 0) != 0) return 1;
    BYTE old = 0;
    if (!readPosition(event, &old)) return 0;
    INT32 position = old;
    if (wasDeleted(w.set, old)) {
        const INT32 first = positionOfItemNumber(dialog, 1);
        if (first >= 0) position = first;
    } else {
        const FavoriteEntry* entry = FavoriteSet_EntryAt(w.set, INT32(old) - deletedBelow(w.set, old));
        if (entry) {
            const INT32 now = positionOfItemNumber(dialog, entry->number);
            if (now >= 0) position = now;
        } else if (!Ddd_IsKind3or4(event->description)) {
            return 0;
        }
    }
    if (!writePosition(event, position)) return 0;
    const INT32 count = itemCount(dialog);
    std::vector<WORD> index(size_t(std::max(FavoriteSet_IndexRoom(w.set), count + 1)), 0);
    std::vector<FavoriteListItem*> list;
    for (INT32 i = 0; i < count; ++i) {
        FavoriteListItem* entry = itemAt(dialog, i);
        if (!Favorite_WriteSel(w.state->printer, event->description, int(entry->number), nullptr, entry->name,
                               entry->comment ? entry->comment : WTEXT(""), nullptr))
            return 0;
        index[size_t(i)] = WORD(entry->number);
        list.push_back(entry);
    }
    if (!Favorite_WriteIndex(w.state->printer, event->description, index.data(), WORD(index.size()))) return 0;
    if (!FavoriteSet_Rebuild(dialog, list.data(), count)) return 0;
    const int routed = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    freeItems(dialog);
    return routed;
}

int FavEditDlg_OnCancel(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    Where w;
    if (message != WM_COMMAND || !whereOf(event, &w)) return 0;
    BYTE old = 0;
    const bool read = readPosition(event, &old);
    INT32 position = old;
    bool adjusted = false;
    if (read && wasDeleted(w.set, old)) {
        adjusted = true;
        for (INT32 i = 0; i < FavoriteSet_Count(w.set); ++i)
            if (FavoriteSet_EntryAt(w.set, i)->number == 1) position = i;
    } else if (read && deletedBelow(w.set, old) > 0) {
        adjusted = true;
        position = INT32(old) - deletedBelow(w.set, old);
    }
    UiSession* session = Dlg_GetUserData(w.dialog);
    const int routed = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    if (adjusted) {
        (void)writePosition(event, position);
        // A cancelled dialog's own settings are dropped: the page that opened it takes the
        // position the deletes moved.
        UiSession* page = session && session->parent ? Dlg_GetUserData(session->parent) : nullptr;
        if (page && page != session && page->working.devmode) {
            const BYTE value = BYTE(position);
            (void)DrvDmaSetValue(kFidFavoritePosition, page->working.devmode, page->working.printerSettings,
                                 kDmaKindByte, 1, &value);
        }
    }
    freeItems(w.dialog);
    return routed;
}

int FavEditDlg_OnImport(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message != WM_COMMAND || !dialog || !FavEditDlg_CheckName(dialog)) return 0;
    const INT32 before = itemCount(dialog);
    const int routed = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    const INT32 last = itemCount(dialog) - 1;
    const FavoriteListItem* added = last >= before ? itemAt(dialog, last) : nullptr;
    // A name already listed: the new favourite is selected to be named again before OK.
    if (added && nameUsedByOther(dialog, added->name, last)) {
        (void)show(dialog, MB_OK | MB_ICONWARNING, kStrNameUsed, Loaded(kStrHeading).text, added->name);
        selectItem(dialog, last);
        showSelected(event, dialog);
        focus(dialog, kFavEditName);
    }
    return routed;
}

int FavEditDlg_OnExport(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message != WM_COMMAND || !dialog || !FavEditDlg_CheckName(dialog)) return 0;
    const INT32 at = selectedPosition(dialog);
    const FavoriteListItem* selected = at >= 0 ? itemAt(dialog, at) : nullptr;
    if (!selected || selected->userFlag != kUserFavorite) return 0;
    WCHAR proposed[kFavEntryNameUnits] = {};
    FavFile_ProposedName(selected->name, proposed, int(kFavEntryNameUnits));
    if (!setExportName(event, proposed)) return 0;
    (void)FavFile_PrepareFolder(event);  // a folder that cannot be made leaves the dialog to choose another
    // The save dialog's choice is exported by its hook.
    const int routed = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    (void)setExportName(event, WTEXT(""));
    return routed;
}
