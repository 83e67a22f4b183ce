// Private device-mode blocks: framing, checks, and their three stores.
#include "priv_blocks.h"

#include <winreg.h>

#include <cstring>
#include <memory>

#include "drvmem.h"
#include "feature_defaults.h"
#include "printer_store.h"
#include "wtext.h"

namespace {

inline constexpr const WCHAR* kNdevTag = WTEXT("NDEV001");
inline constexpr const WCHAR* kTmbTag = WTEXT("TMBINFO");
inline constexpr const WCHAR* kDfaxTag = WTEXT("DFAX001");
// A private-blocks file larger than this is not one of ours.
inline constexpr DWORD kMaxFileBytes = 16u << 20;

DWORD load32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
void store32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }

void putTag(BYTE* at, const WCHAR* tag) {
    std::memset(at, 0, kBlockTagBytes);
    std::memcpy(at, tag, std::char_traits<WCHAR>::length(tag) * 2);
}

// The 8 code units of the tag with its zero padding.
bool tagIs(const BYTE* at, const WCHAR* tag) {
    BYTE expected[kBlockTagBytes];
    putTag(expected, tag);
    return std::memcmp(at, expected, kBlockTagBytes) == 0;
}

void advance(const BYTE** cursor, DWORD* remaining, DWORD bytes) {
    *cursor += bytes;
    *remaining -= bytes;
}

int writeBlob(HANDLE printer, DddHandle* description, int kind, const BYTE* data, DWORD size, LPCWSTR name,
              LPCWSTR sizeName) {
    if (kind == kStorePrinterData) return PrinterData_WriteChunked(printer, data, size, name, sizeName);
    if (kind == kStoreUserKey) return UserReg_WriteSized(printer, description, data, size, name, sizeName) ? 1 : 0;
    return 0;
}

int readBlob(HANDLE printer, DddHandle* description, int kind, void** data, DWORD* size, LPCWSTR name,
             LPCWSTR sizeName) {
    if (kind == kStorePrinterData) return PrinterData_ReadChunked(printer, data, size, name, sizeName);
    if (kind == kStoreUserKey) return UserReg_ReadSized(printer, description, data, size, name, sizeName);
    return 0;
}

void release(void** block) {
    if (!block) return;
    Mem_Free(*block);
    *block = nullptr;
}

}  // namespace

int UserReg_WriteSized(HANDLE printer, DddHandle* description, const void* data, DWORD size, LPCWSTR name,
                       LPCWSTR sizeName) {
    if (!UserReg_SetValue(printer, description, &size, sizeof(size), REG_DWORD, nullptr, sizeName)) return 0;
    return UserReg_SetValue(printer, description, data, size, REG_BINARY, nullptr, name);
}

int UserReg_ReadSized(HANDLE printer, DddHandle* description, void** data, DWORD* size, LPCWSTR name,
                      LPCWSTR sizeName) {
    if (!data || !size) return 0;
    *data = nullptr;
    *size = 0;
    void* sizeValue = nullptr;
    DWORD sizeBytes = 0;
    if (UserReg_QueryValue(printer, description, &sizeValue, &sizeBytes, nullptr, sizeName) != 0) return 0;
    DWORD stated = sizeBytes == 4 ? load32(static_cast<BYTE*>(sizeValue)) : 0;
    Mem_Free(sizeValue);
    if (sizeBytes != 4) return 0;
    void* blob = nullptr;
    DWORD blobBytes = 0;
    if (UserReg_QueryValue(printer, description, &blob, &blobBytes, nullptr, name) != 0) return 0;
    // The stated size is the room the blob is copied into: a blob of another length is damaged.
    if (blobBytes != stated) {
        Mem_Free(blob);
        return 0;
    }
    *data = blob;
    *size = stated;
    return 1;
}

