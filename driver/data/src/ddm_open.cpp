// ddmstore's context: opening a printer (the driver's facts, modeaccess bound by name, the
// device mode, the printer data block, the private blocks and the per-user lists gathered into
// one record), the exports that pass straight to modeaccess, and closing.
#include <windows.h>
#include <winreg.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ddm_store.h"
#include "ddmstore.h"
#include "dma_docprop.h"
#include "dma_items.h"
#include "dma_public.h"
#include "dma_user_settings.h"
#include "drvmem.h"
#include "printer_store.h"
#include "priv_blocks.h"
#include "setting_names.h"
#include "stamp_defaults.h"

namespace {

// A public ID of this interface's own, answered here and held in no device mode or printer
// data: not a function ID of the run list.
constexpr WORD kIdDdmVersion = 0xA003;
constexpr UINT kStrModeAccess = 32766;
constexpr DWORD kDriverVersionOld = 1024;
constexpr LPCWSTR kSenderKey = WTEXT("Software\\Tarn Zanto\\TZ Orvik Printer Driver\\DirectFax\\SenderInfo");

// An export at type F, through void*: FARPROC's own type says nothing of the export's.
template <typename F>
F bindAs(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The context's DMA_* in their table order, each bound at the type modeaccess exports it with
// (a call through any other type is undefined), with whether it must exist.
bool bindDmaFunctions(HMODULE modeAccess, DdmDmaFunctions* f) {
    bool all = true;
#define DDM_BIND(field, name, required)                                                               \
    static_assert(std::is_same_v<decltype(f->field), decltype(&name)>, #name "'s slot has its type"); \
    f->field = bindAs<decltype(&name)>(modeAccess, #name);                                            \
    all = all && (f->field || !(required));
    DDM_BIND(getValue, DMA_GetValue, true)
    DDM_BIND(getStringData, DMA_GetStringData, true)
    DDM_BIND(getLogFontData, DMA_GetLogFontData, true)
    DDM_BIND(setValue, DMA_SetValue, true)
    DDM_BIND(setStringData, DMA_SetStringData, true)
    DDM_BIND(setLogFontData, DMA_SetLogFontData, true)
    DDM_BIND(getUserSettingInfo, DMA_GetUserSettingInfo, false)
    DDM_BIND(setUserSettingInfo, DMA_SetUserSettingInfo, false)
    DDM_BIND(replaceDocProp, DMA_ReplaceDocProp, false)
    DDM_BIND(extractDocProp, DMA_ExtractDocProp, false)
    DDM_BIND(extractOneTime, DMA_ExtractOneTime, false)
    DDM_BIND(queryStructSize, DMA_QueryStructSize, false)
    DDM_BIND(getNameFromInfo, DMA_GetNameFromInfo, false)
    DDM_BIND(accessibleData, DMA_AccessibleData, false)
    DDM_BIND(applyData, DMA_ApplyData, false)
    DDM_BIND(deleteData, DMA_DeleteData, false)
    DDM_BIND(setFaxAddressNum, DMA_SetFaxAddressNum, false)
    DDM_BIND(getFaxAddressNum, DMA_GetFaxAddressNum, false)
    DDM_BIND(enumDmaIdByTargetInfo, DMA_EnumDMAID_ByTargetInfo, false)
    DDM_BIND(getStringDataStrLength, DMA_GetStringData_StrLength, false)
    DDM_BIND(setStringDataStrLength, DMA_SetStringData_StrLength, false)
#undef DDM_BIND
    return all;
}

// What opening learns of the printer's driver.
struct DriverFacts {
    std::string configModule;
    std::string environment;
    std::string profileFile;
};

// A spooler answer of the A family in a buffer of its own.
template <typename Call>
std::vector<BYTE> askSpooler(Call call) {
    DWORD needed = 0;
    (void)call(nullptr, 0, &needed);  // the size query fails by design
    if (!needed) return {};
    std::vector<BYTE> buffer(needed);
    if (!call(buffer.data(), needed, &needed)) return {};
    return buffer;
}

std::string driverDirectory() {
    char folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &needed))
        return {};
    return folder;
}

bool hasTblExtension(const char* file) {
    const size_t n = std::strlen(file);
    return n >= 4 && file[n - 4] == '.' && (file[n - 3] | 0x20) == 't' && (file[n - 2] | 0x20) == 'b' &&
           (file[n - 1] | 0x20) == 'l';
}

bool readDriverFacts(DdmContext* context, HANDLE printer, DriverFacts* facts) {
    std::vector<BYTE> driver = askSpooler([&](BYTE* b, DWORD n, DWORD* need) {
        return GetPrinterDriverA(printer, nullptr, 3, b, n, need);
    });
    std::vector<BYTE> info = askSpooler([&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterA(printer, 2, b, n, need); });
    if (driver.empty() || info.empty()) return false;
    const auto* d = reinterpret_cast<const DRIVER_INFO_3A*>(driver.data());
    const auto* p = reinterpret_cast<const PRINTER_INFO_2A*>(info.data());
    switch (d->cVersion) {
        case 0:
        case kDriverVersionOld: context->driverKind = 0; break;
        case 2: context->driverKind = 2; break;
        case 3: context->driverKind = 3; break;
        default: return false;
    }
    const char* name = p->pDriverName ? p->pDriverName : d->pName;
    if (!name || std::strlen(name) >= sizeof context->driverName) return false;
    std::strcpy(context->driverName, name);
    facts->configModule = d->pConfigFile ? d->pConfigFile : "";
    facts->environment = d->pEnvironment ? d->pEnvironment : "";
    std::string profile;
    if (context->driverKind == 0) profile = driverDirectory() + "\\";
    for (const char* f = d->pDependentFiles; f && *f; f += std::strlen(f) + 1)
        if (hasTblExtension(f)) {
            facts->profileFile = profile + f;
            break;
        }
    return true;
}

// modeaccess's file name as the driver names it; empty for none. The buffer holds any path:
// this system's module names are longer than the 12 characters an older release allowed.
std::string modeAccessName(const DdmContext* context, const DriverFacts& facts) {
    bool fromProfile = context->driverKind == 0;
#if defined(M714E_DDMSTORE32)
    // A 32-bit program on a 64-bit driver cannot use the driver's own modeaccess: the driver's
    // profile file names the 32-bit one it ships.
    if (facts.environment == "Windows x64") fromProfile = true;
#endif
    char name[MAX_PATH] = {};
    if (fromProfile) {
        if (facts.profileFile.empty()) return {};
        std::string key = context->driverName;
        for (char& c : key)
            if (c == ' ') c = '_';
        (void)GetPrivateProfileStringA("DMAccessDLL", key.c_str(), "NotFound", name, sizeof name,
                                       facts.profileFile.c_str());  // the default answers a missing entry
        return std::strcmp(name, "NotFound") == 0 ? std::string() : std::string(name);
    }
    HMODULE config = LoadLibraryExA(facts.configModule.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!config) return {};
    const int n = LoadStringA(config, kStrModeAccess, name, sizeof name);
    FreeLibrary(config);
    return n > 0 ? std::string(name, size_t(n)) : std::string();
}

bool loadModeAccess(DdmContext* context, const DriverFacts& facts) {
    const std::string name = modeAccessName(context, facts);
    if (name.empty()) return false;
    const char* folder = context->driverKind == 2 ? "\\2\\" : context->driverKind == 3 ? "\\3\\" : "\\";
    const std::string path = driverDirectory() + folder + name;
    context->modeAccess = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!context->modeAccess) return false;
    if (!bindDmaFunctions(context->modeAccess, &context->dma)) return false;
    return !context->dma.getUserSettingInfo || context->dma.setUserSettingInfo;
}

// The printer's current device mode out, with no input to merge: the spooler refuses an input
// flag without an input, so the flag is not given.
constexpr DWORD kNoInputOut = DM_OUT_BUFFER;

bool readDevmode(DdmContext* context, HANDLE printer) {
    LONG size;
    if (context->driverKind == 0) {
        size = DocumentPropertiesA(nullptr, printer, context->driverName, nullptr, nullptr, 0);
    } else {
        WString device = Ddm_Widen(context->driverName);
        size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
    }
    if (size <= 0) return false;
    BYTE* devmode = static_cast<BYTE*>(Mem_Alloc(size_t(size)));
    if (!devmode) return false;
    context->devmode = reinterpret_cast<DrvDevmode*>(devmode);
    context->devmodeSize = DWORD(size);
    std::vector<BYTE> info;
    const BYTE* dm = nullptr;
    if (context->driverKind == 3 && context->mode == 0) {
        info = askSpooler([&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterW(printer, 8, b, n, need); });
        if (info.empty()) return false;
        dm = reinterpret_cast<const BYTE*>(reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode);
    }
    // A printer just added may not hold its default yet (the spooler asks the driver for it
    // once the printer exists): until it does, the driver's default is the printer's.
    if (dm) {
        WORD pub = 0, extra = 0;
        std::memcpy(&pub, dm + offsetof(DrvPublicMode, dmSize), 2);
        std::memcpy(&extra, dm + offsetof(DrvPublicMode, dmDriverExtra), 2);
        if (DWORD(pub) + extra != DWORD(size)) return false;
        std::memcpy(devmode, dm, size_t(size));
    } else if (context->driverKind == 0) {
        if (DocumentPropertiesA(nullptr, printer, context->driverName, reinterpret_cast<PDEVMODEA>(devmode), nullptr,
                                kNoInputOut) != IDOK)
            return false;
    } else {
        WString device = Ddm_Widen(context->driverName);
        if (DocumentPropertiesW(nullptr, printer, device.data(), reinterpret_cast<PDEVMODEW>(devmode), nullptr,
                                kNoInputOut) != IDOK)
            return false;
    }
    context->devmodeModel =
        Ddm_DevmodeModel(devmode, DWORD(size), context->driverKind == 0 ? kDdmFormOld : kDdmFormWide);
    return true;
}

using GetUpgradedFn = BOOL(WINAPI*)(HANDLE, BYTE*, DWORD*);

bool readPrinterData(DdmContext* context, HANDLE printer, const DriverFacts& facts) {
    BYTE* block = nullptr;
    DWORD size = 0;
    if (HMODULE config = LoadLibraryExA(facts.configModule.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
        auto get = bindAs<GetUpgradedFn>(config, "GetUpgradedPrinterData");
        if (get && get(printer, nullptr, &size) && size) {
            block = static_cast<BYTE*>(Mem_Alloc(size));
            if (block && !get(printer, block, &size)) {
                Mem_Free(block);
                block = nullptr;
            }
        }
        FreeLibrary(config);
    }
    if (!block) {
        void* stored = nullptr;
        if (!PrinterData_ReadChunked(printer, &stored, &size, WTEXT("PrinterData"), WTEXT("PrinterDataSize")))
            return false;
        block = static_cast<BYTE*>(stored);
    }
    context->printerData = reinterpret_cast<PrinterDataBlock*>(block);
    context->printerDataSize = size;
    if (size < 4) return false;
    std::memcpy(&context->dataModel, block + 2, 2);
    return context->dataModel == context->devmodeModel;
}

// Appends the N_Dev value's NDEV001 data to the device mode, which the modeaccess calls see as
// one record.
bool valueMissing(HANDLE printer, LPCWSTR sizeName) {
    BYTE probe[16];
    DWORD type = 0, needed = 0;
    return GetPrinterDataW(printer, const_cast<LPWSTR>(sizeName), &type, probe, sizeof probe, &needed) ==
           ERROR_FILE_NOT_FOUND;
}

// A printer whose driver has not yet stored its device settings has the driver's defaults, as
// the driver itself reads it; a stored value that cannot be read is no such case.
bool defaultNdev(DdmContext* context, HANDLE printer) {
    if (context->driverKind == 0 || !valueMissing(printer, WTEXT("N_DevSize"))) return false;
    BYTE* value = static_cast<BYTE*>(Mem_Alloc(kNdevHeadBytes + kDrvNdevSize));
    if (!value) return false;
    const WCHAR tag[8] = {'N', 'D', 'E', 'V', '0', '0', '1', 0};
    std::memcpy(value, tag, sizeof tag);
    const DWORD version = kNdevVersion, size = kDrvNdevSize;
    std::memcpy(value + 16, &version, 4);
    std::memcpy(value + 20, &size, 4);
    if (!Ddm_AsDriverModule(printer, [&] { return Ndev_LoadDefaults(printer, value + kNdevHeadBytes) == 1; })) {
        Mem_Free(value);
        return false;
    }
    context->ndevValue = value;
    context->ndevSize = kNdevHeadBytes + kDrvNdevSize;
    return true;
}

bool readNdev(DdmContext* context, HANDLE printer, DddHandle* description, bool perUser) {
    const auto read = [&] {
        return Ddm_ReadValue(context, printer, description, perUser, WTEXT("N_Dev"), WTEXT("N_DevSize"),
                             &context->ndevValue, &context->ndevSize);
    };
    // Another program's first save may store the value between the read that missed it and the
    // look that finds it there: then it is read.
    if (!read() && !defaultNdev(context, printer) && !read()) return false;
    const DdmBlockLayout layout = Ddm_NdevLayout(context);
    DWORD data = 0;
    if (!Ddm_BlockData(context->ndevValue, context->ndevSize, layout, &data)) return false;
    BYTE* grown = static_cast<BYTE*>(Mem_Alloc(size_t(context->devmodeSize) + data));
    if (!grown) return false;
    std::memcpy(grown, context->devmode, context->devmodeSize);
    std::memcpy(grown + context->devmodeSize, context->ndevValue + layout.dataAt, data);
    Mem_Free(context->devmode);
    context->devmode = reinterpret_cast<DrvDevmode*>(grown);
    return true;
}

bool readUserSettings(DdmContext* context, HANDLE printer, DddHandle* description) {
    if (!context->dma.setUserSettingInfo) return true;
    void* data = nullptr;
    DWORD size = 0;
    const int r = UserReg_QueryValue(printer, description, &data, &size, nullptr, WTEXT("UserSettingInfo"));
    if (r == 1) return true;  // no key or no value: the block's own settings stand
    if (r != 0) return false;
    // modeaccess reads as much as the record's version says: a stored record shorter than that
    // is not handed on to be read past its end.
    WORD version = 0;
    if (size >= 2) std::memcpy(&version, data, 2);
    const DWORD needed = version == 1 ? kUserSettingInfoV1Size : version == 2 ? kUserSettingInfoV2Size
                         : version == 3 ? kUserSettingInfoSize : 2;
    const bool ok = size >= needed && context->dma.setUserSettingInfo(context, data) == kDdmOk;
    Mem_Free(data);
    return ok;
}

// Values of exactly the element size under HKCU\path, in the registry's order.
bool readRegList(const WString& path, DdmList* list, DWORD elementSize) {
    list->elementSize = elementSize;
    HKEY key = nullptr;
    LSTATUS rc = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 10; ++attempt) {
        rc = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
        if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) break;
        Sleep(10);
    }
    if (rc == ERROR_FILE_NOT_FOUND) return true;
    if (rc != ERROR_SUCCESS) return false;
    std::vector<std::vector<BYTE>> found;
    for (DWORD i = 0;; ++i) {
        WCHAR name[257];
        DWORD units = 257, type = 0, bytes = 0;
        rc = RegEnumValueW(key, i, name, &units, nullptr, &type, nullptr, &bytes);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) continue;
        if (bytes != elementSize) continue;
        std::vector<BYTE> value(bytes);
        units = 257;
        if (RegEnumValueW(key, i, name, &units, nullptr, &type, value.data(), &bytes) == ERROR_SUCCESS &&
            bytes == elementSize)
            found.push_back(std::move(value));
    }
    RegCloseKey(key);
    if (found.empty()) return true;
    list->flags = static_cast<BYTE*>(Mem_Alloc(found.size()));
    list->data = static_cast<BYTE*>(Mem_Alloc(found.size() * elementSize));
    if (!list->flags || !list->data) return false;
    for (size_t i = 0; i < found.size(); ++i) {
        list->flags[i] = kDdmElementPresent;
        std::memcpy(list->data + i * elementSize, found[i].data(), elementSize);
    }
    list->count = DWORD(found.size());
    return true;
}

