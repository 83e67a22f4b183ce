// Settings and options in the driver description: function IDs mapped to description records,
// option lookup by value, a setting's default with the country and language rules applied,
// and the paper helpers (size match, paper option search, custom-size range).
#pragma once

#include <windows.h>

#include "ddd_access.h"

// Record kind and identifier that a function ID (and, for the 0x80xx IDs, a value) names.
struct SettingRecordRef {
    WORD kind;
    WORD id;
};
SettingRecordRef SettingId_Classify(WORD id, WORD value);
// Bit of entry 12 that hides printer-wide setting `id`; -1 for IDs without one.
int SettingId_ToMaskBit(WORD id);

// Size in bytes of a typed value of `type` (a text: its length * 2 + 2); 0 when not sized.
DWORD TypedValue_Size(BYTE type, const void* value);
// 1 when the sizes agree within 1 mm per dimension, comparing across orientations.
int Size_Match(LONG w1, LONG h1, LONG w2, LONG h2);

// --- on the readers: 0 or kDddBad / kDddNotFound / kDddNoMemory ---
[[nodiscard]] WORD Ddd_QuerySetting(int mode, DddReader* main, DddReader* secondary, WORD id, const void* value,
                                    WORD* kind, DddValue** record);
// The first option of `setting` whose value, read by the option's type, equals `value`.
[[nodiscard]] WORD Ddd_FindOptionByValue(int mode, DddReader* main, DddReader* secondary, const DddSetting* setting,
                                         const void* value, WORD* kind, DddValue** option);
[[nodiscard]] WORD Ddd_QuerySettingOption(int mode, DddReader* main, DddReader* secondary, WORD id, WORD n,
                                          WORD* kind, DddValue** record);
[[nodiscard]] WORD Ddd_GetSettingOption(int mode, int useDefault, DddReader* main, DddReader* secondary,
                                        const DddSetting* setting, WORD n, WORD* kind, DddValue** option);
[[nodiscard]] WORD Ddd_GetLinkedRecord(int mode, DddReader* main, DddReader* secondary, const DddValue* option,
                                       WORD* kind, DddValue** record);
const WCHAR* DddValue_GetText(const DddValue* record);
[[nodiscard]] WORD Ddd_GetSettingText(DddReader* main, DddReader* secondary, WORD id, const void* value, WCHAR** text);
// The stored default in a new buffer (a type-6 value: a new string). Fails with 1 for IDs that
// are not settings, 2 for a setting the description lacks.
[[nodiscard]] WORD Ddd_GetDefaultValue(DddReader* main, DddReader* secondary, WORD id, void** value, BYTE* type);
// The stored default with the country and language rules applied.
[[nodiscard]] WORD Ddd_GetSettingValue(DddReader* main, DddReader* secondary, WORD id, void** value, BYTE* type);
[[nodiscard]] WORD Ddd_GetOptionValue(DddReader* main, DddReader* secondary, WORD id, WORD n, WCHAR** name,
                                      void** value, BYTE* type);
WORD Ddd_GetMaxCopies(DddReader* reader);
int Ddd_IsSettingBitClear(DddReader* main, DddReader* secondary, WORD id);
// Format-gated accessors: 1 when the description's format is older than the field.
[[nodiscard]] WORD DddValue_GetFixedText(const DddValue* record, WORD* attribute);
[[nodiscard]] WORD DddValue_GetType19Flag(const DddValue* record, BYTE* flag);

// --- on an open description: 1 success, 0 failure with *err 2 not found, 3 no memory, 1 other ---
// A text arrives as its pointer in *value (free it with Feature_FreeValue); numbers in the low
// 32 bits, a signed 16-bit value sign-extended.
int Feature_GetValue(DddHandle* handle, WORD id, UINT64* value, BYTE* type, int* err);
void Feature_FreeValue(void* value, BYTE type);
int Feature_IsChoice(DddHandle* handle, WORD id, const void* value);
DddValue* Feature_GetLinkedRecord(DddHandle* handle, WORD id, const void* value, WORD* kind, int* err);
int Feature_GetPaperSize(DddHandle* handle, WORD id, const void* value, LONG* width, LONG* height, LONG* width2,
                         LONG* height2, int* err);
int Feature_GetDefaultPaperSize(DddHandle* handle, WORD id, LONG* width, LONG* height, int* err);
WCHAR* Feature_GetDefaultName(DddHandle* handle, WORD id, int* err);

struct PaperInfo {
    WORD code;
    LONG width, height;
    WCHAR* name;
};
// mode 1 by code, 2 by size, 3 by exact name.
int Paper_FindOption(DddHandle* handle, WORD id, int mode, const PaperInfo* query, PaperInfo* found, int* err);
void PaperInfo_Free(PaperInfo* info);
int Paper_GetCustomRange(DddHandle* handle, WORD id, LONG* minWidth, LONG* minHeight, LONG* maxWidth, LONG* maxHeight);
