// Numbers as the property pages show and read them, and texts from the resource module.
#include "ui_units.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "drvhelpers.h"
#include "module_paths.h"
#include "wingdi.h"
#include "winuser.h"
#include "text_format_args.h"
#include "ui_text.h"
#include "wtext.h"

namespace {

enum ValueType { kSigned16 = 2, kUnsigned16 = 3 };

// check-driver-numbers: table begin (the settings each unit rule covers)
// Lengths kept in tenths of the shown unit.
bool isTenths(int id) { return id == 268 || id == 269 || id == 311 || id == 324 || id == 1856; }
constexpr int kWideTenths = 1856;  // the one of them held in 32 bits
// Power-of-two sizes: three settings a field, the low, second and third byte of its word.
constexpr int kPowerFirst = 392, kPowerLast = 403;
bool isMarginOffset(int id) { return id == 268 || id == 269 || id == 324; }
// Lengths shown with two decimals in inches and one in millimetres.
bool isFineLength(int id) {
    return id == 460 || id == 461 || (id >= 1825 && id <= 1828) || id == 1863 || id == 1864 ||
           (id >= 5889 && id <= 5928);
}
// check-driver-numbers: table end

LONG powerBase(int id) {
    static constexpr LONG kBases[] = {1, 256, 65536};
    return kBases[(id - kPowerFirst) % 3];
}

// The string as the property pages load it: at most capacity characters.
bool loadString(UINT id, WCHAR* out, int capacity) {
    HMODULE module = ResModule_Get();
    out[0] = 0;
    return module && LoadStringW(module, id, out, capacity) > 0;
}

WCHAR* newText(size_t characters) { return static_cast<WCHAR*>(GlobalAlloc(GPTR, characters * sizeof(WCHAR))); }

// The first character of a string as the ANSI code page has it, or 0.
char firstAnsiCharacter(UINT id) {
    WCHAR text[7];
    if (!loadString(id, text, 7)) return 0;
    char* ansi = nullptr;
    int length = 0;
    if (!Str_ToAnsi(text, &ansi, &length)) return 0;
    const char c = length > 0 ? ansi[0] : 0;
    GlobalFree(ansi);
    return c;
}

constexpr UINT kStrMinusSign = 9239, kStrPlusSign = 9240, kStrDecimalSeparator = 9241;

}  // namespace

int Unit_ScaleValue(int direction, int id, int type, const void* value, LONG* result) {
    if (!value || !result) return 0;
    const bool wide = id == kWideTenths || (id >= kPowerFirst && id <= kPowerLast);
    LONG in;
    if (wide) {
        std::memcpy(&in, value, sizeof in);
    } else {
        SHORT narrow;
        std::memcpy(&narrow, value, sizeof narrow);
        in = narrow;
    }
    if (isTenths(id)) {
        if (direction != 1) {
            *result = in / 10;
            return 1;
        }
        int64_t stored = int64_t(in) * 10;
        if (id == kWideTenths) {
            if (type == kUnsigned16) stored = stored < 0 ? 0 : stored > 65535 ? 65535 : stored;
            if (type == kSigned16) stored = stored < -32768 ? -32768 : stored > 32767 ? 32767 : stored;
        }
        // A shown value too large for the stored field has no stored form.
        if (stored < INT32_MIN || stored > INT32_MAX) {
            *result = in;
            return 0;
        }
        *result = LONG(stored);
        return 1;
    }
    if (id >= kPowerFirst && id <= kPowerLast) {
        const int64_t base = powerBase(id);
        if (direction == 1) {
            if (in < -3) {
                *result = LONG(base / 2);
                return 1;
            }
            // Steps past what the field's 32-bit word holds have no stored form.
            if (in > 30 || (base << (in + 3)) > INT32_MAX) {
                *result = in;
                return 0;
            }
            *result = LONG(base << (in + 3));
            return 1;
        }
        if (in < base) {
            *result = -4;
        } else if (in == base) {
            *result = -3;
        } else {
            int step = -2;
            while ((base << (step + 3)) < in) ++step;
            *result = step;
        }
        return 1;
    }
    *result = in;
    return 0;
}

LONG Unit_ClampMarginOffset(LONG value, int id) {
    LONG inches = Units_MmTenthsToInchHundredths(value);
    if (isMarginOffset(id)) inches = inches < -19 ? -19 : inches > 19 ? 19 : inches;
    return inches;
}

LONG Unit_ToMmTenths(LONG value) { return Units_InchHundredthsToMmTenths(value); }

int Unit_GetDecimals(int id, int unit, int* result) {
    if (!result) return 0;
    if (isFineLength(id)) {
        *result = unit == 1 ? 2 : 1;
        return 1;
    }
    if (isMarginOffset(id)) {
        *result = unit == 1 ? 1 : 0;
        return 1;
    }
    return 0;
}

int Dpi_Scale(HDC dc, int length, int axis) {
    return MulDiv(length, GetDeviceCaps(dc, axis == LOGPIXELSX ? LOGPIXELSX : LOGPIXELSY), 96);
}

