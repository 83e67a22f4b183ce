// Printer handles: what an OpenPrinterW or AddPrinterW handle stands for.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "win/plat.h"

namespace plat::spool {

class PrinterObject : public plat::KernelObject {
public:
    PrinterObject(std::u16string name, DWORD access) : name(std::move(name)), access(access) {}
    const std::u16string name;  // as stored, whatever spelling the opener used
    const DWORD access;

    // The RAW job open on this handle, between StartDocPrinterW and EndDocPrinter.
    struct Job {
        DWORD id = 0;
        HANDLE file = nullptr;
        DWORD pages = 0;
        bool inPage = false;
        ULONGLONG size = 0;
    };
    std::mutex jobLock;
    std::optional<Job> job;  // under jobLock
};

// Deletes the spool files of a printer's jobs, as the printer goes.
void deleteJobFiles(const std::u16string& printer);

// Completes the job still open on a handle that is being closed; true when there was none or
// it was completed.
bool completeOpenJob(PrinterObject& printer);

// The printer behind a handle, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<PrinterObject> printerFromHandle(HANDLE printer);
// Stores as the printer's default device mode what its configuration module's DrvConvertDevMode
// answers for CDM_DRIVER_DEFAULT; a printer whose module or export is missing keeps none.
void storeDriverDefault(HANDLE printer);

// The printer's key (below HKLM); null with ERROR_INVALID_PRINTER_NAME set once it is deleted.
HKEY openPrinterKey(const PrinterObject& printer);

}  // namespace plat::spool
