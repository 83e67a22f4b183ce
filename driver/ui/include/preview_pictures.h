// The pictures the settings pick whole from the resource module: the page-layout preview (pages
// per sheet, poster tiles and the third layout, by orientation and edge), the print-mode picture
// and the two pairs of state icons. The pickers are tables over the settings; the readers take
// the settings from the dialog's working device mode, the constraint engine's view first.
#pragma once

#include <windows.h>

#include "drvdevmode.h"
#include "ui_bitmap.h"

struct PrinterDataBlock;

// The settings read here, by function ID.
namespace preview_id {
inline constexpr WORD kOrientation = 7, kPaperSize = 8, kDuplex = 16, kCollate = 18, kPageOrder = 264,
                      kStateIcon = 267, kColorMode = 270, kColorCode = 271, kColorKind = 293, kSetting294 = 294,
                      kPagesPerSheet = 295, kPosterTiles = 296, kText297 = 297, kSetting320 = 320,
                      kLayoutMode = 321, kModeA = 322, kSetting332 = 332, kSetting339 = 339, kSetting341 = 341,
                      kQuality = 390, kSetting404 = 404, kSetting405 = 405, kSetting406 = 406, kEdge = 437,
                      kSetting441 = 441, kSetting445 = 445, kModeB = 446, kSetting448 = 448, kSetting449 = 449,
                      kSetting450 = 450, kSetting458 = 458, kModeCAlt = 465, kPosterOption = 1285,
                      kStateU = 1291, kGroupFirst = 1296, kGroupLast = 1301, kSetting1313 = 1313,
                      kModeC = 1328, kSetting1330 = 1330, kPageFrame = 1337, kSetting1340 = 1340;
}  // namespace preview_id

inline constexpr int kTextChars297 = 64;

// What the layout picture depends on, and what other property-page code reads with it.
struct PreviewSettings {
    DWORD setting294;
    DWORD orientation;       // 1 portrait, 2 landscape
    DWORD sheetOrientation;  // computed
    DWORD collate;           // 1 when the public collate is 1
    DWORD duplex;
    DWORD colorMode;
    DWORD setting1313;
    DWORD pagesPerSheet;
    DWORD pageOrder;
    DWORD pageFrame;
    DWORD layoutMode;        // 0 pages per sheet, 1 poster, 2 the third layout
    DWORD posterTiles;       // 0x202, 0x303, 0x404
    DWORD posterOption;
    WCHAR text297[kTextChars297];
    DWORD setting320;
    DWORD setting341;
    DWORD paperSize;
    DWORD modeA;
    DWORD modeB;
    DWORD edge;              // 1-3 the edge choice
    DWORD setting441;
    DWORD setting445;
    DWORD modeC;
    DWORD setting332;
    DWORD setting458;
    DWORD setting404;
    DWORD setting1340;
    DWORD setting405;
    DWORD setting406;
    DWORD setting339;
    DWORD setting1330;
    DWORD setting448;
    DWORD setting449;
    DWORD setting450;
    DWORD group1296;         // the first of 1296-1301 that is nonzero
};

// The defaults, and the sheet orientation of orientation and pages per sheet.
void PreviewSettings_SetDefaults(PreviewSettings* settings);
[[nodiscard]] DWORD Preview_SheetOrientation(DWORD orientation, DWORD pagesPerSheet);

// One setting unless the constraint engine says it does not apply: 0 read, 1 not read (off), 4
// the read failed, 2 without the dialog's device mode pair or sheet state or memory.
[[nodiscard]] int Preview_ReadChecked(DrvDevmode* devmode, HWND dialog, WORD id, UINT64* value);
// The setting without the constraint check: 0 or 4; 2 without the pair or sheet state.
[[nodiscard]] int Preview_ReadDirect(DrvDevmode* devmode, HWND dialog, WORD id, UINT64* value);
// Every field: 0; 2 for a null argument or without a device mode; 4 when a direct read fails;
// else the first error of the checked reads.
[[nodiscard]] int Preview_ReadSettings(DrvDevmode* devmode, HWND dialog, PreviewSettings* settings);

// The layout picture's id for the settings, 0 when no picture applies.
[[nodiscard]] UINT Preview_LayoutId(const PreviewSettings* settings);
// The provider of the layout picture controls: 1 for null arguments; 6 without the device mode
// pair or sheet state; 1, 3 or 6 when the settings cannot be read; 5 (no picture) when the
// description's job language is not of kind 3 or 4; else Preview_LoadLayoutPicture's.
[[nodiscard]] int Preview_LayoutPictureProvider(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                                HPALETTE* palette);
// The picked id as a new one-bitmap set; 6 when none applies.
[[nodiscard]] int Preview_LoadLayoutPicture(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                            HPALETTE* palette, const PreviewSettings* settings);

// The print-mode picture by colour mode, ID 271, ID 390 and ID 293; `offers2`: the colour-mode
// list holds value 2 (-1 when there is no list or it is empty). 0 when none applies.
[[nodiscard]] UINT PrintMode_PictureId(DWORD colorMode, DWORD code271, DWORD quality390, DWORD kind293, int offers2);
// The print-mode picture of control 1285 as a one-bitmap set: 1 for null arguments, 3 when a
// setting cannot be read, 6 when none applies, 2 without memory, else the load's result.
[[nodiscard]] int PrintModePicture_Load(HINSTANCE resources, HWND control, int controlId, DrvDevmode* devmode,
                                        BitmapSetEntry** bitmaps, HPALETTE* palette);

// The state icon of control 1199 or 1205 by IDs 437 and 267, or of 1508 or 1531 by IDs 1291
// and 322; 0 when none applies.
[[nodiscard]] UINT StateIcon_Id(int controlId, DWORD first, DWORD second);
// Sets the control's state icon: 0; 1 when none applies; 3 when a setting cannot be read; 5
// when the icon does not load.
[[nodiscard]] int StateIcon_Update(HINSTANCE resources, HWND dialog, DrvDevmode* devmode, int controlId);
