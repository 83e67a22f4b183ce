// The configuration file's device-mode merge profile: how the public fields of an
// application's device mode are taken over into the driver's device mode (which fields merge,
// how their values map), and whether the paper list comes from the printer's forms.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

struct DmePair {
    INT32 to;    // the driver's value
    INT32 from;  // the application's value
    BYTE differs;
};

struct DmeItem {
    WORD functionId;  // a public device-mode field
    DWORD loaded;     // 1 when any key of the field was read
    INT16 merge;      // -1: the field has no such value
    INT16 defaultValue;
    INT16 mode;
    INT16 windowsValue;
    WORD mapCount;
    DmePair* map;
};

inline constexpr WORD kDmeItemCount = 6;
// Item indices: fields, collate, resolution, bin, media, color.
enum : WORD { kDmeFields = 0, kDmeCollate = 1, kDmeResolution = 2, kDmeBin = 3, kDmeMedia = 4, kDmeColor = 5 };

struct DmeProfile {
    DWORD sectionFound;  // 1 when the file has the profile's section
    BYTE formdbMode;
    WORD itemCount;
    DmeItem items[kDmeItemCount];
};

// The built-in profile.
DmeProfile* DmeProfile_Create();
// The built-in profile updated from section "DME,<number>"; null when the file does not exist
// or memory runs out.
DmeProfile* DmeProfile_Load(LPCWSTR path, int number);
int DmeProfile_Free(DmeProfile* profile);
// The field's name for the six merge fields' IDs; 0 for another ID.
[[nodiscard]] int DmeField_GetName(WORD functionId, const WCHAR** name);
[[nodiscard]] int DmeItem_MapValue(const DmeItem* item, INT32 value, INT32* mapped);
// Index 1-4 (collate, resolution, bin, media); -2 for another index, -1 without a profile.
[[nodiscard]] int DmeProfile_GetMerge(const DmeProfile* profile, WORD index, INT16* merge);
// Index 2 (resolution) or 5 (color).
[[nodiscard]] int DmeProfile_GetMode(const DmeProfile* profile, WORD index, INT16* mode);
// Maps collate, default source and media type of the device mode in place; -5 when a field
// cannot be read or written, -1 for a missing argument.
[[nodiscard]] int DmeProfile_MapDevmode(const DmeProfile* profile, DrvDevmode* devmode);
[[nodiscard]] int DmeProfile_ApplyFieldsRule(const DmeProfile* profile, DWORD fields, DWORD* out);
[[nodiscard]] int DmeProfile_ComputeFields(const DmeProfile* profile, DWORD fields, INT32 collate, DWORD* out);
[[nodiscard]] DWORD Record_GetFirstWord(const DmeProfile* profile);
// 1 when a profile is present and builds the paper list from the printer's forms.
[[nodiscard]] int DmeProfile_FormDbOn(const DmeProfile* profile);
