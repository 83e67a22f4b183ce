// The machine's locale from the host setting, and the per-locale facts callers use.
#include <cstdlib>
#include <cstring>
#include <string>

#include "locale_internal.h"
#include "win/errors.h"
#include "win/locale.h"

namespace {

struct LocaleFacts {
    LCID lcid;
    int country;  // telephone country code, as LOCALE_ICOUNTRY reports it
};

// Countries the driver's tables distinguish, one locale each (and a few more for the large
// languages), with the country code Windows reports for the locale.
constexpr LocaleFacts kLocales[] = {
    {0x0409, 1},   {0x1009, 2},   {0x0809, 44},  {0x0407, 49},  {0x040C, 33},  {0x0410, 39},  {0x0C0A, 34},
    {0x0413, 31},  {0x0813, 32},  {0x0416, 55},  {0x0816, 351}, {0x080A, 52},  {0x2C0A, 54},  {0x340A, 56},
    {0x240A, 57},  {0x200A, 58},  {0x280A, 51},  {0x300A, 593}, {0x0411, 81},  {0x0412, 82},  {0x0804, 86},
    {0x0C04, 852}, {0x0404, 886}, {0x043E, 60},  {0x0421, 62},  {0x3409, 63},  {0x1004, 65},  {0x041E, 66},
    {0x042A, 84},  {0x0419, 7},   {0x0C01, 20},  {0x0436, 27},  {0x0408, 30},  {0x040E, 36},  {0x0418, 40},
    {0x0807, 41},  {0x0C07, 43},  {0x0406, 45},  {0x041D, 46},  {0x0414, 47},  {0x0415, 48},  {0x0C09, 61},
    {0x1409, 64},  {0x041F, 90},  {0x0439, 91},  {0x1801, 212}, {0x1809, 353}, {0x040B, 358}, {0x0402, 359},
    {0x0405, 420}, {0x100C, 41},  {0x080C, 32},  {0x0C0C, 2},   {0x0403, 34},  {0x440A, 503}, {0x480A, 504},
};

// The abbreviated language names (LOCALE_SABBREVLANGNAME) of the locales above: the language's
// two letters and a third for the country's form of it.
struct AbbreviatedName {
    LCID lcid;
    const char* name;
};
constexpr AbbreviatedName kAbbreviatedNames[] = {
    {0x0409, "ENU"}, {0x1009, "ENC"}, {0x0809, "ENG"}, {0x0407, "DEU"}, {0x040C, "FRA"}, {0x0410, "ITA"},
    {0x0C0A, "ESN"}, {0x0413, "NLD"}, {0x0813, "NLB"}, {0x0416, "PTB"}, {0x0816, "PTG"}, {0x080A, "ESM"},
    {0x2C0A, "ESS"}, {0x340A, "ESL"}, {0x240A, "ESO"}, {0x200A, "ESV"}, {0x280A, "ESR"}, {0x300A, "ESF"},
    {0x0411, "JPN"}, {0x0412, "KOR"}, {0x0804, "CHS"}, {0x0C04, "ZHH"}, {0x0404, "CHT"}, {0x043E, "MSL"},
    {0x0421, "IND"}, {0x3409, "ENP"}, {0x1004, "ZHI"}, {0x041E, "THA"}, {0x042A, "VIT"}, {0x0419, "RUS"},
    {0x0C01, "ARE"}, {0x0436, "AFK"}, {0x0408, "ELL"}, {0x040E, "HUN"}, {0x0418, "ROM"}, {0x0807, "DES"},
    {0x0C07, "DEA"}, {0x0406, "DAN"}, {0x041D, "SVE"}, {0x0414, "NOR"}, {0x0415, "PLK"}, {0x0C09, "ENA"},
    {0x1409, "ENZ"}, {0x041F, "TRK"}, {0x0439, "HIN"}, {0x1801, "ARM"}, {0x1809, "ENI"}, {0x040B, "FIN"},
    {0x0402, "BGR"}, {0x0405, "CSY"}, {0x100C, "FRS"}, {0x080C, "FRB"}, {0x0C0C, "FRC"}, {0x0403, "CAT"},
    {0x440A, "ESE"}, {0x480A, "ESH"},
};

// The English names of the languages of the locales above (LOCALE_SENGLANGUAGE), by primary
// language.
struct LanguageName {
    WORD primary;
    const char* name;
};
constexpr LanguageName kLanguageNames[] = {
    {0x01, "Arabic"},     {0x02, "Bulgarian"}, {0x03, "Catalan"},   {0x04, "Chinese"},    {0x05, "Czech"},
    {0x06, "Danish"},     {0x07, "German"},    {0x08, "Greek"},     {0x09, "English"},    {0x0A, "Spanish"},
    {0x0B, "Finnish"},    {0x0C, "French"},    {0x0E, "Hungarian"}, {0x10, "Italian"},    {0x11, "Japanese"},
    {0x12, "Korean"},     {0x13, "Dutch"},     {0x14, "Norwegian"}, {0x15, "Polish"},     {0x16, "Portuguese"},
    {0x18, "Romanian"},   {0x19, "Russian"},   {0x1D, "Swedish"},   {0x1E, "Thai"},       {0x1F, "Turkish"},
    {0x21, "Indonesian"}, {0x2A, "Vietnamese"}, {0x36, "Afrikaans"}, {0x39, "Hindi"},     {0x3E, "Malay"},
};

const char* englishLanguage(LCID lcid) {
    for (const LanguageName& l : kLanguageNames)
        if (l.primary == (lcid & 0x3FF)) return l.name;
    return nullptr;
}

const char* abbreviatedName(LCID lcid) {
    for (const AbbreviatedName& a : kAbbreviatedNames)
        if (a.lcid == lcid) return a.name;
    return nullptr;
}

// The locales whose short date is not day-month-year: month first, and year first.
constexpr LCID kMonthFirst[] = {0x0409, 0x3409};
constexpr LCID kYearFirst[] = {0x0411, 0x0412, 0x0804, 0x0404, 0x040E, 0x041D, 0x0436};

int dateOrder(LCID lcid) {
    for (LCID l : kMonthFirst)
        if (l == lcid) return 0;
    for (LCID l : kYearFirst)
        if (l == lcid) return 2;
    return 1;
}

constexpr LCID kUnitedStates = 0x0409;
constexpr LCID kDefaultLcid = kUnitedStates;

LCID hostLcid() {
    const char* v = std::getenv("M714E_LOCALE");
    if (!v || !*v) return kDefaultLcid;
    if (v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v += 2;
    char* end = nullptr;
    unsigned long lcid = std::strtoul(v, &end, 16);
    if (!end || *end || end == v || lcid == 0 || lcid > 0xFFFFF) return kDefaultLcid;
    return LCID(lcid);
}

const LocaleFacts* find(LCID lcid) {
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) lcid = hostLcid();
    for (const LocaleFacts& f : kLocales)
        if (f.lcid == lcid) return &f;
    return nullptr;
}

}  // namespace

