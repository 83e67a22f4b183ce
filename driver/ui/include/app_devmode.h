// Device modes an application hands the driver: the document-properties merge without a sheet,
// the spooled job device mode made when a printer device context is created or reset, the last
// adjustments of a job's settings and the margins of a form.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"
#include "sheet_headers.h"

// The spooled job device mode's tail size and its dmDriverExtra.
inline constexpr WORD kJobTailBytes = 24;
inline constexpr WORD kJobDriverExtra = WORD(kDrvSpooledSize - kDrvPublicSize);

// Document properties without a sheet: 1548 (the size only), 1 done, -1 failure (the output is
// then not written). Never writes past an output block of known size.
[[nodiscard]] LONG Devmode_MergeForCaller(DocumentSheetHeader* header);
// At the creation or reset of a printer device context: 1 with a new 5456-byte job device mode
// in *out (Mem_Free), or 1 and *out untouched when the application's is already one; -1 on
// failure, *out untouched.
[[nodiscard]] int DocEvent_OnCreateDc(HANDLE printer, const DEVMODEW* application, DEVMODEW** out);
// The printer's default with the application's device mode (or null) merged in and the job's
// settings adjusted, into `output` (a working form); 1 or -1.
[[nodiscard]] int Devmode_BuildForJob(HANDLE printer, DddHandle* description, PrinterDataBlock* printerData,
                                      const DEVMODEW* application, DrvDevmode* output);
// The paper size, form number and the form's four margins into record (6 words); they stay as
// they were when setting 387 is off or no usable form is found. Always 1.
int PageRecord_Fill(HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD record[6]);
// The job's last adjustments; always 1.
int Job_AdjustSettings(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData);
// The form's margins (46 each when nothing better is known): 0 found, -1 not found.
[[nodiscard]] int PaperMargin_GetForForm(HANDLE printer, WORD form, int useStored, WORD margins[4]);

// A setting of the job as a signed number by its own width (a text counts 1 when set), or
// `otherwise` when it cannot be read; and written by its own kind, false when refused.
INT64 JobSetting_Number(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, INT64 otherwise);
bool JobSetting_Write(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, INT64 value);
// A text setting of the job, or null when it is no text or cannot be read.
const WCHAR* JobSetting_Text(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id);
