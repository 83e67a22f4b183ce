// A drawing call's watch on the stream writer: the writer counts its failed writes, and a
// drawing call that saw the count grow fails the job. It sits below the document layer so
// that the clip, brush and path writers, which the page steps call, need nothing above them.
#pragma once

#include <windows.h>

#include "drvpdev.h"

// A drawing call notes the stream writer's failures before it writes and ends with
// `Draw_End`: FALSE when it did not draw, and when the writer itself failed meanwhile the job
// is failed, for a stream that lost bytes can carry nothing more the device could read.
[[nodiscard]] DWORD Draw_WriterFailures(const DrvPdev* pdev);
[[nodiscard]] BOOL Draw_End(DrvPdev* pdev, DWORD failuresBefore, bool drawn);
