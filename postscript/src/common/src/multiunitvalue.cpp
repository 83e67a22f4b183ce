// Lengths shown in the custom page size dialog: the value is kept in both units so that a length
// typed in one unit reads back exactly in it, whatever the other shows.
#include "ps_units.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ps_core.h"
#include "ps_memory.h"

namespace {

constexpr char kPsSource[] = "src\\common\\multiunitvalue";

DWORD pow10(int k) {
    DWORD v = 1;
    while (k-- > 0) v *= 10;
    return v;
}

}  // namespace

void MultiUnitValue::Set(DWORD value, int aUnit) {
    switch (aUnit) {
    case kUnitMicrometre:
        micrometres = value;
        inch100k = DWORD(uint64_t(value) * 1000000 / 254000);
        break;
    case kUnitMillimetre:
        micrometres = DWORD(uint64_t(value) * 1000);
        inch100k = DWORD(uint64_t(micrometres) * 1000000 / 254000);
        break;
    case kUnitInch:
        inch100k = value;
        micrometres = DWORD(uint64_t(value) * 254000 / 1000000);
        break;
    case kUnitPoint:
        inch100k = value / 72;
        micrometres = DWORD(uint64_t(inch100k) * 254000 / 1000000);
        break;
    default:
        DebugPrintf(kPsLogError, kPsSource, 130, nullptr, "Unknown aUnit(%d).\n", aUnit);
        break;
    }
}

BOOL MultiUnitValue::SetFromText(const WCHAR* text, int aUnit) {
    std::string ascii;
    for (const WCHAR* p = text; p && *p; ++p) ascii += *p < 0x80 ? char(*p) : '?';
    const float number = std::strtof(ascii.c_str(), nullptr);
    // A negative or absurd length is no length: it reads as 0 rather than wrapping.
    const auto scaled = [number](float by) { return number > 0 && number * by < 4.0e9f ? DWORD(number * by) : 0; };
    switch (aUnit) {
    case kUnitMillimetre:
        Set(scaled(1000.0f), kUnitMicrometre);
        break;
    case kUnitInch:
        Set(scaled(100000.0f), kUnitInch);
        break;
    case kUnitPoint:
        Set(scaled(100000.0f), kUnitPoint);
        break;
    default:
        DebugPrintf(kPsLogError, kPsSource, 158, nullptr, "Unknown aUnit(%d).\n", aUnit);
        break;
    }
    return TRUE;
}

DWORD MultiUnitValue::Get(int decimals, int aUnit) const {
    DWORD v = 0;
    int k = 0;
    switch (aUnit) {
    case kUnitMicrometre:
        return micrometres;
    case kUnitMillimetre:
        v = micrometres;
        k = 3 - decimals;
        break;
    case kUnitInch:
        v = inch100k;
        k = 5 - decimals;
        break;
    case kUnitPoint:
        v = inch100k * 72;
        k = 5 - decimals;
        break;
    default:
        DebugPrintf(kPsLogError, kPsSource, 100, nullptr, "Unknown aUnit(%d).\n", aUnit);
        return 0;
    }
    if (rounding && k > 0) v += pow10(k) / 2;
    return v;
}

DWORD MultiUnitValue::IntegerPart(DWORD value, int aUnit) {
    if (aUnit == kUnitMillimetre) return value / 1000;
    if (aUnit == kUnitInch || aUnit == kUnitPoint) return value / 100000;
    return value;
}

DWORD MultiUnitValue::FractionDigits(DWORD value, int decimals, int aUnit) {
    if (decimals < 0) decimals = 0;
    if (aUnit == kUnitMillimetre) return decimals > 3 ? value % 1000 : (value % 1000) / pow10(3 - decimals);
    if (aUnit == kUnitInch || aUnit == kUnitPoint) return decimals > 5 ? value % 100000 : (value % 100000) / pow10(5 - decimals);
    return 0;
}

void MultiUnitValue::Format(WCHAR* buffer, int decimals, int aUnit) const {
    if (!buffer) return;
    const DWORD v = Get(decimals, aUnit);
    // The whole part, then for 1 to 5 decimals the fraction padded with zeros to their count.
    char text[64] = {};
    char* end = std::to_chars(text, text + 24, unsigned(IntegerPart(v, aUnit))).ptr;
    if (decimals > 0 && decimals <= 5) {
        char digits[16];
        const unsigned fraction = unsigned(FractionDigits(v, decimals, aUnit));
        const char* last = std::to_chars(digits, digits + sizeof digits, fraction).ptr;
        *end++ = '.';
        for (int pad = decimals - int(last - digits); pad > 0; --pad) *end++ = '0';
        std::copy(static_cast<const char*>(digits), last, end);
    }
    int i = 0;
    for (; text[i] && i < 63; ++i) buffer[i] = WCHAR(static_cast<unsigned char>(text[i]));
    buffer[i] = 0;
}

BOOL GetModuleVersionText(HMODULE module, WCHAR* out, DWORD chars) {
    if (!out || chars == 0) return FALSE;
    WCHAR path[MAX_PATH] = {};
    if (!GetModuleFileNameW(module, path, MAX_PATH)) return FALSE;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (!size) return FALSE;
    void* block = nullptr;
    if (!MemAllocZero(&block, size)) return FALSE;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    BOOL ok = GetFileVersionInfoW(path, 0, size, block) &&
              VerQueryValueW(block, WTEXT("\\"), reinterpret_cast<void**>(&fixed), &length) && fixed &&
              length >= sizeof(VS_FIXEDFILEINFO);
    if (ok) {
        char text[64] = {};
        const int n = std::snprintf(text, sizeof text, "Version %u.%u.%u (Build %u)",
                                    unsigned(HIWORD(fixed->dwProductVersionMS)), unsigned(LOWORD(fixed->dwProductVersionMS)),
                                    unsigned(HIWORD(fixed->dwProductVersionLS)), unsigned(LOWORD(fixed->dwProductVersionLS)));
        ok = n > 0 && DWORD(n) < chars;
        if (ok) {
            for (int i = 0; i <= n; ++i) out[i] = WCHAR(static_cast<unsigned char>(text[i]));
        }
    }
    MemFree(block);
    return ok;
}

BOOL GetVersionText(WCHAR* out, DWORD chars) { return GetModuleVersionText(GetModuleHandleOfCore(), out, chars); }

void CutDbcsText(DWORD position, DWORD flags, char* buffer) {
    if (!buffer) return;
    buffer[position] = 0;
    if (!(flags & 0x1) || position == 0) return;
    enum { kSingle, kAfterLead, kAfterPair } state = kSingle;
    for (DWORD i = 0; i < position; ++i) {
        const unsigned char b = static_cast<unsigned char>(buffer[i]);
        if (state == kAfterLead)
            state = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC) ? kAfterPair : kSingle;
        else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))
            state = kAfterLead;
    }
    if (state == kAfterLead) buffer[position - 1] = 0;
}
