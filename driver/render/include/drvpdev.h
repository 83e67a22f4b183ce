// The renderer's per-device record `DrvPdev`, as far as the byte-level layers use it: the
// signature, the printer, the spool writer, the job and held-page state, the page colour mode
// and census, the page rotation, the image colour-check holder and the PCL XL graphics cache.
#pragma once

#include <windows.h>

#include "colour_census.h"
#include "xl_ops.h"

struct SpoolWriter;

// "QPLD", the first character in the most significant byte.
inline constexpr DWORD kPdevSignature = DWORD('Q') << 24 | DWORD('P') << 16 | DWORD('L') << 8 | DWORD('D');

// jobFlags bits.
inline constexpr DWORD kJobSheetOpen = 0x0001;
inline constexpr DWORD kJobBegun = 0x0002;
inline constexpr DWORD kJobSideOpen = 0x0004;

struct JobLayout {
    DWORD grey;  // the job prints in grey: near-grey images count as grey
};

struct DrvPdev {
    DWORD signature;
    HANDLE printer;
    SpoolWriter* spoolWriter;
    JobLayout jobLayout;
    DWORD jobFlags;
    DWORD heldState;
    DWORD pageColourMode;  // 0 to 3
    ColourCensus census;
    WORD firstHeldPage;
    WORD heldPageCount;
    DWORD pageRotation;     // 2: 180, 3: 90, 4: 270, else 0
    DWORD* colourCheck;     // result of the last image colour check
    XlGraphicsCache xlCache;
    XlRasterDeclared xlRaster;
    DWORD signatureEnd;
};

[[nodiscard]] inline bool Pdev_IsValid(const DrvPdev* pdev) {
    return pdev && pdev->signature == kPdevSignature && pdev->signatureEnd == kPdevSignature;
}
