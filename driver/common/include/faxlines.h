// The fax address lines of a job: one "@FANU=" (or "@FAEN=") line per recipient of the DFAX001
// fax list, optionally wrapped as a PJL job attribute, and the small helpers that copy and
// write that list.
#pragma once

#include <windows.h>

#include <cstddef>

#include "priv_blocks.h"

// One recipient of the DFAX001 block (742 bytes). Texts are UTF-16 of the sizes given.
struct FaxAddressRecord {
    WORD form;             // 1794: 1 = a literal dial string
    WCHAR number[129];     // 1795
    WORD prefixSelector;   // 1796: 2 prefix A, 1 prefix B, other none
    BYTE other[248];       // 1797-1809, not used by the lines
    WORD item3Selector;    // 1810: 0, 1 or 2
    WORD itemChoice;       // 1811: 2 item 1, 1 item 4
    WORD item4Number;      // 1812
    WCHAR item4Text[9];    // 1813, at most 8 characters
    WORD item1Number;      // 1814
    WORD item1Flag;        // 1815: 1 on
    WCHAR item1Groups[60]; // 1816: comma-separated groups of one or two characters
    WCHAR item5Text[21];   // 1817
    WCHAR item6Text[21];   // 1818
};
static_assert(sizeof(FaxAddressRecord) == 742);
static_assert(offsetof(FaxAddressRecord, number) == 2 && offsetof(FaxAddressRecord, prefixSelector) == 260);
static_assert(offsetof(FaxAddressRecord, item3Selector) == 510 && offsetof(FaxAddressRecord, item4Text) == 516);
static_assert(offsetof(FaxAddressRecord, item1Number) == 534 && offsetof(FaxAddressRecord, item1Groups) == 538);
static_assert(offsetof(FaxAddressRecord, item5Text) == 658 && offsetof(FaxAddressRecord, item6Text) == 700);

// The sender's dial settings, filled by the caller from printer-data settings 4111, 5141-5145.
struct FaxDialSettings {
    WORD setting4111;
    WCHAR prefixA[6];
    WORD flagA;
    WCHAR prefixB[6];
    WORD flagB;
    WORD flagC;
};

inline constexpr DWORD kDfaxCountOffset = 16;
inline constexpr DWORD kFaxLengthTooLong = 0xFFFFFFFF;

// Builds the line of one recipient. Form 2 writes "@FAEN=" and encodes the texts of items 4 and
// 6 (unless textsEncoded says they are stored encoded); any other form "@FANU=". With a null
// line only the address part's length is returned. 1 done, 0 failed (*length 0, or
// kFaxLengthTooLong when the address or its names exceed their limits).
[[nodiscard]] int Zjcl_BuildFaxLines(WORD form, const FaxAddressRecord* record, const FaxDialSettings* settings, DWORD bufferSize,
                       int asJobAttribute, int textsEncoded, char* line, DWORD* length);

// A new copy of the given DFAX001 block (blockSize bytes), or without one the printer's stored
// fax send list; null when it is not a whole block of at most 86 recipients.
BYTE* FaxSendList_Get(HANDLE printer, DWORD blockSize, const BYTE* block, WORD* count);
int Mem_FreeIf(void* block);
// With a file name, the existing file is truncated and the buffer written; without one the
// buffer becomes the printer's stored fax send list. 1 done.
[[nodiscard]] int FaxSendList_Write(HANDLE printer, LPCWSTR fileName, const BYTE* buffer, WORD length);
[[nodiscard]] int DfaxBlock_CopyHeader(const BYTE* block, BYTE* destination);
[[nodiscard]] int DfaxBlock_CopyAddress(const BYTE* block, WORD index, BYTE* destination);
// The recipient count of a block (the u16 at byte 16).
[[nodiscard]] WORD DfaxBlock_Count(const BYTE* block);
// Conversions in the system ANSI code page into new blocks the caller frees; 1 or 0.
[[nodiscard]] int Text_ToAnsiAcp(LPCWSTR text, char** out, int* length);
[[nodiscard]] int Text_FromAnsiAcp(LPCSTR text, WCHAR** out, int* count);
