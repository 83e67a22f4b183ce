// The favourites record of a property sheet, made with the sheet's session and freed when the
// sheet ends.
#include "favorite_set.h"

#include <cstring>

#include "devmode_validation.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvmem.h"
#include "favorites.h"
#include "setting_names.h"
#include "sheet_state.h"

namespace {

constexpr int kWriteBackNumber = 2;

}  // namespace

INT64 FavoriteSetting_Number(DrvDevmode* devmode, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, devmode, nullptr, &kind, &size, &value) != kDmaOk) return 0;
    if (size == 1) return BYTE(value);
    if (size == 2) return kind == kDmaKindShort ? INT64(SHORT(WORD(value))) : INT64(WORD(value));
    return size == 4 && kind == kDmaKindLong ? INT64(LONG(DWORD(value))) : INT64(DWORD(value));
}

int FavoriteSetting_Text(DrvDevmode* devmode, PrinterDataBlock* printerSettings, WORD id, WString* text) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (!text || DrvDmaGetValue(id, devmode, printerSettings, &kind, &size, &value) != kDmaOk || kind != kDmaKindText)
        return 0;
    text->clear();
    // Texts sit in fields of their own size, some at odd offsets: read unit by unit.
    const auto* bytes = reinterpret_cast<const BYTE*>(UINT_PTR(value));
    for (INT32 i = 0; bytes && i + 1 < size; i += 2) {
        WCHAR unit = 0;
        std::memcpy(&unit, bytes + i, sizeof unit);
        if (!unit) break;
        text->push_back(unit);
    }
    return 1;
}

FavoriteEntry* FavoriteEntry_Make(LPCWSTR name, LPCWSTR comment, DWORD userFlag, DWORD number, WORD icon) {
    auto* entry = static_cast<FavoriteEntry*>(Mem_Alloc(sizeof(FavoriteEntry)));
    if (!entry) return nullptr;
    if (name) (void)lstrcpynW(entry->name, name, int(kFavEntryNameUnits));
    const WCHAR empty[1] = {0};
    entry->comment = Mem_DupText(comment ? comment : empty);
    if (!entry->comment) {
        Mem_Free(entry);
        return nullptr;
    }
    entry->userFlag = userFlag;
    entry->number = number;
    entry->icon = icon;
    return entry;
}

void FavoriteEntry_Free(FavoriteEntry* entry) {
    if (!entry) return;
    Mem_Free(entry->comment);
    Mem_Free(entry);
}

void FavoriteSet_ClearEntries(FavoriteSet* set) {
    if (!set || !set->entries) return;
    while (UiList_Count(set->entries) > 0) {
        FavoriteEntry_Free(static_cast<FavoriteEntry*>(UiList_At(set->entries, 0)));
        if (!UiList_RemoveAt(set->entries, 0)) break;
    }
}

FavoriteEntry* FavoriteSet_EntryAt(FavoriteSet* set, INT32 position) {
    if (!set || !set->entries || position < 0 || position >= UiList_Count(set->entries)) return nullptr;
    return static_cast<FavoriteEntry*>(UiList_At(set->entries, position));
}

INT32 FavoriteSet_Count(const FavoriteSet* set) {
    const INT32 n = set && set->entries ? UiList_Count(set->entries) : 0;
    return n > 0 ? n : 0;
}

INT32 FavoriteSet_IndexRoom(const FavoriteSet* set) { return set && set->maxCount > 0 ? set->maxCount + 1 : 0; }

int FavoriteSet_Create(SheetState* state) {
    if (!state) return 0;
    (void)FavoriteSet_Destroy(state);
    auto* set = static_cast<FavoriteSet*>(Mem_Alloc(sizeof(FavoriteSet)));
    if (!set) return 0;
    state->favorites = set;
    return 1;
}

int FavoriteSet_Destroy(SheetState* state) {
    if (!state || !state->favorites) return 1;
    FavoriteSet* set = state->favorites;
    FavoriteSet_ClearEntries(set);
    UiList_Destroy(&set->entries);
    Mem_Free(set->scratch);
    Mem_Free(set->deleted);
    Mem_Free(set);
    state->favorites = nullptr;
    return 1;
}

int SheetState_GetFavorites(const SheetState* state, FavoriteSet** set) {
    if (!state || !set || !state->favorites) return 0;
    *set = state->favorites;
    return 1;
}

int FavoriteMargins_Store(HANDLE printer, DddHandle* description, DrvDevmode* devmode, int number) {
    if (FavoriteSetting_Number(devmode, kFidOwnMargins) != 1) {
        (void)Favorite_DeleteMargins(printer, description, number);  // none there is as good as deleted
        return 1;
    }
    return Favorite_CopyMargins(printer, description, int(BYTE(FavoriteSetting_Number(devmode, kFidStoredMargins))),
                                number, int(FavoriteSetting_Number(devmode, kFidOrientation)));
}

int UiSession_WriteBack(SheetState* state, DrvDevmode* devmode, PrinterDataBlock* printerSettings, DWORD write) {
    int result = 1;
    if (write && state && devmode) {
        const SettingContext context{state->description, devmode, printerSettings};
        // A paper the printer lost is replaced before the settings are kept.
        (void)Paper_CheckAndFix(state->printer, &context);
        result = Favorite_WriteSel(state->printer, state->description, kWriteBackNumber, devmode, nullptr, nullptr,
                                   nullptr) &&
                         FavoriteMargins_Store(state->printer, state->description, devmode, kWriteBackNumber)
                     ? 1
                     : 0;
    }
    (void)FavoriteSet_Destroy(state);
    return result;
}
