// The document and page entries the engine calls (start and end of a document, start and send
// of a page), the state bits they keep, the hand-over of a running job to a new PDEV, and the
// conversions of the stream's unit of 1/18432 inch (Units_*, page_forms.h).
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;

BOOL Drv_StartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL Drv_StartPage(SURFOBJ* surface);
BOOL Drv_SendPage(SURFOBJ* surface);
// FALSE also when the job could not be finished: a truncated job must not look complete.
BOOL Drv_EndDoc(SURFOBJ* surface, FLONG flags);
// Moves the running job (spool writer, job block, download-font list) to the new PDEV.
BOOL Job_CarryOverOnReset(DrvPdev* oldPdev, DrvPdev* newPdev);
