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
[[nodiscard]] int SettingId_ToMaskBit(WORD id);

// Size in bytes of a typed value of `type` (a text: its length * 2 + 2); 0 when not sized.
[[nodiscard]] DWORD TypedValue_Size(BYTE type, const void* value);
// 1 when the sizes agree within 1 mm per dimension, comparing across orientations.
[[nodiscard]] int Size_Match(LONG w1, LONG h1, LONG w2, LONG h2);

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
[[nodiscard]] WORD Ddd_GetMaxCopies(DddReader* reader);
[[nodiscard]] int Ddd_IsSettingBitClear(DddReader* main, DddReader* secondary, WORD id);
// Format-gated accessors: 1 when the description's format is older than the field.
[[nodiscard]] WORD DddValue_GetFixedText(const DddValue* record, WORD* attribute);
[[nodiscard]] WORD DddValue_GetType19Flag(const DddValue* record, BYTE* flag);

// --- on an open description: 1 success, 0 failure with *err 2 not found, 3 no memory, 1 other ---
// A text arrives as its pointer in *value (free it with Feature_FreeValue); numbers in the low
// 32 bits, a signed 16-bit value sign-extended.
[[nodiscard]] int Feature_GetValue(DddHandle* handle, WORD id, UINT64* value, BYTE* type, int* err);
void Feature_FreeValue(void* value, BYTE type);
[[nodiscard]] int Feature_IsChoice(DddHandle* handle, WORD id, const void* value);
DddValue* Feature_GetLinkedRecord(DddHandle* handle, WORD id, const void* value, WORD* kind, int* err);
[[nodiscard]] int Feature_GetPaperSize(DddHandle* handle, WORD id, const void* value, LONG* width, LONG* height, LONG* width2,
                         LONG* height2, int* err);
[[nodiscard]] int Feature_GetDefaultPaperSize(DddHandle* handle, WORD id, LONG* width, LONG* height, int* err);
WCHAR* Feature_GetDefaultName(DddHandle* handle, WORD id, int* err);

struct PaperInfo {
    WORD code;
    LONG width, height;
    WCHAR* name;
};
// mode 1 by code, 2 by size, 3 by exact name.
[[nodiscard]] int Paper_FindOption(DddHandle* handle, WORD id, int mode, const PaperInfo* query, PaperInfo* found, int* err);
void PaperInfo_Free(PaperInfo* info);
[[nodiscard]] int Paper_GetCustomRange(DddHandle* handle, WORD id, LONG* minWidth, LONG* minHeight, LONG* maxWidth, LONG* maxHeight);

// A new buffer holding a record's typed value (a type-6 value as a terminated text); null for
// a value that cannot be sized.
void* DddTypedValue_CopyOut(const DddTypedValue* value);

// --- option information (kind 523) and icons (kind 522), on the readers ---
// A copy of the record's display name and of its value: none for settings (type 0), the
// record's identifier as type 3 for kinds 5, 6 and 10, the option's value for kinds 13 and 14.
[[nodiscard]] WORD DddValue_CopyTextAndValue(DddReader* main, DddReader* secondary, const DddValue* record,
                                             WCHAR** name, void** value, BYTE* type);
// A copy of the icon image of a setting or option record; kDddNotFound when it has none.
[[nodiscard]] WORD Ddd_GetIcon(DddReader* main, DddReader* secondary, const DddValue* record, DddImage** image);
// A kind-522 copy of the image data of an icon (18) or picture (12) record.
[[nodiscard]] WORD DddValue_CopyImage(const DddValue* record, DddImage** image);
// Option n of setting `id` (n = 0: the setting itself) with its icon, when it has one.
[[nodiscard]] WORD Ddd_GetOptionInfo(DddReader* main, DddReader* secondary, WORD id, WORD n, DddOptionInfo** info);
// A kind-9 record's two numbers and a copy of the picture it names.
[[nodiscard]] WORD DddValue_GetType9Fields(DddReader* main, DddReader* secondary, const DddValue* record, WORD* a,
                                          WORD* b, DddImage** picture);

// --- on an open description (1 success, 0 failure with *err as above) ---
[[nodiscard]] int Feature_GetDescriptor(DddHandle* handle, WORD id, BYTE* controlKind, WORD* optionCount, const WCHAR** name,
                          DddValue** record, int* err);
void Feature_ReleaseDescriptor(DddValue* record);
[[nodiscard]] int Feature_GetChoices(DddHandle* handle, WORD id, WORD n, DddOptionInfo** info, int* err);
void Feature_ReleaseChoices(DddOptionInfo** info);
[[nodiscard]] int Feature_ChoicesFields(const DddOptionInfo* info, const void** value, const WCHAR** name, BYTE* type,
                          const DddImage** icon);
// The stored default in a new buffer (a text for type 6).
[[nodiscard]] int Feature_GetDefaultValue(DddHandle* handle, WORD id, void** value, int* err);

// --- per-kind accessors: 0, 1 for a record of another kind or a missing argument, 2 for an
// index beyond the count (items from 0, strings of kind 22 from 1) ---
[[nodiscard]] WORD DddValue_GetRangeMin(const DddValue* record, WORD* a, WORD* b);  // kinds 5, 6
[[nodiscard]] WORD DddValue_GetRangeMax(const DddValue* record, WORD* a, WORD* b);
[[nodiscard]] WORD DddValue_GetItem(const DddValue* record, WORD n, WORD* item);
[[nodiscard]] WORD DddValue_GetItemId(const DddValue* record, WORD n, WORD* id);
[[nodiscard]] WORD DddValue_GetType10Data(const DddValue* record, WORD* width, WORD* height);     // paper size
[[nodiscard]] WORD DddValue_GetType10Margins(const DddValue* record, WORD* width, WORD* height);  // second size
[[nodiscard]] WORD DddValue_GetType10Lists(const DddValue* record, DddPair* first, DddPair* second);  // offsets
[[nodiscard]] WORD DddValue_GetType10ListA(const DddValue* record, WORD* width, WORD* height);    // minimum
[[nodiscard]] WORD DddValue_GetType10ListB(const DddValue* record, WORD* width, WORD* height);    // maximum
[[nodiscard]] WORD DddValue_GetListEntry(const DddValue* record, WORD n, const WCHAR** text);     // kind 11
[[nodiscard]] WORD DddValue_GetType11Data(const DddValue* record, const BYTE** data, DWORD* size);
[[nodiscard]] WORD DddValue_GetItemCount(const DddValue* record, WORD* count);  // kinds 11, 22
// The item's kind and a pointer to its bytes in the record; they may lie at any alignment,
// so read them with memcpy.
[[nodiscard]] WORD DddValue_GetItemAt(const DddValue* record, WORD n, BYTE* type, const void** value);
[[nodiscard]] WORD DddValue_GetType15Data(const DddValue* record, WORD* functionId, WORD* flags);
[[nodiscard]] WORD DddValue_GetType15Text(const DddValue* record, const WCHAR** command, const WCHAR** fixed);
[[nodiscard]] WORD DddValue_GetStringAt(const DddValue* record, WORD n, const WCHAR** text);  // kind 22
// Kind 21, from format 768: item n's function ID, value kind and value length, and its data.
[[nodiscard]] WORD DddValue_GetType21Count(const DddValue* record, WORD* count);
[[nodiscard]] WORD DddValue_GetType21Item(const DddValue* record, WORD n, WORD numbers[3], const void** data);
