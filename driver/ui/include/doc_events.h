// drvui's document events: what the graphics engine tells the configuration module at each step
// of a document on a printer DC, one state per printer handle of a DC in one process-wide list,
// and the handlers that hand the job's settings to the renderer through its private escapes.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include "drvdevmode.h"
#include "private_escapes.h"

inline constexpr DWORD kRendererRecordSize = 12;
inline constexpr DWORD kDocNameChars = 261, kUserNameChars = 257, kFaxFileChars = 262;

struct DocEventState {
    HANDLE printer;
    DocEventState* next;
    HMODULE moduleReference;  // drvui loaded once more while the DC lives
    DWORD started;            // a document was started (sent with 0x5020)
    DWORD faxJob;             // the renderer's fax-job flag
    DWORD blocksPending;      // the renderer's answer to 0x502A
    DWORD warningConfirmed;   // the shared-printer warning was confirmed
    DrvDevmode devmode;       // the job's device mode as the renderer holds it, as adjusted
    PrinterDataBlock printerSettings;
    WCHAR documentName[kDocNameChars];
    WCHAR userName[kUserNameChars];
    BYTE printInfo[kPrintInfoSize];
    BYTE* copyRecords;
    DWORD copyRecordsSize;
    BYTE* ownerRecords;
    DWORD faxDataSize;
    BYTE* faxData;
    WCHAR faxDataFile[kFaxFileChars];  // deleted with the job's data
    BYTE rendererRecord[kRendererRecordSize];
    BYTE docRecord[kDocRecordSize];
    DWORD extraSize;
    void* extra;
    DWORD readBackSize;
    void* readBack;
    // The page record of the job's paper, worked out once for each paper and margin choice
    // of a job: the spooler's forms and the description are not read again at every page.
    DWORD pageRecordKnown;
    WORD pageRecordPaper, pageRecordStored;
    WORD pageRecord[kPageRecordSize / sizeof(WORD)];
};

// The list's lock, made when the module loads and deleted when it unloads.
void DocEvent_Initialize();
void DocEvent_Terminate();

// DrvDocumentEvent's work: 1, -1 or 0 (an event it does not handle).
[[nodiscard]] int DocEvent_Dispatch(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                    PVOID out);

// A new state at the head of the list for the printer handle; null without memory.
DocEventState* DocEvent_CreateState(HANDLE printer);
// The most recent state of the printer handle, or null.
DocEventState* DocEvent_FindState(HANDLE printer);
// Unlinks and frees the most recent state of the printer handle; 1, also when there is none.
int DocEvent_DeleteState(HANDLE printer);

[[nodiscard]] int DocEvent_OnStartDoc(HANDLE printer, HDC dc, const DOCINFOW* info);
[[nodiscard]] int DocEvent_OnStartPage(HANDLE printer, HDC dc);
// The overlays due at a page's end or the document's; 1 unless a drawing routine failed.
[[nodiscard]] int DocEvent_OnEndPage(HANDLE printer, HDC dc, DWORD endOfDocument);
// The job blocks between the two brackets; 1 when the document was not started yet.
[[nodiscard]] int DocEvent_SendJobData(HANDLE printer, HDC dc);

void DocEvent_FreeJob(DocEventState* state);
void DocEvent_ResetJob(DocEventState* state);

// An escape on the printer DC; true when the renderer answered above 0.
bool DocEvent_Escape(HDC dc, ULONG code, DWORD inSize, const void* in, DWORD outSize, void* out);
