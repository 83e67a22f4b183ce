// Case mapping and string comparison: the runtime's ordinal case-insensitive compares and
// the word-sort order lstrcmp gives.
#include <cerrno>
#include <string>

#include "mbstring.h"
#include "text_internal.h"
#include "win/plat.h"
#include "win/text.h"

namespace plat::text {

// Simple (one-to-one) Unicode case mappings for the scripts the suite's texts use. Pairs in
// Latin Extended-A and Cyrillic alternate upper/lower, with the odd/even phase noted per run.
char16_t upper(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    if (c < 0x100) {
        if (c == 0xB5) return 0x39C;  // micro sign -> capital mu
        if (c == 0xFF) return 0x178;
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
        return c;
    }
    if (c < 0x180) {
        if (c == 0x131) return u'I';
        if (c == 0x17F) return u'S';
        if ((c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return (c & 1) ? static_cast<char16_t>(c - 1) : c;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : static_cast<char16_t>(c - 1);
        return c;
    }
    if (c >= 0x370 && c < 0x400) {
        if (c == 0x3AC) return 0x386;
        if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 0x25);
        if (c == 0x3C2) return 0x3A3;  // final sigma
        if (c >= 0x3B1 && c <= 0x3CB) return static_cast<char16_t>(c - 0x20);
        if (c == 0x3CC) return 0x38C;
        if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 0x3F);
        return c;
    }
    if (c >= 0x400 && c < 0x530) {
        if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
        if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
        if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
            return (c & 1) ? static_cast<char16_t>(c - 1) : c;
        if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c : static_cast<char16_t>(c - 1);
        if (c == 0x4CF) return 0x4C0;
        return c;
    }
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
    return c;
}

char16_t lower(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    if (c < 0x100) {
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
        return c;
    }
    if (c < 0x180) {
        if (c == 0x130) return u'i';
        if (c == 0x178) return 0xFF;
        if ((c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return (c & 1) ? c : static_cast<char16_t>(c + 1);
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        return c;
    }
    if (c >= 0x370 && c < 0x400) {
        if (c == 0x386) return 0x3AC;
        if (c >= 0x388 && c <= 0x38A) return static_cast<char16_t>(c + 0x25);
        if (c == 0x38C) return 0x3CC;
        if (c == 0x38E || c == 0x38F) return static_cast<char16_t>(c + 0x3F);
        if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return static_cast<char16_t>(c + 0x20);
        return c;
    }
    if (c >= 0x400 && c < 0x530) {
        if (c <= 0x40F) return static_cast<char16_t>(c + 0x50);
        if (c <= 0x42F) return static_cast<char16_t>(c + 0x20);
        if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
            return (c & 1) ? c : static_cast<char16_t>(c + 1);
        if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        if (c == 0x4C0) return 0x4CF;
        return c;
    }
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
    return c;
}

}  // namespace plat::text

using plat::text::fold;

char16_t towupper(char16_t c) { return plat::text::upper(c); }
char16_t towlower(char16_t c) { return plat::text::lower(c); }

extern "C" WCHAR* __cdecl _wcsupr(WCHAR* s) {
    if (s)
        for (WCHAR* p = s; *p; ++p) *p = plat::text::upper(*p);
    return s;
}

extern "C" WCHAR* __cdecl _wcslwr(WCHAR* s) {
    if (s)
        for (WCHAR* p = s; *p; ++p) *p = plat::text::lower(*p);
    return s;
}

static bool carriesOneChar(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

extern "C" LPWSTR WINAPI CharUpperW(LPWSTR s) {
    if (carriesOneChar(s))
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(plat::text::upper(
            static_cast<WCHAR>(reinterpret_cast<uintptr_t>(s)))));
    return _wcsupr(s);
}

extern "C" LPWSTR WINAPI CharLowerW(LPWSTR s) {
    if (carriesOneChar(s))
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(plat::text::lower(
            static_cast<WCHAR>(reinterpret_cast<uintptr_t>(s)))));
    return _wcslwr(s);
}

extern "C" int __cdecl _wcsicmp(const WCHAR* a, const WCHAR* b) {
    return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

extern "C" int __cdecl _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    if (!a || !b) {
        errno = EINVAL;
        return 0x7fffffff;  // the runtime's _NLSCMPERROR
    }
    for (size_t i = 0; i < count; ++i) {
        int ca = fold(a[i]), cb = fold(b[i]);
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

static int asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }

extern "C" int __cdecl _stricmp(const char* a, const char* b) {
    return _strnicmp(a, b, static_cast<size_t>(-1));
}

extern "C" int __cdecl _strnicmp(const char* a, const char* b, size_t count) {
    if (!a || !b) {
        errno = EINVAL;
        return 0x7fffffff;
    }
    for (size_t i = 0; i < count; ++i) {
        int ca = asciiLower(static_cast<unsigned char>(a[i]));
        int cb = asciiLower(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

// --- Word sort ---
// Three levels, as the locale's sort has them: the letters (accents and case removed), then
// the accents, then case (lower before upper). Hyphens, apostrophes and control characters
// count only when everything else ties, so "coop" and "co-op" sort together.
namespace {

// Base letters for U+00C0..U+00FF and U+0100..U+017F; '.' where a letter has none here.
constexpr char kLatin1Base[] = "aaaaaa.ceeeeiiiidnooooo.ouuuuy..aaaaaa.ceeeeiiiidnooooo.ouuuuy.y";
constexpr char kLatinABase[] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii..jjkk.llllllllll"
    "nnnnnn...oooooo..rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(sizeof(kLatin1Base) == 64 + 1 && sizeof(kLatinABase) == 128 + 1);

struct Weight {
    uint32_t primary = 0;  // 0: ignorable until the last level
    uint16_t accent = 0;
    uint8_t caseBit = 0;
};

Weight weigh(char16_t c) {
    Weight w;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'-' || c == u'\'' || c == 0x2019) return w;
    char16_t f = fold(c);
    w.caseBit = f != c ? 1 : 0;
    char base = 0;
    if (f >= u'a' && f <= u'z')
        base = static_cast<char>(f);
    else if (f >= 0xC0 && f <= 0xFF)
        base = kLatin1Base[f - 0xC0];
    else if (f >= 0x100 && f <= 0x17F)
        base = kLatinABase[f - 0x100];
    if (base == '.') base = 0;
    if (base) {
        w.primary = (3u << 16) | static_cast<unsigned char>(base);
        w.accent = f == static_cast<unsigned char>(base) ? 0 : f;
    } else if (c >= u'0' && c <= u'9') {
        w.primary = (2u << 16) | c;
    } else if (c < 0x80 || (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7) {
        w.primary = (1u << 16) | c;  // symbols sort before digits and letters
    } else {
        w.primary = (4u << 16) | f;
    }
    return w;
}

int sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares one level over the non-ignorable characters of both strings.
template <class Get>
int compareLevel(std::u16string_view a, std::u16string_view b, Get get) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && weigh(a[i]).primary == 0) ++i;
        while (j < b.size() && weigh(b[j]).primary == 0) ++j;
        if (i == a.size() || j == b.size()) return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        long long d = static_cast<long long>(get(weigh(a[i]))) - static_cast<long long>(get(weigh(b[j])));
        if (d) return sign(d);
        ++i;
        ++j;
    }
}

int collate(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    if (int r = compareLevel(a, b, [](const Weight& w) { return w.primary; })) return r;
    if (int r = compareLevel(a, b, [](const Weight& w) { return w.accent; })) return r;
    if (!ignoreCase)
        if (int r = compareLevel(a, b, [](const Weight& w) { return w.caseBit; })) return r;
    // Only ignorables (or, ignoring case, nothing) differ: fall back to code units.
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t k = 0; k < n; ++k) {
        int ca = ignoreCase ? fold(a[k]) : a[k];
        int cb = ignoreCase ? fold(b[k]) : b[k];
        if (ca != cb) return sign(ca - cb);
    }
    return sign(static_cast<long long>(a.size()) - static_cast<long long>(b.size()));
}

int compareNullable(const void* a, const void* b) {
    if (!a) return b ? -1 : 0;
    return 1;  // only called when one is null
}

}  // namespace

extern "C" int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) return compareNullable(a, b);
    return collate(a, b, false);
}

