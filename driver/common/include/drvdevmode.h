// The driver's two settings records: the per-job device mode `DrvDevmode` and the per-printer
// `PrinterDataBlock`. Both are stored and exchanged byte for byte (spooler, printer data,
// escapes to the renderer), so their layout is fixed here and asserted; single settings are
// reached only by function ID (dmatable.h), never through named private fields.
#pragma once

#include <windows.h>

#include <cstddef>

// The public part: the system's DEVMODEW layout of 220 bytes.
struct DrvPublicMode {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};

inline constexpr size_t kDrvPublicSize = 220;
inline constexpr size_t kDrvShortSize = 1548;     // public + private area
inline constexpr size_t kDrvWorkingSize = 5432;   // short form + NdevData
inline constexpr size_t kDrvSpooledSize = 5456;   // working form + tail
inline constexpr size_t kDrvNdevOffset = 1548;
inline constexpr size_t kDrvNdevSize = kDrvWorkingSize - kDrvNdevOffset;  // 3884
inline constexpr size_t kPrinterDataSize = 4736;

// The working form. The short form (kind 1) is its first 1548 bytes.
struct DrvDevmode {
    DrvPublicMode pub;
    BYTE priv[kDrvShortSize - kDrvPublicSize];  // function IDs 0x101-0x1D1, 0x501-0x560
    BYTE ndev[kDrvNdevSize];                    // NdevData: function IDs 0x701-0x749
};

// The spooled form the renderer receives: the working form and a tail the document-event code
// fills (its first word is the tail's own length, 24).
struct DrvSpooledDevmode {
    DrvDevmode dm;
    WORD tailLength;
    WORD paper[6];
    DWORD userFormsInList;
    DWORD enforces270;
};

struct PrinterDataBlock {
    BYTE bytes[kPrinterDataSize];
};

static_assert(sizeof(DrvPublicMode) == kDrvPublicSize);
static_assert(offsetof(DrvPublicMode, dmSpecVersion) == 64 && offsetof(DrvPublicMode, dmSize) == 68);
static_assert(offsetof(DrvPublicMode, dmDriverExtra) == 70 && offsetof(DrvPublicMode, dmFields) == 72);
static_assert(offsetof(DrvPublicMode, dmOrientation) == 76 && offsetof(DrvPublicMode, dmPrintQuality) == 90);
static_assert(offsetof(DrvPublicMode, dmColor) == 92 && offsetof(DrvPublicMode, dmYResolution) == 96);
static_assert(offsetof(DrvPublicMode, dmFormName) == 102 && offsetof(DrvPublicMode, dmLogPixels) == 166);
static_assert(offsetof(DrvPublicMode, dmICMMethod) == 188 && offsetof(DrvPublicMode, dmDitherType) == 200);
static_assert(offsetof(DrvDevmode, priv) == kDrvPublicSize);
static_assert(offsetof(DrvDevmode, ndev) == kDrvNdevOffset && kDrvNdevSize == 3884);
static_assert(sizeof(DrvDevmode) == kDrvWorkingSize);
static_assert(offsetof(DrvSpooledDevmode, tailLength) == 5432 && offsetof(DrvSpooledDevmode, paper) == 5434);
static_assert(offsetof(DrvSpooledDevmode, userFormsInList) == 5448);
static_assert(offsetof(DrvSpooledDevmode, enforces270) == 5452);
static_assert(sizeof(DrvSpooledDevmode) == kDrvSpooledSize);
static_assert(sizeof(PrinterDataBlock) == kPrinterDataSize);
