// The making and ending of a property-sheet session: the working settings of the printer (its
// default device mode with the caller's merged in, its printer settings with the sizes of the
// user papers' spooler forms, the private blocks from the named file or the store), the sheet
// state, and the spooler forms of the description's papers added where they are missing.
#pragma once

#include <windows.h>

#include "ui_session.h"

// A new session, or null with nothing left made.
UiSession* UiSession_Create(HANDLE printer, const DEVMODEW* input, DWORD mode);
// Frees the session and its sheet state; a null session is fine.
void UiSession_Destroy(UiSession* session);
// Adds a spooler form for every description paper whose form is missing; 1 when every add
// succeeded (the custom paper 256 and papers of built-in forms are skipped).
[[nodiscard]] int DrvUi_AddMissingForms(HANDLE printer, DddHandle* description);
// AddFormW of a FORM_PRINTER form named name with the paper record's size and imageable area.
[[nodiscard]] BOOL Form_AddFromPaper(HANDLE printer, const void* paperRecord, LPCWSTR name);

struct _PROPSHEETUI_INFO;

// The sheet kinds: printer properties, printing preferences, the job-time sheet.
inline constexpr WORD kSheetDevice = 1, kSheetDocument = 2, kSheetJob = 4;
// The sheet flags each kind gets.
inline constexpr WORD kFlagsDevice = 0x12, kFlagsDocument = 0x21, kFlagsDocumentUserDefault = 0x11, kFlagsJob = 4;
// The document-properties mode bits that make a sheet read-only and ask for the user default.
inline constexpr DWORD kModeReadOnly = 0x20, kModeUserDefault = 0x40;
// The common icon of the printer sheets.
inline constexpr ULONG_PTR kSheetIconId = 64082;

// Answers the common sheet's reasons for a sheet of that kind: INIT makes the session from the
// header (the device sheet's header for kind 1, the document sheet's otherwise), GET_INFO_HEADER
// fills the sheet's header, DESTROY ends the session; 1, 0 for SET_RESULT, -1 for a failure or
// another reason.
[[nodiscard]] LONG PropSheetUi_Dispatch(WORD kind, struct _PROPSHEETUI_INFO* info, LPARAM lParam, const void* header,
                                        void* pageCallback);