// The stamps as the driver's stamps store keeps them, whose records begin with the element
// modeaccess reads. Opening only reads: a user without stamps has none here yet.
bool readStamps(DdmContext* context, HANDLE printer, DddHandle* description, DWORD elementSize) {
    DdmList* list = &context->stamps;
    list->elementSize = elementSize;
    if (elementSize > sizeof(StampRecord)) return false;
    WString path;
    if (!UserReg_Path(printer, description, WTEXT("Stamps"), false, &path)) return true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
    std::vector<StampRecord> found;
    for (DWORD i = 0;; ++i) {
        WCHAR name[257];
        DWORD units = 257, type = 0, bytes = sizeof(StampRecord);
        StampRecord record{};
        LSTATUS rc = RegEnumValueW(key, i, name, &units, nullptr, &type, reinterpret_cast<BYTE*>(&record), &bytes);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS || type != REG_BINARY || bytes != sizeof(StampRecord)) continue;
        found.push_back(record);
    }
    RegCloseKey(key);
    if (found.empty()) return true;
    list->flags = static_cast<BYTE*>(Mem_Alloc(found.size()));
    list->data = static_cast<BYTE*>(Mem_Alloc(found.size() * elementSize));
    if (!list->flags || !list->data) return false;
    for (size_t i = 0; i < found.size(); ++i) {
        list->flags[i] = kDdmElementPresent;
        std::memcpy(list->data + i * elementSize, &found[i], elementSize);
    }
    list->count = DWORD(found.size());
    return true;
}

