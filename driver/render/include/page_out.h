// The page's held images as the drawing calls and the document session meet them: the flush
// that writes them before anything else is drawn, the per-page reset, and the job's image state
// on the PDEV. The list itself is in page_images.h.
#pragma once

#include <windows.h>

struct DrvPdev;

// The flush kinds: before a drawing call, and when memory must be freed.
inline constexpr int kFlushForMemory = 0, kFlushForDrawing = 1;

// Runs the colour processing over the held images and writes them in drawing order: 0, or -1
// when they could not be written (they are dropped, and the caller's drawing fails) or without
// a PDEV. A colour pass that fails is traced and the images go out uncorrected.
[[nodiscard]] int PageOut_FlushImages(DrvPdev* pdev, int kind);
// Writes every held image from the head, each in its own clip, and drops it: 1 when all were
// written, 0 on the first failure.
[[nodiscard]] int PageOut_WriteImages(DrvPdev* pdev);
// The per-page drawing state starts anew: the device's clip is forgotten.
void PageOut_ResetState(DrvPdev* pdev);

// The job's image state on the PDEV, made at the document's start with the compression setting
// and released with the job's objects: 0, or non-zero as PageImages_Open.
[[nodiscard]] int RasterTemp_Create(DrvPdev* pdev, DWORD setting);
void RasterTemp_Destroy(DrvPdev* pdev);
