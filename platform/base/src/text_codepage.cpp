// Code-page conversion: UTF-8 coded directly, every other page through a table built once
// from glibc's iconv, so that a conversion never touches iconv state and runs lock-free.
#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include "text_internal.h"
#include "win/errors.h"
#include "win/plat.h"
#include "win/text.h"

namespace {

struct PageInfo {
    UINT cp;
    const char* iconvName;
    bool dbcs;
};

constexpr PageInfo kPages[] = {
    {437, "IBM437", false}, {1250, "CP1250", false}, {1251, "CP1251", false},
    {1252, "CP1252", false}, {932, "CP932", true},   {936, "CP936", true},
    {949, "CP949", true},    {950, "CP950", true},
};
constexpr size_t kPageCount = std::size(kPages);

struct Table {
    bool dbcs = false;
    bool lead[256] = {};
    char16_t single[256] = {};  // 0: the byte has no character (byte 0 is U+0000 anyway)
    int16_t leadSlot[256] = {};
    std::vector<char16_t> pairs;  // [leadSlot * 256 + trail], 0: no character
    // UTF-16 unit -> bytes (a value above 0xFF is lead << 8 | trail); 0: not representable
    // without a substitute. Only characters that convert back to themselves are here, so
    // round trips never change text.
    std::vector<uint16_t> toBytes;
    char16_t badByteChar = u'?';
};

bool isLead(UINT cp, unsigned b) {
    if (cp == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
}

void resetState(iconv_t cd) { iconv(cd, nullptr, nullptr, nullptr, nullptr); }

// Decodes exactly n bytes into exactly one UTF-16 unit.
bool decodeOne(iconv_t cd, const unsigned char* bytes, size_t n, char16_t& out) {
    resetState(cd);
    char in[2];
    std::memcpy(in, bytes, n);
    char outBuf[8];
    char* ip = in;
    char* op = outBuf;
    size_t il = n, ol = sizeof outBuf;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
    if (sizeof outBuf - ol != 2) return false;
    out = static_cast<char16_t>(static_cast<unsigned char>(outBuf[0]) |
                                (static_cast<unsigned char>(outBuf[1]) << 8));
    return true;
}

// Encodes one UTF-16 unit into one or two bytes; 0 when iconv has no encoding for it.
uint16_t encodeOne(iconv_t cd, char16_t u) {
    resetState(cd);
    char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    char outBuf[8];
    char* ip = in;
    char* op = outBuf;
    size_t il = 2, ol = sizeof outBuf;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
    size_t n = sizeof outBuf - ol;
    if (n == 1) return static_cast<unsigned char>(outBuf[0]);
    if (n == 2)
        return static_cast<uint16_t>((static_cast<unsigned char>(outBuf[0]) << 8) |
                                     static_cast<unsigned char>(outBuf[1]));
    return 0;
}

// Where Windows' tables differ from glibc's for a page: bytes glibc leaves undefined that
// Windows maps, and the character Windows decodes an invalid byte sequence to.
void applyWindowsMappings(UINT cp, Table& t) {
    if (cp == 1250 || cp == 1251 || cp == 1252) {
        for (unsigned b = 1; b < 256; ++b)
            if (!t.single[b]) t.single[b] = static_cast<char16_t>(b);  // C1 controls
    }
    if (cp == 932) {
        t.single[0x80] = 0x0080;
        t.single[0xA0] = 0xF8F0;
        t.single[0xFD] = 0xF8F1;
        t.single[0xFE] = 0xF8F2;
        t.single[0xFF] = 0xF8F3;
        t.badByteChar = 0x30FB;  // katakana middle dot
    }
}

Table* buildTable(const PageInfo& page) {
    iconv_t dec = iconv_open("UTF-16LE", page.iconvName);
    if (dec == reinterpret_cast<iconv_t>(-1)) return nullptr;
    iconv_t enc = iconv_open(page.iconvName, "UTF-16LE");
    if (enc == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(dec);
        return nullptr;
    }
    auto* t = new Table;
    t->dbcs = page.dbcs;
    int slots = 0;
    for (unsigned b = 0; b < 256; ++b) {
        if (page.dbcs && isLead(page.cp, b)) {
            t->lead[b] = true;
            t->leadSlot[b] = static_cast<int16_t>(slots++);
            continue;
        }
        unsigned char byte = static_cast<unsigned char>(b);
        char16_t u;
        if (decodeOne(dec, &byte, 1, u)) t->single[b] = u;
    }
    applyWindowsMappings(page.cp, *t);
    t->pairs.assign(static_cast<size_t>(slots) * 256, 0);
    for (unsigned b = 0; b < 256; ++b) {
        if (!t->lead[b]) continue;
        for (unsigned trail = 1; trail < 256; ++trail) {
            unsigned char bytes[2] = {static_cast<unsigned char>(b), static_cast<unsigned char>(trail)};
            char16_t u;
            if (decodeOne(dec, bytes, 2, u)) t->pairs[static_cast<size_t>(t->leadSlot[b]) * 256 + trail] = u;
        }
    }

    // Reverse map from the forward one; where several byte forms decode to one character,
    // iconv's encoder picks the form Windows writes.
    t->toBytes.assign(65536, 0);
    std::vector<bool> ambiguous(65536, false);
    auto add = [&](char16_t u, uint16_t bytes) {
        if (u == 0 || (u >= 0xD800 && u <= 0xDFFF)) return;
        if (!t->toBytes[u])
            t->toBytes[u] = bytes;
        else if (t->toBytes[u] != bytes)
            ambiguous[u] = true;
    };
    for (unsigned b = 1; b < 256; ++b)
        if (t->single[b]) add(t->single[b], static_cast<uint16_t>(b));
    for (unsigned b = 0; b < 256; ++b) {
        if (!t->lead[b]) continue;
        for (unsigned trail = 1; trail < 256; ++trail)
            if (char16_t u = t->pairs[static_cast<size_t>(t->leadSlot[b]) * 256 + trail])
                add(u, static_cast<uint16_t>((b << 8) | trail));
    }
    for (unsigned u = 1; u < 65536; ++u) {
        if (!ambiguous[u]) continue;
        uint16_t bytes = encodeOne(enc, static_cast<char16_t>(u));
        bool decodesBack = bytes > 0xFF ? (t->lead[bytes >> 8] &&
                                           t->pairs[static_cast<size_t>(t->leadSlot[bytes >> 8]) * 256 +
                                                    (bytes & 0xFF)] == u)
                                        : (bytes != 0 && t->single[bytes] == u);
        if (decodesBack) t->toBytes[u] = bytes;
    }
    iconv_close(enc);
    iconv_close(dec);
    return t;
}

std::once_flag g_built[kPageCount];
std::atomic<const Table*> g_tables[kPageCount];

// The table for a concrete page (not CP_ACP), nullptr for UTF-8 or a page we lack.
const Table* tableFor(UINT cp) {
    for (size_t i = 0; i < kPageCount; ++i) {
        if (kPages[i].cp != cp) continue;
        // Tables live for the process: conversions may run during exit.
        std::call_once(g_built[i], [i] { g_tables[i].store(buildTable(kPages[i]), std::memory_order_release); });
        return g_tables[i].load(std::memory_order_acquire);
    }
    return nullptr;
}

bool pageExists(UINT cp) { return cp == CP_UTF8 || tableFor(cp) != nullptr; }

UINT ansiCodePage() {
    UINT cp = plat::hostAnsiCodePage();
    return pageExists(cp) ? cp : 1252;
}

UINT resolve(UINT cp) {
    if (cp == CP_ACP || cp == CP_THREAD_ACP) return ansiCodePage();
    if (cp == CP_OEMCP) return 437;
    return cp;
}

// Output that counts when there is no buffer and stops at the first unit that does not fit.
template <class T>
struct Output {
    T* buf;
    size_t cap;
    size_t n = 0;
    bool full = false;
    bool put(const T* units, size_t k) {
        if (buf) {
            if (cap - n < k) {
                full = true;
                return false;
            }
            for (size_t i = 0; i < k; ++i) buf[n + i] = units[i];
        }
        n += k;
        return true;
    }
    bool put(T unit) { return put(&unit, 1); }
};

struct Utf8Step {
    size_t len;  // bytes taken: the sequence, or its longest invalid start
    bool ok;
    uint32_t cp;
};

// Well-formed UTF-8 per Unicode (no overlongs, surrogates or values past U+10FFFF); an
// invalid sequence is cut at its maximal subpart, each becoming one replacement character.
Utf8Step utf8Step(const unsigned char* p, size_t n) {
    unsigned char b = p[0];
    if (b < 0x80) return {1, true, b};
    size_t need;
    uint32_t c;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        c = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        c = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return {1, false, 0};
    }
    for (size_t i = 1; i <= need; ++i) {
        if (i >= n || p[i] < lo || p[i] > hi) return {i, false, 0};
        lo = 0x80;
        hi = 0xBF;
        c = (c << 6) | (p[i] & 0x3F);
    }
    return {need + 1, true, c};
}

// 0 on success, else the error code.
DWORD utf8ToWide(DWORD flags, const unsigned char* in, size_t n, Output<char16_t>& out) {
    for (size_t i = 0; i < n;) {
        Utf8Step s = utf8Step(in + i, n - i);
        i += s.len;
        if (!s.ok) {
            if (flags & MB_ERR_INVALID_CHARS) return ERROR_NO_UNICODE_TRANSLATION;
            s.cp = 0xFFFD;
        }
        bool fits;
        if (s.cp >= 0x10000) {
            char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((s.cp - 0x10000) >> 10)),
                                static_cast<char16_t>(0xDC00 + ((s.cp - 0x10000) & 0x3FF))};
            fits = out.put(pair, 2);
        } else {
            fits = out.put(static_cast<char16_t>(s.cp));
        }
        if (!fits) return ERROR_INSUFFICIENT_BUFFER;
    }
    return 0;
}

