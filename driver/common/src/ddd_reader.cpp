// The description file reader: loading, bounds-checked reading and the record directory.
#include "ddd_reader.h"

#include <cstring>
#include <iterator>

#include "drvmem.h"
#include "wtext.h"

namespace {

// Kinds in the order of the record directory's rows.
constexpr WORD kKindOrder[] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
constexpr DWORD kDirectoryRow = 7;
constexpr DWORD kTableRow = 7;

bool isOpen(const DddReader* r) { return r && r->openMarker && r->data; }

// The description's folder with a trailing backslash; empty when the path has none.
void folderOf(LPCWSTR path, WCHAR* out) {
    out[0] = 0;
    if (!path) return;
    size_t n = 0, cut = 0;
    for (; path[n]; ++n)
        if (path[n] == WTEXT('\\') || path[n] == WTEXT('/')) cut = n + 1;
    if (cut >= MAX_PATH) return;
    std::memcpy(out, path, cut * sizeof(WCHAR));
    out[cut] = 0;
}

WORD attach(DddReader* reader, BYTE* copy, DWORD size, LPCWSTR directory, DddReader* sharedFrom) {
    if (sharedFrom && sharedFrom->cache) {
        reader->cache = sharedFrom->cache;
        reader->sharedFrom = sharedFrom;
        reader->ownsCache = 0;
    } else {
        auto* cache = static_cast<DddTextCache*>(Mem_Alloc(sizeof(DddTextCache)));
        if (!cache) {
            Mem_Free(copy);
            return kDddNoMemory;
        }
        cache->referencesAllowed = 1;
        cache->owner = reader;
        if (directory) {
            size_t n = 0;
            while (directory[n] && n + 1 < MAX_PATH) ++n;
            std::memcpy(cache->directory, directory, n * sizeof(WCHAR));
        }
        reader->cache = cache;
        reader->sharedFrom = nullptr;
        reader->ownsCache = 1;
    }
    reader->data = copy;
    reader->size = size;
    reader->pos = 0;
    reader->openMarker = copy;
    reader->loaded = 1;
    return kDddOk;
}

}  // namespace

WORD DddReader_OpenImage(const BYTE* bytes, DWORD size, LPCWSTR directory, DddReader* reader,
                         DddReader* sharedFrom) {
    if (!reader || (!bytes && size)) return kDddBad;
    // One spare byte so that an empty file still has a copy to mark the reader open.
    auto* copy = static_cast<BYTE*>(Mem_Alloc(size + 1));
    if (!copy) return kDddNoMemory;
    if (size) std::memcpy(copy, bytes, size);
    return attach(reader, copy, size, directory, sharedFrom);
}

WORD DddReader_Open(LPCWSTR path, DddReader* reader, DddReader* sharedFrom) {
    if (!path || !reader) return kDddBad;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DddReader_Close(reader);
        return kDddBad;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    // Descriptions are small; a file of 2 GB or more is not one.
    if (size == INVALID_FILE_SIZE || high || size >= 0x80000000u) {
        CloseHandle(file);
        DddReader_Close(reader);
        return kDddBad;
    }
    auto* copy = static_cast<BYTE*>(Mem_Alloc(size + 1));
    if (!copy) {
        CloseHandle(file);
        return kDddNoMemory;
    }
    DWORD done = 0;
    BOOL ok = size == 0 || (ReadFile(file, copy, size, &done, nullptr) && done == size);
    CloseHandle(file);
    if (!ok) {
        Mem_Free(copy);
        DddReader_Close(reader);
        return kDddBad;
    }
    WCHAR folder[MAX_PATH];
    folderOf(path, folder);
    return attach(reader, copy, size, folder, sharedFrom);
}

WORD DddReader_Close(DddReader* reader) {
    if (!reader) return kDddBad;
    WORD result = isOpen(reader) ? kDddOk : kDddBad;
    Mem_Free(reader->data);
    if (reader->ownsCache && reader->cache) {
        for (DddTextBuffer& b : reader->cache->buffers) Mem_Free(b.data);
        if (reader->cache->defaultStrings) FreeLibrary(reader->cache->defaultStrings);
        Mem_Free(reader->cache);
    }
    std::memset(reader, 0, sizeof *reader);
    return result;
}

WORD DddReader_Seek(DddReader* reader, int mode, LONG offset) {
    if (!isOpen(reader)) return kDddBad;
    long long target = mode == 1 ? (long long)reader->pos + offset : (long long)offset;
    if (target < 0 || target > reader->size) return kDddBad;
    reader->pos = DWORD(target);
    return kDddOk;
}

WORD DddReader_Read(DddReader* reader, void* buffer, DWORD length) {
    if (!isOpen(reader) || !buffer || !length) return kDddBad;
    if (length > reader->size - reader->pos) return kDddBad;
    std::memcpy(buffer, reader->data + reader->pos, length);
    reader->pos += length;
    return kDddOk;
}

WORD DddReader_Skip(DddReader* reader, DWORD length) {
    if (!isOpen(reader) || length > reader->size - reader->pos) return kDddBad;
    reader->pos += length;
    return kDddOk;
}

WORD DddReader_ReadU8(DddReader* reader, BYTE* v) { return DddReader_Read(reader, v, 1); }