int NdevBlock_Parse(const BYTE** cursor, DWORD* remaining, BYTE* ndevOut, HANDLE printer) {
    if (!cursor || !*cursor || !remaining || !ndevOut) return 0;
    const BYTE* at = *cursor;
    if (*remaining < kNdevHeadBytes || !tagIs(at, kNdevTag)) return 0;
    const DWORD version = load32(at + 16), size = load32(at + 20);
    if (version > kNdevVersion) return 0;
    if (*remaining - kNdevHeadBytes < size) return 0;
    if (size > kDrvNdevSize) return 0;  // no room for it
    if (version < kNdevVersion && !Ndev_LoadDefaults(printer, ndevOut)) return 0;
    std::memcpy(ndevOut, at + kNdevHeadBytes, size);
    advance(cursor, remaining, kNdevHeadBytes + size);
    const WORD current = WORD(kNdevVersion);
    std::memcpy(ndevOut, &current, 2);
    return 1;
}

int TmbBlock_Parse(const BYTE** cursor, DWORD* remaining, void** tmbOut, DWORD* tmbSize) {
    if (!cursor || !*cursor || !remaining || !tmbOut || !tmbSize) return 0;
    *tmbOut = nullptr;
    *tmbSize = 0;
    const BYTE* at = *cursor;
    if (*remaining < kTmbHeadBytes || !tagIs(at, kTmbTag)) return 0;
    const DWORD size = load32(at + 16);
    if (*remaining - kTmbHeadBytes < size) return 0;
    if (size) {
        void* copy = Mem_Alloc(size);
        if (!copy) return 0;
        std::memcpy(copy, at + kTmbHeadBytes, size);
        *tmbOut = copy;
        *tmbSize = size;
    }
    advance(cursor, remaining, kTmbHeadBytes + size);
    return 1;
}

int DfaxBlock_Parse(const BYTE** cursor, DWORD* remaining, void** dfaxOut) {
    if (!cursor || !*cursor || !remaining || !dfaxOut) return 0;
    *dfaxOut = nullptr;
    const BYTE* at = *cursor;
    if (*remaining < kBlockTagBytes + 2 || !tagIs(at, kDfaxTag)) return 0;
    WORD count = 0;
    std::memcpy(&count, at + 16, 2);
    const DWORD length = kDfaxHeadBytes + kDfaxEntryBytes * DWORD(count);
    if (*remaining != length) return 0;
    void* copy = Mem_Alloc(length);
    if (!copy) return 0;
    std::memcpy(copy, at, length);
    *dfaxOut = copy;
    advance(cursor, remaining, length);
    return 1;
}

int NdevBlock_Store(HANDLE printer, DddHandle* description, int kind, const void* dfax, WORD dfaxLen,
                    const BYTE* ndev, DWORD ndevLen) {
    if (!printer || !ndev || (kind != kStorePrinterData && kind != kStoreUserKey)) return 0;
    const DWORD fax = dfax ? dfaxLen : 0;
    const DWORD total = kNdevHeadBytes + ndevLen + fax;
    BYTE* buffer = static_cast<BYTE*>(Mem_Alloc(total));
    if (!buffer) return 0;
    putTag(buffer, kNdevTag);
    store32(buffer + 16, kNdevVersion);
    store32(buffer + 20, ndevLen);
    std::memcpy(buffer + kNdevHeadBytes, ndev, ndevLen);
    if (fax) std::memcpy(buffer + kNdevHeadBytes + ndevLen, dfax, fax);
    int ok = writeBlob(printer, description, kind, buffer, total, WTEXT("N_Dev"), WTEXT("N_DevSize"));
    Mem_Free(buffer);
    return ok;
}

int NdevBlock_Load(HANDLE printer, DddHandle* description, int kind, void** dfaxOut, BYTE* ndevOut) {
    if (dfaxOut) *dfaxOut = nullptr;
    if (!printer || !ndevOut) return 0;
    void* data = nullptr;
    DWORD size = 0;
    if (!readBlob(printer, description, kind, &data, &size, WTEXT("N_Dev"), WTEXT("N_DevSize"))) return 0;
    const BYTE* cursor = static_cast<BYTE*>(data);
    DWORD remaining = size;
    int ok = NdevBlock_Parse(&cursor, &remaining, ndevOut, printer);
    if (ok && dfaxOut && remaining) ok = DfaxBlock_Parse(&cursor, &remaining, dfaxOut);
    Mem_Free(data);
    if (!ok) release(dfaxOut);
    return ok;
}