DWORD tableToWide(const Table& t, DWORD flags, const unsigned char* in, size_t n, Output<char16_t>& out) {
    for (size_t i = 0; i < n;) {
        unsigned char b = in[i];
        size_t used = 1;
        char16_t u;
        bool ok;
        if (t.lead[b]) {
            if (i + 1 < n && in[i + 1] != 0) {
                unsigned char trail = in[i + 1];
                u = t.pairs[static_cast<size_t>(t.leadSlot[b]) * 256 + trail];
                ok = u != 0;
                // An ASCII byte after a stray lead byte keeps its own meaning, so a broken
                // character never swallows a delimiter.
                if (ok || trail >= 0x40) used = 2;
            } else {
                u = 0;
                ok = false;
            }
        } else {
            u = t.single[b];
            ok = u != 0 || b == 0;
        }
        if (!ok) {
            if (flags & MB_ERR_INVALID_CHARS) return ERROR_NO_UNICODE_TRANSLATION;
            u = t.badByteChar;
        }
        if (!out.put(u)) return ERROR_INSUFFICIENT_BUFFER;
        i += used;
    }
    return 0;
}

DWORD wideToUtf8(DWORD flags, const char16_t* in, size_t n, Output<char>& out) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (flags & WC_ERR_INVALID_CHARS) return ERROR_NO_UNICODE_TRANSLATION;
            c = 0xFFFD;
        }
        char b[4];
        size_t k;
        if (c < 0x80) {
            b[0] = static_cast<char>(c);
            k = 1;
        } else if (c < 0x800) {
            b[0] = static_cast<char>(0xC0 | (c >> 6));
            b[1] = static_cast<char>(0x80 | (c & 0x3F));
            k = 2;
        } else if (c < 0x10000) {
            b[0] = static_cast<char>(0xE0 | (c >> 12));
            b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            b[2] = static_cast<char>(0x80 | (c & 0x3F));
            k = 3;
        } else {
            b[0] = static_cast<char>(0xF0 | (c >> 18));
            b[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            b[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            b[3] = static_cast<char>(0x80 | (c & 0x3F));
            k = 4;
        }
        if (!out.put(b, k)) return ERROR_INSUFFICIENT_BUFFER;
    }
    return 0;
}