WORD DddReader_ReadU16(DddReader* reader, WORD* v) {
    BYTE b[2];
    if (DddReader_Read(reader, b, 2)) return kDddBad;
    *v = WORD(b[0] | (b[1] << 8));
    return kDddOk;
}

WORD DddReader_ReadU32(DddReader* reader, DWORD* v) {
    BYTE b[4];
    if (DddReader_Read(reader, b, 4)) return kDddBad;
    *v = DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
    return kDddOk;
}

WORD DddReader_SeekEntryArea(DddReader* reader, DWORD offset) {
    if (offset > 0x7FFFFFFF - kDddEntryAreaStart) return kDddBad;
    return DddReader_Seek(reader, 0, LONG(kDddEntryAreaStart + offset));
}

WORD DddReader_SeekDirectory(DddReader* reader) {
    DWORD n = 0;
    if (DddReader_Seek(reader, 0, LONG(kDddEntryAreaStart)) || DddReader_ReadU32(reader, &n))
        return kDddBad;
    if (n > reader->size) return kDddBad;
    return DddReader_Seek(reader, 1, LONG(n));
}

WORD DddReader_SeekKindTable(DddReader* reader, WORD kind, DWORD skip) {
    int row = -1;
    for (size_t i = 0; i < std::size(kKindOrder); ++i)
        if (kKindOrder[i] == kind) row = int(i);
    if (row < 0) return kDddNotFound;
    if (DddReader_SeekDirectory(reader)) return kDddBad;
    DWORD offset = 0;
    if (DddReader_Skip(reader, 6 + DWORD(row) * kDirectoryRow + 3) || DddReader_ReadU32(reader, &offset))
        return kDddBad;
    if (offset > reader->size || skip > reader->size - offset) return kDddBad;
    return DddReader_Seek(reader, 0, LONG(offset + skip));
}

WORD DddReader_SeekRecordByIndex(DddReader* reader, WORD kind, WORD index) {
    WORD r = DddReader_SeekKindTable(reader, kind, 4);
    if (r) return r;
    WORD count = 0;
    if (DddReader_ReadU16(reader, &count)) return kDddBad;
    if (index == 0 || index > count) return kDddNotFound;
    return DddReader_Skip(reader, DWORD(index - 1) * kTableRow);
}

WORD DddReader_SeekRecordById(DddReader* reader, WORD kind, WORD id) {
    WORD r = DddReader_SeekKindTable(reader, kind, 4);
    if (r) return r;
    WORD count = 0;
    if (DddReader_ReadU16(reader, &count)) return kDddBad;
    for (WORD i = 0; i < count; ++i) {
        DWORD rowStart = reader->pos;
        BYTE file;
        WORD rowId;
        if (DddReader_ReadU8(reader, &file) || DddReader_ReadU16(reader, &rowId)) return kDddBad;
        if (rowId == id) {
            reader->pos = rowStart;
            return kDddOk;
        }
        if (DddReader_Skip(reader, 4)) return kDddBad;
    }
    return kDddNotFound;
}

DddReader* DddReader_ForFile(DddReader* main, DddReader* secondary, BYTE fileCode) {
    return fileCode == kDddRoleMain ? main : secondary;
}

WORD DddReader_SeekRecord(int mode, DddReader* main, DddReader* secondary, WORD directoryRole,
                          WORD kind, WORD idOrIndex, BYTE* fileCode) {
    DddReader* dir = directoryRole == kDddRoleMain ? main : secondary;
    if (!isOpen(dir) || !fileCode) return kDddBad;
    WORD r = mode == 1 ? DddReader_SeekRecordByIndex(dir, kind, idOrIndex)
                       : DddReader_SeekRecordById(dir, kind, idOrIndex);
    if (r) return r;
    BYTE file;
    WORD id;
    DWORD offset;
    if (DddReader_ReadU8(dir, &file) || DddReader_ReadU16(dir, &id) || DddReader_ReadU32(dir, &offset))
        return kDddBad;
    DddReader* holder = DddReader_ForFile(main, secondary, file);
    if (!isOpen(holder) || offset > 0x7FFFFFFF) return kDddBad;
    if (DddReader_Seek(holder, 0, LONG(offset))) return kDddBad;
    *fileCode = file;
    return kDddOk;
}

WORD Ddd_ParseVersionText(const char* text, DWORD length, DWORD* major, DWORD* minor, DWORD* build) {
    if (!text || !major || !minor || !build) return kDddBad;
    DWORD i = 0;
    while (i < length && text[i] && text[i] != ':') ++i;
    if (i >= length || text[i] != ':') return kDddBad;
    ++i;
    DWORD parts[3] = {};
    const DWORD limits[3] = {255, 255, 65535};
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {  // exactly one separator character
            if (i >= length || !text[i]) return kDddBad;
            ++i;
        }
        if (p == 2 && (i >= length || !text[i])) return kDddBad;  // ends before the build
        DWORD v = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + DWORD(text[i] - '0');
            if (v > limits[p]) return kDddBad;
            ++i;
        }
        parts[p] = v;
    }
    *major = parts[0];
    *minor = parts[1];
    *build = parts[2];
    return kDddOk;
}

DWORD Ddd_ReadBigEndian32(const BYTE* b) {
    return (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | DWORD(b[3]);
}
