// ddmstore's shared pieces: the stored blocks' layouts, the block values in the printer's data
// or the per-user key, the DFAX001 block as header and list, and adding to a list.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ddm_store.h"
#include "drvmem.h"
#include "module_attach.h"
#include "priv_blocks.h"
#include "printer_store.h"

namespace {

constexpr size_t kDfaxCountAt = 16;
constexpr WCHAR kDfaxTag[8] = {'D', 'F', 'A', 'X', '0', '0', '1', 0};

bool realFaxHeader(const DdmContext* context) {
    return context->faxHeader && std::memcmp(context->faxHeader, kDfaxTag, sizeof kDfaxTag) == 0;
}

DWORD load32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

DdmBlockLayout Ddm_NdevLayout(const DdmContext* context) {
    return context->driverKind == 0 ? DdmBlockLayout{12, 16} : DdmBlockLayout{20, 24};
}

DdmBlockLayout Ddm_TmbLayout(const DdmContext* context) {
    return context->driverKind == 0 ? DdmBlockLayout{8, 12} : DdmBlockLayout{16, 20};
}

bool Ddm_BlockData(const BYTE* block, DWORD blockSize, DdmBlockLayout layout, DWORD* dataSize) {
    if (!block || blockSize < layout.dataAt) return false;
    const DWORD stated = load32(block + layout.sizeAt);
    if (stated > blockSize - layout.dataAt) return false;
    *dataSize = stated;
    return true;
}

DdmList* Ddm_List(DdmContext* context, int kind) {
    switch (kind) {
        case kDdmListStamps: return &context->stamps;
        case kDdmListSenders: return &context->faxSenders;
        case kDdmListMargins: return &context->paperMargins;
        case kDdmListFaxAddresses: return &context->faxAddresses;
        default: return nullptr;
    }
}

void Ddm_FreeList(DdmList* list) {
    Mem_Free(list->flags);
    Mem_Free(list->data);
    list->flags = nullptr;
    list->data = nullptr;
    list->count = 0;
}

bool Ddm_AsDriverModule(HANDLE printer, const std::function<bool()>& work) {
    DWORD needed = 0;
    (void)GetPrinterDriverA(printer, nullptr, 3, nullptr, 0, &needed);  // the size query fails by design
    if (!needed) return false;
    std::vector<BYTE> driver(needed);
    if (!GetPrinterDriverA(printer, nullptr, 3, driver.data(), needed, &needed)) return false;
    const char* configFile = reinterpret_cast<const DRIVER_INFO_3A*>(driver.data())->pConfigFile;
    HMODULE config = configFile ? LoadLibraryExA(configFile, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr;
    if (!config) return false;
    Module_Attach(config);
    const bool ok = work();
    Module_Detach();
    FreeLibrary(config);
    return ok;
}

HANDLE Ddm_OpenPrinter(const DdmContext* context, DWORD access) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, access};
    if (!OpenPrinterA(const_cast<char*>(context->printerName), &printer, access ? &defaults : nullptr)) return nullptr;
    return printer;
}

bool Ddm_ReadValue(const DdmContext* context, HANDLE printer, DddHandle* description, bool perUser, LPCWSTR name,
                   LPCWSTR sizeName, BYTE** data, DWORD* size) {
    *data = nullptr;
    *size = 0;
    void* value = nullptr;
    if (context->driverKind == 3 && perUser && description &&
        UserReg_ReadSized(printer, description, &value, size, name, sizeName)) {
        *data = static_cast<BYTE*>(value);
        return true;
    }
    if (!PrinterData_ReadChunked(printer, &value, size, name, sizeName)) return false;
    *data = static_cast<BYTE*>(value);
    return true;
}

bool Ddm_WriteValue(const DdmContext* context, HANDLE printer, DddHandle* description, bool perUser, LPCWSTR name,
                    LPCWSTR sizeName, const BYTE* data, DWORD size) {
    if (context->driverKind == 3 && perUser)
        return description && UserReg_WriteSized(printer, description, data, size, name, sizeName);
    return PrinterData_WriteChunked(printer, data, size, name, sizeName) == 1;
}

bool Ddm_TakeFaxBlock(DdmContext* context, const BYTE* block, DWORD size) {
    if (!context->dma.queryStructSize) return true;
    const DWORD headerSize = DWORD(context->dma.queryStructSize(kDdmListFaxHeader));
    const DWORD entrySize = DWORD(context->dma.queryStructSize(kDdmListFaxAddresses));
    if (!headerSize || !entrySize) return true;
    DWORD count = 0;
    if (block && size) {
        if (size < headerSize) return false;
        WORD n = 0;
        if (context->dma.getFaxAddressNum && context->dma.getFaxAddressNum(block, &n) == kDdmOk) count = n;
        // The count is the header's word: the addresses it counts must lie in the block.
        if (DWORD(size - headerSize) / entrySize < count) return false;
    }
    BYTE* header = static_cast<BYTE*>(Mem_Alloc(headerSize));
    BYTE* flags = count ? static_cast<BYTE*>(Mem_Alloc(count)) : nullptr;
    BYTE* data = count ? static_cast<BYTE*>(Mem_Alloc(size_t(count) * entrySize)) : nullptr;
    if (!header || (count && (!flags || !data))) {
        Mem_Free(header);
        Mem_Free(flags);
        Mem_Free(data);
        return false;
    }
    if (block && size) std::memcpy(header, block, headerSize);
    if (count) {
        std::memset(flags, kDdmElementPresent, count);
        std::memcpy(data, block + headerSize, size_t(count) * entrySize);
    }
    Mem_Free(context->faxHeader);
    Ddm_FreeList(&context->faxAddresses);
    context->faxHeader = header;
    context->faxAddresses = DdmList{count, entrySize, flags, data};
    return true;
}

