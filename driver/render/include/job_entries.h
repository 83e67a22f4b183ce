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
// When the old PDEV has a document started or a job announced, moves the job (its device mode,
// spool writer, job block, download-font list and the objects it owns) to the new PDEV; FALSE,
// with nothing moved, when the job cannot go on there.
BOOL Job_CarryOverOnReset(DrvPdev* oldPdev, DrvPdev* newPdev);
