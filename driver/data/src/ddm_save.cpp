// ddmstore's saving: the device mode handed to the spooler, the private blocks and the printer
// data block through the driver's own chunk store, the user's settings record and the per-user
// lists where the driver reads them.
#include <windows.h>
#include <winreg.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ddm_store.h"
#include "drvmem.h"
#include "printer_store.h"
#include "stamp_defaults.h"
#include "stamps.h"

namespace {

constexpr LPCWSTR kSenderKey = WTEXT("Software\\Tarn Zanto\\TZ Orvik Printer Driver\\DirectFax\\SenderInfo");

template <typename Call>
std::vector<BYTE> askSpooler(Call call) {
    DWORD needed = 0;
    (void)call(nullptr, 0, &needed);  // the size query fails by design
    if (!needed) return {};
    std::vector<BYTE> buffer(needed);
    if (!call(buffer.data(), needed, &needed)) return {};
    return buffer;
}

bool saveDevmode(DdmContext* context, HANDLE printer) {
    BYTE* dm = reinterpret_cast<BYTE*>(context->devmode);
    if (context->driverKind == 0) {
        std::vector<BYTE> info = askSpooler([&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterA(printer, 2, b, n, need); });
        if (info.empty()) return false;
        reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pDevMode = reinterpret_cast<LPDEVMODEA>(dm);
        return SetPrinterA(printer, 2, info.data(), 0) != 0;
    }
    if (context->driverKind == 2) {
        std::vector<BYTE> info = askSpooler([&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterW(printer, 2, b, n, need); });
        if (info.empty()) return false;
        auto* p = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        p->pDevMode = reinterpret_cast<LPDEVMODEW>(dm);
        p->pSecurityDescriptor = nullptr;
        return SetPrinterW(printer, 2, info.data(), 0) != 0;
    }
    PRINTER_INFO_8W info{reinterpret_cast<LPDEVMODEW>(dm)};
    return SetPrinterW(printer, context->mode == 1 ? 9 : 8, reinterpret_cast<BYTE*>(&info), 0) != 0;
}

// The printer data block as every user of the printer reads it. The context's block holds the
// user's own settings (the user's job password among them), which go to the user's store: the
// printer's data keeps them at their defaults, as the driver stores it.
bool saveSharedBlock(DdmContext* context, HANDLE printer, DddHandle* description) {
    const auto write = [&] {
        return PrinterData_WriteChunked(printer, context->printerData, context->printerDataSize,
                                        WTEXT("PrinterData"), WTEXT("PrinterDataSize")) == 1;
    };
    if (!context->dma.getUserSettingInfo || !context->dma.setUserSettingInfo) return write();
    DWORD size = 0;
    if (context->dma.getUserSettingInfo(context, nullptr, &size) != kDdmBufferTooSmall || !size) return false;
    std::vector<BYTE> users(size);
    if (context->dma.getUserSettingInfo(context, users.data(), &size) != kDdmOk) return false;
    BYTE defaults[kUserSettingBytes];
    UserSetting_Defaults(description, defaults);
    const bool written = context->dma.setUserSettingInfo(context, defaults) == kDdmOk && write();
    // The context goes on holding the user's settings, also when the write failed.
    const bool restored = context->dma.setUserSettingInfo(context, users.data()) == kDdmOk;
    return written && restored;
}

bool saveBlocks(DdmContext* context, HANDLE printer, DddHandle* description, bool all) {
    if (!saveDevmode(context, printer)) return false;
    Ddm_SyncNdev(context);
    const bool perUser = context->mode == 1;
    std::vector<BYTE> ndev(context->ndevValue, context->ndevValue + context->ndevSize);
    if (context->dma.queryStructSize && context->dma.getFaxAddressNum) {
        DWORD data = 0;
        const DdmBlockLayout layout = Ddm_NdevLayout(context);
        if (!Ddm_BlockData(context->ndevValue, context->ndevSize, layout, &data)) return false;
        BYTE* fax = nullptr;
        DWORD faxSize = 0;
        if (!Ddm_BuildFaxBlock(context, &fax, &faxSize)) return false;
        ndev.resize(layout.dataAt + data);
        ndev.insert(ndev.end(), fax, fax + faxSize);
        Mem_Free(fax);
    }
    if (!Ddm_WriteValue(context, printer, description, perUser, WTEXT("N_Dev"), WTEXT("N_DevSize"), ndev.data(),
                        DWORD(ndev.size())))
        return false;
    if (context->tmbValue && !Ddm_WriteValue(context, printer, description, perUser, WTEXT("TMBInfo"),
                                             WTEXT("TMBInfoSize"), context->tmbValue, context->tmbSize))
        return false;
    if (!all) return true;
    return saveSharedBlock(context, printer, description);
}

bool saveUserSettings(DdmContext* context, HANDLE printer, DddHandle* description) {
    if (!context->dma.getUserSettingInfo) return true;
    DWORD size = 0;
    if (context->dma.getUserSettingInfo(context, nullptr, &size) != kDdmBufferTooSmall || !size) return false;
    std::vector<BYTE> record(size);
    if (context->dma.getUserSettingInfo(context, record.data(), &size) != kDdmOk) return false;
    return UserReg_SetValue(printer, description, record.data(), size, REG_BINARY, nullptr, WTEXT("UserSettingInfo")) == 1;
}

HKEY createKey(const WString& path) {
    HKEY key = nullptr;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                            KEY_CREATE_SUB_KEY | KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS)
            return key;
        Sleep(10);
    }
    return nullptr;
}

