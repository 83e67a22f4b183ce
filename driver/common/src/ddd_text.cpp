// Text blobs of a description: string references into the modules of entry 35, or plain texts
// in the description's byte transform and the ANSI code page.
#include <cstring>

#include "ddd_access.h"
#include "ddd_reader.h"
#include "ddd_textcode.h"
#include "drvmem.h"

namespace {

constexpr WORD kEntryStringModules = 35;
constexpr int kMaxResourceString = 512;

// Loads string module `index` of entry 35 from the description's folder as a data module.
HMODULE loadStringModule(DddTextCache* cache, WORD index) {
    DddReader* owner = cache->owner;
    if (!owner) return nullptr;
    // The module names are texts too: read them without testing for references, and leave the
    // owner where the caller had it.
    DWORD savedPos = owner->pos;
    ++cache->referencesOff;
    WCHAR* name = nullptr;
    // The one call back up into the entries: the format stores a string module's name as a
    // text of its own, read here with references off so that it cannot recurse again.
    WORD r = Ddd_GetString(owner, kEntryStringModules, index, &name);
    --cache->referencesOff;
    owner->pos = savedPos;
    if (r || !name) {
        Mem_Free(name);
        return nullptr;
    }
    WCHAR path[MAX_PATH];
    size_t dirLen = 0, nameLen = 0;
    while (cache->directory[dirLen]) ++dirLen;
    while (name[nameLen]) ++nameLen;
    HMODULE module = nullptr;
    if (dirLen + nameLen < MAX_PATH) {
        std::memcpy(path, cache->directory, dirLen * sizeof(WCHAR));
        std::memcpy(path + dirLen, name, (nameLen + 1) * sizeof(WCHAR));
        module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    Mem_Free(name);
    return module;
}

// The string a reference names, as a new text, or null when it yields nothing.
WCHAR* resolveReference(DddTextCache* cache, WORD selector, WORD stringId) {
    WCHAR buffer[kMaxResourceString + 1];
    int n = 0;
    if (selector == 1) {
        if (!cache->defaultStrings) {
            cache->defaultStrings = loadStringModule(cache, 0);
            if (!cache->defaultStrings) {
                cache->referencesAllowed = 0;
                return nullptr;
            }
        }
        n = LoadStringW(cache->defaultStrings, stringId, buffer, kMaxResourceString + 1);
    } else {
        HMODULE module = loadStringModule(cache, WORD(selector - 1));
        if (!module) return nullptr;
        n = LoadStringW(module, stringId, buffer, kMaxResourceString + 1);
        FreeLibrary(module);
    }
    if (n <= 0) return nullptr;
    buffer[n] = 0;
    return Mem_DupText(buffer);
}

WCHAR* decodePlain(BYTE* bytes, DWORD n) {
    for (DWORD i = 0; i < n; ++i) bytes[i] = Ddd_UnscrambleByte(bytes[i]);
    int units = n ? MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes), int(n), nullptr, 0) : 0;
    if (n && units <= 0) return nullptr;
    auto* text = static_cast<WCHAR*>(Mem_Alloc((SIZE_T(units) + 1) * sizeof(WCHAR)));
    if (!text) return nullptr;
    if (units) MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes), int(n), text, units);
    return text;
}

}  // namespace

BYTE* DddReader_GetTextBuffer(DddReader* reader, DWORD bytes) {
    if (!reader || !reader->cache) return nullptr;
    DWORD want = bytes > kDddMinTextBuffer ? bytes : kDddMinTextBuffer;
    for (DddTextBuffer& b : reader->cache->buffers) {
        if (b.inUse) continue;
        if (b.size < want) {
            auto* grown = static_cast<BYTE*>(Mem_Alloc(want));
            if (!grown) return nullptr;
            Mem_Free(b.data);
            b.data = grown;
            b.size = want;
        }
        b.inUse = 1;
        return b.data;
    }
    return nullptr;
}

void DddReader_ReleaseTextBuffer(DddReader* reader, BYTE* buffer) {
    if (!reader || !reader->cache) return;
    for (DddTextBuffer& b : reader->cache->buffers)
        if (b.data == buffer) b.inUse = 0;
}

WORD DddReader_ReadText(DddReader* reader, WCHAR** text, DWORD* length) {
    if (!reader || !text || !length || !reader->data) return kDddBad;
    *text = nullptr;
    DWORD n = *length;
    BYTE* buffer = DddReader_GetTextBuffer(reader, n);
    if (!buffer) return kDddNoMemory;
    if (n && DddReader_Read(reader, buffer, n)) {
        DddReader_ReleaseTextBuffer(reader, buffer);
        return kDddBad;
    }
    DddTextCache* cache = reader->cache;
    WCHAR* result = nullptr;
    // A reference's blob is its text for a reader without the module, then the module selector,
    // the string ID and a zero; the last five bytes are no text of their own.
    const bool reference = n > 5 && buffer[n - 1] == 0 && (buffer[n - 5] | buffer[n - 4]) && (buffer[n - 3] | buffer[n - 2]);
    if (reference && cache->referencesAllowed && !cache->referencesOff) {
        WORD selector = WORD(buffer[n - 5] | (buffer[n - 4] << 8));
        WORD stringId = WORD(buffer[n - 3] | (buffer[n - 2] << 8));
        result = resolveReference(cache, selector, stringId);
    }
    if (!result) result = decodePlain(buffer, reference ? n - 5 : n);
    DddReader_ReleaseTextBuffer(reader, buffer);
    if (!result) return kDddNoMemory;
    DWORD units = 0;
    while (result[units]) ++units;
    *text = result;
    *length = (units + 1) * sizeof(WCHAR);
    return kDddOk;
}

WORD DddReader_ReadTextBlob(DddReader* reader, WCHAR** text) {
    if (!text) return kDddBad;
    *text = nullptr;
    WORD n = 0;
    if (DddReader_ReadU16(reader, &n)) return kDddBad;
    if (!n) return kDddOk;
    DWORD length = n;
    return DddReader_ReadText(reader, text, &length);
}
