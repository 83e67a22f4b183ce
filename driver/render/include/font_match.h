// Device font matching: the device-resident font that prints a TrueType font in its place,
// chosen first through the printer's font substitution table, then by a score of name groups
// (equivalent face names), character set, pitch and family, weight and slant.
#pragma once

#include <windows.h>
#include <winddi.h>

// Results of the matchers.
inline constexpr int kFontMatchNone = 1, kFontMatchFound = 2, kFontMatchNoMemory = 3, kFontMatchNoMetrics = 4,
                     kFontMatchBad = 5;

// One device font the matchers may choose.
struct FontCandidate {
    const WCHAR* name;
    BYTE pitchAndFamily;  // bit 0 variable pitch; high nibble the family (0x10 roman, 0x20 swiss, 0x30 modern)
    BYTE charSet;
    WORD weight;
    WORD italic;
};

// The name-group tables: kind 0 the 7-group table, 1 the 15-group one (in force until one is
// selected), 2 the 3-group one; 1, or 0 for another kind. The selection is process-wide.
inline constexpr int kFontGroups7 = 0, kFontGroups15 = 1, kFontGroups3 = 2;
int FontGroups_Select(int kind);
// Mode 1: the number of groups. Mode 2: 1 with `*name` the group's name at `index` (null past
// its last name), 0 when the group does not exist.
inline constexpr int kFontGroupsCount = 1, kFontGroupsName = 2;
int FontGroups_Get(int mode, int group = 0, int index = 0, const WCHAR** name = nullptr);
// Every job prints with the 3-group table from its document's start on.
void Job_SelectFontGroups();

// Case-insensitive comparison of the first min(length a, length b) characters: 0 when equal.
int Font_NamePrefixCompare(const WCHAR* a, const WCHAR* b);

// `cache` holds the printer's substitution table, loaded on first use. `faceName` is the face
// the application asked for, `font` the TrueType font object. On kFontMatchFound `*chosen` is
// the index of the candidate chosen.
[[nodiscard]] int Font_MatchBySubstitution(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer,
                                           void* context, ULONG count, const FontCandidate* candidates,
                                           ULONG* chosen);
[[nodiscard]] int Font_MatchDeviceFont(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer,
                                       void* context, ULONG count, const FontCandidate* candidates, ULONG* chosen);
