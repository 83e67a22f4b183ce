// A job's settings by function ID, as every stage of the job reads them.
#include "job_settings.h"

#include "drvdma.h"

DWORD JobSetting(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id) {
    if (!devmode) return 0;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    return DrvDmaGetValue(id, devmode, printerData, &kind, &size, &value) == 0 ? DWORD(value) : 0;
}

const WCHAR* JobSettingText(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id) {
    if (!devmode) return nullptr;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    return DrvDmaGetValue(id, devmode, printerData, &kind, &size, &value) == 0 ? reinterpret_cast<const WCHAR*>(value)
                                                                             : nullptr;
}
