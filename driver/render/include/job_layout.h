// The job layout read once from the job's settings when the job begins.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "xl_version.h"

[[nodiscard]] DWORD JobLayout_CheckVersion(DWORD version, DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] int JobLayout_Init(JobLayout* layout, DWORD version, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                 const DWORD capabilities[2]);
