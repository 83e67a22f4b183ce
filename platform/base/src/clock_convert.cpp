// Wall-clock time as FILETIME and SYSTEMTIME, and the conversions between UTC and local time.
#include <time.h>

#include "win/clock.h"
#include "win/errors.h"
#include "win/plat_clock.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;
constexpr int64_t kDays1601To1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

unsigned weekday(int64_t daysSince1970) { return static_cast<unsigned>(((daysSince1970 + 4) % 7 + 7) % 7); }

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(int64_t y, unsigned m) {
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

bool toSystemTime(int64_t ft, SYSTEMTIME* st) {
    if (ft < 0) return false;
    int64_t ms = ft / kTicksPerMs;
    int64_t days = ms / 86400000 - kDays1601To1970;
    int64_t msOfDay = ms % 86400000;
    int64_t y;
    unsigned m, d;
    civilFromDays(days, &y, &m, &d);
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    st->wDayOfWeek = static_cast<WORD>(weekday(days));
    st->wHour = static_cast<WORD>(msOfDay / 3600000);
    st->wMinute = static_cast<WORD>(msOfDay / 60000 % 60);
    st->wSecond = static_cast<WORD>(msOfDay / 1000 % 60);
    st->wMilliseconds = static_cast<WORD>(msOfDay % 1000);
    return true;
}

bool fromSystemTime(const SYSTEMTIME& st, int64_t* ft) {
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > daysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return false;
    int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
    int64_t ms = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + st.wSecond * 1000 + st.wMilliseconds;
    *ft = ms * kTicksPerMs;
    return true;
}

int64_t get(const FILETIME* ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime);
}

void put(int64_t v, FILETIME* ft) {
    ft->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(v));
    ft->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) >> 32);
}

// The process time zone's offset from UTC (seconds east) at a UTC instant.
int64_t localOffsetAt(int64_t ft) {
    tzset();  // a test or the host may have changed TZ since the last call
    time_t t = static_cast<time_t>((ft - kUnixEpochAsFileTime) / kTicksPerSecond -
                                   ((ft - kUnixEpochAsFileTime) % kTicksPerSecond < 0 ? 1 : 0));
    struct tm tmv{};
    if (!localtime_r(&t, &tmv)) return 0;
    return tmv.tm_gmtoff;
}

BOOL invalid() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// A daylight-rule date of a time zone record in `year`, as seconds since 1970 of local time.
int64_t transitionSeconds(const SYSTEMTIME& rule, int64_t year) {
    unsigned day = rule.wDay;
    if (rule.wYear == 0) {
        // wDay is the occurrence (5 = last) of weekday wDayOfWeek in the month.
        unsigned first = weekday(daysFromCivil(year, rule.wMonth, 1));
        day = 1 + (rule.wDayOfWeek + 7 - first) % 7 + (rule.wDay - 1) * 7;
        while (day > daysInMonth(year, rule.wMonth)) day -= 7;
    }
    return ((daysFromCivil(year, rule.wMonth, day) * 24 + rule.wHour) * 60 + rule.wMinute) * 60 + rule.wSecond;
}

bool ruleValid(const SYSTEMTIME& r) {
    if (r.wMonth == 0) return true;  // no daylight rule
    if (r.wMonth > 12 || r.wHour > 23 || r.wMinute > 59 || r.wSecond > 59) return false;
    if (r.wYear == 0) return r.wDay >= 1 && r.wDay <= 5 && r.wDayOfWeek <= 6;
    return r.wDay >= 1 && r.wDay <= daysInMonth(r.wYear, r.wMonth);
}

