// Numbers as the property pages show and read them, and texts from the resource module.
#include "ui_units.h"

#include <cstring>
#include <vector>

#include "module_paths.h"
#include "wingdi.h"
#include "winuser.h"
#include "text_format_args.h"
#include "ui_text.h"
#include "wtext.h"

namespace {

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