bool readLists(DdmContext* context, HANDLE printer, DddHandle* description, bool perUserBlocks) {
    if (!context->dma.queryStructSize) return true;
    const DWORD marginSize = DWORD(context->dma.queryStructSize(kDdmListMargins));
    // The interposer option's setting decides where the margins live: 1, or a setting that cannot
    // be read, keeps them per user.
    INT32 m = 1;
    if (context->dma.getValue(context, kFidOptionInterposer, &m) != kDdmOk) m = 1;
    if (marginSize) {
        if (context->driverKind != 3 || m == 1) {
            WString path;
            if (UserReg_Path(printer, description, WTEXT("Paper Margin"), false, &path) &&
                !readRegList(path, &context->paperMargins, marginSize))
                return false;
            context->paperMargins.elementSize = marginSize;
        } else {
            BYTE* data = nullptr;
            DWORD size = 0;
            context->paperMargins.elementSize = marginSize;
            if (Ddm_ReadValue(context, printer, description, perUserBlocks, WTEXT("PaperMarginArray"),
                              WTEXT("PaperMarginArraySize"), &data, &size)) {
                const DWORD count = size / marginSize;
                DdmList* list = &context->paperMargins;
                if (count) {
                    list->flags = static_cast<BYTE*>(Mem_Alloc(count));
                    list->data = static_cast<BYTE*>(Mem_Alloc(size_t(count) * marginSize));
                    if (!list->flags || !list->data) {
                        Mem_Free(data);
                        return false;
                    }
                    std::memset(list->flags, kDdmElementPresent, count);
                    std::memcpy(list->data, data, size_t(count) * marginSize);
                    list->count = count;
                }
                Mem_Free(data);
            }
        }
    }
    if (const DWORD stampSize = DWORD(context->dma.queryStructSize(kDdmListStamps)))
        if (!readStamps(context, printer, description, stampSize)) return false;
    if (const DWORD senderSize = DWORD(context->dma.queryStructSize(kDdmListSenders)))
        if (!readRegList(kSenderKey, &context->faxSenders, senderSize)) return false;
    return true;
}