extern "C" int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) return compareNullable(a, b);
    return collate(a, b, true);
}

extern "C" int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
    if (!a || !b) return compareNullable(a, b);
    return collate(plat::text::acpToWide(a), plat::text::acpToWide(b), false);
}

extern "C" int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
    if (!a || !b) return compareNullable(a, b);
    return collate(plat::text::acpToWide(a), plat::text::acpToWide(b), true);
}

namespace {

// The next character of a multi-byte string in the code page, as its code (a lead byte and its
// trail byte together), lower-cased where the code page has the lower-case letter. A lead byte
// at the end stands alone. Moves `at` past it.
unsigned mbLowerAt(UINT codePage, const unsigned char*& at) {
    char bytes[2] = {char(at[0]), 0};
    int length = 1;
    if (at[1] && IsDBCSLeadByteEx(codePage, at[0])) bytes[1] = char(at[1]), length = 2;
    at += length;
    const unsigned code = length == 2 ? (unsigned(BYTE(bytes[0])) << 8) | BYTE(bytes[1]) : BYTE(bytes[0]);
    if (length == 1 && code < 0x80) return code >= 'A' && code <= 'Z' ? code + 0x20 : code;
    WCHAR wide[2] = {};
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, wide, 2) != 1) return code;
    WCHAR lower = plat::text::lower(wide[0]);
    if (lower == wide[0]) return code;
    char back[4] = {};
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(codePage, 0, &lower, 1, back, sizeof back, nullptr, &lost);
    if (lost || n < 1 || n > 2) return code;
    return n == 2 ? (unsigned(BYTE(back[0])) << 8) | BYTE(back[1]) : BYTE(back[0]);
}

}  // namespace

extern "C" int __cdecl _mbsicmp(const unsigned char* a, const unsigned char* b) {
    if (!a || !b) {
        errno = EINVAL;
        return 0x7fffffff;
    }
    const UINT codePage = plat::hostAnsiCodePage();
    while (*a || *b) {
        if (!*a) return -1;
        if (!*b) return 1;
        const unsigned ca = mbLowerAt(codePage, a), cb = mbLowerAt(codePage, b);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}
