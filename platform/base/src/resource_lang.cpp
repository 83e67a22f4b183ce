// The UI language: a host setting for the user and the system, and a per-thread choice on top.
#include <cstdlib>

#include "win/resource.h"

namespace {

constexpr LANGID kDefaultUILanguage = 0x0409;

thread_local LANGID g_threadUILanguage = 0;  // 0: follow the user's

LANGID hostUILanguage() {
    const char* text = std::getenv("M714E_UILANG");
    if (!text || !*text) return kDefaultUILanguage;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 16);
    if (!end || *end != 0 || value == 0 || value > 0xFFFF) return kDefaultUILanguage;
    return static_cast<LANGID>(value);
}

}  // namespace

extern "C" {

LANGID WINAPI GetUserDefaultUILanguage(void) { return hostUILanguage(); }

LANGID WINAPI GetSystemDefaultUILanguage(void) { return hostUILanguage(); }

LANGID WINAPI GetThreadUILanguage(void) { return g_threadUILanguage ? g_threadUILanguage : hostUILanguage(); }

LANGID WINAPI SetThreadUILanguage(LANGID LangId) {
    g_threadUILanguage = LangId;
    return GetThreadUILanguage();
}

}  // extern "C"
