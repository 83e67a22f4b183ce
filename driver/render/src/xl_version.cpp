// The stream version a job is written in.
#include "xl_version.h"

#include "drvservices.h"
#include "rd_settings.h"

DWORD Xl_GetStreamVersion(DrvPdev* pdev, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    if (!pdev || !devmode || !printerData) return kStreamVersionMin;
    const DWORD v = DWORD(Setting_GetEffective(devmode, printerData, kSetStreamVersion));
    return v < kStreamVersionMin ? kStreamVersionMin : v > kStreamVersionMax ? kStreamVersionMax : v;
}
