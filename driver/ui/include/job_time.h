// The texts and records the document events build at the start of each document for the
// renderer (the user and computer names, the document record, the print information, the copy
// records and the fax data), and the checks and dialogs a job may need before it prints.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "doc_events.h"

// The logged-on user: GetUserNameW, or the Winlogon default user name when that fails or says
// SYSTEM. An empty or blank name becomes "UnknownUser". TRUE only for a name found either way;
// *size is the characters written.
BOOL User_GetLogonName(WCHAR* buffer, DWORD* size);
// At most n characters of the text that survive the ANSI code page; 0 (no output) when n is
// above 1023, else the characters written.
int Text_ClampAcp(LPCWSTR text, WCHAR* output, int n);
// Computer, document, user and printer names into the 2112-byte record; FALSE when a name cannot
// be read.
BOOL DocEvent_FillDocRecord(HANDLE printer, const DOCINFOW* info, BYTE* record);
// The print-information items the job's settings ask for; always 1.
int PrintInfo_Build(BYTE* record, HANDLE printer, HDC dc, DrvDevmode* devmode, PrinterDataBlock* printerSettings,
                    LPCWSTR documentName, DddHandle* description);
// A job of a kind that needs a user identification without one fails, telling the user: -1.
[[nodiscard]] int DocEvent_CheckUserId(HDC dc, HANDLE printer, DocEventState* state);
// The job-account or job-owner dialog the settings ask for: 1, or -1 when it failed or was cancelled.
// An accepted dialog's copy becomes the job's device mode and the user's settings are stored
// (deleted instead in a browser's protected process).
[[nodiscard]] int DocEvent_RunAccountDialogs(HANDLE printer, HDC dc, DocEventState* state, DddHandle* description);
// The fax sending sheet of a fax job: 1 or -1.
[[nodiscard]] int DocEvent_RunFaxSheet(HANDLE printer, HDC dc, DocEventState* state, DddHandle* description);
// After the start: the job-active answer and, for a shared network printer, the fax warning.
[[nodiscard]] int DocEvent_ConfirmFax(HANDLE printer, HDC dc);
// The fax data of a fax job: the data file read whole, or the placeholder of a cancelled sheet.
[[nodiscard]] int DocEvent_LoadFaxData(HANDLE printer);
// The job-owner records the settings ask for; 1 (a failure leaves them out).
int DocEvent_BuildFaxRecipients(HANDLE printer);
// The per-copy job-attribute texts: 1, or -1 when one could not be built.
[[nodiscard]] int DocEvent_BuildCopyRecords(HANDLE printer, HDC dc);

// The fax placeholder of a cancelled sheet, and the cancel marker.
inline constexpr DWORD kFaxPlaceholderSize = 2184;
