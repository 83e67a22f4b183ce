// The pages' picture controls: static controls subclassed by one window procedure that paints
// the bitmaps the settings pick. Item kind 14 describes its picture in a PictureSpec and carries
// its item in the window property "ORVIK_BITMAPTBL"; a fixed set of controls the procedure knows
// by control id. Kind 14's handler, the layout pictures' handler and the fixed controls'.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "ui_bitmap.h"
#include "wtext.h"

struct CtlItem;

// A provider of a control's bitmap set: (resource module, dialog, control id, set out, palette
// in and out), 0 on success.
using PictureProvider = int (*)(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                HPALETTE* palette);
using PictureProc = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item);

// Backgrounds of a picture.
inline constexpr UINT32 kPicBackSnapshot = 1, kPicBackFace = 2, kPicBackPattern = 3;

// A kind-14 item's extra descriptor.
struct PictureSpec {
    PictureProvider provider;  // or null: bitmapId
    UINT32 bitmapId;
    PictureProc procedure;     // or null: PictureCtl_DefaultProc
    UINT32 commandId;          // nonzero: the hand cursor, and a click steps that item's choice
    UINT32 buffered;           // off screen, magenta transparent
    UINT32 background;         // kPicBack..., other values none
    UINT32 retake;             // retake the snapshot when the background is erased
};

// The kind-14 items' pictures of the page tables: the layout previews (1212, 1534, 1556 on the
// button face; 1186 over its snapshot), the finishing picture (1527) and the device picture
// (1187, whose click steps its own choice).
extern const PictureSpec kPictureLayout;
extern const PictureSpec kPictureLayoutSnapshot;
extern const PictureSpec kPictureFinishing;
extern const PictureSpec kPictureDevice;

inline constexpr const WCHAR* kPictureProperty = WTEXT("ORVIK_BITMAPTBL");
inline constexpr DWORD kValueIdHidesPicture = 36907;

// Keeps the control's procedure in the sheet state (the first control's for all) and puts
// PictureCtl_WndProc in its place. 1; 0 without the sheet state or the resource module.
[[nodiscard]] int PictureCtl_Subclass(HWND dialog, int controlId);
LRESULT CALLBACK PictureCtl_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PictureCtl_DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item);
// Paints the bitmaps the record describes into the control over its background. 1 when a picture was drawn.
[[nodiscard]] int PictureCtl_Paint(HWND dialog, HWND control, const PictureSpec* picture);
// The bitmap whose id is the first 32-bit field of the control's item's extra descriptor on the
// dialog's page. 6 without the page's answer, the item or the descriptor.
[[nodiscard]] int CtlBitmap_LoadForItem(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                        HPALETTE* palette);

// Item kind 14. Always 0.
int CtlKind14_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The layout pictures' items: the static window at the placeholder 3620 and the tool buttons
// beside it for descriptions whose job language is not of kind 3 or 4; then kind 14's handler.
int LayoutPictureCtl_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The fixed picture controls and the state icons. 0.
int PictureCtl_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
