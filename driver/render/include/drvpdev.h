// The renderer's per-device record `DrvPdev`: the signature at both ends, the device modes and
// printer data, the PDEV's heap and engine handles, the two page forms, the description, the
// spool writer, the job and held-page state, the page colour mode and census, the page rotation,
// the image colour-check holder and the PCL XL graphics cache.
#pragma once

#include <windows.h>

#include "colour_census.h"
#include "ddd_access.h"
#include "drvdevmode.h"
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

// A page form: the paper and its printable area in master units (1/18432 inch) from the
// paper's top left corner.
struct PageForm {
    WCHAR name[32];
    LONG left, top, right, bottom;
    LONG width, height;
    DWORD rotated;      // turned for landscape
    DWORD fromDefault;  // taken from a description record found by default or output code
    DddValue* record;   // the description's paper record, owned by the form
};

// What the PDEV keeps of the spooled device mode's tail.
struct PdevTail {
    WORD paperCode, formCode;
    WORD left, right, top, bottom;  // tenths of a millimetre, portrait
    DWORD formsFromPrinter;         // take printable areas from the printer's forms first
    DWORD withholdColourEscape;
};

// The application-escape extension's state as the PDEV starts it.
struct EscapeExtState {
    DWORD enabled;
    DWORD streamVersion;
    DWORD setting4103;
    DWORD entry5Is2;
};

struct DrvPdev {
    DWORD signature;
    DrvDevmode devmode;
    PrinterDataBlock* printerData;
    HANDLE heap;
    HANDLE printer;
    DWORD logPixels;
    DWORD copies;
    HANDLE engineDevice;  // HDEV
    HANDLE surface;       // HSURF
    HANDLE palette;       // HPALETTE
    DWORD ddiFlags;
    PageForm documentForm;
    PageForm outputForm;
    DddHandle* ddd;
    DddReader* dddMain;
    DddReader* dddSecondary;
    DWORD deviceFontCount;
    WCHAR* fontSubTable;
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
    PdevTail tail;
    void* jobData;
    DWORD jobLanguageFlag;
    DWORD resetDuringJob;
    EscapeExtState extState;
    void* jobInfoRecord;
    void* imageBuffer;
    void* sessionRecords[2];
    DrvDevmode jobDevmode;
    DWORD signatureEnd;
};

[[nodiscard]] inline bool Pdev_IsValid(const DrvPdev* pdev) {
    return pdev && pdev->signature == kPdevSignature && pdev->signatureEnd == kPdevSignature;
}
