// The job header's attribute items and its built-in block, written through the job-text writer.
#pragma once

#include "job_writer.h"

// The value of a header command record's item after its prefix; 0 nothing written.
[[nodiscard]] int JobItem_Write(JobCtx& c, LPCWSTR prefix, WORD id);
[[nodiscard]] int JobItem_FormatValue(JobCtx& c, LPCWSTR prefix, WORD id);
[[nodiscard]] int Item_Booklet(JobCtx& c);
[[nodiscard]] int Item_OwnerBlock(JobCtx& c);
[[nodiscard]] int Item_FaxLines(JobCtx& c);
[[nodiscard]] bool Item_BookletSuppressed(JobCtx& c);
void OwnerLib_Release(JobCtx& c);
