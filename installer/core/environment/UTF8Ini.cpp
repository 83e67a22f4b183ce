#include "UTF8Ini.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "Utf8Buffers.h"

namespace {

// A text's UTF-8 bytes with their zero, or nothing for a null text or one that does not convert.
struct Utf8 {
    explicit Utf8(const WCHAR* text) : bytes(ZantoUtilities::UTF8_Encode(text)) {}
    bool missing() const { return bytes.empty(); }
    const char* get() const { return missing() ? nullptr : reinterpret_cast<const char*>(bytes.data()); }
    ByteBuffer bytes;
};

std::vector<char> ansiPath(const WCHAR* file) { return CXString(file).GetAsMultiByte(); }

// The wide units of length UTF-8 bytes, without their terminator; nothing when they do not convert.
std::vector<WCHAR> decode(const char* text, size_t length) {
    const ByteBuffer wide = ZantoUtilities::UTF8_Decode(text, DWORD(length));
    std::vector<WCHAR> units;
    for (size_t i = 0; i + 1 < wide.size(); i += 2)
        units.push_back(static_cast<WCHAR>(wide[i] | (wide[i + 1] << 8)));
    while (!units.empty() && units.back() == 0) units.pop_back();
    return units;
}

// The length of text without a trailing sequence that a cut left incomplete.
size_t wholeCharacters(const char* text, size_t length) {
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && length - start < 3) --start;
    if (start == 0) return length;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length - (start - 1) < need ? start - 1 : length;
}

// Reads a null-separated narrow list into a buffer of 8 bytes a character, as many as any text
// of size characters can take, and copies its items, each decoded, into the caller's buffer
// while whole items and the final null fit; an item that does not convert is left out. A list the narrow buffer cut ends in a piece of an
// item, which is left out.
template <class Read>
DWORD readList(Read read, WCHAR* buffer, DWORD size) {
    std::vector<char> narrow(size_t(size) * 8, 0);
    const DWORD filled = read(narrow.data(), DWORD(narrow.size()));
    if (filled == 0) return 0;
    std::vector<std::vector<WCHAR>> items;
    for (size_t at = 0; at < filled && narrow[at] != 0;) {
        const size_t length = std::strlen(narrow.data() + at);
        items.push_back(decode(narrow.data() + at, length));
        at += length + 1;
    }
    if (filled + 2 >= narrow.size() && !items.empty()) items.pop_back();
    DWORD copied = 0;
    for (const std::vector<WCHAR>& item : items) {
        if (item.empty()) continue;
        if (copied + item.size() + 2 > size) break;
        std::memcpy(buffer + copied, item.data(), item.size() * sizeof(WCHAR));
        copied += DWORD(item.size());
        buffer[copied++] = 0;
    }
    return copied;
}

}  // namespace

UTF8Ini::UTF8Ini() = default;
UTF8Ini::UTF8Ini(const UTF8Ini&) = default;
UTF8Ini& UTF8Ini::operator=(const UTF8Ini&) = default;
UTF8Ini::~UTF8Ini() = default;

UINT UTF8Ini::GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, int defaultValue, const WCHAR* file) {
    if (!section || !key || !file) return UINT(defaultValue);
    const Utf8 s(section), k(key);
    if (s.missing() || k.missing()) return UINT(defaultValue);
    return ::GetPrivateProfileIntA(s.get(), k.get(), defaultValue, ansiPath(file).data());
}

