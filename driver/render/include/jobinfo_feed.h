// The renderer's side of the job-information comment: the job's keys at its end, one page
// record per sheet side, and the comment handed out in chunks for the trailer.
#pragma once

#include <windows.h>

#include "drvpdev.h"

struct JobInfoWriter;

int JobInfo_FeedJob(DrvPdev* pdev);
[[nodiscard]] int JobInfo_FeedPage(DrvPdev* pdev, int customSize);
void JobInfo_FeedPageSize(JobInfoWriter* writer, const SheetLayout* output, int customSize);
void JobInfo_FeedInTray(JobInfoWriter* writer, WORD tray);
[[nodiscard]] DWORD JobInfo_ChunkSize();
// Bytes written into a buffer of JobInfo_ChunkSize() bytes, or -1; *more is 0 after the last.
[[nodiscard]] int JobInfo_WriteChunk(DrvPdev* pdev, char* buffer, int* more);
