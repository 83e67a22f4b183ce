// The favourites dialogs of the main page's buttons: the add dialog (929), which keeps the
// working settings as a new user favourite under a name and comment, and the edit dialog (930),
// which renames, comments, moves and deletes favourites; and the favourites set's operations
// they share.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "favorite_set.h"

struct CtlItem;

inline constexpr INT32 kFavAddDialog = 929, kFavEditDialog = 930;
inline constexpr INT32 kFavAddPage = 35, kFavEditPage = 36;
// The add dialog's controls.
inline constexpr INT32 kFavAddName = 1698, kFavAddComment = 1700;
// The edit dialog's controls.
inline constexpr INT32 kFavEditList = 1707, kFavEditUp = 1710, kFavEditDown = 1709, kFavEditDelete = 1708,
                       kFavEditName = 1705, kFavEditComment = 1702, kFavEditNameLabel = 1704,
                       kFavEditCommentLabel = 1703, kFavEditImport = 1715, kFavEditExport = 1716,
                       kFavEditTree = 1759;
inline constexpr INT32 kFavOk = 1092, kFavCancel = 1091;

struct ButtonAction;
// The file buttons' descriptors: the open and save dialogs of a favourites file.
extern const ButtonAction kFavImportAction;
extern const ButtonAction kFavExportAction;

// The edit dialog's working copy of one favourite (the item data of its list).
struct FavoriteListItem {
    DrvDevmode* devmode;  // null: the settings are read from the store
    WCHAR name[kFavEntryNameUnits];
    WCHAR* comment;  // owned
    DWORD userFlag;
    DWORD number;
    WORD icon;
};

// The working settings as a new user favourite under the lowest free number, first in the index
// and selected (442 at 0, the modified flag cleared), its margins with it when the settings carry
// their own. The index buffer holds the set's maximum count. 1, 0 on any failure.
[[nodiscard]] int FavoriteSet_AddCurrent(CtlEvent* event, HANDLE printer, FavoriteSet* set, LPCWSTR name, WORD* index);
// The user favourite of that name out of the index buffer (of count numbers) and the list; 1 when
// removed or there is none, 0 when the name is a built-in favourite's.
[[nodiscard]] int FavoriteSet_RemoveUserByName(FavoriteSet* set, INT32 count, LPCWSTR name, WORD* index);
// The list made again from the edit dialog's items in their order, their comments moving to the
// entries; 0 without memory.
[[nodiscard]] int FavoriteSet_Rebuild(HWND dialog, FavoriteListItem** items, INT32 count);

// The item handlers of the add dialog ...
int FavAddDlg_OnName(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavAddDlg_OnComment(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavAddDlg_OnOk(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// ... and of the edit dialog.
int FavEditDlg_OnList(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavEditDlg_OnUp(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavEditDlg_OnDown(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavEditDlg_OnDelete(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavEditDlg_OnName(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavEditDlg_OnComment(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Import and export: the name check, then the framework's file dialog of the button, whose
// choice imports (a listed name then selected to be named again) or exports.
int FavEditDlg_OnImport(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavEditDlg_OnExport(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavEditDlg_OnOk(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavEditDlg_OnCancel(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The edit dialog's name check before a button acts: the name field's text passes and no other
// item has it; otherwise the comment field takes the focus. 1 passes.
[[nodiscard]] int FavEditDlg_CheckName(HWND dialog);
// The buttons and fields as the selected item allows them.
void FavEditDlg_UpdateButtons(HWND dialog);
