// Small services of the common library: the module's own paths and resource module, facts
// derived from the driver description, user and locale facts, unit conversions, text
// conversion and the stored-text codec, resource-string helpers and string utilities.
#pragma once

#include <windows.h>

#include <cstdarg>

#include "drvdevmode.h"

struct DddHandle;

inline constexpr UINT kStrResourceModule = 32767;
inline constexpr UINT kStrCustomPaper = 16;
inline constexpr UINT kStrLanguageId = 5146;

// --- module paths and resource module ---
void Module_InitPaths(HINSTANCE instance, LPCWSTR fallbackPath);
HINSTANCE Module_GetInstance();
// The module's folder with its trailing backslash; 0 when byteSize is below 520.
int Module_GetDirectory(WCHAR* buffer, DWORD byteSize);
HMODULE ResModule_Get();
HMODULE ResModule_Instance();
void Module_ReleaseResources();
void Module_ReleaseAll();
// The module's attach and detach work (paths, modeaccess), with their trace lines.
void Module_Attach(HINSTANCE instance);
void Module_Detach();

// --- resource strings ---
int ResString_AppendToPath(WORD id, WCHAR* path, int* room);
int ResString_GetLanguageId(SHORT* language);
// "Custom1"-style name of user-defined paper `index` (0-based) into `text` (32 units).
int Paper_FormatCustomName(WORD index, WCHAR* text);

// --- platform services ---
// The driver's folder in the shared documents (kind 0) or its kind 1-3 subfolder; 1, or 0
// for another kind, a missing string or a path not shorter than `maximum`.
int Path_GetSpecialFolder(WORD kind, WCHAR* path, WORD maximum);
// Kind 1 with a trailing backslash, in a new block; null on failure.
WCHAR* Path_GetSpecialFolderSlash();
// 1 when the file was last written at least `seconds` before now.
int File_IsOlderThan(LPCWSTR path, DWORD seconds);
// Whether this process runs in the browser's protected mode (0 when the browser is absent).
int Ie_IsProtectedMode();
// The same, asking the module of that name (for tests).
int Ie_IsProtectedModeIn(LPCWSTR moduleName);
// 1 with *flag telling whether the job-account server can be created; 0 for a null argument.
int JobAccountServer_IsAvailable(DddHandle* description, int* flag);

// --- printer information ---
// GetPrinterW / GetPrinterDriverW (default environment) at `level` in a new block, or null.
BYTE* Printer_GetInfo(HANDLE printer, DWORD level);
BYTE* PrinterDriver_GetInfo(HANDLE printer, DWORD level);

// --- description facts ---
WORD Ddd_GetJobLanguageKind(DddHandle* description);
bool Ddd_IsKind3or4(DddHandle* description);
bool Ddd_CheckKindWithSetting(DddHandle* description, DrvDevmode* devmode);
int Ddd_GetCapabilityBits(DddHandle* description, DWORD words[2]);
int CapBits_Test(const DWORD words[2], DWORD code);
int Ddd_HasCapability(DddHandle* description, DWORD code);
inline constexpr DWORD CapBit(DWORD n) { return 0xFFFF0000u + n; }
// Name/value pairs of the description's font substitutions; null on a read failure.
WCHAR* Ddd_GetFontSubDefaults(DddHandle* description);

// --- users and locale ---
void User_GetName(WCHAR* buffer, DWORD* size);
int Locale_GetPaperRegion(int flag);
int Locale_GetRegionClass(int flag);
int Locale_GetRegionClass2();
// The classes of one country code (for tests and for callers that know the country).
int Locale_RegionClassOf(int countryCode, int flag);

// --- units and numbers ---
LONG Units_MmTenthsToInchHundredths(LONG a);
LONG Units_InchHundredthsToMmTenths(LONG a);
int Number_SplitHundreds(int flag, WORD value, WORD* high, WORD* low);
int Text_ParseNumber(LPCWSTR text, DWORD* value);
int Text_ToInt(LPCWSTR text);
size_t Text_LengthBoundedW(LPCWSTR text, size_t maximum);
size_t Text_LengthBoundedA(LPCSTR text, size_t maximum);
bool Value_IsAtLeast(DWORD a, DWORD b);
void Rgb_ToGray(const BYTE* rgb, BYTE* out, WORD pixelsPerRow, WORD rows);

// Formats with the placeholders %1s..%9s, %1d..%9d, %s and %d (upper case: consume the
// argument, write nothing) and %%; arguments are taken in the order of their numbers. With a
// non-zero capacity an item is written only when the text stays shorter than it. The length.
int Text_FormatArgs(WCHAR* text, DWORD capacity, LPCWSTR format, ...);
int Text_FormatArgsV(WCHAR* text, DWORD capacity, LPCWSTR format, va_list args);

// --- text conversion and the stored-text codec ---
int Text_ToAnsi(LPCWSTR text, char** out, int* length, UINT codePage);
int Text_FromAnsi(LPCSTR text, WCHAR** out, int* count, UINT codePage);
int Base64_EncodedSize(int n);
int Text_EncodeBytes(const BYTE* data, int n, char* text, int* length, int capacity);
int Text_DecodeBytes(const char* text, int n, BYTE* data, int* length, int capacity);
// Mode 1 turns a text into its stored form, any other mode restores it; a new text or 0.
int Text_ScrambleCodec(int mode, LPCWSTR text, WCHAR** out);

// --- string pair lists (font substitutions) ---
const WCHAR* Text_FindInList(const WCHAR* list, LPCWSTR name);
WCHAR* FontSub_Merge(const WCHAR* list, LPCWSTR name, LPCWSTR value);