bool Ddm_BuildFaxBlock(const DdmContext* context, BYTE** block, DWORD* size) {
    *block = nullptr;
    *size = 0;
    if (!context->dma.queryStructSize || !realFaxHeader(context)) return true;
    const DWORD headerSize = DWORD(context->dma.queryStructSize(kDdmListFaxHeader));
    const DdmList& list = context->faxAddresses;
    DWORD kept = 0;
    for (DWORD i = 0; i < list.count; ++i) kept += (list.flags[i] & kDdmElementDeleted) ? 0 : 1;
    if (kept > 0xFFFF) return false;
    BYTE* out = static_cast<BYTE*>(Mem_Alloc(headerSize + size_t(kept) * list.elementSize));
    if (!out) return false;
    std::memcpy(out, context->faxHeader, headerSize);
    // The count the driver's reader checks the block against is that of the addresses written.
    const WORD count = WORD(kept);
    std::memcpy(out + kDfaxCountAt, &count, 2);
    BYTE* at = out + headerSize;
    for (DWORD i = 0; i < list.count; ++i) {
        if (list.flags[i] & kDdmElementDeleted) continue;
        std::memcpy(at, list.data + size_t(i) * list.elementSize, list.elementSize);
        at += list.elementSize;
    }
    *block = out;
    *size = DWORD(at - out);
    return true;
}

void Ddm_SyncNdev(DdmContext* context) {
    const DdmBlockLayout layout = Ddm_NdevLayout(context);
    DWORD data = 0;
    if (!Ddm_BlockData(context->ndevValue, context->ndevSize, layout, &data)) return;
    std::memcpy(context->ndevValue + layout.dataAt, reinterpret_cast<const BYTE*>(context->devmode) + context->devmodeSize,
                data);
}

WORD Ddm_DevmodeModel(const BYTE* devmode, DWORD size, int form) {
    const DWORD at = form == kDdmFormWide ? 220 : form == kDdmFormAnsi ? kDdmAnsiPublicSize : 148;
    if (!devmode || size < at + 2) return 0;
    WORD model;
    std::memcpy(&model, devmode + at, 2);
    return model;
}

WString Ddm_Widen(const char* text) {
    if (!text || !*text) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return {};
    WString out(size_t(n), WCHAR(0));
    (void)MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);  // sized by the query above
    out.resize(size_t(n - 1));
    return out;
}

std::string Ddm_Narrow(const WCHAR* text) {
    if (!text || !*text) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    (void)WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);  // sized above
    out.resize(size_t(n - 1));
    return out;
}

bool Ddm_ElementName(const DdmContext* context, int kind, const BYTE* element, std::string* name) {
    if (!context->dma.getNameFromInfo) return false;
    DWORD size = 0;
    if (context->dma.getNameFromInfo(element, kind, &size, nullptr) != kDdmBufferTooSmall || !size) return false;
    auto text = std::make_unique<char[]>(size);
    if (context->dma.getNameFromInfo(element, kind, &size, text.get()) != kDdmOk) return false;
    text[size - 1] = 0;
    *name = text.get();
    return true;
}

int Ddm_ApplyData(DdmContext* context, INT32 kind, const char* selector) {
    if (!context->dma.applyData || !context->dma.queryStructSize) return kDdmNoFunction;
    if (kind == kDdmListFaxAddresses && !context->dma.setFaxAddressNum) return kDdmNoFunction;
    if (!(kind == kDdmListFaxAddresses && !selector)) {
        const int r = context->dma.applyData(context, kind, 0, selector);
        if (r != -21 && r != -22) return r;  // the element exists: applied, or refused
    }
    DdmList* list = Ddm_List(context, kind);
    if (!list) return kDdmBadKind;
    if (!list->elementSize) list->elementSize = DWORD(context->dma.queryStructSize(kind));
    if (!list->elementSize) return kDdmFailed;
    const DWORD count = list->count;
    BYTE* flags = static_cast<BYTE*>(Mem_Alloc(count + 1));
    BYTE* data = static_cast<BYTE*>(Mem_Alloc(size_t(count + 1) * list->elementSize));
    if (!flags || !data) {
        Mem_Free(flags);
        Mem_Free(data);
        return kDdmFailed;
    }
    if (count) {
        std::memcpy(flags, list->flags, count);
        std::memcpy(data, list->data, size_t(count) * list->elementSize);
    }
    const DdmList old = *list;
    *list = DdmList{count + 1, old.elementSize, flags, data};
    const int r = context->dma.applyData(context, kind, 1, selector);
    if (r != kDdmOk) {
        *list = old;
        Mem_Free(flags);
        Mem_Free(data);
        return r;
    }
    Mem_Free(old.flags);
    Mem_Free(old.data);
    if (kind == kDdmListFaxAddresses && context->dma.setFaxAddressNum(context, 1, 1) != kDdmOk) return kDdmFailed;
    return kDdmOk;
}

int Ddm_DeleteAllAddresses(DdmContext* context) {
    Ddm_FreeList(&context->faxAddresses);
    return context->dma.setFaxAddressNum(context, 0, 0) == kDdmOk ? kDdmOk : kDdmFailed;
}
