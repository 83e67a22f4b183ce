// The job-account server a job may be charged through: the maker's in-process COM server, asked
// for the user's name, account and password in a dialog of its own, whose answer becomes the
// job's owner settings.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

// The server's answer stored: 1, or -1 when it could not be made, was cancelled, or did not
// answer all three values.
[[nodiscard]] int JobAccount_Run(HWND window, DrvDevmode* devmode, PrinterDataBlock* printerSettings,
                                 DddHandle* description);
// Up to three "key=value" texts, one after the other, each ended by a NUL (the block by an empty
// one or by its size): their values, from the ANSI code page, in settings 5174, 5176 and 5175,
// the third scrambled when `scramble` is set. 1 when all three were stored, else -1.
[[nodiscard]] int JobAccount_ParseResult(const char* answer, DWORD size, DrvDevmode* devmode,
                                         PrinterDataBlock* printerSettings, int scramble);
// The hexadecimal ranges of the strings' character lists, "a-b" or "a" joined by commas: the
// lists joined by commas, with `trim` every second value dropped (the trail bytes of a
// double-byte list), then every second comma a hyphen; a range whose end is below its start
// is dropped. A new ANSI text, or null when a string is missing.
char* RangeList_Build(HMODULE resources, const UINT* strings, int count, int trim);
// String 9266, then the first list's ranges, a comma when both have some, then the second's
// (trimmed). A new ANSI text, or null.
char* RangeList_Request(HMODULE resources, const UINT* first, int firstCount, const UINT* second, int secondCount);
// The three texts one after the other, each ended by a NUL, the block by an empty text; *size
// its bytes. A new block, or null.
char* Text_JoinTriple(const char* a, const char* b, const char* c, DWORD* size);
// The string in the ANSI code page; a new text, or null when it is missing or has no exact form.
char* Res_LoadAnsi(HMODULE resources, UINT id);
