// How a job's pages are laid out on its sheets, read once when the job begins, and the small
// questions a sheet's beginning asks: the page rotation, the colour mode, a change of tray or
// paper, and the BeginPage values.
#pragma once

#include <windows.h>

#include "drvpdev.h"

[[nodiscard]] int JobSetup_Read(DrvPdev* pdev, DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] int Layout_Read(PageState* state, const JobLayout* layout, DrvDevmode* devmode,
                              PrinterDataBlock* printerData, const DWORD capabilities[2]);
int PageMode_Init(const JobLayout* layout, const PageState* state, DWORD* rotationOut, int forNup);
[[nodiscard]] int Sheet_Prepare(DrvPdev* pdev);
[[nodiscard]] int Page_SetColourMode(DrvPdev* pdev, DWORD mode);
[[nodiscard]] int Page_CheckSheetChange(DrvPdev* pdev, int* changedOut, int* sameTrayOut, int* unusedOut);
int Duplex_ReadSetting(DrvDevmode* devmode, DWORD* out);
[[nodiscard]] int Version_AtLeast(DrvPdev* pdev, DWORD version);
[[nodiscard]] int Page_WriteSrComment(DrvPdev* pdev);

[[nodiscard]] int BeginPage_ColourSpace(DrvPdev* pdev, BYTE* out);
int BeginPage_ColourDefault(DrvPdev* pdev, BYTE* out);
[[nodiscard]] int BeginPage_MediaSource(DrvPdev* pdev, WORD tray, BYTE* out);
[[nodiscard]] int BeginPage_MediaSize(DrvPdev* pdev, const SheetLayout* sheet, BYTE* codeOut, float sizeOut[2]);
int BeginPage_Orientation(DWORD orientation, WORD pagesPerSheet, BYTE* out);
[[nodiscard]] int Ddd_QueryTray(DddHandle* ddd, DddReader* reader, WORD tray, BYTE* out);

// The description's paper record as BeginPage needs it: its code and its size, with the first
// further size when the record gives a range (tenths of a millimetre).
struct PaperRecordSizes {
    BYTE code;
    DWORD hasSize, hasRange;
    WORD width, height;
    WORD rangeWidth, rangeHeight;
};
[[nodiscard]] int Paper_ForBeginPage(const SheetLayout* sheet, const PaperRecordSizes* paper, BYTE* codeOut,
                                     WORD sizeOut[2]);
