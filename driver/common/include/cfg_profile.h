// The configuration file beside the driver description: per model it presets or locks setting
// values and hides or dims their controls (`CfgProfile`). The file is only read, through the
// system's profile-file functions.
#pragma once

#include <windows.h>

struct CfgItem {
    WORD functionId;
    INT32 value;
    WORD flags;
};
struct CfgSwitch {
    WORD switchId;
    INT32 value;
};
struct CfgProfile {
    WORD itemCount;
    WORD switchCount;
    CfgItem* items;
    CfgSwitch* switches;
};

inline constexpr WORD kCfgDefault = 0x1, kCfgEnforced = 0x2, kCfgHide = 0x4, kCfgDimout = 0x8, kCfgShow = 0x10;

struct CfgKey {
    const WCHAR* key;
    WORD id;  // function ID, or switch ID for the switch keys
};
struct CfgSymbol {
    const WCHAR* symbol;
    INT32 value;
};
struct CfgTable {
    const void* rows;
    int count;
};

// The system's tables: profile keys, value symbols and switch keys.
extern const CfgKey kCfgProfileKeys[];
extern const int kCfgProfileKeyCount;
extern const CfgSymbol kCfgSymbols[];
extern const int kCfgSymbolCount;
extern const CfgKey kCfgSwitchKeys[];
extern const int kCfgSwitchKeyCount;

// The file's size in bytes; 0 when it cannot be opened.
[[nodiscard]] DWORD File_GetSize(LPCWSTR path);
// A symbol's number, or leading decimal digits; false for anything else.
[[nodiscard]] bool Cfg_ParseValue(LPCWSTR text, const CfgSymbol* symbols, int symbolCount, INT32* value);
// The model's section name (blanks, slashes and hyphens as underscores) when the file has it,
// else "default"; a new text or null.
WCHAR* Cfg_ResolveSection(LPCWSTR path, DWORD size, LPCWSTR modelName);
[[nodiscard]] int Cfg_HasSection(LPCWSTR path, LPCWSTR section);
// The section's lines, each ended by a zero and the list by an empty line; a new text or null.
WCHAR* Cfg_ReadSection(LPCWSTR path, LPCWSTR section);
WCHAR* Cfg_GetString(LPCWSTR modelName, LPCWSTR path, LPCWSTR key);
WCHAR* Cfg_MakeKey(LPCWSTR name, LPCWSTR key);
// The line number (from 1) of the first (or, with `last`, the last) line from line n on that
// is longer than the prefix and begins with it; its value in a new text. 0 for none.
[[nodiscard]] WORD CfgSection_FindNth(WORD n, int last, const WCHAR* section, LPCWSTR prefix, WCHAR** value);
// The first line matching a prefix of at most 46 characters; the value cut to 31 characters
// when longer than 32, into `value` (33 units).
[[nodiscard]] bool CfgSection_FindKey(const WCHAR* section, LPCWSTR prefix, WCHAR* value);

CfgProfile* CfgProfile_Load(LPCWSTR modelName, LPCWSTR path, const CfgKey* keys, int keyCount,
                            const CfgSymbol* symbols, int symbolCount, const CfgKey* switches, int switchCount);
int CfgProfile_Free(CfgProfile* profile);
