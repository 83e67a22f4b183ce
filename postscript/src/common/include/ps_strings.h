// The string resources every module of the PostScript plug-in family carries under the same
// numbers (ps_module_strings.rc).
#pragma once

inline constexpr unsigned kPsStrDriverKey = 1;         // the driver's registry key, ends with a backslash
inline constexpr unsigned kPsStrModelBase = 2;         // "psextras"
inline constexpr unsigned kPsStrUserModeDriver = 5;    // "psquill.dll"
inline constexpr unsigned kPsStrOwnerModule = 6;       // "psowner.dll"
inline constexpr unsigned kPsStrDevConfig = 7;         // "psautoconf.dll"
inline constexpr unsigned kPsStrAttrSet = 8;           // "psattrset.dll"
inline constexpr unsigned kPsStrBidiDataFile = 12;     // "bidimodel.dat"
inline constexpr unsigned kPsStrStatusMonitor = 13;    // "bidiwatch.exe"
