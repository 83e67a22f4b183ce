// A job the driver wrote into a file earlier, sent to the printer again as a new job: a fresh
// header from the current settings, the stored page-description data, and a fresh trailer when
// the file's own is not of the device's kind.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

// The file's kinds: its language line "@PL>" (1) or "@PJL ENTER LANGUAGE=" (2), or 3 when it
// ends with a job-information block; the device's trailer variants are 1 and 3.
inline constexpr int kStoredPl = 1, kStoredEnter = 2, kStoredWithInfo = 3;
inline constexpr int kResendSent = 0, kResendAborted = -1, kResendNoFile = -2;

// 0 sent; -1 failure after the printer was opened (the job aborted); -2 the file cannot be
// opened (or is no regular file).
[[nodiscard]] int StoredJob_Resend(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                   LPCWSTR path, LPCWSTR printerName, LPCWSTR portName);
// TRUE when both the language line and the final universal exit were found: the file's size,
// where the data start (after the language line) and end (at that exit), and the kind.
BOOL StoredJob_Locate(HANDLE file, DWORD* size, DWORD* dataStart, DWORD* dataEnd, int* kind);
// The fresh header (part 0) or trailer (part 1) of the variant, written to the printer; TRUE
// when all of it was written.
BOOL StoredJob_WriteWrapper(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                            HANDLE printer, const void* owner, int part, int variant, DWORD* written);
