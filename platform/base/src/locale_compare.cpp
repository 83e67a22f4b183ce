// Locale-ordered comparison of texts over ICU's collator for the locale an LCID names, with the
// full-width and half-width forms folded first when the caller asks to ignore width. ICU is
// opened at the first comparison, not linked: most programs never compare a text, and loading
// and binding ICU's libraries at start cost each of them more than the rest of their start-up.
#include <dlfcn.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "locale_internal.h"
#include "win/errors.h"
#include "win/locale.h"

namespace {

// ICU's entry points carry its major version (ucol_open is ucol_open_72); the headers' own
// renaming gives each function's exported name, and the headers' version the libraries' names.
#define PLAT_ICU_NAME2(x) #x
#define PLAT_ICU_NAME(x) PLAT_ICU_NAME2(x)

// The few ICU functions the comparison calls, found once for the process.
struct Icu {
    decltype(&::ucol_open) open = nullptr;
    decltype(&::ucol_close) close = nullptr;
    decltype(&::ucol_setStrength) setStrength = nullptr;
    decltype(&::ucol_setAttribute) setAttribute = nullptr;
    decltype(&::ucol_strcoll) strcoll = nullptr;
    decltype(&::uloc_getLocaleForLCID) localeForLcid = nullptr;
    decltype(&::uloc_getLCID) lcidForLocale = nullptr;
    decltype(&::unorm2_getNFKCInstance) nfkcInstance = nullptr;
    decltype(&::unorm2_getRawDecomposition) rawDecomposition = nullptr;
    decltype(&::u_getIntPropertyValue) intPropertyValue = nullptr;
    bool ready = false;
};

template <typename F>
bool find(void* lib, const char* name, F& f) {
    f = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    return f != nullptr;
}

Icu loadIcu() {
    Icu icu;
    // Kept open for the life of the process: collators cached per thread point into it.
    void* uc = dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_LAZY | RTLD_LOCAL);
    void* i18n = uc ? dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_LAZY | RTLD_LOCAL) : nullptr;
    icu.ready = find(i18n, PLAT_ICU_NAME(ucol_open), icu.open) && find(i18n, PLAT_ICU_NAME(ucol_close), icu.close) &&
                find(i18n, PLAT_ICU_NAME(ucol_setStrength), icu.setStrength) &&
                find(i18n, PLAT_ICU_NAME(ucol_setAttribute), icu.setAttribute) &&
                find(i18n, PLAT_ICU_NAME(ucol_strcoll), icu.strcoll) &&
                find(uc, PLAT_ICU_NAME(uloc_getLocaleForLCID), icu.localeForLcid) &&
                find(uc, PLAT_ICU_NAME(uloc_getLCID), icu.lcidForLocale) &&
                find(uc, PLAT_ICU_NAME(unorm2_getNFKCInstance), icu.nfkcInstance) &&
                find(uc, PLAT_ICU_NAME(unorm2_getRawDecomposition), icu.rawDecomposition) &&
                find(uc, PLAT_ICU_NAME(u_getIntPropertyValue), icu.intPropertyValue);
    if (!icu.ready) {
        const char* why = dlerror();
        if (!why) why = uc && i18n ? "a function is missing" : "not found";
        std::fprintf(stderr, "CompareString: ICU %s (libicuuc.so.%s, libicui18n.so.%s) could not be loaded: %s\n",
                     U_ICU_VERSION, U_ICU_VERSION_SHORT, U_ICU_VERSION_SHORT, why);
    }
    return icu;
}

// ICU once loaded, or null when its libraries or a function are missing (every comparison then
// fails with ERROR_MOD_NOT_FOUND).
const Icu* theIcu() {
    static const Icu loaded = loadIcu();
    return loaded.ready ? &loaded : nullptr;
}

