// libFuzzer entry of the upgrades of records another release wrote: the first byte chooses
// the record, the rest is its bytes. 'D': a device mode of any release and size, upgraded to
// the current short form; 'P': a printer data block (cut short or padded with zeros to its
// size), upgraded to the current one. Both run against an M714e printer installed once a
// process in the simulated spooler, its description open (scripts/fuzz-upgrades.sh).
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "ddd_access.h"
#include "devmode_upgrade.h"
#include "drvdevmode.h"
#include "module_attach.h"

namespace {

const WCHAR kPrinter[] = u"M714e Office";

// The printer and its description, made at the first input; null when they cannot be made.
DddHandle* description() {
    static DddHandle* handle = [] {
        namespace fs = std::filesystem;
        const fs::path drivers = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/drivers/x64/3";
        std::error_code ec;
        fs::create_directories(drivers, ec);
        for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
            fs::copy_file(fs::path(M714E_BIN_DIR) / name, drivers / name, fs::copy_options::overwrite_existing, ec);
        DRIVER_INFO_3W d{};
        d.cVersion = 3;
        d.pName = const_cast<LPWSTR>(u"Corvane M714e PCL XL");
        d.pDriverPath = const_cast<LPWSTR>(u"drvrender.dll");
        d.pDataFile = const_cast<LPWSTR>(u"M714E.DDD");
        d.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
        d.pDependentFiles = const_cast<LPWSTR>(u"M714ERES.DDD\0");
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d))) return static_cast<DddHandle*>(nullptr);
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(kPrinter);
        p.pPortName = const_cast<LPWSTR>(u"FILE:");
        p.pDriverName = d.pName;
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        if (!printer) return static_cast<DddHandle*>(nullptr);
        Module_Attach(GetModuleHandleW(nullptr));
        return Ddd_Open(printer);
    }();
    return handle;
}

bool known(int result) {
    return result == kUpgradeDone || result == kUpgradeCopied || result == kUpgradeDefaults || result == kUpgradeFailed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x4000) return 0;
    DddHandle* desc = description();
    if (!desc) __builtin_trap();  // the set-up itself failed: no input can be judged
    // The record in a block of its own size, so that a read past it shows.
    std::vector<BYTE> record(data + 1, data + size);
    if (data[0] == 'D') {
        auto out = std::make_unique<DrvDevmode>();
        const int r = Devmode_Upgrade(record.empty() ? nullptr : record.data(), DWORD(record.size()), out.get(),
                                      kPrinter, desc);
        if (!known(r)) __builtin_trap();
        // A device mode that comes out is one this driver takes.
        if (r != kUpgradeFailed && DevQuery_CheckJob(out.get()) != 1) __builtin_trap();
    } else if (data[0] == 'P') {
        auto in = std::make_unique<PrinterDataBlock>();
        std::memcpy(in->bytes, record.data(), std::min(record.size(), sizeof in->bytes));
        auto out = std::make_unique<PrinterDataBlock>();
        if (!known(PrinterData_Upgrade(in.get(), out.get(), desc))) __builtin_trap();
    }
    return 0;
}
