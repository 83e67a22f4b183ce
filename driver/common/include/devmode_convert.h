// The driver's device mode handed to the outside: the spooler's conversion (an incoming device
// mode brought to the current short form, or the driver's default), the printer's own device
// mode, and the private blocks saved and loaded together with the property sheets' fax
// recipients, which travel as the DFAX001 block.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <cstddef>

#include "ddd_access.h"
#include "drvdevmode.h"
#include "ui_list.h"

inline constexpr int kConvertDevmode = 1, kConvertDefault = 4;
// Answers of Devmode_Convert: upgraded, unchanged, the defaults; too small, failed.
inline constexpr int kConvertUpgraded = 1, kConvertUnchanged = 2, kConvertDefaults = 3, kConvertTooSmall = -1,
                     kConvertFailed = -2;

// Mode 1 converts `in` (of `inBytes` bytes) into `out`, mode 4 writes the default; *size is the
// room at `out` and comes back as the size needed (1548).
[[nodiscard]] int Devmode_Convert(LPCWSTR printerName, DddHandle* handle, const void* in, DWORD inBytes,
                                  DrvDevmode* out, DWORD* size, int mode);

// The printer's PRINTER_INFO_2W (a new block the caller frees) whose pDevMode points at dst,
// now the printer's default device mode in current form; null on failure. *ok 1 or 0.
PRINTER_INFO_2W* Devmode_ForPrinter(HANDLE printer, DddHandle* description, DrvDevmode* dst, WORD* sizeWord,
                                    int* ok);

// The fax part of the sheets' data: the two texts kept with the list and the recipients, each a
// 742-byte address record in a block the list's owner frees.
inline constexpr DWORD kFaxFirstTextUnits = 41;   // 40 characters and the terminator
inline constexpr DWORD kFaxSecondTextUnits = 671; // what the block's head has room for
struct DirectFaxInfo {
    WCHAR firstText[kFaxFirstTextUnits];
    WCHAR secondText[kFaxSecondTextUnits];
    UiList* recipients;
};
static_assert(sizeof(DirectFaxInfo) == 1432 && offsetof(DirectFaxInfo, recipients) == 1424);

// A new zeroed block of 1442 + 742 n bytes in *block (*length its size) holding the texts and
// the list's first n records, last first; 0 for more than 86 or a list shorter than n.
[[nodiscard]] int FaxList_ToBlock(WORD n, const DirectFaxInfo* fax, BYTE** block, WORD* length);
// Records pushed before a failure stay in the list.
[[nodiscard]] int FaxList_FromBlock(const BYTE* block, DirectFaxInfo* fax);

[[nodiscard]] int Devmode_SaveWithUi(HANDLE printer, DddHandle* handle, LPCWSTR path, int kind, const DirectFaxInfo* fax,
                                     const BYTE* ndev, const void* tmb, DWORD tmbLength);
[[nodiscard]] int Devmode_LoadWithUi(HANDLE printer, DddHandle* handle, LPCWSTR path, int kind, DirectFaxInfo* fax,
                                     BYTE* ndevOut, void** tmbOut, DWORD* tmbSize);
