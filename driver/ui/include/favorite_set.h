// The favourites of one property sheet as its pages and the favourites dialogs share them: the
// listed favourites in index order, the working name and comment of the add dialog, the
// selection handed to the edit dialog, the main list's modified flag and drop-down state, and
// the positions the open edit dialog deleted.
#pragma once

#include <windows.h>

#include "drvdevmode.h"
#include "ui_list.h"
#include "wtext.h"

struct DddHandle;
struct SheetState;

inline constexpr DWORD kFavEntryNameUnits = 36;
inline constexpr DWORD kFavSetNameUnits = 33;      // 32 ANSI bytes and the terminator
inline constexpr DWORD kFavSetCommentUnits = 256;  // 255 ANSI bytes and the terminator
// Favourites a list holds beyond the description's built-in choice count.
inline constexpr INT32 kFavUserRoom = 23;

// One listed favourite; a pointer to it is a pointer to its name.
struct FavoriteEntry {
    WCHAR name[kFavEntryNameUnits];
    WCHAR* comment;  // owned, never null once listed
    DWORD userFlag;  // 0 for a built-in favourite
    DWORD number;    // the favourite's slot in the store
    WORD icon;       // the choice of the built-in favourites' setting whose picture is drawn
};

struct FavoriteSet {
    DrvDevmode* scratch;  // only while the edit dialog is open
    UiList* entries;      // FavoriteEntry by position in index order
    WCHAR name[kFavSetNameUnits];
    WCHAR comment[kFavSetCommentUnits];
    INT32 selectedPosition;  // handed to the edit dialog
    DWORD modified;          // the working settings differ from the selected favourite
    HWND tooltip;            // the main list's
    INT32 maxCount;          // built-in favourites included; an index holds one number more, its end
    DWORD ignoreChange;      // the next selection change of the main list applies nothing
    DWORD cancelled;         // the list closed by cancelling
    DWORD droppedDown;
    INT32* deleted;          // positions deleted in the open edit dialog, in deletion order
    INT32 deletedCount;
    INT32 deletedRoom;
};

// A zeroed set attached to the sheet state (one made before is destroyed first). 1; 0 without a
// state or memory.
[[nodiscard]] int FavoriteSet_Create(SheetState* state);
// Frees every entry with its comment, the list, the scratch device mode and the set, and
// detaches it; 1, also when there is none.
int FavoriteSet_Destroy(SheetState* state);
// The sheet's set; 0 for a null state or out argument or when there is none.
[[nodiscard]] int SheetState_GetFavorites(const SheetState* state, FavoriteSet** set);

// The sheet's settings kept as favourite 2 when the write flag is set (its margins with them
// when the device mode carries its own, else none), then the set destroyed in every case. 1, 0
// when a write failed.
int UiSession_WriteBack(SheetState* state, DrvDevmode* devmode, PrinterDataBlock* printerSettings, DWORD write);
// The paper margins of a favourite from the device mode: copied when it carries its own (387 at
// 1), else deleted.
[[nodiscard]] int FavoriteMargins_Store(HANDLE printer, DddHandle* description, DrvDevmode* devmode, int number);

// A number setting of the device mode at whatever width it keeps it (signed kinds sign-extended);
// 0 when it cannot be read.
[[nodiscard]] INT64 FavoriteSetting_Number(DrvDevmode* devmode, WORD id);
// A text setting copied out of the device mode; 0 when it cannot be read or is no text.
[[nodiscard]] int FavoriteSetting_Text(DrvDevmode* devmode, PrinterDataBlock* printerSettings, WORD id, WString* text);

// A new entry (comment copied; an empty one for null); null without memory.
FavoriteEntry* FavoriteEntry_Make(LPCWSTR name, LPCWSTR comment, DWORD userFlag, DWORD number, WORD icon);
void FavoriteEntry_Free(FavoriteEntry* entry);
// Frees every entry and empties the list; the list itself stays.
void FavoriteSet_ClearEntries(FavoriteSet* set);
// The entry at a list position, or null.
FavoriteEntry* FavoriteSet_EntryAt(FavoriteSet* set, INT32 position);
[[nodiscard]] INT32 FavoriteSet_Count(const FavoriteSet* set);
// The numbers an index buffer of the set holds: the maximum count and the terminating 0.
[[nodiscard]] INT32 FavoriteSet_IndexRoom(const FavoriteSet* set);
