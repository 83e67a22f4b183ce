// The job-owner request of the document events: who prints what on which printer, and the
// account data of the job type. The account-data encoder of this system produces no data, so
// no job-owner block is ever sent.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

// The job as the document events know it.
struct JobOwnerJob {
    DddHandle* description;
    DrvDevmode* devmode;
    BOOL jobLanguageFlag;
    PrinterDataBlock* printerData;
    HMODULE resources;
    HANDLE printer;
    const WCHAR* documentName;
    const WCHAR* userName;
    const void* destinations;
    WORD destinationIndex;
    WORD destinationCount;
};

inline constexpr WORD kJobKindAccountFile = 5, kJobKindBox = 3;

// What the encoder is given; the texts belong to the caller.
struct JobOwnerRequest {
    const WCHAR* printerName;
    const WCHAR* portName;
    const WCHAR* userName;
    const WCHAR* documentName;
    const WCHAR* accountText;
    char accountUser[32];  // kind 5: the two texts of the job's account file
    char accountCode[32];
};

// The folder account files of kind-5 jobs are read from (and deleted in): the user's
// temporary folder's "JobOwner" folder, with its closing backslash. Its length in characters,
// or 0 when it does not fit `capacity` (terminator included).
[[nodiscard]] DWORD JobOwner_AccountFolder(WCHAR* out, DWORD capacity);

// The encoder's answer: 1 with *data (a new block) or null when it has nothing to send.
[[nodiscard]] int AccountData_Encode(const JobOwnerRequest* request, void** data, DWORD* size);
// Gathers the request and hands it to the encoder; the job-owner block, or null.
void* JobOwner_Build(const JobOwnerJob* job, void* output);