int TmbBlock_Store(HANDLE printer, DddHandle* description, int kind, const void* tmb, DWORD tmbLen) {
    if (!printer || (tmb && !tmbLen)) return 0;
    const DWORD size = tmb ? tmbLen : 0;
    BYTE* buffer = static_cast<BYTE*>(Mem_Alloc(kTmbHeadBytes + size));
    if (!buffer) return 0;
    putTag(buffer, kTmbTag);
    store32(buffer + 16, size);
    if (size) std::memcpy(buffer + kTmbHeadBytes, tmb, size);
    int ok = writeBlob(printer, description, kind, buffer, kTmbHeadBytes + size, WTEXT("TMBInfo"), WTEXT("TMBInfoSize"));
    Mem_Free(buffer);
    return ok;
}

int TmbBlock_Load(HANDLE printer, DddHandle* description, int kind, void** tmbOut, DWORD* tmbSize) {
    if (!tmbOut) return 1;
    *tmbOut = nullptr;
    if (!tmbSize) return 0;
    *tmbSize = 0;
    void* data = nullptr;
    DWORD size = 0;
    if (!readBlob(printer, description, kind, &data, &size, WTEXT("TMBInfo"), WTEXT("TMBInfoSize"))) return 0;
    const BYTE* cursor = static_cast<BYTE*>(data);
    DWORD remaining = size;
    int ok = TmbBlock_Parse(&cursor, &remaining, tmbOut, tmbSize);
    Mem_Free(data);
    if (!ok) {
        release(tmbOut);
        *tmbSize = 0;
    }
    return ok;
}

int PrivBlocks_WriteFile(LPCWSTR path, const void* dfax, WORD dfaxLen, const BYTE* ndev, DWORD ndevLen,
                         const void* tmb, DWORD tmbLen) {
    if (!path || !ndev || (tmb && !tmbLen)) return 0;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BYTE ndevHead[kNdevHeadBytes], tmbHead[kTmbHeadBytes];
    putTag(ndevHead, kNdevTag);
    store32(ndevHead + 16, kNdevVersion);
    store32(ndevHead + 20, ndevLen);
    putTag(tmbHead, kTmbTag);
    store32(tmbHead + 16, tmb ? tmbLen : 0);
    const struct {
        const void* data;
        DWORD bytes;
    } pieces[] = {{ndevHead, kNdevHeadBytes}, {ndev, ndevLen},   {tmbHead, kTmbHeadBytes},
                  {tmb, tmb ? tmbLen : 0},   {dfax, dfax ? dfaxLen : DWORD(0)}};
    int ok = 1;
    for (const auto& piece : pieces) {
        if (!piece.bytes) continue;
        DWORD written = 0;
        if (!WriteFile(file, piece.data, piece.bytes, &written, nullptr) || written != piece.bytes) {
            ok = 0;
            break;
        }
    }
    CloseHandle(file);
    return ok;
}

int PrivBlocks_ReadFile(LPCWSTR path, void** dfaxOut, BYTE* ndevOut, void** tmbOut, DWORD* tmbSize) {
    if (dfaxOut) *dfaxOut = nullptr;
    if (tmbOut) *tmbOut = nullptr;
    if (tmbSize) *tmbSize = 0;
    if (!path || !ndevOut || (tmbOut && !tmbSize)) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    BYTE* data = nullptr;
    bool read = false;
    if (size != INVALID_FILE_SIZE && !high && size <= kMaxFileBytes && (data = static_cast<BYTE*>(Mem_Alloc(size + 1)))) {
        DWORD got = 0;
        read = ReadFile(file, data, size, &got, nullptr) && got == size;
    }
    CloseHandle(file);
    if (!read) {
        Mem_Free(data);
        return 0;
    }
    const BYTE* cursor = data;
    DWORD remaining = size;
    void* tmb = nullptr;
    DWORD tmbBytes = 0;
    int ok = NdevBlock_Parse(&cursor, &remaining, ndevOut, nullptr) &&
             TmbBlock_Parse(&cursor, &remaining, &tmb, &tmbBytes);
    if (ok && dfaxOut && remaining) ok = DfaxBlock_Parse(&cursor, &remaining, dfaxOut);
    Mem_Free(data);
    if (ok && tmbOut) {
        *tmbOut = tmb;
        *tmbSize = tmbBytes;
    } else {
        Mem_Free(tmb);
    }
    if (!ok) release(dfaxOut);
    return ok;
}

