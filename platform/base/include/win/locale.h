// The user and system locale. The simulated machine's locale is a host setting:
// $M714E_LOCALE as a hexadecimal LCID ("0416" or "0x0416"), default 0409 (English, United
// States). Only the locale facts callers ask for are known; an LCID outside the table is still
// reported as the default locale but has no information.
#pragma once

#include "win/types.h"

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NOUSEROVERRIDE 0x80000000
#define LOCALE_RETURN_NUMBER 0x20000000

typedef DWORD LCTYPE;
#define LOCALE_ICOUNTRY 0x00000005  // the telephone country code
#define LOCALE_IMEASURE 0x0000000D  // 0 metric, 1 U.S. measures
#define LOCALE_IDATE 0x00000021  // the short date's order: 0 month-day-year, 1 day-month-year, 2 year-month-day
#define LOCALE_SABBREVLANGNAME 0x00000003  // the language's two letters and one of its country ("DEU")
#define LOCALE_SENGLANGUAGE 0x00001001     // the language's English name ("German")

#ifdef __cplusplus
extern "C" {
#endif

WINBASEAPI LCID WINAPI GetUserDefaultLCID(void);
WINBASEAPI LCID WINAPI GetSystemDefaultLCID(void);
// The language of the user's locale (the low word of its LCID).
WINBASEAPI LANGID WINAPI GetUserDefaultLangID(void);
// The text of one fact of a locale, or with LOCALE_RETURN_NUMBER its value as a DWORD (cchData
// counts WCHARs, so 2). cchData 0 asks for the size. 0 on failure: ERROR_INVALID_PARAMETER
// (unknown locale, bad buffer), ERROR_INVALID_FLAGS (unknown LCTYPE), ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
// The same fact as ANSI text (cchData counts bytes; a number still takes a DWORD).
WINBASEAPI int WINAPI GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);

#ifdef __cplusplus
}
#endif
