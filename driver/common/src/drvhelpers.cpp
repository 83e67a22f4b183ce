// Units, numbers, text conversion, the stored-text codec, locale classes and string-pair
// lists of the common library.
#include <cstring>
#include <iterator>

#include "drvhelpers.h"

#include "drv_results.h"
#include "drvmem.h"
#include "textcodec.h"
#include "wtext.h"

namespace {

struct Country {
    int code;
    BYTE regionClass;
    BYTE secondClass;
};

constexpr Country kCountries[] = {
    {1, 4, 0},   {2, 4, 0},   {51, 3, 0},  {52, 3, 0},  {54, 3, 0},  {55, 3, 0},  {56, 3, 0},
    {57, 3, 0},  {58, 3, 0},  {593, 3, 0}, {60, 2, 0},  {62, 2, 0},  {63, 2, 0},  {65, 2, 0},
    {66, 2, 0},  {82, 2, 0},  {84, 2, 0},  {86, 2, 1},  {852, 2, 1}, {886, 2, 0}, {81, 1, 0},
    {7, 0, 0},   {20, 0, 0},  {27, 0, 0},  {30, 0, 0},  {31, 0, 0},  {32, 0, 0},  {33, 0, 0},
    {34, 0, 0},  {36, 0, 0},  {39, 0, 0},  {40, 0, 0},  {41, 0, 0},  {43, 0, 0},  {44, 0, 0},
    {45, 0, 0},  {46, 0, 0},  {47, 0, 0},  {48, 0, 0},  {49, 0, 0},  {61, 0, 0},  {64, 0, 0},
    {90, 0, 0},  {91, 0, 0},  {212, 0, 0}, {351, 0, 0}, {353, 0, 0}, {358, 0, 0}, {359, 0, 0},
    {420, 0, 0},
};
static_assert(std::size(kCountries) == 50);

constexpr int kNoLocale = 254;

// The user locale's telephone country code; false when the locale cannot be read.
bool readCountryCode(int* code) {
    WCHAR text[8];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 8) <= 0) return false;
    *code = _wtoi(text);
    return true;
}

const Country* findCountry(int code) {
    for (const Country& c : kCountries)
        if (c.code == code) return &c;
    return nullptr;
}

bool isLetterCountry(int c) {
    return (c >= 1 && c <= 2) || (c >= 50 && c <= 54) || (c >= 56 && c <= 59) || (c >= 500 && c <= 592) ||
           (c >= 594 && c <= 599);
}

}  // namespace

LONG Units_MmTenthsToInchHundredths(LONG a) {
    long long m = a < 0 ? -(long long)a : a;
    long long r = (m * 1000 / 254 + 5) / 10;
    return LONG(a < 0 ? -r : r);
}

LONG Units_InchHundredthsToMmTenths(LONG a) {
    long long m = a < 0 ? -(long long)a : a;
    long long r = (m * 254 / 10 + 5) / 10;
    return LONG(a < 0 ? -r : r);
}

int Number_SplitHundreds(int flag, WORD value, WORD* high, WORD* low) {
    if (!high || !low) return 0;
    *high = WORD(value / 100);
    *low = WORD(flag ? (value % 100) / 10 : value % 100);
    return 1;
}

int Text_ParseNumber(LPCWSTR text, DWORD* value) {
    if (!text || !value) return 0;
    DWORD v = 0;
    if (text[0] == WTEXT('0') && (text[1] == WTEXT('x') || text[1] == WTEXT('X'))) {
        const WCHAR* p = text + 2;
        if (!*p) return 0;
        for (; *p; ++p) {
            WCHAR c = *p;
            int d = (c >= WTEXT('0') && c <= WTEXT('9')) ? c - WTEXT('0')
                    : (c >= WTEXT('a') && c <= WTEXT('f')) ? c - WTEXT('a') + 10
                    : (c >= WTEXT('A') && c <= WTEXT('F')) ? c - WTEXT('A') + 10
                                               : -1;
            if (d < 0) return 0;
            v = v * 16 + DWORD(d);
        }
    } else {
        if (!*text) return 0;
        for (const WCHAR* p = text; *p; ++p) {
            if (*p < WTEXT('0') || *p > WTEXT('9')) return 0;
            v = v * 10 + DWORD(*p - WTEXT('0'));
        }
    }
    *value = v;
    return 1;
}

