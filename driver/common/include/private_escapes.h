// The private escape codes by which the user-interface half hands each job's settings to the
// renderer's device context and asks it about the page, and the sizes of their records: the
// one list both halves use.
#pragma once

#include <windows.h>

// Private escape codes.
enum PrivateEscape : ULONG {
    kEscOverlayQuery = 0x5001, kEscReadDevmode = 0x5002, kEscStampBracket = 0x5003, kEscOrigin = 0x5004,
    kEscWriteDevmode = 0x5005, kEscReadJobData = 0x5006, kEscWriteJobData = 0x5007, kEscInfoBracket = 0x5008,
    kEscFaxFlag = 0x5009, kEscPageCounter = 0x500A, kEscWritePrinterData = 0x500B, kEscPageRecord = 0x5010,
    kEscUiStarted = 0x5020, kEscBlockBracket = 0x5021, kEscDocumentName = 0x5023, kEscFaxData = 0x5024,
    kEscCopyRecords = 0x5025, kEscReadExtState = 0x5028, kEscWriteExtState = 0x5029, kEscJobActive = 0x502A,
    kEscSharedWarning = 0x502B, kEscDocRecord = 0x502C, kEscBlockD = 0x502D, kEscReadBlock = 0x502E,
    kEscBlockF = 0x502F, kEscValue8 = 0x5030, kEscBlock31 = 0x5031, kEscPaperRegion = 0x5100,
};

inline constexpr DWORD kPrintInfoSize = 768, kOverlayQuerySize = 44, kDocRecordSize = 2112, kPageRecordSize = 10;
