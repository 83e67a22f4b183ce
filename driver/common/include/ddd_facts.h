// Facts the driver derives from its description: the job language kind, the capability bits
// and the font substitution defaults.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

struct DddHandle;

[[nodiscard]] WORD Ddd_GetJobLanguageKind(DddHandle* description);
[[nodiscard]] bool Ddd_IsKind3or4(DddHandle* description);
[[nodiscard]] bool Ddd_CheckKindWithSetting(DddHandle* description, DrvDevmode* devmode);
// The description's capability bits (entry 26, and entry 39 as bits 32-63), by number; CapBit
// turns a number into the code the tests below take.
enum DddCapability : DWORD {
    kCapWideDocumentName = 1,      // the document-name item is written from the UTF-16 text
    kCapNupItem = 2,               // the owner block has its N-up item
    kCapHostAddressItem = 3,       // the owner block has its host-address item
    kCapRowFromDefaultSource = 4,  // the owner row follows the public paper source first
    kCapOneCopyItemA = 16,         // with the next bit: item 12 may answer "1" by itself
    kCapOneCopyItemB = 17,
    kCapPjlDialect = 18,           // job texts in the PJL dialect ("@PJL SET JOBATTR=")
    kCapHostNameItem = 21,         // the owner block has its host-name item; owner item kind 5
    kCapCountryPaper = 22,         // default paper by the user's country
    kCapMeasureFromLocale = 23,    // the sheets' measurement system follows the user's locale
    kCapOwnerFromSetting = 25,     // the owner text may come from a setting ("UnknownUser")
    kCapBookletItem = 26,          // the header carries the booklet sheet count
    kCapLevelOne = 27,             // the sheets' capability level is at least 1 ...
    kCapRegionalPaperSet = 32,     // default paper set by the user's country
    kCapRegional8K16K = 33,        // default 8K/16K switch by the user's country
    kCapUnitFollowsMeasure = 34,   // sizes are shown in inches where the measurement system is U.S.
    kCapInchTenths = 35,           // inch sizes are shown in whole tenths
    kCapLevelTwo = 38,             // ... and 2 with this bit too
    kCapRegionClassFolded = 39,    // region answers 2 and 3 fold to 1 and 0
    kCapBookletSuppressed = 42,    // a booklet job type writes no booklet item
    kCapJobAccountServer = 43,     // the job-account server may be asked for
    kCapNoAuthGroupChoice = 44,    // the job-time identification offers no choice of its two groups
    kCapBookletBySetting = 45,     // the booklet flag comes from its own setting
    kCapSettingsClassThree = 47,   // the sheets take the page variants of settings class 3
    kCapNoStatusLink = 50,         // the status monitor is neither linked nor started
    kCapNoAuthThirdField = 52,     // the job-time identification's first group has no third field
};

[[nodiscard]] int Ddd_GetCapabilityBits(DddHandle* description, DWORD words[2]);
[[nodiscard]] int CapBits_Test(const DWORD words[2], DWORD code);
[[nodiscard]] int Ddd_HasCapability(DddHandle* description, DWORD code);
inline constexpr DWORD CapBit(DWORD n) { return 0xFFFF0000u + n; }
// Name/value pairs of the description's font substitutions; null on a read failure.
WCHAR* Ddd_GetFontSubDefaults(DddHandle* description);
