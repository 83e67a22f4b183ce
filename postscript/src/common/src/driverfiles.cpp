// The printer's PPD values and installed-option data. A PPD is mapped only for one read and
// never searched past its mapped end; the installed-option data is walked within the bytes the
// spooler answered.
#include "ps_driverfiles.h"

#include <winspool.h>

#include <cstring>

#include "ps_memory.h"

namespace {

// The value between `from` and the first `close` on the value's way, bounded by the mapping.
BOOL copyUpTo(const char* from, DWORD rest, char close, char* out, DWORD* size) {
    const void* end = std::memchr(from, close, rest);
    if (!end) return FALSE;
    const DWORD length = DWORD(static_cast<const char*>(end) - from);
    if (length >= *size) return FALSE;
    std::memcpy(out, from, length);
    out[length] = 0;
    *size = length;
    return TRUE;
}

// The value of one statement of the printer's PPD through `take`.
template <class Take>
BOOL readPpdValue(HANDLE printer, const char* keywordLine, Take take) {
    WCHAR path[MAX_PATH] = {};
    MappedFile mapping;
    if (!printer || !GetPrinterDataFile(printer, path) || !MapFile(path, FALSE, &mapping)) return FALSE;
    DWORD rest = 0;
    const char* value = FindPpdValue(mapping, keywordLine, &rest);
    const BOOL ok = value && take(value, rest);
    UnmapFile(&mapping);
    return ok;
}

BOOL readFeatureData(HANDLE printer, BYTE** data, DWORD* bytes) {
    DWORD size = 0, type = 0, needed = 0;
    if (!printer || GetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), &type,
                                    reinterpret_cast<BYTE*>(&size), sizeof size, &needed) != ERROR_SUCCESS ||
        size == 0)
        return FALSE;
    void* block = nullptr;
    if (!MemAlloc(nullptr, &block, size)) return FALSE;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), &type, static_cast<BYTE*>(block), size,
                        &needed) != ERROR_SUCCESS ||
        needed == 0 || static_cast<BYTE*>(block)[0] == 0) {
        MemFree(block);
        return FALSE;
    }
    *data = static_cast<BYTE*>(block);
    *bytes = needed < size ? needed : size;
    return TRUE;
}

}  // namespace

BOOL GetPrinterDataFile(HANDLE printer, WCHAR* path) {
    if (!printer || !path) return FALSE;
    DWORD needed = 0;
    (void)GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    void* block = nullptr;
    if (!needed || !MemAlloc(nullptr, &block, needed)) return FALSE;
    BOOL ok = GetPrinterDriverW(printer, nullptr, 2, static_cast<BYTE*>(block), needed, &needed);
    const WCHAR* file = ok ? static_cast<DRIVER_INFO_2W*>(block)->pDataFile : nullptr;
    ok = file && wcslen(file) < MAX_PATH;
    if (ok) wcscpy(path, file);
    MemFree(block);
    return ok;
}

BOOL MapFile(const WCHAR* path, BOOL copyOnWrite, MappedFile* out) {
    // Every reader only reads the view: the copy-on-write request maps it read-only too.
    (void)copyOnWrite;
    if (!path || !out) return FALSE;
    *out = MappedFile{};
    out->file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out->file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD high = 0;
    out->size = GetFileSize(out->file, &high);
    if (out->size == INVALID_FILE_SIZE || high || out->size == 0) {
        UnmapFile(out);
        return FALSE;
    }
    out->mapping = CreateFileMappingW(out->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (out->mapping)
        out->view = static_cast<const char*>(MapViewOfFile(out->mapping, FILE_MAP_READ, 0, 0, 0));
    if (!out->view) {
        UnmapFile(out);
        return FALSE;
    }
    return TRUE;
}

void UnmapFile(MappedFile* mapping) {
    if (!mapping) return;
    if (mapping->view) (void)UnmapViewOfFile(mapping->view);
    if (mapping->mapping) CloseHandle(mapping->mapping);
    if (mapping->file != INVALID_HANDLE_VALUE) CloseHandle(mapping->file);
    *mapping = MappedFile{};
}

const char* FindPpdValue(const MappedFile& mapping, const char* keywordLine, DWORD* rest) {
    if (!mapping.view || !keywordLine || !rest) return nullptr;
    const size_t length = std::strlen(keywordLine);
    const char* end = mapping.view + mapping.size;
    for (const char* at = mapping.view; size_t(end - at) > length; ++at) {
        if (std::memcmp(at, keywordLine, length) != 0) continue;
        // The whole keyword, not the start of a longer one.
        const char after = at[length];
        if (after != ':' && after != ' ' && after != '\t') continue;
        for (const char* p = at + length; p < end; ++p) {
            if (*p == '\n') return nullptr;
            if (*p == '"') {
                *rest = DWORD(end - (p + 1));
                return p + 1;
            }
        }
        return nullptr;
    }
    return nullptr;
}

BOOL GetPpdProduct(HANDLE printer, char* out, DWORD* size) {
    if (!out || !size) return FALSE;
    return readPpdValue(printer, "\n*Product", [&](const char* value, DWORD rest) {
        // The first character is the opening parenthesis.
        return rest > 1 && copyUpTo(value + 1, rest - 1, ')', out, size);
    });
}

BOOL GetPpdShortNickName(HANDLE printer, char* out, DWORD* size) {
    if (!out || !size) return FALSE;
    return readPpdValue(printer, "\n*ShortNickName",
                        [&](const char* value, DWORD rest) { return copyUpTo(value, rest, '"', out, size); });
}

const char* FindFeatureKeywordEntry(const BYTE* data, DWORD bytes, const char* keyword) {
    if (!data || !keyword) return nullptr;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + bytes;
    while (p < end && *p) {
        const char* keywordEnd = static_cast<const char*>(std::memchr(p, 0, size_t(end - p)));
        if (!keywordEnd) return nullptr;
        const char* option = keywordEnd + 1;
        const char* optionEnd = option < end ? static_cast<const char*>(std::memchr(option, 0, size_t(end - option))) : nullptr;
        if (!optionEnd) return nullptr;
        const char* lineFeed =
            optionEnd + 1 < end ? static_cast<const char*>(std::memchr(optionEnd + 1, '\n', size_t(end - optionEnd - 1))) : nullptr;
        // An entry without its line feed is not whole: the data ends before it.
        if (!lineFeed) return nullptr;
        if (std::strcmp(p, keyword) == 0) return option;
        p = lineFeed + 1;
    }
    return nullptr;
}

BOOL GetFeatureKeywordValue(HANDLE printer, const char* keyword, char* out, DWORD size) {
    if (!keyword || !out) return FALSE;
    BYTE* data = nullptr;
    DWORD bytes = 0;
    if (!readFeatureData(printer, &data, &bytes)) return FALSE;
    const char* option = FindFeatureKeywordEntry(data, bytes, keyword);
    const BOOL ok = option && std::strlen(option) + 1 <= size;
    if (ok) std::strcpy(out, option);
    MemFree(data);
    return ok;
}

BOOL FeatureKeywordHasEntry(HANDLE printer, const char* keyword) {
    if (!keyword || std::strcmp(keyword, "TZForceMono") == 0) return FALSE;
    BYTE* data = nullptr;
    DWORD bytes = 0;
    if (!readFeatureData(printer, &data, &bytes)) return FALSE;
    const BOOL found = FindFeatureKeywordEntry(data, bytes, keyword) != nullptr;
    MemFree(data);
    return found;
}
