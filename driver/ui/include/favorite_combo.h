// The main page's favourites list (control 1013): built from the per-user index when the page
// starts (with the clean-up after a driver update), filled and marked modified on every refresh,
// a chosen favourite applied over the working settings, drawn with its icon; and the two
// buttons beside it that open the add (1355) and edit (1356) dialogs.
#pragma once

#include <windows.h>
#include <winuser.h>

#include "ctl_event.h"
#include "favorite_set.h"
#include "setting_names.h"

struct CtlItem;
struct DddHandle;

inline constexpr INT32 kFavoriteCombo = 1013, kFavoriteSaveButton = 1355, kFavoriteEditButton = 1356;
// The defaults button of the sub-dialogs: its refresh with status 1 selects the standard favourite.
inline constexpr INT32 kSubDialogDefaults = 1090;
inline constexpr WORD kIdBuiltInFavorites = 36888;

// The item handlers (the framework's contract); 0 for every message except WM_DRAWITEM, which
// answers the drawing's result. The buttons answer their kind handler.
int FavoriteCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavoriteSaveButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int FavoriteEditButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The steps the handler runs, each 1 done and 0 failed.
// Reads the index (the built-ins written at first use or after a newer driver) into the set's
// entries; a failure leaves the list empty.
[[nodiscard]] int FavoriteCombo_Init(CtlEvent* event);
// The combo filled from the entries, the stored position selected (the standard favourite when
// it is past the end) and the modified flag judged; message is the one the fill answers.
[[nodiscard]] int FavoriteCombo_Fill(CtlEvent* event, UINT message);
[[nodiscard]] int FavoriteCombo_SelectStandard(CtlEvent* event);
// The selected favourite over the working settings; 1 when applied.
[[nodiscard]] int FavoriteCombo_Apply(CtlEvent* event);
[[nodiscard]] int FavoriteCombo_DrawItem(CtlEvent* event, CtlItem* item, const DRAWITEMSTRUCT* draw);
// The text an entry is drawn with: its name, after the modified prefix in the combo's edit
// field, cut to 32 ANSI bytes without splitting a character. 1, 0 when it cannot be made.
[[nodiscard]] int FavoriteCombo_EntryText(const FavoriteSet* set, const FavoriteEntry* entry, int editField,
                                          WCHAR* text, int units);

// An entry of a favourites list drawn with the picture of the built-in favourites' choice
// beside its text by the common list drawing; the drawing's result.
[[nodiscard]] int FavoriteEntry_Draw(CtlEvent* event, const CtlItem* item, const DRAWITEMSTRUCT* draw, const WCHAR* text,
                                     WORD iconChoice);

// The built-in favourites' setting: its choice count (the first choice is no favourite), and the
// choice whose name part (before its last carriage return) equals the name. 1 found, else 0.
[[nodiscard]] WORD FavoriteChoices_Count(DddHandle* description);
[[nodiscard]] int Setting_FindChoiceText(DddHandle* description, LPCWSTR name, WORD* index);
