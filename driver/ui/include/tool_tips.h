// The tips over the pages' pictures: six tool areas over the preview picture whose texts sum up
// groups of the current settings, and one area per installed paper source over the device
// picture naming what it holds. The records live in the sheet state.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "drvdevmode.h"
#include "sheet_state.h"

struct DddHandle;

inline constexpr int kToolCount = 6;
inline constexpr UINT_PTR kFirstToolId = 7000;
inline constexpr int kToolTextChars = 256;
inline constexpr int kToolSize = 32, kToolColumnStep = 34, kToolColumnOffset = 2, kToolsPerColumn = 4;

struct ToolTextRecord {
    DWORD valid;
    WCHAR text[kToolTextChars];
};

void ToolText_Clear(ToolTextRecord* record);
// Appends "name: choice" of the setting's choice equal to value (the name string `stringId`, or
// the setting's name for 0). 1 when it was found and fits.
[[nodiscard]] int ToolText_AppendChoice(DddHandle* description, WORD setting, UINT stringId, WCHAR* text, UINT64 value);
[[nodiscard]] int ToolText_AppendNewline(WCHAR* text);
// Records 0-5 from the preview settings the dialog's sheet reads from the device mode; 1 when
// all six were built. Every record is left cleared when the settings cannot be read.
[[nodiscard]] int ToolTexts_Build(HWND dialog, DrvDevmode* devmode, ToolTextRecord records[kToolCount]);
// The sheet's records (made zeroed when missing) and the tooltip of the event's host kind with
// tools 7000-7005. 1, or 0.
[[nodiscard]] int ToolButtons_Init(CtlEvent* event);
int ToolButtons_Free(SheetState* state);
// Rebuilds the texts from the working device mode and places the six areas over the anchor
// control. 1, or 0.
[[nodiscard]] int ToolButtons_Layout(CtlEvent* event, INT32 anchorId);

// --- tray tips ---
inline constexpr int kTrayTipRows = 13;
inline constexpr int kTrayTipChars = 128;
struct TrayTipInfo {
    HWND tooltip;
    DWORD mask;
    WCHAR texts[kTrayTipRows][kTrayTipChars];
};
// The mask of the installed paper sources: the description's kind-5 records. 1, or 0 for none
// or a record that cannot be read.
[[nodiscard]] int TrayTipInfo_LoadMask(DddHandle* description, DWORD* mask);
// Makes the sheet's record over its page tooltip. 1, or 0.
[[nodiscard]] int TrayTipInfo_Create(HWND dialog);
// A tool with an empty text per source of the mask. 1, or 0.
[[nodiscard]] int Tooltip_AddTrayTips(HWND dialog);
// The area the rectangle setting's first choice names (its kind-17 corners), offset by x and y.
// 1, or 0 when a record is missing.
[[nodiscard]] int TrayTip_GetRect(DddHandle* description, WORD rectSetting, LONG x, LONG y, RECT* rect);
// How the source's tip names its paper: the source record's item equal to `value` (the paper)
// decides by its id, with `second` (the orientation) for ids 1 and 2: 2 or 3 paper and
// orientation, 1 the paper setting's first choice; 0 when the source cannot be read.
[[nodiscard]] int TrayTip_GetState(CtlEvent* event, DddHandle* description, WORD toolId, UINT64 value, UINT64 second,
                                   int* state);
// The tip of a source from its paper and orientation settings, into text (kTrayTipChars). 1, or 0.
[[nodiscard]] int TrayTip_BuildText(CtlEvent* event, DddHandle* description, WORD toolId, WORD setting, WORD second,
                                    WCHAR* text);
// Places the areas over the device picture (control 1187): a source whose value setting reads 0
// gets an empty area, the others their description's area and tip. 1, or 0.
[[nodiscard]] int TrayTipInfo_Layout(CtlEvent* event, HWND dialog);
int SheetState_FreeTrayTipInfo(SheetState* state);
