// A job's settings by function ID, as every stage of the job reads them.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

// A setting of a device mode and printer data block by function ID (its first 32 bits; 0 when
// it cannot be read) and its text (null when none).
DWORD JobSetting(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id);
const WCHAR* JobSettingText(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id);
