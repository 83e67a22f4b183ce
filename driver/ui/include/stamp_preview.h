// The stamp preview: the static controls of the stamp pages whose window procedure is replaced
// by one that paints, off screen and from the working device mode's settings only, a miniature
// page with the stamp on it (a text with its font, angle, frame and tint, or a bitmap file,
// placed by its position code or tiled), and then copies the picture to the control whole.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include "drvdevmode.h"

struct CtlEvent;
struct CtlItem;
struct PrinterDataBlock;
struct SheetState;

// The settings the preview reads, by function ID.
namespace stamp_id {
inline constexpr WORD kOrientation = 7, kResolution = 20, kName = 297, kText = 299, kColour = 301, kFrame = 302,
                      kPosition = 303, kFace = 305, kSize = 306, kWeight = 307, kItalic = 308, kAngle = 311,
                      kCharWidth = 319, kPale = 1287, kRepeat = 1288, kScale = 1856, kImagePath = 1857;
}  // namespace stamp_id

// The preview controls of the stamp list page and of the text and image stamp editors.
inline constexpr int kPreviewList = 1451, kPreviewText = 1453, kPreviewImage = 1470;
// The page pictures of the resource module.
inline constexpr UINT kPagePortrait = 530, kPageLandscape = 529;
// The drawable page inside a page picture, which lies this far inside the picture's corner.
inline constexpr int kPageShort = 106, kPageLong = 151, kPageInset = 2;
// The frame shapes.
inline constexpr int kFrameNone = 0, kFrameRectangle = 1, kFrameRound = 2;
// Characters of an image path with its terminator.
inline constexpr int kImagePathChars = 261;
// Palette entries: the seven fixed colours, the stamp's own, then the tints of those eight.
inline constexpr int kStampPaletteSize = 16, kStampColourEntry = 7, kStampTintEntry = 15;

// The item handler of the three preview controls (item kind 0): subclasses the control on
// WM_INITDIALOG and invalidates it when the page becomes active or refreshes (1470 also on the
// page's WM_PAINT). Always 0.
int StampPreview_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The preview controls' procedure; 0 at once for a control without id, parent or sheet state.
LRESULT CALLBACK StampPreview_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The palette of the settings, grey when gray is set; *textColour the palette-relative colour
// of the stamp (its tint when the pale setting is on). False when a read or the palette fails.
[[nodiscard]] bool StampPreview_CreatePalette(DrvDevmode* devmode, PrinterDataBlock* settings, bool gray,
                                              COLORREF* textColour, HPALETTE* palette);
// The scale from device pixels at dpi to preview pixels: 106 pixels for 202 mm.
[[nodiscard]] float StampPreview_Scale(int dpi);
// The stamp's font from the template and its pen: the height, width, angle, weight and italic
// of the settings scaled to the preview, never under 4 pixels high, and a solid pen of the
// colour never under 1 pixel wide. False when a read fails.
[[nodiscard]] bool StampPreview_MakeFont(DrvDevmode* devmode, PrinterDataBlock* settings, COLORREF colour,
                                         const LOGFONTW* face, LOGFONTW* font, LOGPEN* pen);
// StretchDIBits of the packed DIB in the block to the rectangle, or PatBlt with the raster
// operation without a block; false only when the block cannot be locked.
bool Dib_StretchDraw(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, DWORD rop);
