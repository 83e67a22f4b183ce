#include "draw_modes.h"

#include "drvpdev.h"

namespace {
bool hasStamp(const DrvPdev* p) { return p->jobLayout.stampOnBacks || p->jobLayout.stampOnPages; }
}  // namespace

int Draw_SetModes(DrvPdev* pdev, DWORD stamp, DWORD jobData) {
    if (!pdev) return -1;
    constexpr DWORD side = kJobDocStarted | kJobBegun | kJobSideOpen;
    if ((pdev->jobFlags & side) != side) return -1;
    if (stamp) {
        pdev->stampDrawing = 1;
        if (!hasStamp(pdev)) return -1;
    } else {
        pdev->stampDrawing = 0;
    }
    pdev->jobDataDrawing = jobData != 0;
    return 0;
}

int Draw_IsSuppressed(const DrvPdev* pdev) {
    if (!pdev) return 0;
    if (pdev->stampDrawing) return hasStamp(pdev) ? 1 : 0;
    return pdev->jobDataDrawing ? 1 : 0;
}

int Draw_IsStampTarget(const DrvPdev* pdev) {
    if (!pdev) return 0;
    if (pdev->stampDrawing) {
        if (!hasStamp(pdev)) return 0;
        return pdev->jobDataDrawing ? 1 : pdev->jobLayout.stampOnBacks ? 1 : 0;
    }
    return pdev->jobDataDrawing ? 1 : 0;
}

DWORD Draw_StampExtra(const DrvPdev* pdev) {
    return pdev && pdev->stampDrawing && hasStamp(pdev) ? pdev->jobLayout.stampExtra : 0;
}

bool Overlay_IsDrawing(const DrvPdev* pdev) { return Draw_IsSuppressed(pdev) != 0; }
bool Overlay_IsTwoPass(const DrvPdev* pdev) { return Overlay_IsDrawing(pdev) && Draw_StampExtra(pdev) != 0; }
bool Overlay_SkipsClip(const DrvPdev* pdev) { return Overlay_IsDrawing(pdev) && pdev->jobDataDrawing; }
