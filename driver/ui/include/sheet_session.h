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
