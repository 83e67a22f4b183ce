// What the simulated spooler was asked, for tests that check a caller keeps what it read.
// Platform-internal: system code only calls winspool.h.
#pragma once

#include "win/types.h"

#include <string>
#include <vector>

namespace plat::spooler {

// The GetPrinterW calls of this process so far, answered or not.
WINBASEAPI unsigned long getPrinterCalls();
// The OpenPrinterW calls of this process so far, answered or not.
WINBASEAPI unsigned long openPrinterCalls();
// Makes this process's SetPrinterDataW of the named value fail as a store that cannot be written
// does (ERROR_WRITE_FAULT); null or empty writes every value again.
WINBASEAPI void refuseDataValue(LPCWSTR name);
// The byte counts of this process's WritePrinter calls since the last clear, oldest first.
WINBASEAPI std::vector<DWORD> writeSizes();
WINBASEAPI void clearWriteSizes();
// Makes this process's GetPrinterW answer a level as a spooler that lacks it does
// (ERROR_INVALID_LEVEL, no size); 0 answers every level again.
WINBASEAPI void refuseInfoLevel(DWORD level);

// One DrvPrinterEvent call this process's spooler made on a printer's configuration module.
struct PrinterEventCall {
    std::u16string printer;
    int event;   // PRINTER_EVENT_*
    DWORD flags;
    BOOL answer;  // FALSE too when the module or its export is missing
};
// The calls since the start or the last clear, oldest first.
WINBASEAPI std::vector<PrinterEventCall> printerEventCalls();
WINBASEAPI void clearPrinterEventCalls();

// One DrvDriverEvent call this process's spooler made on a driver's configuration module.
struct DriverEventCall {
    std::u16string driver;
    DWORD event;   // DRIVER_EVENT_*
    DWORD level;   // of the driver information handed over
    BOOL answer;   // FALSE too when the module or its export is missing
};
WINBASEAPI std::vector<DriverEventCall> driverEventCalls();
WINBASEAPI void clearDriverEventCalls();

}  // namespace plat::spooler