// Minutes to subtract from UTC for local time in a zone record at a UTC instant.
LONG zoneBias(const TIME_ZONE_INFORMATION& tz, int64_t utcFt) {
    if (tz.DaylightDate.wMonth == 0 || tz.StandardDate.wMonth == 0) return tz.Bias;
    const LONG stdBias = tz.Bias + tz.StandardBias;
    const LONG dstBias = tz.Bias + tz.DaylightBias;
    const int64_t utc = (utcFt - kUnixEpochAsFileTime) / kTicksPerSecond;
    const int64_t localStd = utc - stdBias * 60LL;
    int64_t year;
    unsigned m, d;
    civilFromDays(localStd >= 0 ? localStd / 86400 : (localStd - 86399) / 86400, &year, &m, &d);
    // The switch to daylight time is given in standard time, the switch back in daylight time.
    const int64_t start = transitionSeconds(tz.DaylightDate, year);
    const int64_t end = transitionSeconds(tz.StandardDate, year) - (stdBias - dstBias) * 60LL;
    const bool daylight = start < end ? (localStd >= start && localStd < end) : (localStd >= start || localStd < end);
    return daylight ? dstBias : stdBias;
}

}  // namespace

extern "C" {

void WINAPI GetSystemTimeAsFileTime(LPFILETIME ft) {
    if (ft) put(plat::currentClock().wallFileTime(), ft);
}

void WINAPI GetSystemTime(LPSYSTEMTIME st) {
    if (st) toSystemTime(plat::currentClock().wallFileTime(), st);
}

void WINAPI GetLocalTime(LPSYSTEMTIME st) {
    if (!st) return;
    int64_t now = plat::currentClock().wallFileTime();
    toSystemTime(now + localOffsetAt(now) * kTicksPerSecond, st);
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    if (!lpFileTime || !lpSystemTime || !toSystemTime(get(lpFileTime), lpSystemTime)) return invalid();
    return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
    int64_t v = 0;
    if (!lpSystemTime || !lpFileTime || !fromSystemTime(*lpSystemTime, &v)) return invalid();
    put(v, lpFileTime);
    return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime) return invalid();
    int64_t off = localOffsetAt(plat::currentClock().wallFileTime()) * kTicksPerSecond;
    int64_t v = get(lpFileTime);
    if (v < 0 || (off > 0 && v > INT64_MAX - off) || v + off < 0) return invalid();
    put(v + off, lpLocalFileTime);
    return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
    if (!lpLocalFileTime || !lpFileTime) return invalid();
    int64_t off = localOffsetAt(plat::currentClock().wallFileTime()) * kTicksPerSecond;
    int64_t v = get(lpLocalFileTime);
    if (v < 0 || (off < 0 && v > INT64_MAX + off) || v - off < 0) return invalid();
    put(v - off, lpFileTime);
    return TRUE;
}

BOOL WINAPI FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime) {
    SYSTEMTIME st{};
    if (!lpFatDate || !lpFatTime || !lpFileTime || !toSystemTime(get(lpFileTime), &st) || st.wYear < 1980 ||
        st.wYear > 2107)
        return invalid();
    *lpFatDate = WORD(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
    *lpFatTime = WORD((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
    return TRUE;
}

BOOL WINAPI DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime) {
    SYSTEMTIME st{};
    st.wYear = WORD(1980 + (wFatDate >> 9));
    st.wMonth = WORD((wFatDate >> 5) & 0x0F);
    st.wDay = WORD(wFatDate & 0x1F);
    st.wHour = WORD(wFatTime >> 11);
    st.wMinute = WORD((wFatTime >> 5) & 0x3F);
    st.wSecond = WORD((wFatTime & 0x1F) * 2);
    int64_t v = 0;
    if (!lpFileTime || !fromSystemTime(st, &v)) return invalid();
    put(v, lpFileTime);
    return TRUE;
}

BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                            const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime) {
    int64_t utc = 0;
    if (!lpUniversalTime || !lpLocalTime || !fromSystemTime(*lpUniversalTime, &utc)) return invalid();
    if (lpTimeZoneInformation &&
        (!ruleValid(lpTimeZoneInformation->StandardDate) || !ruleValid(lpTimeZoneInformation->DaylightDate)))
        return invalid();
    int64_t local = lpTimeZoneInformation ? utc - zoneBias(*lpTimeZoneInformation, utc) * 60LL * kTicksPerSecond
                                          : utc + localOffsetAt(utc) * kTicksPerSecond;
    if (!toSystemTime(local, lpLocalTime)) return invalid();
    return TRUE;
}

LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
    uint64_t x = (static_cast<uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    uint64_t y = (static_cast<uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // extern "C"