namespace plat::locale {

LCID knownLcid(LCID lcid) {
    const LocaleFacts* facts = find(lcid);
    return facts ? facts->lcid : 0;
}

const char* languageName(LCID lcid) { return englishLanguage(lcid); }

const char* abbreviatedLanguage(LCID lcid) { return abbreviatedName(lcid); }

}  // namespace plat::locale

extern "C" {

WINBASEAPI LCID WINAPI GetUserDefaultLCID(void) { return hostLcid(); }

WINBASEAPI LCID WINAPI GetSystemDefaultLCID(void) { return hostLcid(); }

WINBASEAPI LANGID WINAPI GetUserDefaultLangID(void) { return LANGID(hostLcid() & 0xFFFF); }

WINBASEAPI int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
    if (cchData < 0 || (cchData > 0 && !lpLCData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LocaleFacts* facts = find(Locale);
    if (!facts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool number = (LCType & LOCALE_RETURN_NUMBER) != 0;
    const DWORD textType = LCType & ~DWORD(LOCALE_NOUSEROVERRIDE);
    std::u16string numberText;
    if (plat::locale::numberFact(facts->lcid, textType, numberText)) {
        const int units = int(numberText.size() + 1);
        if (cchData == 0) return units;
        if (cchData < units) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(lpLCData, numberText.c_str(), size_t(units) * sizeof(WCHAR));
        return units;
    }
    if (textType == LOCALE_SABBREVLANGNAME || textType == LOCALE_SENGLANGUAGE) {
        const char* name =
            textType == LOCALE_SABBREVLANGNAME ? abbreviatedName(facts->lcid) : englishLanguage(facts->lcid);
        if (!name) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const int units = int(std::strlen(name) + 1);
        if (cchData == 0) return units;
        if (cchData < units) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        for (int i = 0; i < units; ++i) lpLCData[i] = WCHAR(name[i]);
        return units;
    }
    int value = 0;
    switch (LCType & ~DWORD(LOCALE_RETURN_NUMBER | LOCALE_NOUSEROVERRIDE)) {
    case LOCALE_ICOUNTRY:
        value = facts->country;
        break;
    case LOCALE_IMEASURE:
        value = facts->lcid == kUnitedStates ? 1 : 0;  // of the locales known, only it is not metric
        break;
    case LOCALE_IDATE:
        value = dateOrder(facts->lcid);
        break;
    case LOCALE_IPAPERSIZE: {
        // The host says which paper its user takes; a host that says nothing has no value, and
        // callers fall back on the country.
        const char* paper = std::getenv("M714E_PAPERSIZE");
        char* end = nullptr;
        const long n = paper && *paper ? std::strtol(paper, &end, 10) : 0;
        if (!paper || !*paper || *end || n <= 0 || n > 0xFFFF) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        value = int(n);
        break;
    }
    default:
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (number) {
        const int units = int(sizeof(DWORD) / sizeof(WCHAR));
        if (cchData == 0) return units;
        if (cchData < units) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        DWORD v = DWORD(value);
        std::memcpy(lpLCData, &v, sizeof(v));
        return units;
    }
    std::u16string text;
    for (char c : std::to_string(value)) text.push_back(char16_t(c));
    const int units = int(text.size() + 1);
    if (cchData == 0) return units;
    if (cchData < units) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpLCData, text.c_str(), size_t(units) * sizeof(WCHAR));
    return units;
}

WINBASEAPI int WINAPI GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
    if (cchData < 0 || (cchData > 0 && !lpLCData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Every fact known is ASCII text or a number: the A form is the W form's units narrowed.
    WCHAR wide[64];
    const int units = GetLocaleInfoW(Locale, LCType, wide, int(sizeof wide / sizeof wide[0]));
    if (units == 0) return 0;
    const bool number = (LCType & LOCALE_RETURN_NUMBER) != 0;
    const int bytes = number ? int(sizeof(DWORD)) : units;
    if (cchData == 0) return bytes;
    if (cchData < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (number)
        std::memcpy(lpLCData, wide, sizeof(DWORD));
    else
        for (int i = 0; i < units; ++i) lpLCData[i] = char(wide[i]);
    return bytes;
}

}  // extern "C"