DWORD UTF8Ini::GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue,
                                        WCHAR* buffer, DWORD size, const WCHAR* file) {
    if (!section || !key || !buffer || size == 0 || !file) return 0;
    std::memset(buffer, 0, size * sizeof(WCHAR));
    const Utf8 s(section), k(key), d(defaultValue ? defaultValue : WTEXT(""));
    if (s.missing() || k.missing()) return 0;
    std::vector<char> narrow(size_t(size) * 8, 0);
    const DWORD read = ::GetPrivateProfileStringA(s.get(), k.get(), d.missing() ? "" : d.get(), narrow.data(),
                                                  DWORD(narrow.size()), ansiPath(file).data());
    if (int(read) <= 0) return 0;
    // A value cut to the narrow buffer may end inside a character, which would not decode.
    const size_t length = read + 1 >= narrow.size() ? wholeCharacters(narrow.data(), read) : read;
    const std::vector<WCHAR> value = decode(narrow.data(), length);
    const DWORD copied = DWORD(std::min<size_t>(value.size(), size - 1));
    if (copied > 0) std::memcpy(buffer, value.data(), copied * sizeof(WCHAR));
    buffer[copied] = 0;
    return copied;
}

DWORD UTF8Ini::GetPrivateProfileSectionW(const WCHAR* section, WCHAR* buffer, DWORD size, const WCHAR* file) {
    if (!section || !buffer || size == 0 || !file) return 0;
    std::memset(buffer, 0, size * sizeof(WCHAR));
    const Utf8 s(section);
    if (s.missing()) return 0;
    const std::vector<char> path = ansiPath(file);
    return readList(
        [&](char* narrow, DWORD bytes) { return ::GetPrivateProfileSectionA(s.get(), narrow, bytes, path.data()); },
        buffer, size);
}

DWORD UTF8Ini::GetPrivateProfileSectionNamesW(WCHAR* buffer, DWORD size, const WCHAR* file) {
    if (!buffer || size == 0 || !file) return 0;
    std::memset(buffer, 0, size * sizeof(WCHAR));
    const std::vector<char> path = ansiPath(file);
    return readList([&](char* narrow, DWORD bytes) { return ::GetPrivateProfileSectionNamesA(narrow, bytes, path.data()); },
                    buffer, size);
}

bool UTF8Ini::GetPrivateProfileStructW(const WCHAR* section, const WCHAR* key, void* data, UINT size,
                                       const WCHAR* file) {
    if (!section || !key || !data || size == 0 || !file) return false;
    std::memset(data, 0, size);
    const Utf8 s(section), k(key);
    if (s.missing() || k.missing()) return false;
    return ::GetPrivateProfileStructA(s.get(), k.get(), data, size, ansiPath(file).data()) != FALSE;
}

bool UTF8Ini::WritePrivateProfileStructW(const WCHAR* section, const WCHAR* key, void* data, UINT size,
                                         const WCHAR* file) {
    if (!section || !key || !data || size == 0 || !file) return false;
    const Utf8 s(section), k(key);
    if (s.missing() || k.missing()) return false;
    return ::WritePrivateProfileStructA(s.get(), k.get(), data, size, ansiPath(file).data()) != FALSE;
}

bool UTF8Ini::WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value,
                                         const WCHAR* file) {
    if (!section || !file) return false;
    const Utf8 s(section), k(key), v(value);
    if (s.missing() || (key && k.missing()) || (value && v.missing())) return false;
    return ::WritePrivateProfileStringA(s.get(), k.get(), v.get(), ansiPath(file).data()) != FALSE;
}

bool UTF8Ini::WritePrivateProfileSectionW(const WCHAR* section, const WCHAR* entries, const WCHAR* file) {
    if (!section || !file) return false;
    const Utf8 s(section);
    if (s.missing()) return false;
    std::string list;
    if (entries) {
        for (const WCHAR* entry = entries; *entry; entry += CXString(entry).GetLength() + 1) {
            const Utf8 e(entry);
            if (e.missing()) return false;
            list.append(e.get(), e.bytes.size());
        }
        list += '\0';
    }
    return ::WritePrivateProfileSectionA(s.get(), entries ? list.data() : nullptr, ansiPath(file).data()) != FALSE;
}

bool UTF8Ini::WritePrivateProfileInt(const WCHAR* section, const WCHAR* key, int value, const WCHAR* file) {
    CXString text;
    text.Format(WTEXT("%d"), value);
    return WritePrivateProfileStringW(section, key, text, file);
}