int Text_ToInt(LPCWSTR text) { return text ? _wtoi(text) : 0; }

size_t Text_LengthBoundedW(LPCWSTR text, size_t maximum) {
    size_t n = 0;
    if (text)
        while (n < maximum && text[n]) ++n;
    return n;
}

size_t Text_LengthBoundedA(LPCSTR text, size_t maximum) {
    size_t n = 0;
    if (text)
        while (n < maximum && text[n]) ++n;
    return n;
}

bool Value_IsAtLeast(DWORD a, DWORD b) { return a >= b; }

void Rgb_ToGray(const BYTE* rgb, BYTE* out, WORD pixelsPerRow, WORD rows) {
    if (!rgb || !out) return;
    size_t n = size_t(pixelsPerRow) * rows;
    for (size_t i = 0; i < n; ++i, rgb += 3) {
        if (rgb[0] == rgb[1] && rgb[1] == rgb[2])
            out[i] = rgb[0];
        else
            out[i] = BYTE(((rgb[0] + rgb[2]) * 85 + rgb[1] * 86) >> 8);
    }
}

int Text_ToAnsi(LPCWSTR text, char** out, int* length, UINT codePage) {
    if (!text || !out || !length) return 0;
    *out = nullptr;
    if (!IsValidCodePage(codePage)) codePage = CP_ACP;
    int bytes = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return 0;
    auto* buffer = static_cast<char*>(Mem_Alloc(SIZE_T(bytes)));
    if (!buffer) return 0;
    if (WideCharToMultiByte(codePage, 0, text, -1, buffer, bytes, nullptr, nullptr) <= 0) {
        Mem_Free(buffer);
        return 0;
    }
    *out = buffer;
    *length = bytes - 1;
    return 1;
}

int Text_FromAnsi(LPCSTR text, WCHAR** out, int* count, UINT codePage) {
    if (!text || !out || !count) return 0;
    *out = nullptr;
    if (!IsValidCodePage(codePage)) codePage = CP_ACP;
    int units = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (units <= 0) return 0;
    auto* buffer = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(units) * sizeof(WCHAR)));
    if (!buffer) return 0;
    if (MultiByteToWideChar(codePage, 0, text, -1, buffer, units) <= 0) {
        Mem_Free(buffer);
        return 0;
    }
    *out = buffer;
    *count = units - 1;
    return 1;
}

int Base64_EncodedSize(int n) {
    if (n < 0) return kDrvFailed;
    return int((static_cast<long long>(n) + 2) / 3 * 4 + 1);
}

int Text_EncodeBytes(const BYTE* data, int n, char* text, int* length, int capacity) {
    if (!data || !text || !length) return -1;
    if (n <= 0 || capacity <= 0) return -2;
    auto* work = static_cast<BYTE*>(Mem_Alloc(SIZE_T(n) + 1));
    if (!work) return kDrvFailed;
    int scrambled = 0;
    int r = Text_Scramble(data, n, work, &scrambled, n + 1);
    if (!r) r = Base64_Encode(work, scrambled, text, length, capacity);
    Mem_Free(work);
    return r;
}

int Text_DecodeBytes(const char* text, int n, BYTE* data, int* length, int capacity) {
    if (!text || !data || !length) return -1;
    if (n <= 0 || capacity <= 0) return -2;
    long long workSize = (static_cast<long long>(n) + 3) / 4 * 3;
    auto* work = static_cast<BYTE*>(Mem_Alloc(SIZE_T(workSize) + 1));
    if (!work) return kDrvFailed;
    int decoded = 0;
    int r = Base64_Decode(text, n, work, &decoded, int(workSize));
    if (!r && decoded > 0) r = Text_Scramble(work, decoded, data, length, capacity);
    else if (!r) *length = 0;
    Mem_Free(work);
    return r;
}

