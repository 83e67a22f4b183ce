// The numbered entries 0-41 at the front of a description: fixed shapes, or counts and element
// lengths stored in the file, walked from offset 224.
#include <cstring>

#include "ddd_access.h"
#include "drvmem.h"
#include "wtext.h"

namespace {

constexpr WORD kStored = 0;  // count or element size stored in the file

struct Shape {
    WORD count, size;
};

constexpr Shape kShapes[kDddEntryCount] = {
    {1, 4}, {1, 2}, {1, 4}, {kStored, 2}, {1, 2}, {1, 1}, {1, 4}, {1, 1},      // 0-7
    {1, 4}, {1, 4}, {1, 2}, {1, 4}, {1, 4}, {1, kStored}, {kStored, 1}, {1, 4}, // 8-15
    {1, 2}, {1, kStored}, {1, kStored}, {1, kStored}, {1, kStored}, {1, kStored},  // 16-21
    {1, kStored}, {1, 1}, {1, 2}, {1, 2}, {1, 4}, {kStored, 2},                // 22-27
    {kStored, kStored}, {1, kStored}, {1, kStored}, {1, kStored}, {1, kStored},  // 28-32
    {1, kStored}, {kStored, 2}, {kStored, kStored}, {kStored, kStored},         // 33-36
    {1, kStored}, {1, kStored}, {kStored, 4}, {1, 2}, {1, 2},                  // 37-41
};

// Reads the entry's element count at the position (the entry's start).
bool readCount(DddReader* r, WORD id, WORD* count) {
    if (kShapes[id].count != kStored) {
        *count = kShapes[id].count;
        return true;
    }
    return DddReader_ReadU16(r, count) == kDddOk;
}

// Skips one element at the position.
bool skipElement(DddReader* r, WORD id) {
    WORD size = kShapes[id].size;
    if (size == kStored && DddReader_ReadU16(r, &size)) return false;
    return DddReader_Skip(r, size) == kDddOk;
}

}  // namespace

const BYTE* Ddd_FindEntry(DddReader* reader, WORD id) {
    if (!reader || id >= kDddEntryCount) return nullptr;
    if (DddReader_Seek(reader, 0, LONG(kDddEntryAreaStart))) return nullptr;
    for (WORD e = 0; e < id; ++e) {
        WORD count;
        if (!readCount(reader, e, &count)) return nullptr;
        for (WORD i = 0; i < count; ++i)
            if (!skipElement(reader, e)) return nullptr;
    }
    return reader->data + reader->pos;
}

WORD Ddd_GetEntryCount(DddReader* reader, WORD id) {
    WORD count = 0;
    if (!Ddd_FindEntry(reader, id) || !readCount(reader, id, &count)) return 0;
    return count;
}

WORD Ddd_ReadEntry(DddReader* reader, WORD id, WORD size, WORD index, void* dst) {
    WORD count;
    if (!dst || !size || !Ddd_FindEntry(reader, id) || !readCount(reader, id, &count)) return kDddBad;
    if (index >= count) return kDddBad;
    if (DddReader_Skip(reader, DWORD(index) * size)) return kDddBad;
    return DddReader_Read(reader, dst, size) ? kDddBad : kDddOk;
}

DWORD Ddd_GetNumber(DddReader* reader, WORD id, WORD size, WORD index) {
    if (size != 1 && size != 2 && size != 4) return 0;
    BYTE b[4] = {};
    if (Ddd_ReadEntry(reader, id, size, index, b)) return 0;
    return DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
}

WORD Ddd_GetArray(DddReader* reader, WORD id, WORD size, WORD* count, void** buffer) {
    if (!count || !buffer || !size) return kDddBad;
    *buffer = nullptr;
    *count = 0;
    WORD n;
    if (!Ddd_FindEntry(reader, id) || !readCount(reader, id, &n)) return kDddBad;
    DWORD bytes = DWORD(n) * size;
    if (bytes > reader->size - reader->pos) return kDddBad;
    void* copy = Mem_Alloc(bytes);
    if (!copy) return kDddNoMemory;
    if (bytes && DddReader_Read(reader, copy, bytes)) {
        Mem_Free(copy);
        return kDddBad;
    }
    *buffer = copy;
    *count = n;
    return kDddOk;
}

