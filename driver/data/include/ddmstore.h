// ddmstore's interface: a program outside the driver opens an installed printer into a
// DdmContext, reads and changes its settings by public ID through modeaccess's public
// functions, and saves everything back where the driver reads it. Names and texts are ANSI.
// Results: 1 done; -5 buffer missing or small (the size needed returned); -8 wrong size;
// -9 data of another driver, model or context; -10 failed; -11 no data; -12 modeaccess lacks
// the function; -19 unknown kind; -24 a settings blob of another driver or model. The value
// functions pass modeaccess's answers through.
#pragma once

#include <windows.h>

#include "ddm_context.h"

extern "C" {
// Mode 0 the shared data, 1 the user's own; null for a name of 260 characters or more, another
// mode, or any failure while opening.
[[nodiscard]] __declspec(dllexport) DdmContext* DdmDLL_Initialize(const char* printerName);
[[nodiscard]] __declspec(dllexport) DdmContext* DdmDLL_InitializeEx(const char* printerName, DWORD mode);
[[nodiscard]] __declspec(dllexport) int DdmDLL_Termination(DdmContext* context);

// Public ID 0xA003 answers the interface's version. `extra` is the interface's own and unused.
[[nodiscard]] __declspec(dllexport) int DdmDLL_GetValue(DdmContext* context, WORD publicId, INT32* value, INT32 extra);
[[nodiscard]] __declspec(dllexport) int DdmDLL_SetValue(DdmContext* context, WORD publicId, INT32 value, INT32 extra);
[[nodiscard]] __declspec(dllexport) int DdmDLL_GetStringData(DdmContext* context, WORD publicId, char* text, DWORD* size);
[[nodiscard]] __declspec(dllexport) int DdmDLL_SetStringData(DdmContext* context, WORD publicId, const char* text,
                                                             DWORD length);
[[nodiscard]] __declspec(dllexport) int DdmDLL_GetLogFontData(DdmContext* context, WORD publicId, LOGFONTA* font,
                                                              DWORD* size);
[[nodiscard]] __declspec(dllexport) int DdmDLL_SetLogFontData(DdmContext* context, WORD publicId, const LOGFONTA* font,
                                                              DWORD size);
// Kinds 2-4 name an element; kind 5 passes its 1-based number as the selector's value.
[[nodiscard]] __declspec(dllexport) int DdmDLL_AccessibleData(DdmContext* context, INT32 kind, const char* selector);
[[nodiscard]] __declspec(dllexport) int DdmDLL_DeleteData(DdmContext* context, INT32 kind, const char* name);

// The context record itself, and back: only a record of this context whose buffers have not
// been replaced since it was taken is accepted (-9 otherwise).
[[nodiscard]] __declspec(dllexport) int DdmDLL_ExtractData(DdmContext* context, DWORD* size, void* record);
[[nodiscard]] __declspec(dllexport) int DdmDLL_ReplaceData(DdmContext* context, DWORD size, const void* record);

// Options: bit 0 the ANSI form (64 bytes shorter), bit 1 the private blocks into the
// document-property file named by setting 374.
[[nodiscard]] __declspec(dllexport) int DdmDLL_ExtractDevmode(DdmContext* context, DWORD* size, void* devmode);
[[nodiscard]] __declspec(dllexport) int DdmDLL_ExtractDevmodeEx(DdmContext* context, DWORD* size, void* devmode,
                                                                DWORD options);
[[nodiscard]] __declspec(dllexport) int DdmDLL_ReplaceDevmode(DdmContext* context, DWORD size, const void* devmode);
[[nodiscard]] __declspec(dllexport) int DdmDLL_ReplaceDevmodeEx(DdmContext* context, DWORD size, const void* devmode,
                                                                DWORD options);

[[nodiscard]] __declspec(dllexport) int DdmDLL_SaveData(DdmContext* context);
[[nodiscard]] __declspec(dllexport) int DdmDLL_SaveDataForUser(DdmContext* context);

// The settings blob: all of the context's settings, lists and TMBInfo in one buffer.
[[nodiscard]] __declspec(dllexport) int DdmDLL_GetDDMSetting(DdmContext* context, DWORD* size, void* blob);
[[nodiscard]] __declspec(dllexport) int DdmDLL_SetDDMSetting(DdmContext* context, DWORD size, const void* blob);

// ANSI strings, each terminated, the list ended by an empty one.
[[nodiscard]] __declspec(dllexport) int DdmDLL_GetFontTable(DdmContext* context, DWORD* size, char* list);
[[nodiscard]] __declspec(dllexport) int DdmDLL_SetFontTable(DdmContext* context, DWORD size, const char* list);
[[nodiscard]] __declspec(dllexport) int DdmDLL_GetTMBData(DdmContext* context, DWORD* size, void* data);
[[nodiscard]] __declspec(dllexport) int DdmDLL_SetTMBData(DdmContext* context, DWORD size, const void* data);

[[nodiscard]] __declspec(dllexport) int DdmDLL_GetSupportIDList(DdmContext* context, INT32 kind, DWORD* size,
                                                                DWORD* count, WORD* ids);
[[nodiscard]] __declspec(dllexport) int DdmDLL_GetSupportNameList(DdmContext* context, INT32 kind, DWORD* size,
                                                                  char* names);
// Applies the current settings to an element, adding one when there is none (kind 5 with a
// null selector always adds).
[[nodiscard]] __declspec(dllexport) int DdmDLL_ApplyData(DdmContext* context, INT32 kind, const char* selector);
[[nodiscard]] __declspec(dllexport) int DdmDLL_DeleteAllData(DdmContext* context, INT32 kind);
// The driver family's stored-text form of a text (a scramble and Base64; not encryption).
[[nodiscard]] __declspec(dllexport) int DdmDLL_EncryptString(DdmContext* context, DWORD flag, DWORD reserved,
                                                             const char* text, WORD textBufferSize, char* output,
                                                             DWORD* outputSize);
}
