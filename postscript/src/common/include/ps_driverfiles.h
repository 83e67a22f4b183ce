// Reads of a printer's driver files that several parts need: values of its description (PPD)
// and the installed options the core driver keeps in the printer's data ("FeatureKeyword").
#pragma once

#include <windows.h>

#include "wtext.h"

// The printer driver's data file (the PPD), MAX_PATH characters.
BOOL GetPrinterDataFile(HANDLE printer, WCHAR* path);

// A whole file mapped for reading for the length of one read.
struct MappedFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    DWORD size = 0;
    const char* view = nullptr;
};
BOOL MapFile(const WCHAR* path, BOOL copyOnWrite, MappedFile* out);
void UnmapFile(MappedFile* mapping);

// The value of the statement `keywordLine` (for example "\n*Product") opens: after the first
// double quote on its line, with the bytes left to the file's end in *rest; null when the
// statement is missing or a line end comes before any quote.
const char* FindPpdValue(const MappedFile& mapping, const char* keywordLine, DWORD* rest);

// "*Product" without its parentheses and "*ShortNickName" between its quotes, copied and
// terminated when shorter than *size, which then holds the length; false when the printer, the
// file or the statement is missing or the value does not fit or does not end in the file.
BOOL GetPpdProduct(HANDLE printer, char* out, DWORD* size);
BOOL GetPpdShortNickName(HANDLE printer, char* out, DWORD* size);

// The option of an installed-option keyword, copied when it fits `size`; false when the printer
// data has no such entry.
BOOL GetFeatureKeywordValue(HANDLE printer, const char* keyword, char* out, DWORD size);
// Whether the installed options name the keyword; never for "TZForceMono".
BOOL FeatureKeywordHasEntry(HANDLE printer, const char* keyword);
// The walk over installed-option data: each entry keyword, NUL, option, NUL, then bytes up to
// and including a line feed. The option of `keyword` when an entry has it (null otherwise).
const char* FindFeatureKeywordEntry(const BYTE* data, DWORD bytes, const char* keyword);