// One value per element under its name: deleted elements' values removed, the others written.
bool saveNamedList(const DdmContext* context, int kind, const DdmList& list, HKEY key) {
    for (DWORD i = 0; i < list.count; ++i) {
        const BYTE* element = list.data + size_t(i) * list.elementSize;
        std::string name;
        if (!Ddm_ElementName(context, kind, element, &name)) return false;
        const WString wide = Ddm_Widen(name.c_str());
        if (list.flags[i] & kDdmElementDeleted) {
            (void)RegDeleteValueW(key, wide.c_str());  // never stored is as good as removed
            continue;
        }
        if (RegSetValueExW(key, wide.c_str(), 0, REG_BINARY, element, list.elementSize) != ERROR_SUCCESS) return false;
    }
    return true;
}

// The driver's stamps store opened as the driver opens it: a user without stamps gets the
// machine's or the built-in ones first, whose texts the store takes from the driver's resource
// module.
HKEY openStampStore(HANDLE printer, DddHandle* description) {
    HKEY key = nullptr;
    const bool ok = Ddm_AsDriverModule(printer, [&] { return Stamps_OpenKey(&key, printer, description) == kStampOk; });
    return ok ? key : nullptr;
}

// The stamps go into the driver's stamps store as its whole records: what the store keeps
// beyond modeaccess's part of a record stays as stored.
bool saveStamps(const DdmContext* context, HANDLE printer, DddHandle* description) {
    const DdmList& list = context->stamps;
    if (!list.count) return true;
    if (list.elementSize > sizeof(StampRecord)) return false;
    HKEY key = openStampStore(printer, description);
    if (!key) return false;
    bool ok = true;
    for (DWORD i = 0; ok && i < list.count; ++i) {
        const BYTE* element = list.data + size_t(i) * list.elementSize;
        std::string name;
        ok = Ddm_ElementName(context, kDdmListStamps, element, &name);
        if (!ok) break;
        const WString wide = Ddm_Widen(name.c_str());
        if (list.flags[i] & kDdmElementDeleted) {
            (void)RegDeleteValueW(key, wide.c_str());  // never stored is as good as removed
            continue;
        }
        StampRecord record{};
        DWORD type = 0, bytes = sizeof record;
        if (RegQueryValueExW(key, wide.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&record), &bytes) != ERROR_SUCCESS ||
            bytes != sizeof record)
            record = StampRecord{};
        std::memcpy(&record, element, list.elementSize);
        ok = RegSetValueExW(key, wide.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&record), sizeof record) ==
             ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

