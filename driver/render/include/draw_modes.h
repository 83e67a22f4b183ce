// The two drawing switches the overlay escapes set (the stamp and the job-data line), and how
// the drawing calls read them. They are plain questions of the PDEV, below every drawing and
// document step, so that asking them closes no loop between the page's writers and the session.
#pragma once

#include <windows.h>

#include "drvpdev.h"

[[nodiscard]] int Draw_SetModes(DrvPdev* pdev, DWORD stamp, DWORD jobData);
[[nodiscard]] int Draw_IsSuppressed(const DrvPdev* pdev);
[[nodiscard]] int Draw_IsStampTarget(const DrvPdev* pdev);
[[nodiscard]] DWORD Draw_StampExtra(const DrvPdev* pdev);
// The page-end overlay as the drawing calls see it: being drawn, drawn dotted in two passes
// (its solid colours become the overlay colour's dots), and the print-information line, which
// is drawn without the application's clip.
[[nodiscard]] bool Overlay_IsDrawing(const DrvPdev* pdev);
[[nodiscard]] bool Overlay_IsTwoPass(const DrvPdev* pdev);
[[nodiscard]] bool Overlay_SkipsClip(const DrvPdev* pdev);
