// The job-time sheet a fax job opens when it starts without its sending information: the
// common property sheet of kind 4 over the job's device mode, whose OK writes the fax data into
// a temporary file the job then sends.
#pragma once

#include <windows.h>
#include <wingdi.h>

// The sheet's function for the common property sheet.
LONG CALLBACK JobSheet_Callback(struct _PROPSHEETUI_INFO* info, LPARAM lParam);
// The sheet over `in` named `name` (its first 127 characters) into `out`, both full working
// device modes. With DM_IN_PROMPT the user's result: 1 OK, 0 cancelled; otherwise the device
// mode merge's answer; negative on failure.
[[nodiscard]] LONG JobSheet_Run(HWND window, HANDLE printer, LPCWSTR name, DEVMODEW* out, DEVMODEW* in, DWORD mode);
