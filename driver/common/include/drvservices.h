// Services the common library and the driver UI share: code-page conversions for the job
// wrapper's ANSI, DBCS and UTF-8 texts, the spooler's forms, operating-system version probes,
// settings written by type, and the rules that decide whether a setting currently applies.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "drvdevmode.h"

// --- code pages; new buffers are zero-filled global memory the caller frees ---
// CP_UTF8 and code pages the system knows as they are; anything else the ANSI code page.
[[nodiscard]] UINT CodePage_Valid(UINT codePage);
// The character count of a multi-byte text (code page 0: ANSI). With a capacity above 0 it
// also converts and terminates; 0 when the text and its terminator do not fit.
[[nodiscard]] int Text_MultiByteToWide(UINT codePage, WCHAR* out, LPCSTR text, int capacity);
WCHAR* Text_MultiByteToWideNew(UINT codePage, LPCSTR text, int* count);
// The converted size + 1; capacity 0 only measures. 0 for a negative capacity, a positive one
// without a buffer, or a buffer too small for the whole text.
[[nodiscard]] int Text_ToAnsiBuffer(UINT codePage, LPCWSTR text, char* out, int capacity);
char* Text_WideToMultiByteNew(UINT codePage, LPCWSTR text);
[[nodiscard]] int Text_WideToUtf8(LPCWSTR text, char* out, int capacity);
// A new UTF-8 text; *size includes the terminator.
char* Text_WideToUtf8New(LPCWSTR text, int* size);
char* Text_AnsiToUtf8New(LPCSTR text, int* size);

// --- operating-system version ---
// 256/257/258 on the consumer platform, 512/513/514 on NT; 1, or -1 when unreadable.
[[nodiscard]] int Os_GetPlatformCode(WORD* code);
[[nodiscard]] int Version_Classify(WORD* out);
[[nodiscard]] BOOL Os_IsAtLeast(DWORD major, DWORD minor);
// At least 5.1 and at least 6.0, each asked once per process.
[[nodiscard]] BOOL Env_GetCachedFlag();
[[nodiscard]] BOOL Os_IsVistaOrLater();

// --- the spooler's forms of a printer, numbered from 1 ---
// EnumFormsW level 1 into a new block; 1, 3 when the enumeration fails, 10 without memory.
[[nodiscard]] int Forms_Enum(HANDLE printer, FORM_INFO_1W** list, DWORD* needed, DWORD* count);
// 1 when form n exists and is built in.
[[nodiscard]] int FormList_IsEnabled(HANDLE printer, WORD n);
// 1 when the printer's description has a paper record numbered n.
[[nodiscard]] int FormList_InDescription(HANDLE printer, WORD n);
// A new copy of form n's name; 1, 2 when n is beyond the list, 3 no forms, 10 a bad argument or
// no memory.
[[nodiscard]] int Forms_GetName(HANDLE printer, WORD n, WCHAR** name);
// A new block (Mem_Free) with a copy of form n's record and its name behind it, cut to 31
// units; the codes of Forms_GetName.
[[nodiscard]] int Forms_GetByIndex(HANDLE printer, WORD n, FORM_INFO_1W** form);
// The spooler's record of the form named `name` in a new block (Mem_Free): 1, 2 when the
// spooler knows no such form, 3 when the record cannot be read, 10 a bad argument or no memory.
[[nodiscard]] int Forms_GetByName(HANDLE printer, LPCWSTR name, FORM_INFO_1W** form);
// The description's paper for form n: a built-in form the description knows is itself, any
// other the paper option named exactly like the form. 1, or 10 when none matches.
[[nodiscard]] int FormList_FindUsable(HANDLE printer, WORD n, WORD* paper);

// --- files ---
[[nodiscard]] BOOL File_Delete(LPCWSTR path);
// A read-only view of a whole file; the file's handles are closed at once.
struct FileMapping {
    const BYTE* view;
    DWORD size;
};
// 1 with the view (and, when asked, the size); 0 when the file cannot be opened, sized or
// mapped (an empty file cannot be mapped).
[[nodiscard]] int File_MapRead(LPCWSTR path, FileMapping* record, const BYTE** view, DWORD* size);
void File_Unmap(FileMapping* record);

// --- the calling process ---
// 1 when the process token holds the built-in Administrators group enabled; 0 otherwise or
// when the token cannot be read.
[[nodiscard]] int Token_IsAdmin();

// --- settings by type ---
// DrvDmaSetValue with the width of the value kind (a text or font: the value is its address,
// the size the bytes it takes).
// The kind is a full int: va_start on a parameter that is promoted is undefined.
[[nodiscard]] WORD DrvDmaSetTypedV(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, UINT type, ...);
// The value as it takes effect: settings that do not apply read as 0 (or a null text). 0, or 3
// when the setting, or one that decides it, cannot be read, or when an unknown ID does not apply.
[[nodiscard]] int Setting_GetEffectiveEx(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD* type, INT32* size,
                           UINT64* value);
// That value as a number, or -1.
INT64 Setting_GetEffective(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id);
