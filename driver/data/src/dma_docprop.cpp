// Document-property files: the blocks are written to a new file beside the target that then
// replaces it, so that a failed write never leaves the caller a cut file; reading checks every
// stored size against the bytes that hold it.
#include "dma_docprop.h"

#include <cstring>
#include <memory>
#include <new>

#include "dmatable.h"
#include "drv_results.h"
#include "modeaccess.h"
#include "priv_blocks.h"
#include "setting_names.h"
#include "wtext.h"

namespace {

constexpr WCHAR kNdevTag[8] = {'N', 'D', 'E', 'V', '0', '0', '1', 0};
constexpr WCHAR kTmbTag[8] = {'T', 'M', 'B', 'I', 'N', 'F', 'O', 0};
constexpr WCHAR kDfaxTag[8] = {'D', 'F', 'A', 'X', '0', '0', '1', 0};
constexpr size_t kNdevVersionAt = 16, kNdevSizeAt = 20, kTmbSizeAt = 16, kDfaxCountAt = 16;

DWORD load32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

// The file name a text setting holds; false when the setting cannot be read.
bool fileName(DdmContext* context, WORD functionId, WString* name) {
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 offset = 0;
    if (!context->devmode ||
        dma_GetValue(functionId, context->devmode, context->printerData, &kind, &size, &offset, &area) != kDmaOk ||
        kind != kDmaKindText || size < 2)
        return false;
    const BYTE* base = area == kDmaAreaPrinterData ? context->printerData->bytes
                                                   : reinterpret_cast<const BYTE*>(context->devmode);
    if (area == kDmaAreaNdev) base += kDrvNdevOffset;
    name->assign(size_t(size) / 2 - 1, 0);
    std::memcpy(name->data(), base + offset, name->size() * 2);
    return true;
}

// Writes the parts to `name` whole: a sibling file first, then moved over the target.
// `createFailed` or `writeFailed` is the result of the step that fails.
int writeWhole(const WString& name, const DmaBlock* parts, int count, int createFailed, int writeFailed) {
    WString temporary = name + WTEXT(".new");
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return createFailed;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        if (!parts[i].data || !parts[i].size) continue;
        DWORD written = 0;
        ok = WriteFile(file, parts[i].data, parts[i].size, &written, nullptr) && written == parts[i].size;
    }
    ok = ok && FlushFileBuffers(file);
    CloseHandle(file);
    if (ok && MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING)) return kPubOk;
    DeleteFileW(temporary.c_str());
    return ok ? createFailed : writeFailed;
}

}  // namespace

int DocProp_Parse(const BYTE* bytes, size_t size, DocPropLayout* layout) {
    *layout = {};
    size_t at = 0;
    if (size >= kNdevHeadBytes) {
        if (std::memcmp(bytes, kNdevTag, sizeof kNdevTag) != 0 || load32(bytes + kNdevVersionAt) != kNdevVersion)
            return kPubMalformed;
        DWORD data = load32(bytes + kNdevSizeAt);
        if (data > size - kNdevHeadBytes) return kPubMalformed;
        layout->ndevSize = kNdevHeadBytes + data;
        at = layout->ndevSize;
    }
    // A TMBINFO block needs more than its header's bytes: a 20-byte file holds no block at all.
    if (size - at > kTmbHeadBytes) {
        const BYTE* p = bytes + at;
        if (std::memcmp(p, kTmbTag, sizeof kTmbTag) != 0) return kPubMalformed;
        DWORD data = load32(p + kTmbSizeAt);
        if (data > size - at - kTmbHeadBytes) return kPubMalformed;
        layout->tmbSize = kTmbHeadBytes + data;
        at += layout->tmbSize;
    }
    if (size - at >= kDfaxHeadBytes) {
        const BYTE* p = bytes + at;
        if (std::memcmp(p, kDfaxTag, sizeof kDfaxTag) != 0) return kPubMalformed;
        WORD count;
        std::memcpy(&count, p + kDfaxCountAt, 2);
        size_t needed = kDfaxHeadBytes + size_t(kDfaxEntryBytes) * count;
        if (needed > size - at) return kPubMalformed;
        layout->dfaxSize = needed;
    }
    return kPubOk;
}

extern "C" __declspec(dllexport) int DMA_ExtractDocProp(DdmContext* context, const DmaBlockSet* blocks) {
    if (!context || !blocks || !blocks->ndev.data || !blocks->tmb.data) return kPubFailed;
    WString name;
    if (!fileName(context, kFidDocPropFile, &name)) return kPubFailed;
    if (name.empty()) return kPubOk;
    const DmaBlock parts[3] = {blocks->ndev, blocks->tmb, blocks->dfax};
    return writeWhole(name, parts, 3, kPubNoFile, kPubWriteFailed);
}

extern "C" __declspec(dllexport) int DMA_ReplaceDocProp(DdmContext* context, DmaBlockSet* blocks) {
    if (!context || !blocks) return kPubFailed;
    WString name;
    if (!fileName(context, kFidDocPropFile, &name)) return kPubFailed;
    if (name.empty()) return kPubOk;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kPubNoFile;
    LARGE_INTEGER size{};
    std::unique_ptr<BYTE[]> bytes;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart < LONGLONG(0xFFFFFFFFu);
    DWORD read = 0;
    if (ok) {
        bytes.reset(new (std::nothrow) BYTE[size_t(size.QuadPart) + 1]);
        ok = bytes && ReadFile(file, bytes.get(), DWORD(size.QuadPart), &read, nullptr) &&
             read == DWORD(size.QuadPart);
    }
    CloseHandle(file);
    if (!ok) return kPubReadFailed;
    DocPropLayout layout;
    if (DocProp_Parse(bytes.get(), read, &layout) != kPubOk) return kPubMalformed;
    auto fits = [](const DmaBlock& b, size_t needed) { return b.data && b.size >= needed; };
    if (!fits(blocks->ndev, layout.ndevSize) || !fits(blocks->tmb, layout.tmbSize) ||
        (layout.dfaxSize && !fits(blocks->dfax, layout.dfaxSize))) {
        blocks->ndev.size = DWORD(layout.ndevSize);
        blocks->tmb.size = DWORD(layout.tmbSize);
        blocks->dfax.size = DWORD(layout.dfaxSize);
        return kPubBufferTooSmall;
    }
    std::memcpy(blocks->ndev.data, bytes.get(), layout.ndevSize);
    std::memcpy(blocks->tmb.data, bytes.get() + layout.ndevSize, layout.tmbSize);
    if (layout.dfaxSize)
        std::memcpy(blocks->dfax.data, bytes.get() + layout.ndevSize + layout.tmbSize, layout.dfaxSize);
    return kPubOk;
}

extern "C" __declspec(dllexport) int DMA_ExtractOneTime(DdmContext* context, const DmaBlockSet* blocks) {
    if (!context || !blocks || !blocks->dfax.data) return kPubFailed;
    WString name;
    if (!fileName(context, kFidOneTimeFile, &name)) return kPubFailed;
    if (name.empty()) return kPubOk;
    return writeWhole(name, &blocks->dfax, 1, kPubNoOneTimeFile, kPubOneTimeWriteFailed);
}