int Num_FormatFixed(WCHAR** text, int decimals, int isSigned, DWORD flags, LONG value) {
    if (!text) return 0;
    *text = nullptr;
    // Ten decimals or more would need a divisor past 32 bits: wrapped, it would split the value
    // into wrong digits. The settings show one or two.
    if (!(flags & kNumHasDecimals) || decimals < 0 || decimals > 9) return 0;
    const bool negative = isSigned && value < 0;
    const DWORD magnitude = negative ? DWORD(0) - DWORD(value) : DWORD(value);
    DWORD divisor = 1;
    for (int i = 0; i < decimals; ++i) divisor *= 10;
    const DWORD whole = magnitude / divisor, fraction = magnitude % divisor;
    WCHAR digits[24];
    int fractionDigits = wsprintfW(digits, WTEXT("%lu"), fraction);
    WCHAR zeros[12] = {};
    for (int i = 0; i < decimals - fractionDigits; ++i) zeros[i] = WTEXT('0');
    const int capacity = 10 + 1 + decimals + 2;
    WCHAR* out = newText(size_t(capacity) + 10);
    if (!out) return 0;
    const WCHAR* sign = negative ? WTEXT("-") : WTEXT("");
    if ((flags & kNumNoZeroFraction) && fraction == 0)
        wsprintfW(out, WTEXT("%s%lu"), sign, whole);
    else
        wsprintfW(out, WTEXT("%s%lu.%s%lu"), sign, whole, zeros, fraction);
    *text = out;
    return 1;
}

int Num_ParseLong(LPCSTR text, LONG* result) {
    if (!text || !result) return 0;
    const char* p = text;
    const bool minus = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const size_t digits = std::strlen(p);
    if (digits == 0 || digits > 10) return 0;
    for (size_t i = 0; i < digits; ++i)
        if (p[i] < '0' || p[i] > '9') return 0;
    // Ten digits are compared with the limit character by character, as a number would be.
    if (digits == 10 && std::strcmp(p, minus ? "2147483648" : "4294967295") > 0) return 0;
    DWORD sum = 0;
    for (size_t i = 0; i < digits; ++i) sum = sum * 10 + DWORD(p[i] - '0');
    *result = LONG(minus ? DWORD(0) - sum : sum);
    return 1;
}

int Num_PrepareInput(DWORD flags, int maxDecimals, LPCSTR input, int* length, char* output) {
    if (!input || !length || !output || *length < 0) return 0;
    const char minus = firstAnsiCharacter(kStrMinusSign), plus = firstAnsiCharacter(kStrPlusSign);
    const char separator = firstAnsiCharacter(kStrDecimalSeparator);
    if (!minus || !plus || !separator) return 0;
    const char* from = input;
    if ((flags & kNumTestSign) && *length > 0 && (input[0] == minus || input[0] == plus)) {
        if (flags & kNumDropSign) {
            ++from;
            --*length;
        } else if (flags & kNumRefuseSign) {
            return 0;
        }
    }
    std::memcpy(output, from, size_t(*length));
    output[*length] = 0;
    if (flags & kNumHasDecimals) {
        char* point = static_cast<char*>(std::memchr(output, separator, size_t(*length)));
        if (point) {
            const int at = int(point - output);
            if (std::memchr(point + 1, separator, size_t(*length - at - 1))) return 0;
            if (!(flags & kNumAnyDecimals) && *length - at - 1 > maxDecimals) return 0;
            std::memmove(point, point + 1, size_t(*length - at));  // the terminator comes along
            --*length;
        }
    }
    return output[0] != 0;
}

int Res_FormatString(HMODULE, WCHAR** text, int capacity, UINT id, ...) {
    if (!text) return 0;
    *text = nullptr;
    if (capacity <= 0) capacity = 256;
    std::vector<WCHAR> format(size_t(capacity) + 1);
    if (!loadString(id, format.data(), capacity)) return 0;
    WCHAR* out = newText(size_t(capacity));
    if (!out) return 0;
    va_list args;
    va_start(args, id);
    const int length = Text_FormatArgsV(out, DWORD(capacity), format.data(), args);
    va_end(args);
    // A text that reaches the end of the buffer may have been cut.
    if (length >= capacity - 1) {
        GlobalFree(out);
        return 0;
    }
    *text = out;
    return 1;
}

int Res_MessageBox(HWND owner, int captionId, LPCWSTR caption, UINT style, int textId, LPCWSTR text) {
    WCHAR loadedCaption[128], loadedText[256];
    if (captionId != kResTextGiven) {
        if (!loadString(UINT(captionId), loadedCaption, 128)) return -1;
        caption = loadedCaption;
    }
    if (textId != kResTextGiven) {
        (void)loadString(UINT(textId), loadedText, 256);  // a text that does not load is empty
        text = loadedText;
    }
    if (!text) return -1;
    return MessageBoxW(owner, text, caption, style);
}

BYTE* Res_LoadByteList(const UINT* ids) {
    if (!ids) return nullptr;
    // The work text grows with the list, so no list is cut short.
    std::vector<WCHAR> work;
    for (const UINT* id = ids; *id; ++id) {
        WCHAR text[257];
        (void)loadString(*id, text, 257);  // a missing string adds only its comma
        for (const WCHAR* c = text; *c; ++c) work.push_back(*c);
        work.push_back(WTEXT(','));
    }
    for (const WCHAR* c = WTEXT("0,0,0,0"); *c; ++c) work.push_back(*c);
    work.push_back(0);
    const int count = Str_ParseHexList(work.data(), nullptr);
    auto* bytes = static_cast<BYTE*>(GlobalAlloc(GPTR, size_t(count)));
    if (!bytes) return nullptr;
    (void)Str_ParseHexList(work.data(), bytes);  // the same count as above
    return bytes;
}

int Str_ParseHexList(LPCWSTR text, BYTE* bytes) {
    if (!text || !*text) return 0;
    int count = 0;
    const WCHAR* p = text;
    for (;;) {
        WCHAR* end = nullptr;
        const ULONG v = wcstoul(p, &end, 16);
        if (bytes) bytes[count] = BYTE(v);
        ++count;
        p = end;
        while (*p == WTEXT(' ') || *p == WTEXT('\t')) ++p;
        // A separator ends the list when nothing follows it.
        if (!*p || !p[1]) break;
        ++p;
    }
    return count;
}
