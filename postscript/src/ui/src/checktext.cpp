// Field checks count bytes as the device does: a double-byte character is two, and a cut never
// leaves half of one.
#include "ps_checktext.h"

#include <cstring>
#include <initializer_list>

#include "ps_memory.h"
#include "ps_units.h"

namespace {

constexpr DWORD kNoClass = 0x8000;
constexpr DWORD kDigit = 0x0001, kOtherAscii = 0x0002, kKatakana = 0x0004, kDoubleByte = 0x0008;
constexpr DWORD kLengthOnly = 0x10000, kCut = 0x20000, kNoBlankOnly = 0x40000, kNoEmpty = 0x80000;
constexpr DWORD kDecimalDigits = 0x100001;
constexpr DWORD kBlankOnly = 0x10000;

struct Range {
    unsigned char from, to;
};

// The upper halves of the four single-byte tables, as inclusive ranges of their one class.
constexpr Range kUpper80[] = {{0x82, 0x83}, {0x8A, 0x8B}, {0x92, 0x97}, {0x9A, 0x9C}, {0x9F, 0xA1}, {0xAA, 0xAB},
                              {0xAD, 0xAD}, {0xB5, 0xB5}, {0xB7, 0xB7}, {0xBA, 0xBB}, {0xBF, 0xF6}, {0xF8, 0xFF}};
constexpr Range kUpper20[] = {{0x82, 0x83}, {0x8B, 0x8F}, {0x92, 0x97}, {0x9A, 0x9F}, {0xA3, 0xA3}, {0xA5, 0xA5},
                              {0xAA, 0xAB}, {0xAD, 0xAD}, {0xAF, 0xAF}, {0xB3, 0xB3}, {0xB5, 0xB5}, {0xB7, 0xB7},
                              {0xB9, 0xBC}, {0xBE, 0xF6}, {0xF8, 0xFE}};
constexpr Range kUpper100[] = {{0x81, 0x83}, {0x8B, 0x8B}, {0x8D, 0x8D}, {0x92, 0x97}, {0x9B, 0x9B}, {0x9D, 0x9D},
                               {0xA1, 0xA3}, {0xA5, 0xA5}, {0xA8, 0xA8}, {0xAB, 0xAB}, {0xAD, 0xAD}, {0xB2, 0xB5},
                               {0xB7, 0xB8}, {0xBB, 0xFF}};
constexpr Range kUpper10[] = {{0x82, 0x83}, {0x8A, 0x8B}, {0x8E, 0x8E}, {0x92, 0x97}, {0x9A, 0x9C}, {0x9E, 0x9F},
                              {0xA1, 0xA1}, {0xAA, 0xAB}, {0xAD, 0xAD}, {0xB5, 0xB5}, {0xB7, 0xB7}, {0xBA, 0xBB},
                              {0xBF, 0xCF}, {0xD1, 0xFF}};

template <size_t N>
DWORD inRanges(const Range (&ranges)[N], unsigned char b, DWORD cls) {
    for (const Range& r : ranges)
        if (b >= r.from && b <= r.to) return cls;
    return kNoClass;
}

// The table the flags select: the first of these bits, Shift-JIS when none.
DWORD tableOf(DWORD flags) {
    for (DWORD bit : {0x10u, 0x20u, 0x40u, 0x80u, 0x100u, 0x200u})
        if (flags & bit) return bit;
    return 0;
}

DWORD classOf(DWORD table, unsigned char b) {
    if (b < 0x20 || b == 0x7F) return kNoClass;
    if (b < 0x80) return b >= '0' && b <= '9' ? kDigit : kOtherAscii;
    switch (table) {
    case 0:
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) return kDoubleByte;
        return b >= 0xA1 && b <= 0xDF ? kKatakana : kNoClass;
    case 0x80:
        return inRanges(kUpper80, b, 0x80);
    case 0x20:
        return inRanges(kUpper20, b, 0x20);
    case 0x100:
        return inRanges(kUpper100, b, 0x100);
    case 0x10:
        return inRanges(kUpper10, b, 0x10);
    default:
        return kNoClass;
    }
}

}  // namespace

DWORD ClassifyText(const char* text, DWORD flags) {
    if (!text || !*text) return 0;
    const DWORD table = tableOf(flags);
    DWORD classes = 0;
    bool blank = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const DWORD cls = classOf(table, *p);
        if (cls & kDoubleByte) {
            const unsigned char second = p[1];
            if (!second) {
                classes |= kNoClass;
                break;
            }
            const bool whole = (second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC);
            classes |= whole ? kDoubleByte : kNoClass;
            if (!(*p == 0x81 && second == 0x40)) blank = false;
            ++p;
            continue;
        }
        classes |= flags == kDecimalDigits && *p == '.' ? kDigit : cls;
        if (*p != ' ') blank = false;
    }
    return classes | (blank ? kBlankOnly : 0);
}

BOOL CheckTextBytes(char* text, DWORD flags, int minimum, int maximum, int* code) {
    int ignored = 0;
    int& result = code ? *code : ignored;
    result = kTextValid;
    if (!text) return FALSE;
    int length = int(std::strlen(text));
    if (length == 0 && (flags & kNoEmpty)) {
        result = kTextEmpty;
        return FALSE;
    }
    if (flags & kLengthOnly) {
        if (length <= maximum) return TRUE;
        result = kTextTooLong;
        return FALSE;
    }
    if ((flags & kCut) && maximum >= 0 && length > maximum) {
        CutDbcsText(DWORD(maximum), (flags & kDoubleByte) ? 1 : 0, text);
        length = int(std::strlen(text));
    }
    if (maximum > 0 && length > maximum) {
        result = kTextTooLong;
        return FALSE;
    }
    if (flags & 0xFFFF) {
        const DWORD classes = ClassifyText(text, flags);
        if ((classes & 0xFFFF & ~flags) || ((flags & kNoBlankOnly) && (classes & kBlankOnly))) {
            result = kTextBadChars;
            return FALSE;
        }
    }
    if (minimum > 0 && length > 0 && length < minimum) {
        result = kTextTooShort;
        return FALSE;
    }
    return TRUE;
}

BOOL CheckText(const WCHAR* text, DWORD flags, int minimum, int maximum, int* code, char* bytes) {
    if (!text) return FALSE;
    UINT codePage = CP_ACP;
    if (flags & (kKatakana | kDoubleByte)) {
        if (!IsValidCodePage(932)) return FALSE;
        codePage = 932;
    }
    const int size = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return FALSE;
    const DWORD room = DWORD(size > maximum + 1 ? size : maximum + 1);
    void* buffer = nullptr;
    if (!MemAllocZero(&buffer, room)) return FALSE;
    char* converted = static_cast<char*>(buffer);
    BOOL ok = FALSE;
    if (WideCharToMultiByte(codePage, 0, text, -1, converted, size, nullptr, nullptr) > 0) {
        int local = kTextValid;
        ok = CheckTextBytes(converted, flags, minimum, maximum, &local);
        if (code) *code = local;
        if (bytes) {
            // The caller's buffer holds the maximum and its terminator, never more.
            size_t n = std::strlen(converted);
            if (maximum > 0 && n > size_t(maximum)) n = size_t(maximum);
            std::memcpy(bytes, converted, n);
            bytes[n] = 0;
        }
    }
    MemFree(buffer);
    return ok;
}
