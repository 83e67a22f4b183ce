// The C run time's text of a time, through the platform's time zone as Windows' run time does.
#include <cstdio>

#include "win/clock.h"
#include "win/crt.h"

namespace {

constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;
constexpr time_t kLastSecond = 32503680000;  // 3000-01-01 UTC

}  // namespace

extern "C" WCHAR* __cdecl _wctime(const time_t* t) {
    static thread_local WCHAR text[26];
    if (!t || *t < 0 || *t >= kLastSecond) return nullptr;
    const int64_t ft = kUnixEpochAsFileTime + int64_t(*t) * 10000000LL;
    FILETIME utc{DWORD(ft & 0xFFFFFFFF), DWORD(uint64_t(ft) >> 32)};
    FILETIME local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return nullptr;
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (st.wDayOfWeek > 6 || st.wMonth < 1 || st.wMonth > 12) return nullptr;
    char narrow[32] = {};
    const int n = std::snprintf(narrow, sizeof narrow, "%s %s %02u %02u:%02u:%02u %04u\n", kDays[st.wDayOfWeek],
                                kMonths[st.wMonth - 1], unsigned(st.wDay), unsigned(st.wHour), unsigned(st.wMinute),
                                unsigned(st.wSecond), unsigned(st.wYear));
    if (n != 25) return nullptr;
    for (int i = 0; i <= n; ++i) text[i] = WCHAR(narrow[i]);
    return text;
}
