// The pictures composed from parts: the device picture layered from the description's picture
// records whose conditions hold, the colour-adjustment sample whose palette ranges the colour
// settings shift, and the finishing picture stacked from up to eight layers.
#pragma once

#include <windows.h>

#include "ddd_records.h"
#include "drvdevmode.h"
#include "ui_bitmap.h"

struct PrinterDataBlock;

// --- growing sets ---
// A set grown as pictures are added: room for 10, then 5 more each time.
struct BitmapSetBuilder {
    BitmapSetEntry* set;
    int capacity;
    int count;
};
inline constexpr int kSetFirstRoom = 10, kSetGrowth = 5;
// Appends {bitmap, x, y} (the set then owns it) with the end behind it. 0; 2 without memory
// (the bitmap is then the caller's still).
[[nodiscard]] int BitmapSetBuilder_Push(BitmapSetBuilder* builder, HBITMAP bitmap, INT32 x, INT32 y);
// Appends the picture of a packed DIB of `size` bytes: 0; 5 when it cannot be made; 2 without
// memory.
[[nodiscard]] int BitmapSet_Append(HINSTANCE resources, HWND control, const BITMAPINFOHEADER* dib, SIZE_T size, INT32 x,
                                   INT32 y, BitmapSetBuilder* builder, HPALETTE* palette);

// --- the device picture ---
// A condition: 0 holds, 1 does not, -1 the setting cannot be read, -2 a null argument.
[[nodiscard]] int DevicePicture_MatchCondition(DddReader* main, DddReader* secondary, const DddCondition* condition,
                                               DrvDevmode* devmode, PrinterDataBlock* settings);
// The walk over a record's conditions, asking `match` of each it reaches whether it holds (0),
// does not (1) or fails (negative, returned at once): 1 accepted, 0 not.
[[nodiscard]] int DevicePicture_Walk(const DddConditionList* conditions, int (*match)(void* context, WORD index),
                                     void* context);
// The layered device picture of controls 1187 and 1310 (the provider of kind-14 control 1187):
// 1 for null arguments; 6 without control, device mode, description or DC; 2 without memory; 3
// when a condition's setting cannot be read; 4 when a record cannot be read; 0 with the set.
[[nodiscard]] int DevicePicture_Load(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                     HPALETTE* palette);

// --- the colour-adjustment picture ---
inline constexpr UINT kColorSampleBitmap = 373;
// The sample's table copy, kept in the sheet state while the page is active.
struct ColorPictureData {
    HGLOBAL resource;
    const BITMAPINFOHEADER* dib;  // in the resource, its table untouched
    BITMAPINFOHEADER* copy;       // header and colour table, adjusted
};
// 0; 5 when bitmap 373 is missing; 2 without memory (nothing kept). Kept data stays.
[[nodiscard]] int ColorPicture_LoadData(HINSTANCE resources, HWND dialog);
void ColorPicture_Free(HWND dialog);
void ColorPictureData_Free(SheetState* state);
// The palette ranges: with ID 1314 set three (2-97 kind 2, 98-113 kind 0, 114-127 kind 1),
// else one (2-127 kind 3).
struct PaletteRange {
    int kind, first, last;
};
// The colour-adjustment picture of control 1282: 1 for null arguments; 3 when a setting cannot
// be read; 6 when the palette or bitmap cannot be made; 2 without memory; 0 with the set and its
// new palette.
[[nodiscard]] int ColorPicture_Load(HINSTANCE resources, HWND control, HWND dialog, int controlId, DrvDevmode* devmode,
                                    BitmapSetEntry** bitmaps, HPALETTE* palette);

// --- the finishing picture ---
struct FinishLayer {
    UINT32 id;  // 0 no picture
    BYTE x, y, source;
};
inline constexpr int kFinishIndexes = 256, kFinishLayers = 8;
extern const FinishLayer kFinishL1[kFinishIndexes];
extern const FinishLayer kFinishL3[kFinishIndexes];
extern const FinishLayer kFinishL4[kFinishIndexes];
// The settings the finishing picture reads: IDs 7, 328, 8, 342, 343, 437, 1329 and 445.
struct FinishSettings {
    DWORD orientation, setting328, paperSize, setting342, setting343, edge, setting1329, setting445;
};
// The layers to draw in order; the answer is how many.
[[nodiscard]] int FinishPicture_Layers(const FinishSettings* settings, FinishLayer out[kFinishLayers]);
// The finishing picture of kind-14 control 1527: 1 for null arguments, 6 without control or
// device mode, 3 when a setting cannot be read, 2 without memory, 5 when a layer did not load
// (the others are kept); the set is null when no layer loaded.
[[nodiscard]] int FinishPicture_Provider(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                         HPALETTE* palette);
