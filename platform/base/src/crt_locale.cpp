// The C run time's locale as Windows' own run time keeps it: setlocale takes "" for the user's
// locale (the host setting), a language's English name ("English", "german") or a full name
// ("German_Germany.1252"), and localeconv answers that locale's separators in the ANSI code
// page. Code that includes win/crt.h calls these under names only plat_base defines; glibc's
// own locale stays as it is, so printf and the stream classes keep writing a full stop, as a
// Windows program's do until it sets its run-time locale.
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "locale_internal.h"
#include "win/plat.h"
#include "win/text.h"

namespace {

// The countries of the known locales, as the run time names them after the language.
struct Country {
    LCID lcid;
    const char* name;
};
constexpr Country kCountries[] = {
    {0x0409, "United States"}, {0x1009, "Canada"},       {0x0809, "United Kingdom"}, {0x0407, "Germany"},
    {0x040C, "France"},        {0x0410, "Italy"},        {0x0C0A, "Spain"},          {0x0413, "Netherlands"},
    {0x0813, "Belgium"},       {0x0416, "Brazil"},       {0x0816, "Portugal"},       {0x080A, "Mexico"},
    {0x2C0A, "Argentina"},     {0x340A, "Chile"},        {0x240A, "Colombia"},       {0x200A, "Venezuela"},
    {0x280A, "Peru"},          {0x300A, "Ecuador"},      {0x0411, "Japan"},          {0x0412, "Korea"},
    {0x0804, "China"},         {0x0C04, "Hong Kong SAR"}, {0x0404, "Taiwan"},        {0x043E, "Malaysia"},
    {0x0421, "Indonesia"},     {0x3409, "Philippines"},  {0x1004, "Singapore"},      {0x041E, "Thailand"},
    {0x042A, "Vietnam"},       {0x0419, "Russia"},       {0x0C01, "Egypt"},          {0x0436, "South Africa"},
    {0x0408, "Greece"},        {0x040E, "Hungary"},      {0x0418, "Romania"},        {0x0807, "Switzerland"},
    {0x0C07, "Austria"},       {0x0406, "Denmark"},      {0x041D, "Sweden"},         {0x0414, "Norway"},
    {0x0415, "Poland"},        {0x0C09, "Australia"},    {0x1409, "New Zealand"},    {0x041F, "Turkey"},
    {0x0439, "India"},         {0x1801, "Morocco"},      {0x1809, "Ireland"},        {0x040B, "Finland"},
    {0x0402, "Bulgaria"},      {0x0405, "Czech Republic"}, {0x100C, "Switzerland"},  {0x080C, "Belgium"},
    {0x0C0C, "Canada"},        {0x0403, "Spain"},        {0x440A, "El Salvador"},    {0x480A, "Honduras"},
};

const char* countryOf(LCID lcid) {
    for (const Country& c : kCountries)
        if (c.lcid == lcid) return c.name;
    return nullptr;
}

bool sameNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The locale a name gives: the language by its English name or abbreviation, its country by
// name when one is given, the code page ignored; 0 for a name that names none.
LCID lcidOfName(const std::string& name) {
    std::string text = name.substr(0, name.find('.'));
    const size_t underscore = text.find('_');
    const std::string language = text.substr(0, underscore);
    const std::string country = underscore == std::string::npos ? std::string() : text.substr(underscore + 1);
    LCID languageMain = 0;
    for (const Country& c : kCountries) {
        const char* english = plat::locale::languageName(c.lcid);
        const char* abbreviation = plat::locale::abbreviatedLanguage(c.lcid);
        const bool languageMatches = (english && sameNoCase(language, english)) ||
                                     (abbreviation && sameNoCase(language, abbreviation));
        if (!languageMatches) continue;
        if (!country.empty() && sameNoCase(country, c.name)) return c.lcid;
        // The language alone means its main locale, whose sublanguage is 1.
        if (country.empty() && (c.lcid >> 10) == 1 && languageMain == 0) languageMain = c.lcid;
    }
    return country.empty() ? languageMain : 0;
}

// The run time's name of a locale: "Language_Country.codepage".
std::string nameOf(LCID lcid) {
    const char* language = plat::locale::languageName(lcid);
    const char* country = countryOf(lcid);
    if (!language || !country) return "C";
    return std::string(language) + "_" + country + "." + std::to_string(plat::hostAnsiCodePage());
}

struct RunTimeLocale {
    std::mutex lock;
    LCID categories[LC_ALL + 1] = {};  // 0: the "C" locale
    std::string answer;                // what the last setlocale call answered
    std::string decimal, thousand, grouping;
    lconv conventions{};
};

RunTimeLocale& runTime() {
    static auto* r = new RunTimeLocale;  // outlives static destructors run at exit
    return *r;
}

bool knownCategory(int category) {
    return category == LC_ALL || category == LC_COLLATE || category == LC_CTYPE || category == LC_MONETARY ||
           category == LC_NUMERIC || category == LC_TIME;
}

// A locale fact in the ANSI code page, as the run time hands it to narrow code.
std::string ansiFact(LCID lcid, LCTYPE type) {
    std::u16string wide;
    if (!plat::locale::numberFact(lcid, type, wide)) return {};
    char bytes[16] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), bytes, int(sizeof bytes - 1), nullptr,
                                      nullptr);
    return std::string(bytes, size_t(n > 0 ? n : 0));
}

}  // namespace

extern "C" WINBASEAPI char* m714e_setlocale(int category, const char* locale) noexcept {
    if (!knownCategory(category)) return nullptr;
    RunTimeLocale& r = runTime();
    std::lock_guard hold(r.lock);
    if (locale != nullptr) {
        LCID lcid = 0;
        const std::string name = locale;
        if (name.empty()) {
            lcid = plat::locale::knownLcid(LOCALE_USER_DEFAULT);
            if (lcid == 0) return nullptr;
        } else if (name != "C") {
            lcid = lcidOfName(name);
            if (lcid == 0) return nullptr;
        }
        if (category == LC_ALL)
            for (LCID& c : r.categories) c = lcid;
        else
            r.categories[category] = lcid;
    }
    r.answer = nameOf(r.categories[category == LC_ALL ? LC_NUMERIC : category]);
    return r.answer.data();
}

extern "C" WINBASEAPI lconv* m714e_localeconv(void) noexcept {
    RunTimeLocale& r = runTime();
    std::lock_guard hold(r.lock);
    const LCID numeric = r.categories[LC_NUMERIC];
    r.decimal = numeric ? ansiFact(numeric, LOCALE_SDECIMAL) : ".";
    r.thousand = numeric ? ansiFact(numeric, LOCALE_STHOUSAND) : "";
    r.grouping = numeric ? "\3" : "";
    static char empty[] = "";
    lconv& c = r.conventions;
    c = lconv{};
    c.decimal_point = r.decimal.data();
    c.thousands_sep = r.thousand.data();
    c.grouping = r.grouping.data();
    c.int_curr_symbol = c.currency_symbol = c.mon_decimal_point = c.mon_thousands_sep = c.mon_grouping = empty;
    c.positive_sign = c.negative_sign = empty;
    c.int_frac_digits = c.frac_digits = c.p_cs_precedes = c.p_sep_by_space = c.n_cs_precedes = c.n_sep_by_space =
        c.p_sign_posn = c.n_sign_posn = CHAR_MAX;
    c.int_p_cs_precedes = c.int_p_sep_by_space = c.int_n_cs_precedes = c.int_n_sep_by_space = c.int_p_sign_posn =
        c.int_n_sign_posn = CHAR_MAX;
    return &c;
}
