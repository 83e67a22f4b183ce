// The job-control text around every job: the header (UEL, comment lines, the attribute lines
// of the description's header command records with the driver's owner, host, N-up, booklet
// and fax items at the marker record) and the trailer, in the PJL dialect (capability bit 18:
// "@PJL SET JOBATTR=" lines, "@PJL EOJ") or the bare one ("@EOJO"). Pure text assembly into a
// caller's buffer. Writers return the bytes written (a zero byte is left after them, not
// counted) or a negative code (JobTextCode).
#pragma once

#include <windows.h>

#include <string>

#include "drv_results.h"
#include "drvdevmode.h"

struct DddHandle;
struct DddReader;
struct DddCommand;

// The writers' negative codes (JobTextCode, kJob*): drv_results.h.

// The fax recipients of a header: records first to last of a DFAX001 block.
struct JobFaxRange {
    WORD first;
    WORD last;
    const BYTE* recipients;
};

struct JobHeaderInput {
    DrvDevmode* devmode;
    PrinterDataBlock* printerData;
    DWORD itemTextPresent;       // 1: itemText is written by item 8201
    char itemText[64];           // ANSI, zero-terminated
    const WCHAR* documentName;   // DNAME comment line, items 36902 and 1831
    DWORD ownerBlock;            // nonzero: owner, host and N-up items at the marker record
    const JobFaxRange* faxRange; // null: no fax lines
    HANDLE printer;              // custom form sizes
    WORD bookletValue;           // "@BKTP=" value; 0 while not yet known
    DWORD bookletOffset;         // out: where the reserved blank run starts; 0 when written
};

// Upper bound of the header in bytes (the size to allocate), or kJobBadDescription.
[[nodiscard]] int Pjl_HeaderSize(DddHandle* description, DddReader* other);
// Writes the whole header into a buffer of Pjl_HeaderSize bytes; the total byte count or a
// negative code. Nothing is written past the bound (kJobNoBuffer instead).
[[nodiscard]] int Zjcl_BuildJobAttributes(DddHandle* description, DddReader* other, JobHeaderInput* input, char* buffer);
// The same into a buffer of `capacity` bytes.
[[nodiscard]] int Zjcl_BuildJobAttributesIn(DddHandle* description, DddReader* other, JobHeaderInput* input, char* buffer,
                              DWORD capacity);

[[nodiscard]] int Pjl_TrailerSize(DddHandle* description, DddReader* other);
// UEL, the end-of-job word and LF: 15 bytes bare, 18 in the PJL dialect.
[[nodiscard]] int Pjl_WriteTrailer(DddHandle* description, DddReader* other, char* buffer);
[[nodiscard]] int Pjl_UelSize();
[[nodiscard]] int Pjl_WriteUel(char* buffer);
[[nodiscard]] int Pjl_EojSize(DddHandle* description, DddReader* other);
[[nodiscard]] int Pjl_WriteEoj(DddHandle* description, DddReader* other, char* buffer);
[[nodiscard]] int Pjl_LineEnd(char* buffer);

// Compares a setting's value (actual, on the left) with a condition's value under operator
// `op` (1 =, 2 !=, 3 <, 4 <=, 5 >, 6 >=; 7, 8, 10-12 count as =): 1, 0 or a negative code.
// Sizes in bytes; texts (type 6) are UTF-16 and take -1.
[[nodiscard]] int Condition_Compare(WORD expectedType, const void* value, INT32 size, BYTE op, WORD actualType,
                      const void* actual, INT32 actualSize);

// The sheet count of a booklet of `heldPages` pages (first page alone on its sheet with
// coverAlone), or 0 while no page is held: the count is then not known and the header keeps
// its reserved run for Zjcl_PatchBookletCount.
[[nodiscard]] WORD Booklet_SheetCount(DWORD heldPages, int coverAlone);
// Writes the "@BKTP=" item with `count` over the run reserved at `offset` of a header built by
// Zjcl_BuildJobAttributes; an offset of 0 leaves the header as it is. 1, or 0 without memory.
[[nodiscard]] int Zjcl_PatchBookletCount(DddHandle* description, WORD count, DWORD offset, char* header);
