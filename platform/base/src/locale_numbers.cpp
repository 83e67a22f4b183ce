// Numbers as a locale writes them: each known locale's decimal and group separators, and
// GetNumberFormatW, which lays a number's text out by a locale or by the caller's format.
#include <cstring>
#include <string>

#include "locale_internal.h"
#include "win/errors.h"

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;

struct Separators {
    char16_t decimal;
    char16_t thousand;
};

// By primary language, as Windows gives the language's main locale.
struct LanguageSeparators {
    WORD primary;
    Separators separators;
};
constexpr LanguageSeparators kByLanguage[] = {
    {0x02, {u',', kNoBreakSpace}}, {0x03, {u',', u'.'}}, {0x05, {u',', kNoBreakSpace}}, {0x06, {u',', u'.'}},
    {0x07, {u',', u'.'}},          {0x08, {u',', u'.'}}, {0x0A, {u',', u'.'}},          {0x0B, {u',', kNoBreakSpace}},
    {0x0C, {u',', kNoBreakSpace}}, {0x0E, {u',', kNoBreakSpace}}, {0x10, {u',', u'.'}}, {0x13, {u',', u'.'}},
    {0x14, {u',', kNoBreakSpace}}, {0x15, {u',', kNoBreakSpace}}, {0x16, {u',', u'.'}}, {0x18, {u',', u'.'}},
    {0x19, {u',', kNoBreakSpace}}, {0x1D, {u',', kNoBreakSpace}}, {0x1F, {u',', u'.'}}, {0x21, {u',', u'.'}},
    {0x2A, {u',', u'.'}},          {0x36, {u',', kNoBreakSpace}},
};

// Locales that write numbers otherwise than their language's main one.
struct LocaleSeparators {
    LCID lcid;
    Separators separators;
};
constexpr LocaleSeparators kByLocale[] = {
    {0x0807, {u'.', u'\''}}, {0x100C, {u'.', u'\''}},         {0x080A, {u'.', u','}}, {0x440A, {u'.', u','}},
    {0x480A, {u'.', u','}},  {0x0816, {u',', kNoBreakSpace}}, {0x080C, {u',', u'.'}}, {0x0C0C, {u',', kNoBreakSpace}},
};

// Every other language writes 1,234.5.
constexpr Separators kPointAndComma{u'.', u','};

Separators separatorsOf(LCID lcid) {
    for (const LocaleSeparators& l : kByLocale)
        if (l.lcid == lcid) return l.separators;
    for (const LanguageSeparators& l : kByLanguage)
        if (l.primary == (lcid & 0x3FF)) return l.separators;
    return kPointAndComma;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The digits of a number's text split at its point, rounded half up to `digits` places; false
// for a text that is no number.
bool splitNumber(const char16_t* text, UINT digits, bool& negative, std::u16string& whole, std::u16string& fraction) {
    const char16_t* p = text;
    negative = *p == u'-';
    if (negative) ++p;
    while (isDigit(*p)) whole += *p++;
    if (*p == u'.') {
        ++p;
        while (isDigit(*p)) fraction += *p++;
    }
    if (*p != 0 || (whole.empty() && fraction.empty())) return false;
    const bool roundUp = fraction.size() > digits && fraction[digits] >= u'5';
    if (fraction.size() > digits) fraction.resize(digits);
    fraction.append(digits - fraction.size(), u'0');
    if (roundUp) {
        std::u16string all = whole + fraction;
        size_t i = all.size();
        while (i > 0 && all[i - 1] == u'9') all[--i] = u'0';
        if (i == 0)
            all.insert(all.begin(), u'1');
        else
            ++all[i - 1];
        whole = all.substr(0, all.size() - digits);
        fraction = all.substr(all.size() - digits);
    }
    const size_t firstSignificant = whole.find_first_not_of(u'0');
    whole = firstSignificant == std::u16string::npos ? std::u16string() : whole.substr(firstSignificant);
    // A value that rounds to nothing has no sign.
    if (whole.empty() && fraction.find_first_not_of(u'0') == std::u16string::npos) negative = false;
    return true;
}

// The whole part with its group separators: the first group (from the right) of `first`
// digits, every further one of `rest` (0: no further groups).
std::u16string grouped(const std::u16string& whole, UINT grouping, const char16_t* separator) {
    const UINT first = grouping >= 10 ? grouping / 10 : grouping;
    const UINT rest = grouping >= 10 ? grouping % 10 : grouping;
    if (first == 0 || whole.size() <= first) return whole;
    std::u16string out;
    size_t end = whole.size();
    UINT size = first;
    std::u16string groups;
    while (end > size) {
        groups = std::u16string(separator) + whole.substr(end - size, size) + groups;
        end -= size;
        if (rest == 0) break;
        size = rest;
    }
    return whole.substr(0, end) + groups;
}

}  // namespace

namespace plat::locale {

bool numberFact(LCID lcid, LCTYPE type, std::u16string& out) {
    const Separators s = separatorsOf(lcid);
    switch (type) {
    case LOCALE_SDECIMAL:
        out = std::u16string(1, s.decimal);
        return true;
    case LOCALE_STHOUSAND:
        out = std::u16string(1, s.thousand);
        return true;
    case LOCALE_SGROUPING:
        out = u"3;0";
        return true;
    default:
        return false;
    }
}

}  // namespace plat::locale

extern "C" WINBASEAPI int WINAPI GetNumberFormatW(LCID Locale, DWORD dwFlags, LPCWSTR lpValue, const NUMBERFMTW* lpFormat,
                                                  LPWSTR lpNumberStr, int cchNumber) {
    if (!lpValue || cchNumber < 0 || (cchNumber > 0 && !lpNumberStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpFormat && dwFlags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    NUMBERFMTW format{};
    char16_t decimal[2] = {}, thousand[2] = {};
    if (lpFormat) {
        if (!lpFormat->lpDecimalSep || !lpFormat->lpThousandSep || lpFormat->NumDigits > 9 || lpFormat->NegativeOrder > 4) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        format = *lpFormat;
    } else {
        const LCID lcid = plat::locale::knownLcid(Locale);
        if (lcid == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const Separators s = separatorsOf(lcid);
        decimal[0] = s.decimal;
        thousand[0] = s.thousand;
        format = NUMBERFMTW{2, 1, 3, decimal, thousand, 1};
    }
    bool negative = false;
    std::u16string whole, fraction;
    if (!splitNumber(lpValue, format.NumDigits, negative, whole, fraction)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Without digits after the separator a zero stands alone whatever the leading-zero choice.
    if (whole.empty() && (format.LeadingZero || format.NumDigits == 0)) whole = u"0";
    std::u16string number = grouped(whole, format.Grouping, format.lpThousandSep);
    if (format.NumDigits > 0) number += std::u16string(format.lpDecimalSep) + fraction;
    if (negative) {
        switch (format.NegativeOrder) {
        case 0: number = u"(" + number + u")"; break;
        case 1: number = u"-" + number; break;
        case 2: number = u"- " + number; break;
        case 3: number += u"-"; break;
        default: number += u" -"; break;
        }
    }
    const int units = int(number.size() + 1);
    if (cchNumber == 0) return units;
    if (cchNumber < units) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpNumberStr, number.c_str(), size_t(units) * sizeof(char16_t));
    return units;
}
