// Finding and loading resources in a module's compiled resource directory, and LoadStringW
// over its RT_STRING blocks. Resource bytes are read in place from the module's image.
#include "resource_internal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "module_internal.h"
#include "win/errors.h"
#include "win/plat.h"
#include "win/resdir.h"

namespace plat::res {

namespace {

char16_t upper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
    return c;
}


}  // namespace

std::u16string_view nameAt(const Directory& dir, uint32_t offset) {
    if (offset < sizeof(Header) || offset >= dir.size || offset % 2) return {};
    const auto* start = reinterpret_cast<const char16_t*>(dir.blob + offset);
    const size_t room = (dir.size - offset) / 2;
    size_t n = 0;
    while (n < room && start[n]) ++n;
    return n < room ? std::u16string_view(start, n) : std::u16string_view();
}

bool matches(const Directory& dir, uint32_t nameOffset, uint16_t id, const Key& key) {
    if (key.isId) return nameOffset == 0 && id == key.id;
    return nameOffset != 0 && nameAt(dir, nameOffset) == key.name;
}

Key makeKey(LPCWSTR value) {
    Key key;
    if (IS_INTRESOURCE(value)) {
        key.isId = true;
        key.id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(value));
        return key;
    }
    std::u16string_view text(value);
    // "#123" names the id 123, as Windows reads it.
    if (text.size() > 1 && text[0] == u'#') {
        uint32_t id = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            if (c < u'0' || c > u'9' || id > 0xFFFF) {
                digits = false;
                break;
            }
            id = id * 10 + (c - u'0');
        }
        if (digits && id <= 0xFFFF) {
            key.isId = true;
            key.id = static_cast<uint16_t>(id);
            return key;
        }
    }
    key.name.reserve(text.size());
    for (char16_t c : text) key.name += upper(c);
    return key;
}

// The resource blobs found in modules, kept while no module has been let go of since: a text
// looked up again (a sheet's strings, a driver's names) costs no symbol search.
const uint8_t* resourceBlob(HMODULE module) {
    struct Found {
        HMODULE module;
        const uint8_t* blob;
    };
    static std::mutex lock;
    static std::vector<Found> found;
    static unsigned long long generation = 0;
    const unsigned long long now = plat::modsearch::unloadGeneration();
    {
        std::lock_guard guard(lock);
        if (generation != now) {
            found.clear();
            generation = now;
        }
        for (const Found& f : found)
            if (f.module == module) return f.blob;
    }
    const auto* blob = static_cast<const uint8_t*>(plat::moduleSymbol(module, M714E_RESOURCE_SYMBOL));
    std::lock_guard guard(lock);
    // A module let go of during the search may have taken its blob with it: not kept then; nor
    // is a handle without resources, which a module loaded later at that address may have.
    if (blob && generation == now && plat::modsearch::unloadGeneration() == now && found.size() < 256)
        found.push_back({module, blob});
    return blob;
}

std::optional<Directory> directoryOf(HMODULE module) {
    const uint8_t* blob = resourceBlob(module);
    if (!blob) return std::nullopt;
    Header header;
    std::memcpy(&header, blob, sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
        header.blobSize < sizeof(Header) ||
        (header.blobSize - sizeof(Header)) / sizeof(Entry) < header.entryCount)
        return std::nullopt;
    Directory dir;
    dir.blob = blob;
    dir.size = header.blobSize;
    dir.entries = reinterpret_cast<const Entry*>(blob + sizeof(Header));
    dir.count = header.entryCount;
    return dir;
}