WORD Ddd_GetString(DddReader* reader, WORD id, WORD index, WCHAR** text) {
    if (!text) return kDddBad;
    *text = nullptr;
    WORD count;
    if (!Ddd_FindEntry(reader, id) || !readCount(reader, id, &count) || index >= count) return kDddBad;
    for (WORD i = 0; i < index; ++i)
        if (!skipElement(reader, id)) return kDddBad;
    WCHAR* s = nullptr;
    WORD r = DddReader_ReadTextBlob(reader, &s);
    if (r) {
        Mem_Free(s);
        return kDddBad;
    }
    if (!s) s = Mem_DupText(WTEXT(""));  // a stored empty string is still a string
    *text = s;
    return s ? kDddOk : kDddBad;
}

WCHAR* Ddd_GetStringAt(DddReader* reader, WORD id, WORD index) {
    WCHAR* s = nullptr;
    return Ddd_GetString(reader, id, index, &s) ? nullptr : s;
}

WORD Ddd_GetModuleName(DddReader* reader, WORD n, WCHAR** text) {
    if (n <= 5) return Ddd_GetString(reader, WORD(17 + n), 0, text);
    if (n <= 11) return Ddd_GetString(reader, 36, WORD(n - 6), text);
    if (n >= 14 && n <= 20) return Ddd_GetString(reader, 36, WORD(n - 8), text);
    if (text) *text = nullptr;
    return kDddBad;
}

WORD Ddd_GetRegistryPath(DddReader* reader, WORD n, WCHAR** text) {
    if (n == 0) return Ddd_GetString(reader, 30, 0, text);
    if (n == 1) return Ddd_GetString(reader, 33, 0, text);
    if (text) *text = nullptr;
    return kDddBad;
}

WORD Ddd_GetColorKind(DddHandle* handle) {
    if (!handle) return 0xFFFF;
    BYTE kind = 0;
    if (Ddd_ReadEntry(handle->main, 5, 1, 0, &kind) || kind == 0) return 0xFFFF;
    return kind == 2 ? 2 : 1;
}

WORD Ddd_GetEntry5Kind(DddHandle* handle) { return Ddd_GetColorKind(handle); }

int Ddd_GetEntry7(DddHandle* handle) {
    BYTE v = 0;
    if (!handle || Ddd_ReadEntry(handle->main, 7, 1, 0, &v)) return -1;
    return v;
}

DddPicture* Ddd_GetTextRecord(DddReader* main, DddReader* secondary, WORD id, WORD* width, WORD* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (!width || !height) return nullptr;
    const WORD pictureId = WORD(Ddd_GetNumber(main, id, 2, 0));
    if (!pictureId) return nullptr;
    DddValue* record = nullptr;
    if (Ddd_ReadRecord(1, main, secondary, kDddKindPicture, pictureId, 0, &record) != kDddOk) return nullptr;
    auto* picture = reinterpret_cast<DddPicture*>(record);
    if (!picture->data) {
        (void)DddValue_Free(&record, kDddKindPicture);
        return nullptr;
    }
    *width = picture->width;
    *height = picture->height;
    return picture;
}

BYTE* Ddd_GetPicture(DddReader* main, DddReader* secondary, WORD id, WORD* width, WORD* height) {
    DddPicture* picture = Ddd_GetTextRecord(main, secondary, id, width, height);
    if (!picture) return nullptr;
    BYTE* image = picture->data;
    picture->data = nullptr;  // handed to the caller
    DddValue* record = &picture->head;
    (void)DddValue_Free(&record, kDddKindPicture);
    return image;
}
