// Code-page conversions of the job wrapper's texts.
#include <cstring>

#include "drvmem.h"
#include "drvservices.h"

namespace {

int byteLength(LPCSTR s) { return s ? int(std::strlen(s)) : 0; }

}  // namespace

UINT CodePage_Valid(UINT codePage) {
    if (codePage == CP_UTF8) return codePage;
    if (codePage && IsValidCodePage(codePage)) return codePage;
    return GetACP();
}

int Text_MultiByteToWide(UINT codePage, WCHAR* out, LPCSTR text, int capacity) {
    if (!text) return 0;
    if (!codePage) codePage = GetACP();
    int n = byteLength(text);
    int count = n ? MultiByteToWideChar(codePage, 0, text, n, nullptr, 0) : 0;
    if (n && count <= 0) return 0;
    if (capacity > 0) {
        // The whole text and its terminator, or nothing: a cut text would pass as complete.
        if (!out || count + 1 > capacity) return 0;
        if (count) MultiByteToWideChar(codePage, 0, text, n, out, count);
        out[count] = 0;
    }
    return count;
}

WCHAR* Text_MultiByteToWideNew(UINT codePage, LPCSTR text, int* count) {
    if (count) *count = 0;
    if (!text) return nullptr;
    codePage = CodePage_Valid(codePage);
    int n = Text_MultiByteToWide(codePage, nullptr, text, 0);
    auto* out = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(n + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    if (Text_MultiByteToWide(codePage, out, text, n + 1) != n) {
        Mem_Free(out);
        return nullptr;
    }
    if (count) *count = n;
    return out;
}

int Text_ToAnsiBuffer(UINT codePage, LPCWSTR text, char* out, int capacity) {
    if (!text || capacity < 0 || (capacity > 0 && !out)) return 0;
    int units = lstrlenW(text);
    int size = units ? WideCharToMultiByte(codePage, 0, text, units, nullptr, 0, nullptr, nullptr) : 0;
    if (units && size <= 0) return 0;
    if (capacity == 0) return size + 1;
    if (size + 1 > capacity) return 0;
    if (size) WideCharToMultiByte(codePage, 0, text, units, out, size, nullptr, nullptr);
    out[size] = 0;
    return size + 1;
}

char* Text_WideToMultiByteNew(UINT codePage, LPCWSTR text) {
    if (!text) return nullptr;
    codePage = CodePage_Valid(codePage);
    int size = Text_ToAnsiBuffer(codePage, text, nullptr, 0);
    if (size <= 0) return nullptr;
    auto* out = static_cast<char*>(Mem_Alloc(SIZE_T(size)));
    if (!out) return nullptr;
    if (Text_ToAnsiBuffer(codePage, text, out, size) != size) {
        Mem_Free(out);
        return nullptr;
    }
    return out;
}

int Text_WideToUtf8(LPCWSTR text, char* out, int capacity) {
    // Measured over the whole text, so that a surrogate pair becomes one 4-byte sequence.
    return Text_ToAnsiBuffer(CP_UTF8, text, out, capacity);
}

char* Text_WideToUtf8New(LPCWSTR text, int* size) {
    if (size) *size = 0;
    int n = Text_WideToUtf8(text, nullptr, 0);
    if (n <= 0) return nullptr;
    auto* out = static_cast<char*>(Mem_Alloc(SIZE_T(n)));
    if (!out) return nullptr;
    if (Text_WideToUtf8(text, out, n) != n) {
        Mem_Free(out);
        return nullptr;
    }
    if (size) *size = n;
    return out;
}

char* Text_AnsiToUtf8New(LPCSTR text, int* size) {
    if (size) *size = 0;
    WCHAR* wide = Text_MultiByteToWideNew(CP_ACP, text, nullptr);
    if (!wide) return nullptr;
    char* out = Text_WideToUtf8New(wide, size);
    Mem_Free(wide);
    return out;
}