const Entry* find(HMODULE module, const Key& type, const Key& name, LANGID explicitLanguage) {
    auto dir = directoryOf(module);
    if (!dir) {
        SetLastError(plat::modulePath(module).empty() ? ERROR_MOD_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    bool typeSeen = false;
    std::vector<const Entry*> candidates;
    const Entry* first = nullptr;
    for (uint32_t i = 0; i < dir->count; ++i) {
        const Entry& e = dir->entries[i];
        if (!matches(*dir, e.typeNameOffset, e.typeId, type)) continue;
        typeSeen = true;
        if (!matches(*dir, e.nameOffset, e.nameId, name)) continue;
        if (!first) first = &e;
        candidates.push_back(&e);
    }
    if (!first) {
        SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    auto exact = [&](LANGID lang) -> const Entry* {
        for (const Entry* e : candidates)
            if (e->language == lang) return e;
        return nullptr;
    };
    // The primary language with its default sublanguage first, then any other sublanguage.
    auto primary = [&](LANGID lang) -> const Entry* {
        if (const Entry* e = exact(MAKELANGID(PRIMARYLANGID(lang), SUBLANG_DEFAULT))) return e;
        for (const Entry* e : candidates)
            if (PRIMARYLANGID(e->language) == PRIMARYLANGID(lang)) return e;
        return nullptr;
    };
    if (explicitLanguage != 0) {
        if (const Entry* e = exact(explicitLanguage)) return e;
        if (const Entry* e = primary(explicitLanguage)) return e;
    }
    const LANGID thread = GetThreadUILanguage();
    if (const Entry* e = exact(thread)) return e;
    if (const Entry* e = primary(thread)) return e;
    if (const Entry* e = exact(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))) return e;
    if (const Entry* e = primary(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))) return e;
    if (const Entry* e = exact(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))) return e;
    return first;
}

const Entry* entryOf(HMODULE module, HRSRC info) {
    auto dir = directoryOf(module);
    const auto* e = reinterpret_cast<const Entry*>(info);
    if (!dir || e < dir->entries || e >= dir->entries + dir->count) return nullptr;
    if ((reinterpret_cast<uintptr_t>(e) - reinterpret_cast<uintptr_t>(dir->entries)) % sizeof(Entry)) return nullptr;
    if (e->dataOffset > dir->size || e->dataSize > dir->size - e->dataOffset) return nullptr;
    return e;
}

const uint8_t* dataOf(HMODULE module, const Entry* e) {
    auto dir = directoryOf(module);
    return dir ? dir->blob + e->dataOffset : nullptr;
}

std::optional<std::u16string_view> findString(HINSTANCE module, UINT id) {
    if (id > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    Key type{true, 6, {}};
    Key block{true, static_cast<uint16_t>((id >> 4) + 1), {}};
    const Entry* e = find(module, type, block, 0);
    if (!e || !(e = entryOf(module, reinterpret_cast<HRSRC>(const_cast<Entry*>(e))))) return std::nullopt;
    const uint8_t* data = dataOf(module, e);
    // A block is 16 strings, each a WORD length and that many UTF-16 units.
    size_t at = 0;
    const size_t units = e->dataSize / 2;
    const auto* words = reinterpret_cast<const char16_t*>(data);
    for (UINT i = 0; i < (id & 15); ++i) {
        if (at >= units) break;
        at += 1 + static_cast<uint16_t>(words[at]);
    }
    if (at >= units || words[at] == 0 || words[at] > units - at - 1) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    return std::u16string_view(words + at + 1, words[at]);
}

}  // namespace plat::res

using namespace plat::res;

extern "C" {

HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
    if (!lpType || !lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const Entry* e = find(hModule, makeKey(lpType), makeKey(lpName), wLanguage);
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(e));
}

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    return FindResourceExW(hModule, lpType, lpName, 0);
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
    const Entry* e = hResInfo ? entryOf(hModule, hResInfo) : nullptr;
    if (!e) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return const_cast<uint8_t*>(dataOf(hModule, e));
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    const Entry* e = hResInfo ? entryOf(hModule, hResInfo) : nullptr;
    if (!e) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return e->dataSize;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto text = findString(hInstance, uID);
    if (cchBufferMax == 0) {
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = text ? text->data() : nullptr;
        return text ? static_cast<int>(text->size()) : 0;
    }
    const size_t n = text ? std::min(text->size(), static_cast<size_t>(cchBufferMax) - 1) : 0;
    if (n) text->copy(lpBuffer, n);
    lpBuffer[n] = 0;
    return static_cast<int>(n);
}

}  // extern "C"
