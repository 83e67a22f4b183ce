// The owner-drawn lists that offer input trays (items 1210, 1560, 1628, 1629 and 1739): each
// entry shows the tray's name, the paper and orientation loaded in it with an orientation icon,
// and its media type, in three columns, a text too wide for its column cut with an ellipsis.
#pragma once

#include <windows.h>
#include <winuser.h>

#include "ctl_event.h"
#include "ctl_items.h"
#include "ctl_list.h"

inline constexpr int kTrayListChars = 256;
inline constexpr int kIconPortrait = 1011, kIconOther = 1012;

// What an entry shows beside its name.
struct TrayEntryTexts {
    int icon;                        // 0: none, else kIconPortrait or kIconOther
    WCHAR paper[kTrayListChars];     // column 1
    WCHAR media[kTrayListChars];     // column 2
};

// The texts of the entry of `value` (a tray code or a bypass entry's value) on list item
// `itemId`. 1 when the entry shows more than its name.
[[nodiscard]] int TrayList_EntryTexts(CtlEvent* event, INT32 itemId, UINT64 value, TrayEntryTexts* out);
// Draws the text in the column, cut (last characters off, string 477 or "..." appended) until
// it fits; the text drawn into `drawn` when given. 1, or 0.
[[nodiscard]] int TrayList_DrawClipped(HDC dc, const RECT* column, LPCWSTR text, WCHAR drawn[kTrayListChars]);
// Draws one entry (list kind 0 a list box, 1 a combo box) from x in the draw record's rectangle.
[[nodiscard]] int TrayList_DrawEntry(CtlEvent* event, const CtlItem* item, const DRAWITEMSTRUCT* draw, int listKind,
                                     int x, int y);
// The lists' drawing hook (a list descriptor's draw with kListCustomDraw): the entry's background
// by its state, then the entry drawn by TrayList_DrawEntry. 1, or 0 when nothing was drawn.
[[nodiscard]] int TrayList_DrawHandler(CtlEvent* event, const DRAWITEMSTRUCT* draw, const CtlItem* item,
                                       const ListDescriptor* descriptor, int combo);

// The dialog procedures of the dialogs of pages 37 (dialog 867) and 48 (dialog 3670), dialogs of
// their own.
inline constexpr INT32 kPageCovers = 37, kPageCoversShort = 48;
inline constexpr INT32 kDialogCovers = 867, kDialogCoversShort = 3670;
INT_PTR CALLBACK DlgProc_Page37(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DlgProc_Page48(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
