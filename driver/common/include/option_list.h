// The option item lists the property sheets fill their controls with, one per function ID,
// from the feature handler table or the description: shape, items with texts and values, the
// size labels of user papers, and the pass that the restore-defaults action runs to find a
// default the rules refuse.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"
#include "feature_defaults.h"

struct OptionItem {
    UINT64 value;  // the number, or for type 6 an owned text
    WCHAR* text;
    HPALETTE palette;  // the palette of an 8-bit option picture, or null
    HICON icon;        // the option's picture as an icon, or null
};

struct OptionItemList {
    WORD id;
    WCHAR* name;
    WORD controlKind;  // 0 none, 1 switch, 2 list, 3 single value, 4 numeric range, 6 text
    WORD valueType;
    INT32 count;       // -1: no items
    OptionItem* items;
};

// The units of the size labels.
struct LabelUnits {
    WORD inches;
    WORD oneDecimal;
};

struct PaperLabelInput {
    LONG width;   // tenths of a millimetre
    LONG height;
    const WCHAR* name;
};

// The states the defaults pass keeps across its repeated calls.
inline constexpr WORD kOptionStateCount = 100;
struct OptionState {
    WORD id;
    DWORD flag;
};

// A filled list, or null (an ID outside the feature groups, a failed read or allocation).
OptionItemList* OptionList_BuildForId(HANDLE printer, DddHandle* handle, WORD id, HMODULE resourceModule, WORD count,
                                      const WCHAR* const* strings, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                      const LabelUnits* units);
// The list with its shape and no items yet, or null; `entry` and `extra` (the stamps' names for
// 0x12A, a new block) are handed to the fill.
OptionItemList* OptionList_Create(HANDLE printer, DddHandle* handle, WORD id, HMODULE resourceModule, WORD count,
                                  DrvDevmode* devmode, PrinterDataBlock* printerData, const FeatureEntry** entry,
                                  WCHAR** extra, WORD* extraCount);
[[nodiscard]] int OptionList_FillItems(DddHandle* handle, WORD id, OptionItemList* list, HMODULE resourceModule,
                                       const FeatureEntry* entry, const WCHAR* const* strings, WORD stringCount,
                                       const WCHAR* extra, WORD extraCount, DrvDevmode* devmode,
                                       PrinterDataBlock* printerData, const LabelUnits* units);

[[nodiscard]] WORD ItemList_GetKind(const OptionItemList* list);
void ItemList_SetKind(OptionItemList* list, WORD kind);
[[nodiscard]] INT32 ItemList_GetCount(const OptionItemList* list);
OptionItem* ItemList_GetItem(OptionItemList* list, INT32 n);
OptionItem* ItemList_ItemAt(OptionItemList* list, INT32 n);
const WCHAR* ItemList_GetItemText(OptionItemList* list, INT32 n);
[[nodiscard]] UINT64 ItemList_GetItemValue(OptionItemList* list, INT32 n);
HPALETTE ItemList_GetItemData(OptionItemList* list, INT32 n);
// The first item whose text begins with `text`, or null.
OptionItem* ItemList_FindText(OptionItemList* list, const WCHAR* text);
// Frees the list with everything it owns; 1.
int ItemList_Free(OptionItemList* list);

// "name" + string 2009 + the size in the format of string 703 (millimetres) or 9247 (inches);
// a new text, or null when a string is missing.
WCHAR* PaperLabel_Format(HMODULE resourceModule, const PaperLabelInput* paper, const LabelUnits* units);
// The settings of the user paper slot whose code is `value`: 1, or 0 for another code.
[[nodiscard]] int UserPaper_SlotIds(UINT64 value, WORD type, WORD* widthId, WORD* heightId, WORD* nameId);
// The slot's size and name (a pointer into the blocks): 1, or 0 when a setting cannot be read.
[[nodiscard]] int UserPaper_Read(DrvDevmode* devmode, PrinterDataBlock* printerData, UINT64 value, WORD type,
                                 PaperLabelInput* paper);

// One pass over every setting: 1 done, 2 `change` names a setting whose current value the rules
// refuse (the caller applies a value and calls again), -1 error or a setting refused twice (then
// after the "Default Set Err" box).
[[nodiscard]] int Defaults_ResolveConflicts(HMODULE resourceModule, HANDLE printer, DddHandle* handle,
                                            DrvDevmode* devmode, PrinterDataBlock* printerData, WORD* change,
                                            HWND window, OptionState* states, WORD* lastId);
OptionState* OptionStateArray_Alloc();
void OptionStateArray_Free(OptionState* states);
