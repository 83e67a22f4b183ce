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
#define LOCALE_INVARIANT 0x007F
// Locale names for CompareStringEx: null is the user's, "" the invariant locale.
#define LOCALE_NAME_USER_DEFAULT NULL
#define LOCALE_NAME_INVARIANT TEXT("")
#define LOCALE_NAME_SYSTEM_DEFAULT TEXT("!x-sys-default-locale")

// What CompareStringW answers, and the one comparison flag it takes beside 0 (case
// significant): full-width and half-width forms compare equal.
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
#define NORM_IGNOREWIDTH 0x00020000

// The sorting version CompareStringEx may be asked about; this layer takes none.
typedef struct _nlsversioninfo {
    DWORD dwNLSVersionInfoSize;
    DWORD dwNLSVersion;
    DWORD dwDefinedVersion;
} NLSVERSIONINFO, *LPNLSVERSIONINFO;

typedef DWORD LCTYPE;
#define LOCALE_ICOUNTRY 0x00000005  // the telephone country code
#define LOCALE_IMEASURE 0x0000000D  // 0 metric, 1 U.S. measures
#define LOCALE_IPAPERSIZE 0x0000100A  // the default paper: 1 Letter, 5 Legal, 8 A3, 9 A4; the host setting M714E_PAPERSIZE
#define LOCALE_IDATE 0x00000021  // the short date's order: 0 month-day-year, 1 day-month-year, 2 year-month-day
#define LOCALE_SABBREVLANGNAME 0x00000003  // the language's two letters and one of its country ("DEU")
#define LOCALE_SENGLANGUAGE 0x00001001     // the language's English name ("German")
#define LOCALE_SDECIMAL 0x0000000E         // the decimal separator
#define LOCALE_STHOUSAND 0x0000000F        // the separator of digit groups
#define LOCALE_SGROUPING 0x00000010        // the sizes of the digit groups ("3;0")

// A number's layout for GetNumberFormatW: digits after the separator, a zero before it for a
// value below 1, the group size (3; 32 for a group of 3 and then of 2; 0 for none), the two
// separators, and the order of a negative number (0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-",
// 4 "1.1 -").
typedef struct _numberfmtW {
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping;
    LPWSTR lpDecimalSep;
    LPWSTR lpThousandSep;
    UINT NegativeOrder;
} NUMBERFMTW, *LPNUMBERFMTW;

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
// A number's text ("-1234.5": an optional minus, digits, an optional '.' and digits) laid out
// by the format, or by the locale's own layout when lpFormat is null; the value rounded half
// up to the format's digits. cchNumber 0 asks for the size. 0 on failure: ERROR_INVALID_PARAMETER
// (a text that is no number, an unknown locale, a format without its separators),
// ERROR_INVALID_FLAGS (flags with a format), ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI int WINAPI GetNumberFormatW(LCID Locale, DWORD dwFlags, LPCWSTR lpValue, const NUMBERFMTW* lpFormat,
                                       LPWSTR lpNumberStr, int cchNumber);

// The order of two texts (cch -1: up to the terminator) in the locale's collation, case
// significant, lower case before upper among otherwise equal texts: CSTR_LESS_THAN, CSTR_EQUAL
// or CSTR_GREATER_THAN. 0 on failure: ERROR_INVALID_FLAGS (a flag other than
// NORM_IGNOREWIDTH), ERROR_INVALID_PARAMETER (a null text, a bad count).
WINBASEAPI int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1,
                                     LPCWSTR lpString2, int cchCount2);
// The same by locale name ("de-DE"; LOCALE_NAME_USER_DEFAULT, LOCALE_NAME_INVARIANT); the
// version, reserved and lParam arguments must be null.
WINBASEAPI int WINAPI CompareStringEx(LPCWSTR lpLocaleName, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1,
                                      LPCWSTR lpString2, int cchCount2, LPNLSVERSIONINFO lpVersionInformation,
                                      LPVOID lpReserved, LPARAM lParam);

#ifdef __cplusplus
}
#endif