int PrivBlocks_Save(HANDLE printer, DddHandle* description, LPCWSTR path, int kind, const void* dfax, WORD dfaxLen,
                    const BYTE* ndev, const void* tmb, DWORD tmbLen) {
    if (!ndev) return 0;
    if (!tmb) tmbLen = 0;
    if ((tmb && !tmbLen) || (dfax && !dfaxLen)) return 0;
    if (path) return PrivBlocks_WriteFile(path, dfax, dfaxLen, ndev, kDrvNdevSize, tmb, tmbLen);
    if (!printer) return 0;
    return NdevBlock_Store(printer, description, kind, dfax, dfaxLen, ndev, kDrvNdevSize) &&
                   TmbBlock_Store(printer, description, kind, tmb, tmbLen)
               ? 1
               : 0;
}

int PrivBlocks_Load(HANDLE printer, DddHandle* description, LPCWSTR path, int kind, void** dfaxOut, BYTE* ndevOut,
                    void** tmbOut, DWORD* tmbSize) {
    if (!ndevOut || (tmbOut && !tmbSize)) return 0;
    void* dfax = nullptr;
    void* tmb = nullptr;
    DWORD tmbBytes = 0;
    int ok = 0;
    if (path) {
        ok = PrivBlocks_ReadFile(path, dfaxOut ? &dfax : nullptr, ndevOut, tmbOut ? &tmb : nullptr, &tmbBytes);
    } else if (printer) {
        ok = NdevBlock_Load(printer, description, kind, dfaxOut ? &dfax : nullptr, ndevOut) &&
             TmbBlock_Load(printer, description, kind, tmbOut ? &tmb : nullptr, &tmbBytes);
    }
    if (!ok) {
        Mem_Free(dfax);
        Mem_Free(tmb);
        if (dfaxOut) *dfaxOut = nullptr;
        if (tmbOut) *tmbOut = nullptr;
        if (tmbSize) *tmbSize = 0;
        return 0;
    }
    if (dfaxOut) *dfaxOut = dfax;
    if (tmbOut) {
        *tmbOut = tmb;
        *tmbSize = tmbBytes;
    }
    return 1;
}

int FaxSendList_Save(HANDLE printer, const void* data, DWORD size) {
    return PrinterData_WriteChunked(printer, data, size, WTEXT("FaxSendList"), WTEXT("FaxSendListSize"));
}

int FaxSendList_Load(HANDLE printer, void** data, DWORD* size) {
    return PrinterData_ReadChunked(printer, data, size, WTEXT("FaxSendList"), WTEXT("FaxSendListSize"));
}

int Ndev_LoadDefaults(HANDLE printer, BYTE* ndevOut) {
    if (!printer || !ndevOut) return 0;
    auto* devmode = static_cast<DrvDevmode*>(Mem_Alloc(sizeof(DrvDevmode)));
    if (!devmode) return 0;
    int ok = 0;
    if (DddHandle* description = Ddd_Open(printer)) {
        ok = Devmode_FillDefaults(description, devmode, nullptr, WTEXT("DummyName"));
        if (ok) std::memcpy(ndevOut, devmode->ndev, kDrvNdevSize);
        Ddd_Close(description);
    }
    Mem_Free(devmode);
    return ok;
}