DWORD wideToTable(const Table& t, const char16_t* in, size_t n, const char* defaultChar, Output<char>& out,
                  bool& usedDefault) {
    char def[2] = {'?', 0};
    size_t defLen = 1;
    if (defaultChar) {
        def[0] = defaultChar[0];
        if (t.dbcs && t.lead[static_cast<unsigned char>(def[0])]) {
            // A lead byte alone would corrupt the text after it.
            if (defaultChar[1]) {
                def[1] = defaultChar[1];
                defLen = 2;
            } else {
                def[0] = '?';
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        char16_t u = in[i];
        uint16_t v = t.toBytes[u];
        bool fits;
        if (!v && u) {
            usedDefault = true;
            fits = out.put(def, defLen);
        } else if (v > 0xFF) {
            char pair[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
            fits = out.put(pair, 2);
        } else {
            fits = out.put(static_cast<char>(v));
        }
        if (!fits) return ERROR_INSUFFICIENT_BUFFER;
    }
    return 0;
}

int finish(DWORD err, size_t n) {
    if (err) {
        SetLastError(err);
        return 0;
    }
    if (n > INT_MAX) {
        SetLastError(ERROR_ARITHMETIC_OVERFLOW);
        return 0;
    }
    return static_cast<int>(n);
}

}  // namespace

extern "C" int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR mbStr, int cbMultiByte,
                                          LPWSTR wideStr, int cchWideChar) {
    if (!mbStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !wideStr) ||
        static_cast<const void*>(mbStr) == static_cast<const void*>(wideStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = resolve(codePage);
    const Table* table = cp == CP_UTF8 ? nullptr : tableFor(cp);
    if (cp != CP_UTF8 && !table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD allowed = cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS);
    if (flags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t n = cbMultiByte == -1 ? std::strlen(mbStr) + 1 : static_cast<size_t>(cbMultiByte);
    Output<char16_t> out{cchWideChar ? wideStr : nullptr, static_cast<size_t>(cchWideChar)};
    auto* in = reinterpret_cast<const unsigned char*>(mbStr);
    DWORD err = table ? tableToWide(*table, flags, in, n, out) : utf8ToWide(flags, in, n, out);
    return finish(err, out.n);
}

extern "C" int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideStr, int cchWideChar,
                                          LPSTR mbStr, int cbMultiByte, LPCSTR defaultChar,
                                          LPBOOL usedDefaultChar) {
    if (!wideStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !mbStr) ||
        static_cast<const void*>(mbStr) == static_cast<const void*>(wideStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = resolve(codePage);
    const Table* table = cp == CP_UTF8 ? nullptr : tableFor(cp);
    if (cp != CP_UTF8 && !table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cp == CP_UTF8 && (defaultChar || usedDefaultChar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD allowed = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : (WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS);
    if (flags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t n = cchWideChar == -1 ? plat::wlen(wideStr) + 1 : static_cast<size_t>(cchWideChar);
    Output<char> out{cbMultiByte ? mbStr : nullptr, static_cast<size_t>(cbMultiByte)};
    bool usedDefault = false;
    DWORD err = table ? wideToTable(*table, wideStr, n, defaultChar, out, usedDefault)
                      : wideToUtf8(flags, wideStr, n, out);
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
    return finish(err, out.n);
}

extern "C" UINT WINAPI GetACP(void) { return ansiCodePage(); }
extern "C" UINT WINAPI GetOEMCP(void) { return 437; }

extern "C" BOOL WINAPI IsValidCodePage(UINT codePage) {
    // The aliases CP_ACP and friends are not code pages of their own.
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) return FALSE;
    return pageExists(codePage) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    UINT cp = resolve(codePage);
    if (cp == CP_UTF8) return FALSE;
    const Table* t = tableFor(cp);
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return t->lead[testChar] ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsDBCSLeadByte(BYTE testChar) { return IsDBCSLeadByteEx(CP_ACP, testChar); }

extern "C" LPSTR WINAPI CharNextA(LPCSTR s) {
    if (!s || !*s) return const_cast<LPSTR>(s);
    if (plat::text::acpLeadByte(static_cast<unsigned char>(*s)) && s[1]) return const_cast<LPSTR>(s + 2);
    return const_cast<LPSTR>(s + 1);
}

extern "C" LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start) return const_cast<LPSTR>(start);
    // Lead and trail bytes overlap in value, so only a walk from the start finds boundaries.
    LPCSTR p = start;
    for (;;) {
        LPCSTR next = CharNextA(p);
        if (next >= current || next == p) return const_cast<LPSTR>(p);
        p = next;
    }
}

namespace plat::text {

bool acpLeadByte(unsigned char b) { return IsDBCSLeadByteEx(CP_ACP, b) != FALSE; }

std::u16string acpToWide(std::string_view s) {
    std::u16string out;
    if (s.empty() || s.size() > INT_MAX) return out;
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string wideToAcp(std::u16string_view s) {
    std::string out;
    if (s.empty() || s.size() > INT_MAX) return out;
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace plat::text
