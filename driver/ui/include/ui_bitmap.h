// The pages' pictures as bitmaps: loading them so that 256-colour pictures keep their colours on
// palette displays, sets of bitmaps placed at offsets, drawing with magenta as the transparent
// colour, a control's background fill and the background snapshot a control keeps on themed
// systems (5.1 and later), whose list lives in the sheet state.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include "sheet_state.h"

// Result codes of the picture routines.
inline constexpr int kPicOk = 0, kPicNullArgument = 1, kPicNoMemory = 2, kPicMissing = 5, kPicFailed = 6;

// The transparent colour and the pattern fill's colour code.
inline constexpr COLORREF kPicTransparent = RGB(255, 0, 255);
inline constexpr COLORREF kPicPatternFill = 0x808000;
inline constexpr UINT kPicPatternBitmap = 374;

// One picture of a set at its offset; a set ends with an entry whose bitmap is null and owns
// its bitmaps.
struct BitmapSetEntry {
    HBITMAP bitmap;
    INT32 x;
    INT32 y;
};

// A control's background snapshot: a copy of its client area in a memory context.
struct CtlSnapshot {
    CtlSnapshot* next;
    int controlId;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    int erasePending;
    int erased;
};

// The packed DIB of bitmap resource id, or null when it is missing or its bytes do not hold its
// header, colour table and bits; *resource gets the handle for Res_FreeResource.
const BITMAPINFOHEADER* Res_FindBitmap(HINSTANCE instance, UINT id, HGLOBAL* resource);
void Res_FreeResource(HGLOBAL resource);
// The bytes from a packed DIB's start to its pixel bits (its colour count is Dib_ColorCount's).
[[nodiscard]] SIZE_T Dib_BitsOffset(const BITMAPINFOHEADER* dib);
// Whether a packed DIB of `size` bytes holds its header, colour table and rows.
[[nodiscard]] bool Dib_Fits(const BITMAPINFOHEADER* dib, SIZE_T size);

// A logical palette of the DIB's colour table; null for none, no table or short memory.
HPALETTE Palette_FromDib(const BITMAPINFOHEADER* dib);
// A bitmap compatible with the window's DC of header's size and colours and dib's bits, set
// through the palette; null (nothing left) when anything fails.
HBITMAP Bitmap_FromDibWithPalette(HWND window, const BITMAPINFOHEADER* header, const BITMAPINFOHEADER* dib,
                                  HPALETTE palette);
// Bitmap resource id for the window: 256-colour and 8-bit pictures through *palette (made from
// the picture when it holds none yet, else reused), others by LoadBitmapW. 0; 6 without
// instance, window or bitmap out; 5 when missing; 2 when the palette fails; 6 when the bitmap
// cannot be made.
[[nodiscard]] int Bitmap_LoadResource(HINSTANCE instance, HWND window, UINT id, HPALETTE* palette, HBITMAP* bitmap);
// The same for a packed DIB of `size` bytes in memory (others through CreateDIBitmap). 0; 6 for
// a null argument, a DIB its bytes do not hold, or when the bitmap cannot be made; 2 when the
// palette fails.
[[nodiscard]] int Bitmap_CreateFromDib(HINSTANCE instance, HWND window, const BITMAPINFOHEADER* dib, SIZE_T size,
                                       HPALETTE* palette, HBITMAP* bitmap);
// A new one-bitmap set of resource id at 0, 0 for the dialog's control into *bitmaps (null
// first). 0; 2 without memory; 6 without the control or for id 0; else the load's result.
[[nodiscard]] int Bitmap_LoadForControl(HINSTANCE instance, HWND dialog, int controlId, UINT id, BitmapSetEntry** bitmaps,
                                        HPALETTE* palette);
// A new one-bitmap set of resource id at 0, 0 for the window: 0; 2 without memory; else the
// load's result (nothing kept).
[[nodiscard]] int BitmapSet_LoadResource(HINSTANCE instance, HWND window, UINT id, BitmapSetEntry** bitmaps,
                                         HPALETTE* palette);
// A set of its entries (each at its offset) and the end; null without memory.
BitmapSetEntry* BitmapSet_Alloc(int count);
// Deletes the set's bitmaps and the set. 1 for a null set, else 0.
int BitmapSet_Free(BitmapSetEntry* set);

// Every pixel of the bitmap (of size, not selected anywhere) that is not white made black.
[[nodiscard]] bool Bitmap_ForceBlackWhite(HDC context, HBITMAP bitmap, SIZE size);
// The picture's mask (white where it is magenta, black elsewhere) into the bitmap selected in
// target, whatever the display's depth.
[[nodiscard]] bool Bitmap_MakeMask(HDC target, HBITMAP picture, SIZE size);
// Draws the entry at its offset: copied, or with its magenta pixels left out (which blackens
// them in the picture itself).
[[nodiscard]] bool Bitmap_DrawEntry(HDC context, const BitmapSetEntry* entry, bool transparent);

// The control's background into rect: 0x808000 the pattern of bitmap 374 (fails when it does not
// load); 0 the control's snapshot when it has one; else the button face. Nonzero on success.
[[nodiscard]] int Ctl_FillBackground(HINSTANCE instance, HWND control, HDC context, const RECT* rect, COLORREF colour,
                                     HPALETTE palette);
// The set drawn into rect of context (buffered: off screen with magenta transparent), first
// filled when fill is set. 0; 1 for a null instance, context or set; 6 when a step failed.
[[nodiscard]] int BitmapSet_Draw(HINSTANCE instance, HWND control, HDC context, const RECT* rect,
                                 const BitmapSetEntry* set, HPALETTE palette, bool buffered, bool fill, COLORREF colour);
// BitmapSet_Draw on the window's DC and client rectangle. 0, 6, or 1 for null arguments.
[[nodiscard]] int BitmapSet_DrawToWindow(HINSTANCE instance, HWND window, const BitmapSetEntry* set, HPALETTE palette,
                                         bool buffered, bool fill, COLORREF colour);

// --- the snapshots (the sheet state's list, by control id) ---
// Appends the control's snapshot. 1; 0 without the sheet state or memory.
[[nodiscard]] int CtlBitmap_Add(HWND control, HDC dc, HBITMAP bitmap, HGDIOBJ oldBitmap, int erasePending, int erased);
// The control's snapshot in its dialog's sheet state, or null.
CtlSnapshot* CtlBitmap_Find(HWND control);
// Unlinks and deletes the control's snapshot. 1 when there was one.
int CtlBitmap_Remove(SheetState* state, int controlId);
// Deletes every snapshot of the sheet. 1; 0 for a null state.
int CtlBitmap_FreeAll(SheetState* state);
// Copies the control's client area (what `from` shows, or the control's own DC when it is
// null) as its snapshot unless it has one or the system is older than 5.1. 0; 6 (nothing kept)
// on failure.
[[nodiscard]] int CtlBitmap_Snapshot(HWND control, HDC from, int erasePending, int erased);
// The control's snapshot retaken (with retake, erase-pending when the old one's erase had not
// come through the dialog), or taken when it has none. 1; 0 for a null sheet state.
int CtlBitmap_Refresh(SheetState* state, int controlId, HWND control, HDC from, bool retake);
// Invalidates the dialog's control: through the dialog with erasing when its snapshot waits
// for an erase, else its own client without erasing. 0; 6 without dialog or control.
[[nodiscard]] int CtlBitmap_Invalidate(HWND dialog, int controlId);
