// ddmstore's device mode out and in: the context's device mode copied as it stands or in the
// shorter ANSI form, optionally with its private blocks in a document-property file, and taken
// back with the blocks modeaccess says go with it.
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ddm_store.h"
#include "ddmstore.h"
#include "dma_docprop.h"
#include "drvmem.h"
#include "setting_names.h"

namespace {

constexpr DWORD kOptionAnsi = 1, kOptionBlocksInFile = 2;

// The public fields of the wide form after the device name and after the form name; the ANSI
// form has the same fields 32 and 64 bytes earlier. The panning fields end both forms.
constexpr DWORD kWideMidAt = 64, kWideFormAt = 102, kWideTailAt = 166, kWidePanningAt = 212;
constexpr DWORD kAnsiMidAt = 32, kAnsiFormAt = 70, kAnsiTailAt = 102;
constexpr WORD kWidePublicSize = 220;

bool ansiForm(const DdmContext* context, DWORD options) { return (options & kOptionAnsi) && context->driverKind != 0; }

// A name cut to 31 characters into a 32-character field.
void putAnsiName(char* field, const std::string& name) {
    std::memset(field, 0, 32);
    std::memcpy(field, name.data(), name.size() < 31 ? name.size() : 31);
}
void putWideName(BYTE* field, const WString& name) {
    std::memset(field, 0, 64);
    std::memcpy(field, name.data(), 2 * (name.size() < 31 ? name.size() : 31));
}

WString wideField(const BYTE* field) {
    WString s;
    for (int i = 0; i < 32; ++i) {
        WCHAR c;
        std::memcpy(&c, field + 2 * i, 2);
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

void toAnsi(const DdmContext* context, const BYTE* wide, BYTE* out) {
    putAnsiName(reinterpret_cast<char*>(out), context->printerName);
    std::memcpy(out + kAnsiMidAt, wide + kWideMidAt, kWideFormAt - kWideMidAt);
    putAnsiName(reinterpret_cast<char*>(out + kAnsiFormAt), Ddm_Narrow(wideField(wide + kWideFormAt).c_str()));
    std::memcpy(out + kAnsiTailAt, wide + kWideTailAt, kWidePanningAt - kWideTailAt);
    std::memset(out + kAnsiTailAt + (kWidePanningAt - kWideTailAt), 0, 8);
    const WORD size = WORD(kDdmAnsiPublicSize);
    std::memcpy(out + offsetof(DrvPublicMode, dmSize) - kDdmAnsiShrink / 2, &size, 2);
    const DWORD priv = context->devmodeSize - kWidePublicSize;
    std::memcpy(out + kDdmAnsiPublicSize, wide + kWidePublicSize, priv);
}

void fromAnsi(const DdmContext* context, const BYTE* ansi, BYTE* wide) {
    putWideName(wide, Ddm_Widen(context->printerName));
    std::memcpy(wide + kWideMidAt, ansi + kAnsiMidAt, kWideFormAt - kWideMidAt);
    char form[33] = {};
    std::memcpy(form, ansi + kAnsiFormAt, 32);
    putWideName(wide + kWideFormAt, Ddm_Widen(form));
    std::memcpy(wide + kWideTailAt, ansi + kAnsiTailAt, kWidePanningAt - kWideTailAt);
    const WORD size = kWidePublicSize;
    std::memcpy(wide + offsetof(DrvPublicMode, dmSize), &size, 2);
    std::memcpy(wide + kWidePublicSize, ansi + kDdmAnsiPublicSize, context->devmodeSize - kWidePublicSize);
}

// The text of setting 374, to be put back after the extraction.
bool readFileSetting(DdmContext* context, std::vector<char>* text) {
    DWORD size = 0;
    if (context->dma.getStringData(context, kFidDocPropFile, nullptr, &size) != kDdmBufferTooSmall || !size)
        return false;
    text->assign(size, 0);
    return context->dma.getStringData(context, kFidDocPropFile, text->data(), &size) == kDdmOk;
}

bool makeTempFile(DdmContext* context, DWORD room) {
    if (context->tempFile) return std::strlen(context->tempFile) + 1 <= room;
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "ddm", 0, name)) return false;
    if (std::strlen(name) + 1 > room) {
        (void)DeleteFileA(name);  // made only for this call
        return false;
    }
    context->tempFile = static_cast<char*>(Mem_Alloc(std::strlen(name) + 1));
    if (!context->tempFile) {
        (void)DeleteFileA(name);  // nobody would delete it later
        return false;
    }
    std::strcpy(context->tempFile, name);
    return true;
}

int extractBlocks(DdmContext* context) {
    Ddm_SyncNdev(context);
    BYTE* fax = nullptr;
    DWORD faxSize = 0;
    if (!Ddm_BuildFaxBlock(context, &fax, &faxSize)) return kDdmFailed;
    DWORD ndevData = 0;
    if (!Ddm_BlockData(context->ndevValue, context->ndevSize, Ddm_NdevLayout(context), &ndevData)) {
        Mem_Free(fax);
        return kDdmFailed;
    }
    // The file always carries a TMBInfo block: a printer without one gets the empty block the
    // driver itself stores when it has no tray information.
    BYTE emptyTmb[20] = {};
    const WCHAR tmbTag[8] = {'T', 'M', 'B', 'I', 'N', 'F', 'O', 0};
    std::memcpy(emptyTmb, tmbTag, sizeof tmbTag);
    const bool haveTmb = context->tmbValue != nullptr;
    DmaBlockSet blocks{{context->ndevValue, Ddm_NdevLayout(context).dataAt + ndevData},
                       {haveTmb ? context->tmbValue : emptyTmb, haveTmb ? context->tmbSize : DWORD(sizeof emptyTmb)},
                       {fax, faxSize}};
    int r = context->dma.extractDocProp(context, &blocks);
    if (r == kDdmOk && fax) {
        DmaBlockSet oneTime{{nullptr, 0}, {nullptr, 0}, {fax, faxSize}};
        r = context->dma.extractOneTime(context, &oneTime);
    }
    Mem_Free(fax);
    return r;
}

int extract(DdmContext* context, DWORD* size, void* output, DWORD options, bool checked) {
    if (checked) {
        if (!context) return kDdmFailed;
        if (!context->dma.extractDocProp || !context->dma.extractOneTime) return kDdmNoFunction;
    }
    if (!size) return kDdmFailed;
    const bool ansi = ansiForm(context, options);
    const DWORD n = context->devmodeSize - (ansi ? kDdmAnsiShrink : 0);
    if (!output) {
        if (*size) return kDdmFailed;
        *size = n;
        return kDdmBufferTooSmall;
    }
    if (*size < n) return kDdmBufferTooSmall;
    std::vector<char> previous;
    const bool toFile = (options & kOptionBlocksInFile) != 0;
    if (toFile) {
        if (!readFileSetting(context, &previous) || !makeTempFile(context, DWORD(previous.size())) ||
            context->dma.setStringData(context, kFidDocPropFile, context->tempFile,
                                       DWORD(std::strlen(context->tempFile) + 1)) != kDdmOk)
            return kDdmFailed;
    }
    const BYTE* dm = reinterpret_cast<const BYTE*>(context->devmode);
    if (ansi) toAnsi(context, dm, static_cast<BYTE*>(output));
    else std::memcpy(output, dm, n);
    *size = n;
    if (!toFile) return kDdmOk;
    int r = extractBlocks(context);
    if (context->dma.setStringData(context, kFidDocPropFile, previous.data(), DWORD(std::strlen(previous.data()) + 1)) !=
        kDdmOk)
        r = kDdmFailed;
    return r;
}

int replace(DdmContext* context, DWORD size, const void* devmode, DWORD options, bool checked) {
    if (checked) {
        if (!context) return kDdmFailed;
        if (!context->dma.replaceDocProp) return kDdmNoFunction;
    }
    if (!devmode) return kDdmFailed;
    const bool ansi = ansiForm(context, options);
    if (size != context->devmodeSize - (ansi ? kDdmAnsiShrink : 0)) return kDdmWrongSize;
    const int form = context->driverKind == 0 ? kDdmFormOld : ansi ? kDdmFormAnsi : kDdmFormWide;
    if (Ddm_DevmodeModel(static_cast<const BYTE*>(devmode), size, form) != context->devmodeModel) return kDdmForeign;
    BYTE* dm = reinterpret_cast<BYTE*>(context->devmode);
    if (ansi) fromAnsi(context, static_cast<const BYTE*>(devmode), dm);
    else std::memcpy(dm, devmode, size);
    if (!checked) return kDdmOk;
    DmaBlockSet sizes{};
    int r = context->dma.replaceDocProp(context, &sizes);
    if (r != kDdmBufferTooSmall) return r;
    auto ndev = std::make_unique<BYTE[]>(sizes.ndev.size + 1);
    auto tmb = std::make_unique<BYTE[]>(sizes.tmb.size + 1);
    auto fax = std::make_unique<BYTE[]>(sizes.dfax.size + 1);
    DmaBlockSet blocks{{ndev.get(), sizes.ndev.size}, {tmb.get(), sizes.tmb.size}, {fax.get(), sizes.dfax.size}};
    r = context->dma.replaceDocProp(context, &blocks);
    if (r != kDdmOk) return r;
    // The returned blocks are checked as any stored ones before they replace the context's.
    const DdmBlockLayout layout = Ddm_NdevLayout(context);
    DWORD ndevData = 0, ownData = 0;
    if (blocks.ndev.size) {
        if (!Ddm_BlockData(ndev.get(), blocks.ndev.size, layout, &ndevData) ||
            !Ddm_BlockData(context->ndevValue, context->ndevSize, layout, &ownData) || ndevData != ownData)
            return kDdmFailed;
    }
    BYTE* newTmb = nullptr;
    if (blocks.tmb.size) {
        DWORD tmbData = 0;
        if (!Ddm_BlockData(tmb.get(), blocks.tmb.size, Ddm_TmbLayout(context), &tmbData)) return kDdmFailed;
        newTmb = static_cast<BYTE*>(Mem_Alloc(blocks.tmb.size));
        if (!newTmb) return kDdmFailed;
        std::memcpy(newTmb, tmb.get(), blocks.tmb.size);
    }
    if (blocks.dfax.size && !Ddm_TakeFaxBlock(context, fax.get(), blocks.dfax.size)) {
        Mem_Free(newTmb);
        return kDdmFailed;
    }
    if (blocks.ndev.size) std::memcpy(dm + context->devmodeSize, ndev.get() + layout.dataAt, ndevData);
    if (newTmb) {
        Mem_Free(context->tmbValue);
        context->tmbValue = newTmb;
        context->tmbSize = blocks.tmb.size;
    }
    return kDdmOk;
}

}  // namespace

extern "C" {

int DdmDLL_ExtractDevmode(DdmContext* context, DWORD* size, void* devmode) {
    return extract(context, size, devmode, 0, false);
}

int DdmDLL_ExtractDevmodeEx(DdmContext* context, DWORD* size, void* devmode, DWORD options) {
    return extract(context, size, devmode, options, true);
}

int DdmDLL_ReplaceDevmode(DdmContext* context, DWORD size, const void* devmode) {
    return replace(context, size, devmode, 0, false);
}

int DdmDLL_ReplaceDevmodeEx(DdmContext* context, DWORD size, const void* devmode, DWORD options) {
    return replace(context, size, devmode, options, true);
}

}  // extern "C"
