// Conversions between UTF-16 and the ANSI code page, and bounded text handling.
#include "ui_text.h"

#include <cstring>

#include "drvhelpers.h"
#include "drvmem.h"
#include "drvservices.h"

int Str_ToAnsi(LPCWSTR text, char** ansi, int* length) {
    if (ansi) *ansi = nullptr;
    return Text_ToAnsi(text, ansi, length, CP_ACP);
}

int Str_ToWide(LPCSTR ansi, WCHAR** text, int* length) {
    if (text) *text = nullptr;
    int count = 0;
    if (!length || !Text_FromAnsi(ansi, text, &count, CP_ACP)) return 0;
    *length = count + 1;
    return 1;
}

int Str_ToAnsiStrict(LPCWSTR text, char** ansi, int* length) {
    if (ansi) *ansi = nullptr;
    if (!text || !ansi || !length) return 0;
    const UINT codePage = CodePage_Valid(CP_ACP);
    // UTF-8 has an exact form for every well-formed text and no default character to report;
    // a lone surrogate is what it cannot take.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(codePage, flags, text, -1, nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
    if (bytes <= 0 || usedDefault) return 0;
    auto* buffer = static_cast<char*>(Mem_Alloc(SIZE_T(bytes)));
    if (!buffer) return 0;
    if (WideCharToMultiByte(codePage, flags, text, -1, buffer, bytes, nullptr, utf8 ? nullptr : &usedDefault) != bytes ||
        usedDefault) {
        Mem_Free(buffer);
        return 0;
    }
    *ansi = buffer;
    *length = bytes - 1;
    return 1;
}

int Str_AppendBounded(WCHAR* text, LPCWSTR addition, WORD total) {
    if (!text || !addition) return 0;
    const size_t have = wcslen(text), more = wcslen(addition);
    if (have + 1 >= total) return 1;  // no room left for even one character
    if (have + more < total)
        std::memcpy(text + have, addition, (more + 1) * sizeof(WCHAR));
    else
        lstrcpynW(text + have, addition, int(total - have));
    return 1;
}

int Str_ExtractBetween(WCHAR* result, int* resultLength, LPCWSTR text, WCHAR start, WCHAR end) {
    if (!result || !resultLength || !text || !end || wcslen(text) <= 1) return 0;
    const WCHAR* open = wcschr(text, start);
    if (!open) return 0;
    const WCHAR* inside = open + 1;
    if (inside[0] == end && inside[1] == 0) {
        result[0] = 0;
        *resultLength = 0;
        return 1;
    }
    const WCHAR* close = wcsrchr(inside, end);
    if (!close) return 0;
    const size_t n = size_t(close - inside);
    std::memmove(result, inside, n * sizeof(WCHAR));
    result[n] = 0;
    *resultLength = int(n);
    return 1;
}