int Text_ScrambleCodec(int mode, LPCWSTR text, WCHAR** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!text || !text[0]) return 0;
    char* ansi = nullptr;
    int n = 0;
    if (!Text_ToAnsi(text, &ansi, &n, CP_ACP)) return 0;
    int capacity = mode == 1 ? Base64_EncodedSize(n) : n / 4 * 3 + 1;
    auto* result = static_cast<char*>(Mem_Alloc(SIZE_T(capacity) + 1));
    int written = 0;
    int r = kDrvFailed;
    if (result)
        r = mode == 1 ? Text_EncodeBytes(reinterpret_cast<BYTE*>(ansi), n, result, &written, capacity)
                      : Text_DecodeBytes(ansi, n, reinterpret_cast<BYTE*>(result), &written, capacity);
    Mem_Free(ansi);
    int ok = 0;
    if (!r) {
        result[written] = 0;
        int count = 0;
        ok = Text_FromAnsi(result, out, &count, CP_ACP);
    }
    Mem_Free(result);
    return ok;
}

int Locale_RegionClassOf(int countryCode, int flag) {
    const Country* c = findCountry(countryCode);
    int cls = c ? c->regionClass : 0;
    if (flag && cls == 2) return 1;
    if (flag && cls == 3) return 0;
    return cls;
}

int Locale_GetPaperRegion(int flag) {
    static int cached = 0;
    if (!flag) return 2;
    if (!cached) {
        int code = 0;
        cached = readCountryCode(&code) && isLetterCountry(code) ? 1 : 2;
    }
    return cached;
}

// One class of the user's country from the table, 0 for a country it lacks, kNoLocale when the
// locale can't be read.
static int countryClass(BYTE Country::*member) {
    int code = 0;
    if (!readCountryCode(&code)) return kNoLocale;
    const Country* c = findCountry(code);
    return c ? c->*member : 0;
}

int Locale_GetRegionClass(int flag) {
    // The plain class is cached; the flag's folding is applied per call, so one caller's flag
    // does not decide the answer for every later caller.
    static const int cached = countryClass(&Country::regionClass);
    if (cached == kNoLocale) return kNoLocale;
    if (flag && cached == 2) return 1;
    if (flag && cached == 3) return 0;
    return cached;
}

int Locale_GetRegionClass2() {
    static const int cached = countryClass(&Country::secondClass);
    return cached;
}

const WCHAR* Text_FindInList(const WCHAR* list, LPCWSTR name) {
    if (!list || !name) return nullptr;
    for (const WCHAR* p = list; *p;) {
        const WCHAR* value = p + wcslen(p) + 1;
        if (wcscmp(p, name) == 0) return value;
        p = value + wcslen(value) + 1;
    }
    return nullptr;
}

WCHAR* FontSub_Merge(const WCHAR* list, LPCWSTR name, LPCWSTR value) {
    if (!list || !name) return nullptr;
    size_t listUnits = 0;  // through the final empty string
    for (const WCHAR* p = list; *p;) {
        const WCHAR* v = p + wcslen(p) + 1;
        p = v + wcslen(v) + 1;
        listUnits = size_t(p - list);
    }
    size_t nameUnits = wcslen(name) + 1, valueUnits = value ? wcslen(value) + 1 : 0;
    bool present = Text_FindInList(list, name) != nullptr;
    if (!present && value && (nameUnits + valueUnits) * sizeof(WCHAR) > 152) return nullptr;
    auto* out = static_cast<WCHAR*>(Mem_Alloc((listUnits + nameUnits + valueUnits + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    WCHAR* w = out;
    auto put = [&](const WCHAR* s) {
        size_t n = wcslen(s) + 1;
        std::memcpy(w, s, n * sizeof(WCHAR));
        w += n;
    };
    for (const WCHAR* p = list; *p;) {
        const WCHAR* v = p + wcslen(p) + 1;
        bool match = wcscmp(p, name) == 0;
        if (!match) {
            put(p);
            put(v);
        } else if (value) {
            put(p);
            put(value);
        }
        p = v + wcslen(v) + 1;
    }
    if (!present && value) {
        put(name);
        put(value);
    }
    *w = 0;
    return out;
}
