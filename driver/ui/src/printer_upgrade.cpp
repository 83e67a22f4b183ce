// The printer upgrade: what a driver added again must find in the printer's store.
#include "printer_upgrade.h"

#include <winspool.h>

#include <cstring>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "devmode_upgrade.h"
#include "drvdevmode.h"
#include "drvmem.h"
#include "printer_store.h"
#include "priv_blocks.h"
#include "sheet_session.h"
#include "wtext.h"

namespace {

constexpr DWORD kCapJobOwnerTool = 43;

// What the spooler hands DrvUpgradePrinter at level 1: the printer's name and the directory of
// the driver's old files.
struct UpgradeInfo {
    LPWSTR printerName;
    LPWSTR oldDriverDirectory;
};
constexpr DWORD kFaxCountOffset = 16;
constexpr DWORD kMostWordBytes = 0xFFFF;

// The fax block's length from its entry count, which its loader found to be the block's own;
// 0 when there is none, -1 when it is too long for the saver's 16-bit length (saving it would
// cut it).
INT32 faxBlockBytes(const void* fax) {
    if (!fax) return 0;
    WORD count = 0;
    std::memcpy(&count, static_cast<const BYTE*>(fax) + kFaxCountOffset, sizeof count);
    const DWORD bytes = kDfaxHeadBytes + kDfaxEntryBytes * DWORD(count);
    return bytes > kMostWordBytes ? -1 : INT32(bytes);
}

int upgradeStore(HANDLE printer, DddHandle* description) {
    auto* settings = static_cast<PrinterDataBlock*>(Mem_Alloc(sizeof(PrinterDataBlock)));
    auto* ndev = static_cast<BYTE*>(Mem_Alloc(kDrvNdevSize));
    void* fax = nullptr;
    void* tmb = nullptr;
    DWORD tmbBytes = 0;
    int ok = settings && ndev && PrinterData_GetUpgraded(printer, settings, description) == 1 &&
             Printer_UpdateSettings(printer, settings, description, 1) == 1;
    if (ok && PrivBlocks_Load(printer, description, nullptr, kStorePrinterData, &fax, ndev, &tmb, &tmbBytes) != 1)
        ok = Ndev_LoadDefaults(printer, ndev) == 1;
    const INT32 faxBytes = faxBlockBytes(fax);
    ok = ok && faxBytes >= 0 &&
         PrivBlocks_Save(printer, description, nullptr, kStorePrinterData, fax, WORD(faxBytes), ndev, tmb, tmbBytes) == 1;
    Mem_Free(fax);
    Mem_Free(tmb);
    Mem_Free(ndev);
    Mem_Free(settings);
    return ok ? 1 : 0;
}

}  // namespace

int JobOwnerTool_UpdateSupport(HANDLE printer, DddHandle* description, int full) {
    if (!printer || !description) return 0;
    if (!full) {
        (void)FontSub_EnsureDefault(printer, description);
        return 1;
    }
    // The stored blocks are read and written back whole under the printer's lock, so a store of
    // another process (ddmstore's, a sheet's) lands before the read or after the write.
    const PrinterDataLock lock(printer);
    if (!upgradeStore(printer, description)) return 0;
    DWORD support = Ddd_HasCapability(description, CapBit(kCapJobOwnerTool)) ? 1 : 0;
    if (SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("SupportJobOwnerTool")), REG_DWORD,
                        reinterpret_cast<LPBYTE>(&support), sizeof support) != ERROR_SUCCESS)
        return 0;
    (void)FontSub_EnsureDefault(printer, description);
    return 1;
}

BOOL Printer_Upgrade(DWORD level, LPBYTE info) {
    HANDLE printer = nullptr;
    const auto* upgrade = reinterpret_cast<const UpgradeInfo*>(info);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (level != 1 || !upgrade || !OpenPrinterW(upgrade->printerName, &printer, &access)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int result = 0;
    if (DddHandle* description = Ddd_Open(printer)) {
        BYTE id[kPrnIdBytes] = {};
        if (!PrnId_Read(printer, id) && PrnId_Create(printer, id)) (void)PrnId_Write(printer, id);
        (void)DrvUi_AddMissingForms(printer, description);
        result = JobOwnerTool_UpdateSupport(printer, description, 1);
        (void)Ddd_Close(description);
    }
    (void)ClosePrinter(printer);
    return result ? TRUE : FALSE;
}
