// The pictures beside a setting's list: the bitmap of the resource module that illustrates the
// setting's current value, by a table of values, some in two columns chosen by the orientation.
// The bitmaps are loaded into their controls by the picture items' kind handler.
#pragma once

#include <windows.h>

#include "picture_controls.h"

inline constexpr INT32 kNoPicture = -3;

struct PictureRow {
    WORD value;
    INT32 bitmap;
};
struct PictureRow2 {
    WORD value;
    INT32 portrait;  // setting 7 at 1
    INT32 other;
};

// The bitmap id of the picture item's current value by its table; kNoPicture without a page, an
// item, a selected entry or a row for the value.
[[nodiscard]] INT32 Picture_ValueToBitmap(HWND dialog, const PictureRow* table, int rows, INT32 controlId);
[[nodiscard]] INT32 Picture_ValueToBitmap2(HWND dialog, const PictureRow2* table, int rows, INT32 controlId);
// The bitmap of a picture item by its own table (3465, 3849, 2232, 2233, 2234, 2235, 2236, 3772,
// 3836, 3838, 3850, 3851); kNoPicture for another control or a value without a picture.
[[nodiscard]] INT32 Picture_BitmapForItem(HWND dialog, INT32 controlId);
// The picture provider of those items: the bitmap of Picture_BitmapForItem loaded for the
// control. 0; 6 when the value has no picture; else the loader's result.
[[nodiscard]] int Picture_LoadForSetting(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                         HPALETTE* palette);
// Their kind-14 descriptor: that provider over the button face.
extern const PictureSpec kPictureSetting;

// The dialog procedures of the framework's own dialogs: add favourite (929, page 35), edit
// favourites (930, page 36), the two detail dialogs (3731, page 53; 3771, page 54) and the pair of
// lengths (3790, page 55).
INT_PTR CALLBACK DlgProc_Page35(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DlgProc_Page36(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DlgProc_Page53(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DlgProc_Page54(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DlgProc_Page55(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct CtlEvent;
struct CtlItem;
struct EditDescriptor;

// The value check of the pair dialog's edits 3791 and 3792 (an edit descriptor's hook; `value`
// is the edited value in device units, which the check may set to the stored one it displays
// as): 1 accepted, 2 refused (a warning was shown or is showing), -1 error. The first may not
// exceed the second.
int PairDlg_CheckEdit(CtlEvent* event, UINT message, const CtlItem* item, const EditDescriptor* descriptor,
                      const void* value, void* spare);
// The item handler of the pair dialog's OK (1092): the dialog closes only when its items accept
// their values and the paper size has no conflict left.
int PairDlg_OnOk(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