bool saveMargins(DdmContext* context, HANDLE printer, DddHandle* description) {
    const DdmList& list = context->paperMargins;
    if (!list.count) return true;
    if (context->driverKind != 3 || context->mode == 1) {
        WString path;
        if (!UserReg_Path(printer, description, WTEXT("Paper Margin"), true, &path)) return false;
        HKEY key = createKey(path);
        if (!key) return false;
        const bool ok = saveNamedList(context, kDdmListMargins, list, key);
        RegCloseKey(key);
        return ok;
    }
    std::vector<BYTE> array;
    for (DWORD i = 0; i < list.count; ++i) {
        if (list.flags[i] & kDdmElementDeleted) continue;
        const BYTE* element = list.data + size_t(i) * list.elementSize;
        array.insert(array.end(), element, element + list.elementSize);
    }
    return PrinterData_WriteChunked(printer, array.data(), DWORD(array.size()), WTEXT("PaperMarginArray"),
                                    WTEXT("PaperMarginArraySize")) == 1;
}

bool saveSenders(const DdmContext* context) {
    const DdmList& list = context->faxSenders;
    if (!list.count) return true;
    HKEY key = createKey(kSenderKey);
    if (!key) return false;
    // Every old value goes first: the senders are numbered afresh from 1.
    std::vector<WString> old;
    for (DWORD i = 0;; ++i) {
        WCHAR name[257];
        DWORD units = 257;
        const LSTATUS rc = RegEnumValueW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_SUCCESS) old.emplace_back(name, units);
    }
    bool ok = true;
    for (const WString& name : old) ok = ok && RegDeleteValueW(key, name.c_str()) == ERROR_SUCCESS;
    DWORD number = 0;
    for (DWORD i = 0; ok && i < list.count; ++i) {
        if (list.flags[i] & kDdmElementDeleted) continue;
        char name[32];
        std::snprintf(name, sizeof name, "%s%u", "ORVIK_FAX_SENDER", unsigned(++number));
        ok = RegSetValueExW(key, Ddm_Widen(name).c_str(), 0, REG_BINARY, list.data + size_t(i) * list.elementSize,
                            list.elementSize) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

bool saveFontTable(DdmContext* context, HANDLE printer) {
    if (!context->fontTable) return true;
    if (context->driverKind != 0)
        return PrinterData_WriteChunked(printer, context->fontTable, context->fontTableSize, WTEXT("FontSubTable"),
                                        WTEXT("FontSubTableSize")) == 1;
    const WString path = WTEXT("System\\CurrentControlSet\\Control\\Print\\Printers\\") + Ddm_Widen(context->printerName) +
                         WTEXT("\\PrinterDriverData");
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        // The old driver's table is best effort, as that driver itself treats it.
        (void)RegSetValueExW(key, WTEXT("FontSubTable"), 0, REG_BINARY, context->fontTable, context->fontTableSize);
        (void)RegSetValueExW(key, WTEXT("FontSubTableSize"), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&context->fontTableSize), 4);
        RegCloseKey(key);
    }
    return true;
}

}  // namespace

int Ddm_Save(DdmContext* context, bool all) {
    if (!context) return kDdmFailed;
    HANDLE printer = Ddm_OpenPrinter(context, all ? PRINTER_ALL_ACCESS : 0);
    if (!printer) return kDdmFailed;
    DddHandle* description = Ddd_Open(printer);
    bool ok = description != nullptr;
    {
        // The blocks go in as one change: an upgrade of the printer sees all or none of them.
        const PrinterDataLock lock(printer);
        if (ok && (all || context->driverKind == 3)) ok = saveBlocks(context, printer, description, all);
    }
    ok = ok && saveUserSettings(context, printer, description);
    if (ok && context->dma.queryStructSize) {
        ok = saveMargins(context, printer, description) && saveStamps(context, printer, description) &&
             saveSenders(context) && (!all || saveFontTable(context, printer));
    }
    if (description) (void)Ddd_Close(description);  // read-only: nothing to lose
    ClosePrinter(printer);
    return ok ? kDdmOk : kDdmFailed;
}