bool readFontTable(DdmContext* context, HANDLE printer) {
    void* data = nullptr;
    DWORD size = 0;
    if (context->driverKind != 0) {
        if (PrinterData_ReadChunked(printer, &data, &size, WTEXT("FontSubTable"), WTEXT("FontSubTableSize"))) {
            context->fontTable = static_cast<BYTE*>(data);
            context->fontTableSize = size;
        }
        return true;
    }
    const WString path =
        WTEXT("System\\CurrentControlSet\\Control\\Print\\Printers\\") + Ddm_Widen(context->printerName) + WTEXT("\\PrinterDriverData");
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
    DWORD type = 0;
    if (RegQueryValueExW(key, WTEXT("FontSubTable"), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size) {
        BYTE* table = static_cast<BYTE*>(Mem_Alloc(size));
        if (table && RegQueryValueExW(key, WTEXT("FontSubTable"), nullptr, &type, table, &size) == ERROR_SUCCESS) {
            context->fontTable = table;
            context->fontTableSize = size;
        } else {
            Mem_Free(table);
        }
    }
    RegCloseKey(key);
    return true;
}

bool readFaxAddresses(DdmContext* context) {
    const DdmBlockLayout layout = Ddm_NdevLayout(context);
    DWORD data = 0;
    if (!Ddm_BlockData(context->ndevValue, context->ndevSize, layout, &data)) return false;
    const DWORD used = layout.dataAt + data;
    return Ddm_TakeFaxBlock(context, used < context->ndevSize ? context->ndevValue + used : nullptr,
                            context->ndevSize - used);
}

void freeContext(DdmContext* context) {
    if (!context) return;
    if (context->modeAccess) FreeLibrary(context->modeAccess);
    Mem_Free(context->devmode);
    Mem_Free(context->printerData);
    Mem_Free(context->ndevValue);
    Mem_Free(context->tmbValue);
    Mem_Free(context->faxHeader);
    Mem_Free(context->fontTable);
    Ddm_FreeList(&context->faxAddresses);
    Ddm_FreeList(&context->paperMargins);
    Ddm_FreeList(&context->stamps);
    Ddm_FreeList(&context->faxSenders);
    if (context->tempFile) {
        (void)DeleteFileA(context->tempFile);  // gone already is as good
        Mem_Free(context->tempFile);
    }
    Mem_Free(context);
}

DdmContext* openContext(const char* printerName, DWORD mode, HANDLE printer) {
    auto* context = static_cast<DdmContext*>(Mem_Alloc(sizeof(DdmContext)));
    if (!context) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::strcpy(context->printerName, printerName);
    context->mode = mode;
    DriverFacts facts;
    DddHandle* description = nullptr;
    // A part that fails says which with the last error, so that the caller can tell more than
    // that opening failed: the driver is not one this store knows, modeaccess is not there, or
    // what the printer stores cannot be read.
    const auto part = [](bool done, DWORD error) {
        if (!done) SetLastError(error);
        return done;
    };
    bool ok = part(readDriverFacts(context, printer, &facts), ERROR_UNKNOWN_PRINTER_DRIVER) &&
              part(loadModeAccess(context, facts), ERROR_MOD_NOT_FOUND) &&
              part(readDevmode(context, printer) && readPrinterData(context, printer, facts), ERROR_INVALID_DATA);
    if (ok) {
        context->version = kDdmVersion;
        context->contextSize = sizeof(DdmContext);
        description = Ddd_Open(printer);
        ok = part(description != nullptr, ERROR_INVALID_DATA);
    }
    bool perUserBlocks = false;
    if (ok && context->driverKind == 3) {
        INT32 stored = 0;
        perUserBlocks = context->dma.getValue(context, kFidPerUserMode, &stored) == kDdmOk && stored == 1;
        ok = part(context->dma.setValue(context, kFidPerUserMode, mode == 1 ? 1 : 0) == kDdmOk, ERROR_INVALID_DATA);
    }
    ok = ok && part(readNdev(context, printer, description, perUserBlocks), ERROR_INVALID_DATA);
    if (ok) {
        BYTE* tmb = nullptr;
        DWORD size = 0;
        if (Ddm_ReadValue(context, printer, description, perUserBlocks, WTEXT("TMBInfo"), WTEXT("TMBInfoSize"), &tmb,
                          &size)) {
            DWORD data = 0;
            // A stored block that does not hold what it states is no block.
            if (Ddm_BlockData(tmb, size, Ddm_TmbLayout(context), &data)) {
                context->tmbValue = tmb;
                context->tmbSize = size;
            } else {
                Mem_Free(tmb);
            }
        }
    }
    ok = ok && part(readUserSettings(context, printer, description) && readLists(context, printer, description, perUserBlocks) &&
                        readFontTable(context, printer) && readFaxAddresses(context),
                    ERROR_INVALID_DATA);
    const DWORD error = GetLastError();
    if (description) (void)Ddd_Close(description);  // read-only: nothing to lose
    if (ok) return context;
    freeContext(context);
    SetLastError(error);
    return nullptr;
}

}  // namespace

