// The document's life between the spooler's document calls and the job pipeline: the
// per-document reset, the output, the lazy job and page begin, the page a drawing call needs,
// the end (direct or replayed) and the release of every per-job object.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "page_out.h"

// Each 0 on success and -1 on failure (-1 for a null PDEV).
[[nodiscard]] int Doc_Reset(DrvPdev* pdev, HANDLE printer);
[[nodiscard]] int Doc_Start(DrvPdev* pdev, const WCHAR* documentName, const WCHAR* portName);
int Job_SetId(DrvPdev* pdev, INT32 jobId);
[[nodiscard]] int Doc_BeginJob(DrvPdev* pdev);
[[nodiscard]] int Doc_BeginPage(DrvPdev* pdev);
[[nodiscard]] int Doc_EndPage(DrvPdev* pdev);
[[nodiscard]] int Doc_EnsurePage(DrvPdev* pdev);
// Also reports the failure of its replay and end steps: a job that could not be finished must
// not look complete.
[[nodiscard]] int Doc_End(DrvPdev* pdev);
[[nodiscard]] int Doc_Abort(DrvPdev* pdev);
int Doc_Close(DrvPdev* pdev);
[[nodiscard]] int Doc_IsJobBegun(const DrvPdev* pdev);
[[nodiscard]] int Doc_MarkSetupChanged(DrvPdev* pdev, const DrvPdev* oldPdev);
int Job_FreeResources(DrvPdev* pdev);
[[nodiscard]] int Job_BeginSession(DrvPdev* pdev);
