// The feature handler table: which settings a fresh device mode and printer-wide block are
// filled with, group by group, and the built-in handlers for settings the description cannot
// describe; the defaults filler, the dmFields computation and the typed-value helpers.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

struct FeatureRequest {
    // in
    PrinterDataBlock* printerData;
    LPCWSTR deviceName;
    const void* value;  // requests 2 and 16: the stored value
    DrvDevmode* devmode;
    // out (request 1): numbers in `number`, texts and fonts in a new block at `pointer`
    WORD type;
    INT32 size;
    UINT64 number;
    void* pointer;
    // in (requests 4 and 8): the module of resource strings, the item asked for, and what the
    // list offers: the stamps' names (zero-separated) and count, or an array of strings
    HMODULE resources;
    WORD itemIndex;
    WORD stampCount;
    const WCHAR* stampNames;
    WORD stringCount;
    const WCHAR* const* strings;
    // out (request 4): the list's control kind and item count, and the setting's name (a new
    // block); (request 8): the item's text (a new block) and value (a type-6 value: a new text)
    WORD controlKind;
    WORD itemCount;
    WCHAR* itemText;
    UINT64 itemValue;
    WORD itemType;
};

inline constexpr WORD kReqDefault = 1, kReqValid = 2, kReqShape = 4, kReqItem = 8, kReqMerge = 16;

using FeatureCallback = int (*)(DddHandle* handle, WORD request, WORD id, FeatureRequest* block);

// A list a handler describes itself: control kind 1 switch, 2 list (one item per value, texts
// from resource strings a + index), 4 range (items b, a and the static value), 6 text (b, a).
struct FeatureChoices {
    WORD controlKind;
    DWORD a;
    DWORD b;
    WORD valueCount;
    const DWORD* values;
};

struct FeatureStatic {
    BYTE flags;  // bit 0: supplies the default value; bits 2 and 3: the list shape and items
    WORD type;
    INT32 size;  // -1: from the type
    DWORD value;
    const FeatureChoices* choices = nullptr;
};

// The shape (request 4) or item `block->itemIndex` (request 8) of a static choice description,
// with item texts from `block->resources`: 1, or 0 for a kind or item it does not have.
[[nodiscard]] int FeatureChoices_Answer(const FeatureStatic* source, WORD request, FeatureRequest* block);
// An item's value and, with a string number, the text of string (number + index) of the module.
[[nodiscard]] int ResText_LoadItem(HMODULE module, UINT stringId, WORD index, UINT64 value, WORD type,
                                   FeatureRequest* block);

struct FeatureHandler {
    const FeatureStatic* staticDefault;
    FeatureCallback callback;
    WORD mask;  // bit 0 request 1, bit 1 request 2, bit 2 request 4, bit 3 request 8
};

struct FeatureEntry {
    WORD id;
    const FeatureHandler* handler;
};

[[nodiscard]] int FeatureGroup_Get(int group, const FeatureEntry** list, int* count, int* store);
const FeatureEntry* FeatureHandler_Find(WORD id);

// The default of one entry in a new block (*value; a text or font block for types 6 and 9).
// 1, or 0 with err 2 when the description lacks the setting and 1 otherwise.
[[nodiscard]] int Setting_GetDefault(DddHandle* handle, PrinterDataBlock* printerData, LPCWSTR deviceName, const FeatureEntry* entry,
                       void** value, WORD* type, INT32* size, int* err);
[[nodiscard]] int Setting_SetValue(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, INT32 size, WORD type,
                     const void* value);
void Setting_FreeHandlerValue(const FeatureEntry* entry, void* value, WORD type);
// The default of a setting as its handler or the description gives it, without a device name,
// a printer-wide block or the configuration profile: 1 found, 2 not in the description, -1
// otherwise (also for an ID in no group). The value is freed with Setting_FreeByHandler.
[[nodiscard]] int Setting_GetByHandler(DddHandle* handle, WORD id, WORD* type, INT32* size, void** value);
void Setting_FreeByHandler(WORD id, void* value, WORD type);
// Writes that default into the device mode or printer-wide block: the write's result, or 1 when
// there is no default (the record is left as it is).
[[nodiscard]] int Setting_ApplyHandler(DddHandle* handle, DrvDevmode* devmode, WORD id, PrinterDataBlock* printerData);
[[nodiscard]] int Setting_IsApplicable(DddHandle* handle, WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD request);
// Requests 4 and 8 of a setting whose handler claims them: 1 answered, 0 failed; -1 when the
// description answers them.
[[nodiscard]] int Feature_AnswerList(DddHandle* handle, WORD id, WORD request, FeatureRequest* block);
// Frees the blocks a list answer handed out and clears them.
void FeatureRequest_FreeItem(FeatureRequest* block);
[[nodiscard]] int Devmode_FillDefaults(DddHandle* handle, DrvDevmode* devmode, PrinterDataBlock* printerData, LPCWSTR deviceName);
[[nodiscard]] int Devmode_ComputeFields(DddHandle* handle, DWORD* fields, int selector);

// --- typed values ---
[[nodiscard]] DWORD Value_Size(const void* value, WORD type, INT32 given);
[[nodiscard]] SHORT Value_ReadShort(const void* value, WORD type);
[[nodiscard]] LONG Value_ReadLong(const void* value, WORD type);
[[nodiscard]] int Value_ReadInt(const void* value, WORD type);
[[nodiscard]] int Value_Copy(WORD type, void* slot, const void* value);
// The text form into `buffer` (at least 32 units; a text is copied whole); null for types without one.
WCHAR* Value_FormatNumber(WORD type, const void* value, WCHAR* buffer);
// 0 equal, 1 a > b, -1 a < b, 2 without a comparison or an operand.
[[nodiscard]] int Value_Compare(WORD type, const void* a, const void* b);
[[nodiscard]] int ColorCode_ToRgb(int code, DWORD* rgb, int index);