extern "C" {

DdmContext* DdmDLL_Initialize(const char* printerName) { return DdmDLL_InitializeEx(printerName, 0); }

DdmContext* DdmDLL_InitializeEx(const char* printerName, DWORD mode) {
    if (!printerName || (mode != 0 && mode != 1) || std::strlen(printerName) >= 260) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE printer = nullptr;
    if (!OpenPrinterA(const_cast<char*>(printerName), &printer, nullptr)) return nullptr;
    DdmContext* context = openContext(printerName, mode, printer);
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    if (!context) SetLastError(error);
    return context;
}

int DdmDLL_Termination(DdmContext* context) {
    if (!context) return kDdmFailed;
    freeContext(context);
    return kDdmOk;
}

int DdmDLL_GetValue(DdmContext* context, WORD publicId, INT32* value, INT32) {
    if (publicId == kIdDdmVersion) {
        if (!value) return kDdmFailed;
        *value = INT32(kDdmVersion);
        return kDdmOk;
    }
    return context->dma.getValue(context, publicId, value);
}

int DdmDLL_SetValue(DdmContext* context, WORD publicId, INT32 value, INT32) {
    return context->dma.setValue(context, publicId, value);
}

int DdmDLL_GetStringData(DdmContext* context, WORD publicId, char* text, DWORD* size) {
    return context->dma.getStringData(context, publicId, text, size);
}

int DdmDLL_SetStringData(DdmContext* context, WORD publicId, const char* text, DWORD length) {
    return context->dma.setStringData(context, publicId, text, length);
}

int DdmDLL_GetLogFontData(DdmContext* context, WORD publicId, LOGFONTA* font, DWORD* size) {
    return context->dma.getLogFontData(context, publicId, font, size);
}

int DdmDLL_SetLogFontData(DdmContext* context, WORD publicId, const LOGFONTA* font, DWORD size) {
    return context->dma.setLogFontData(context, publicId, font, size);
}

int DdmDLL_AccessibleData(DdmContext* context, INT32 kind, const char* selector) {
    if (!context) return kDdmFailed;
    if (!context->dma.accessibleData) return kDdmNoFunction;
    return context->dma.accessibleData(context, kind, selector);
}

int DdmDLL_DeleteData(DdmContext* context, INT32 kind, const char* name) {
    if (!context) return kDdmFailed;
    if (!context->dma.deleteData) return kDdmNoFunction;
    return context->dma.deleteData(context, kind, name);
}

int DdmDLL_ExtractData(DdmContext* context, DWORD* size, void* record) {
    if (!size) return kDdmFailed;
    if (!record) {
        if (*size) return kDdmFailed;
        *size = context->contextSize;
        return kDdmBufferTooSmall;
    }
    if (*size < context->contextSize) return kDdmBufferTooSmall;
    std::memcpy(record, context, sizeof(DdmContext));
    return kDdmOk;
}

int DdmDLL_ReplaceData(DdmContext* context, DWORD size, const void* record) {
    if (size != context->contextSize) return kDdmWrongSize;
    if (!record) return kDdmFailed;
    DdmContext given;
    std::memcpy(&given, record, sizeof given);
    if (given.devmodeModel != context->devmodeModel || given.dataModel != context->dataModel ||
        std::strncmp(given.driverName, context->driverName, sizeof given.driverName) != 0)
        return kDdmForeign;
    // Only a record of this very context, taken since its buffers last changed, comes back in:
    // a pointer or size the context does not hold would make it free or read what is not its.
    auto sameList = [](const DdmList& a, const DdmList& b) {
        return a.count == b.count && a.elementSize == b.elementSize && a.flags == b.flags && a.data == b.data;
    };
    const bool same =
        given.devmode == context->devmode && given.printerData == context->printerData &&
        given.faxHeader == context->faxHeader && sameList(given.faxAddresses, context->faxAddresses) &&
        sameList(given.paperMargins, context->paperMargins) && sameList(given.stamps, context->stamps) &&
        sameList(given.faxSenders, context->faxSenders) && given.driverKind == context->driverKind &&
        given.devmodeSize == context->devmodeSize && given.printerDataSize == context->printerDataSize &&
        given.ndevValue == context->ndevValue && given.ndevSize == context->ndevSize &&
        given.tmbValue == context->tmbValue && given.tmbSize == context->tmbSize &&
        given.fontTable == context->fontTable && given.fontTableSize == context->fontTableSize &&
        given.tempFile == context->tempFile && given.modeAccess == context->modeAccess &&
        std::memcmp(&given.dma, &context->dma, sizeof given.dma) == 0 && given.version == context->version &&
        given.contextSize == context->contextSize;
    if (!same) return kDdmForeign;
    std::memcpy(context, &given, sizeof given);
    return kDdmOk;
}

int DdmDLL_ApplyData(DdmContext* context, INT32 kind, const char* selector) {
    if (!context) return kDdmFailed;
    return Ddm_ApplyData(context, kind, selector);
}

int DdmDLL_DeleteAllData(DdmContext* context, INT32 kind) {
    if (!context) return kDdmFailed;
    if (kind != kDdmListFaxAddresses) return kDdmBadKind;
    if (!context->dma.setFaxAddressNum) return kDdmNoFunction;
    return Ddm_DeleteAllAddresses(context);
}

int DdmDLL_SaveData(DdmContext* context) { return Ddm_Save(context, true); }

int DdmDLL_SaveDataForUser(DdmContext* context) {
    if (context->driverKind == 3 && context->mode == 0) return kDdmFailed;
    return Ddm_Save(context, false);
}

}  // extern "C"
