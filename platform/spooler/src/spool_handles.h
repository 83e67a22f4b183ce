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
    PrinterObject(std::u16string name, DWORD access, std::u16string server = {})
        : name(std::move(name)), access(access), server(std::move(server)) {}
    const std::u16string name;  // as stored, whatever spelling the opener used
    const DWORD access;
    // "\\<computer>" when the printer was reached over the network by its server's name, as a
    // connection is; empty for the local printer.
    const std::u16string server;

    bool connection() const { return !server.empty(); }
    // The name answers give: the local name, or "\\<computer>\<name>" for a connection.
    std::u16string shownName() const { return connection() ? server + u"\\" + name : name; }

    // The RAW job open on this handle, between StartDocPrinterW and EndDocPrinter.
    struct Job {
        DWORD id = 0;
        HANDLE file = nullptr;
        DWORD pages = 0;
        bool inPage = false;
        ULONGLONG size = 0;
        DWORD recordedStatus = 0;  // the status the job's record holds; written again only when it changes
    };
    std::mutex jobLock;
    std::optional<Job> job;  // under jobLock
};

// A port's configuration interface (an OpenPrinterW of ",XcvPort <port>" or ",XcvMonitor
// <monitor>"), answered by the port's monitor through XcvDataW.
class XcvObject : public plat::KernelObject {
public:
    XcvObject(std::u16string port, std::u16string monitor) : port(std::move(port)), monitor(std::move(monitor)) {}
    const std::u16string port;  // empty for a monitor's own interface
    const std::u16string monitor;
};

// The configuration interface named after the comma of an OpenPrinterW name ("XcvPort <port>"
// or "XcvMonitor <monitor>"); null with ERROR_INVALID_PRINTER_NAME for a port or monitor that
// is not there.
HANDLE openXcv(const std::u16string& what);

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
// Runs DrvUpgradePrinter (level 1) of the configuration module of every printer of the driver, as
// the spooler does when a driver is added again.
void upgradeDriverPrinters(LPCWSTR driverName);
// Tells the printer's configuration module of an event (DrvPrinterEvent), as the spooler does
// once a printer is added (PRINTER_EVENT_INITIALIZE) and before it is deleted
// (PRINTER_EVENT_DELETE); the module's answer, FALSE when it or its export is missing.
BOOL sendPrinterEvent(HANDLE printer, int event, DWORD flags);
// Tells a driver's configuration module (a path in the driver's folder) of an event of its
// driver (DrvDriverEvent), as the spooler does once a driver is added (DRIVER_EVENT_INITIALIZE);
// the module's answer, FALSE when it or its export is missing.
BOOL sendDriverEvent(const std::u16string& configFile, DWORD event, DWORD level, LPBYTE driverInfo);

// The printer's key (below HKLM); null with ERROR_INVALID_PRINTER_NAME set once it is deleted.
HKEY openPrinterKey(const PrinterObject& printer);

}  // namespace plat::spool
