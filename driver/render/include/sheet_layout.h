// The sheet records a job's pages are laid out from: the document's paper, the output paper,
// the tray of each side, and whether two records name the same sheet.
#pragma once

#include <windows.h>

#include "drvpdev.h"

[[nodiscard]] int SheetLayout_FromDocument(DrvPdev* pdev, DrvDevmode* devmode, SheetLayout* record, DWORD* landscape,
                                           int* hasPlainRecord);
[[nodiscard]] int SheetLayout_FromOutput(DrvPdev* pdev, DrvDevmode* devmode, SheetLayout* record);
// The tray of the next side, from the page settings the job took (page_settings.h).
[[nodiscard]] int SheetLayout_ChooseTray(DrvPdev* pdev, WORD* tray);
[[nodiscard]] int Sheet_Differs(const SheetLayout* a, const SheetLayout* b);
[[nodiscard]] int Sheet_Same(const SheetLayout* a, const SheetLayout* b);