struct CollatorClose {
    void operator()(UCollator* c) const { theIcu()->close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorClose>;

// ICU's locale for an LCID; the root order for one ICU does not know.
std::string icuLocale(LCID lcid) {
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = theIcu()->localeForLcid(lcid, name, int32_t(sizeof name), &status);
    if (U_FAILURE(status) || n <= 0) return "";
    return name;
}

// One collator per locale and thread: a collator's compare is const, but its opening is not
// cheap enough to do per call, and a per-thread cache needs no lock.
UCollator* collatorFor(LCID lcid) {
    thread_local std::map<LCID, Collator> cache;
    thread_local LCID lastLcid = 0;
    thread_local UCollator* last = nullptr;
    if (last && lastLcid == lcid) return last;
    auto it = cache.find(lcid);
    if (it != cache.end()) {
        lastLcid = lcid;
        return last = it->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    Collator c(theIcu()->open(icuLocale(lcid).c_str(), &status));
    if (U_FAILURE(status)) c.reset();
    if (c) {
        // Case significant, and among letters equal but for case the small one first, as
        // Windows orders them.
        status = U_ZERO_ERROR;
        theIcu()->setStrength(c.get(), UCOL_TERTIARY);
        theIcu()->setAttribute(c.get(), UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &status);
    }
    UCollator* made = cache.emplace(lcid, std::move(c)).first->second.get();
    if (made) {
        lastLcid = lcid;
        last = made;
    }
    return made;
}

// Whether a unit may start a wide or narrow form: every one lies at the ideographic space or in
// the half-width and full-width block.
bool mayBeWidthForm(char16_t c) { return c == 0x3000 || (c >= 0xFF00 && c <= 0xFFEF); }

bool hasWidthForm(const char16_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (mayBeWidthForm(s[i])) return true;
    return false;
}

// The text with each wide or narrow compatibility form (full-width Latin, half-width katakana,
// the ideographic space) replaced by its ordinary form.
std::u16string foldWidth(const char16_t* s, int32_t n) {
    UErrorCode status = U_ZERO_ERROR;
    const Icu* lib = theIcu();
    const UNormalizer2* nfkc = lib->nfkcInstance(&status);
    std::u16string out;
    out.reserve(size_t(n));
    int32_t i = 0;
    while (i < n) {
        int32_t start = i;
        UChar32 cp;
        U16_NEXT(s, i, n, cp);
        // The full-width ASCII forms and the ideographic space map by offset.
        if (cp >= 0xFF01 && cp <= 0xFF5E) {
            out.push_back(char16_t(cp - 0xFEE0));
            continue;
        }
        if (cp == 0x3000) {
            out.push_back(u' ');
            continue;
        }
        int type = cp > 0xFFFF || !mayBeWidthForm(char16_t(cp)) ? U_DT_NONE
                                                                : lib->intPropertyValue(cp, UCHAR_DECOMPOSITION_TYPE);
        if (U_SUCCESS(status) && (type == U_DT_WIDE || type == U_DT_NARROW)) {
            UChar buf[8];
            UErrorCode e = U_ZERO_ERROR;
            int32_t len = lib->rawDecomposition(nfkc, cp, buf, 8, &e);
            if (U_SUCCESS(e) && len > 0) {
                out.append(reinterpret_cast<const char16_t*>(buf), size_t(len));
                continue;
            }
        }
        out.append(s + start, size_t(i - start));
    }
    return out;
}

int32_t length(LPCWSTR s, int cch) {
    if (cch >= 0) return cch;
    int32_t n = 0;
    while (s[n]) ++n;
    return n;
}

int compare(LCID lcid, DWORD flags, LPCWSTR a, int cchA, LPCWSTR b, int cchB) {
    if (!a || !b || cchA < -1 || cchB < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & ~DWORD(NORM_IGNOREWIDTH)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const Icu* lib = theIcu();
    if (!lib) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    UCollator* coll = collatorFor(lcid);
    if (!coll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char16_t* pa = reinterpret_cast<const char16_t*>(a);
    const char16_t* pb = reinterpret_cast<const char16_t*>(b);
    int32_t na = length(a, cchA), nb = length(b, cchB);
    UCollationResult r;
    // Only a text holding a wide or narrow form is copied to fold it.
    if ((flags & NORM_IGNOREWIDTH) && (hasWidthForm(pa, na) || hasWidthForm(pb, nb))) {
        std::u16string fa = foldWidth(pa, na), fb = foldWidth(pb, nb);
        r = lib->strcoll(coll, reinterpret_cast<const UChar*>(fa.data()), int32_t(fa.size()),
                         reinterpret_cast<const UChar*>(fb.data()), int32_t(fb.size()));
    } else {
        r = lib->strcoll(coll, reinterpret_cast<const UChar*>(pa), na, reinterpret_cast<const UChar*>(pb), nb);
    }
    return r == UCOL_LESS ? CSTR_LESS_THAN : r == UCOL_EQUAL ? CSTR_EQUAL : CSTR_GREATER_THAN;
}

// The LCID a locale name names: the user's for null, the invariant (root) for "".
bool lcidForName(LPCWSTR name, LCID& lcid) {
    if (!name) {
        lcid = GetUserDefaultLCID();
        return true;
    }
    std::string ascii;
    for (const WCHAR* p = name; *p; ++p) {
        if (*p >= 0x80) return false;
        ascii.push_back(*p == '-' ? '_' : char(*p));
    }
    if (ascii.empty()) {
        lcid = LOCALE_INVARIANT;
        return true;
    }
    if (ascii == "!x_sys_default_locale") {
        lcid = GetSystemDefaultLCID();
        return true;
    }
    uint32_t id = theIcu()->lcidForLocale(ascii.c_str());
    if (id == 0) return false;
    lcid = LCID(id);
    return true;
}

}  // namespace

extern "C" {

WINBASEAPI int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1,
                                     LPCWSTR lpString2, int cchCount2) {
    LCID lcid = Locale;
    if (lcid == LOCALE_USER_DEFAULT || lcid == 0) lcid = GetUserDefaultLCID();
    if (lcid == LOCALE_SYSTEM_DEFAULT) lcid = GetSystemDefaultLCID();
    return compare(lcid, dwCmpFlags, lpString1, cchCount1, lpString2, cchCount2);
}

WINBASEAPI int WINAPI CompareStringEx(LPCWSTR lpLocaleName, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1,
                                      LPCWSTR lpString2, int cchCount2, LPNLSVERSIONINFO lpVersionInformation,
                                      LPVOID lpReserved, LPARAM lParam) {
    if (lpVersionInformation || lpReserved || lParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!theIcu()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    LCID lcid = 0;
    if (!lcidForName(lpLocaleName, lcid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return compare(lcid, dwCmpFlags, lpString1, cchCount1, lpString2, cchCount2);
}

}  // extern "C"
