// Time: FILETIME/SYSTEMTIME conversions (against the C++ calendar as an independent
// reference), local time zones (against the C library's TZ rules) and the manual clock.
#include <gtest/gtest.h>

#include <utility>
#include <time.h>

#include <chrono>
#include <cstdlib>

#include "win/plat_clock.h"
#include <windows.h>

namespace {

FILETIME ft(int64_t v) { return FILETIME{DWORD(uint64_t(v)), DWORD(uint64_t(v) >> 32)}; }
int64_t value(const FILETIME& f) { return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime); }

SYSTEMTIME st(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0, WORD dow = 0) {
    return SYSTEMTIME{y, mo, dow, d, h, mi, s, ms};
}

void expectSame(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    EXPECT_EQ(a.wYear, b.wYear);
    EXPECT_EQ(a.wMonth, b.wMonth);
    EXPECT_EQ(a.wDay, b.wDay);
    EXPECT_EQ(a.wDayOfWeek, b.wDayOfWeek);
    EXPECT_EQ(a.wHour, b.wHour);
    EXPECT_EQ(a.wMinute, b.wMinute);
    EXPECT_EQ(a.wSecond, b.wSecond);
    EXPECT_EQ(a.wMilliseconds, b.wMilliseconds);
}

TEST(FileTime, KnownInstantsBothWays) {
    struct Case {
        const char* what;
        int64_t ticks;
        SYSTEMTIME time;  // with its weekday
    };
    const Case cases[] = {
        {"epoch 1601", 0, st(1601, 1, 1, 0, 0, 0, 0, 1)},
        {"epoch 1970", 116444736000000000LL, st(1970, 1, 1, 0, 0, 0, 0, 4)},
        {"leap day 2024", 133536836967890000LL, st(2024, 2, 29, 12, 34, 56, 789, 4)},
        {"leap day 2000, last millisecond", 125963423999990000LL, st(2000, 2, 29, 23, 59, 59, 999, 2)},
        {"end of 1999", 125911583990000000LL, st(1999, 12, 31, 23, 59, 59, 0, 5)},
        {"year 9999", 2650467743999990000LL, st(9999, 12, 31, 23, 59, 59, 999, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FILETIME f = ft(c.ticks);
        SYSTEMTIME out{};
        ASSERT_TRUE(FileTimeToSystemTime(&f, &out));
        expectSame(out, c.time);
        SYSTEMTIME in = c.time;
        in.wDayOfWeek = 6;  // ignored on input
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&in, &back));
        EXPECT_EQ(value(back), c.ticks);
    }
    FILETIME sub{};  // below a millisecond is dropped, not rounded
    FILETIME f = ft(116444736000009999LL);
    SYSTEMTIME out{};
    ASSERT_TRUE(FileTimeToSystemTime(&f, &out));
    EXPECT_EQ(out.wMilliseconds, 0);
    ASSERT_TRUE(SystemTimeToFileTime(&out, &sub));
    EXPECT_EQ(value(sub), 116444736000000000LL);
}

TEST(FileTime, AgreesWithTheCalendarEveryFewDays) {
    using namespace std::chrono;
    const sys_days epoch1601 = year{1601} / January / 1;
    for (sys_days d = epoch1601; d < sys_days(year{2500} / January / 1); d += days{37}) {
        const int64_t ticks = int64_t((d - epoch1601).count()) * 864000000000LL + 45296123LL * 10000;  // 12:34:56.123
        year_month_day ymd{d};
        FILETIME f = ft(ticks);
        SYSTEMTIME out{};
        ASSERT_TRUE(FileTimeToSystemTime(&f, &out));
        ASSERT_EQ(out.wYear, int(ymd.year()));
        ASSERT_EQ(out.wMonth, unsigned(ymd.month()));
        ASSERT_EQ(out.wDay, unsigned(ymd.day()));
        ASSERT_EQ(out.wDayOfWeek, weekday{d}.c_encoding());
        ASSERT_EQ(out.wHour * 3600000 + out.wMinute * 60000 + out.wSecond * 1000 + out.wMilliseconds, 45296123);
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&out, &back));
        ASSERT_EQ(value(back), ticks);
    }
}

TEST(FileTime, RejectsOutOfRangeValues) {
    const SYSTEMTIME bad[] = {
        st(1600, 12, 31), st(2023, 2, 29), st(2100, 2, 29), st(2024, 13, 1), st(2024, 0, 1), st(2024, 4, 31),
        st(2024, 1, 0),   st(2024, 1, 1, 24), st(2024, 1, 1, 0, 60), st(2024, 1, 1, 0, 0, 60), st(2024, 1, 1, 0, 0, 0, 1000),
        st(30828, 1, 1),
    };
    for (const SYSTEMTIME& s : bad) {
        FILETIME out{};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&s, &out)) << s.wYear << "-" << s.wMonth << "-" << s.wDay;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    FILETIME tooBig = ft(INT64_MIN);  // 0x8000000000000000
    SYSTEMTIME out{};
    EXPECT_FALSE(FileTimeToSystemTime(&tooBig, &out));
    SYSTEMTIME last = st(30827, 12, 31, 23, 59, 59, 999);
    FILETIME f{};
    EXPECT_TRUE(SystemTimeToFileTime(&last, &f));
}

TEST(FileTime, TheFatFormBothWays) {
    struct Case {
        SYSTEMTIME time;
        WORD date, clock;  // 0, 0: outside the FAT range
    } cases[] = {
        {st(1980, 1, 1), 0x0021, 0x0000},
        {st(2024, 2, 29, 23, 59, 58), WORD((44 << 9) | (2 << 5) | 29), WORD((23 << 11) | (59 << 5) | 29)},
        {st(2107, 12, 31, 23, 59, 58), WORD((127 << 9) | (12 << 5) | 31), WORD((23 << 11) | (59 << 5) | 29)},
        {st(1979, 12, 31, 23, 59, 59), 0, 0},
        {st(2108, 1, 1), 0, 0},
    };
    for (const Case& c : cases) {
        FILETIME f{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &f));
        WORD date = 0, clock = 0;
        EXPECT_EQ(FileTimeToDosDateTime(&f, &date, &clock), c.date != 0) << c.time.wYear;
        if (!c.date) continue;
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(clock, c.clock);
        FILETIME back{};
        ASSERT_TRUE(DosDateTimeToFileTime(date, clock, &back));
        EXPECT_EQ(value(back), value(f)) << "even seconds come back as they were";
    }
    // An odd second goes down to the even one before it.
    FILETIME f{}, back{};
    const SYSTEMTIME odd = st(2001, 7, 4, 12, 30, 17);
    ASSERT_TRUE(SystemTimeToFileTime(&odd, &f));
    WORD date = 0, clock = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&f, &date, &clock));
    ASSERT_TRUE(DosDateTimeToFileTime(date, clock, &back));
    EXPECT_EQ(value(f) - value(back), 10000000);
    // Month 13, day 0 and hour 24 are no times.
    for (auto [d, t] : {std::pair<WORD, WORD>{WORD((20 << 9) | (13 << 5) | 1), 0}, {WORD((20 << 9) | (1 << 5)), 0},
                        {0x0021, WORD(24 << 11)}})
        EXPECT_FALSE(DosDateTimeToFileTime(d, t, &back));
}

TEST(FileTime, Compare) {
    struct Case {
        int64_t a, b;
        LONG result;
    };
    for (Case c : {Case{1, 2, -1}, Case{5, 5, 0}, Case{int64_t(1) << 32, 0xFFFFFFFF, 1}, Case{0, int64_t(1) << 40, -1}}) {
        FILETIME a = ft(c.a), b = ft(c.b);
        EXPECT_EQ(CompareFileTime(&a, &b), c.result) << c.a << " vs " << c.b;
    }
}

struct ZoneTest : ::testing::Test {
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    void SetUp() override { plat::setClock(clock); }
    void TearDown() override { plat::setClock(nullptr); }
    void setTz(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
};

TIME_ZONE_INFORMATION zone(LONG bias, LONG dstBias, SYSTEMTIME dstStart, SYSTEMTIME dstEnd) {
    TIME_ZONE_INFORMATION tz{};
    tz.Bias = bias;
    tz.DaylightBias = dstBias;
    tz.DaylightDate = dstStart;
    tz.StandardDate = dstEnd;
    return tz;
}

TEST_F(ZoneTest, ZoneRulesAgreeWithTheHostTimeZone) {
    struct Zone {
        const char* name;
        const char* tz;
        TIME_ZONE_INFORMATION info;
    };
    // (wYear 0: wDay is the week of the month, 5 the last; wDayOfWeek 0 is Sunday)
    const Zone zones[] = {
        {"US Eastern", "EST5EDT,M3.2.0,M11.1.0", zone(300, -60, st(0, 3, 2, 2), st(0, 11, 1, 2))},
        {"Central Europe", "CET-1CEST,M3.5.0,M10.5.0/3", zone(-60, -60, st(0, 3, 5, 2), st(0, 10, 5, 3))},
        {"Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3", zone(-600, -60, st(0, 10, 1, 2), st(0, 4, 1, 3))},
        {"Tokyo, no daylight", "JST-9", zone(-540, 0, SYSTEMTIME{}, SYSTEMTIME{})},
    };
    const SYSTEMTIME instants[] = {
        st(2024, 1, 15, 12),        st(2024, 7, 1, 12),         st(2024, 3, 10, 6, 59, 59, 999), st(2024, 3, 10, 7),
        st(2024, 11, 3, 5, 59, 59), st(2024, 11, 3, 6),         st(2024, 3, 31, 0, 59),          st(2024, 3, 31, 1),
        st(2024, 10, 27, 0, 59),    st(2024, 10, 27, 1),        st(2024, 4, 6, 15, 59),          st(2024, 4, 6, 16),
        st(2024, 10, 5, 15, 59),    st(2024, 10, 5, 16),        st(2023, 12, 31, 23, 30),        st(2025, 6, 30, 23, 59),
    };
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.name);
        setTz(z.tz);
        for (const SYSTEMTIME& utc : instants) {
            SCOPED_TRACE(::testing::Message() << utc.wYear << "-" << utc.wMonth << "-" << utc.wDay << " " << utc.wHour
                                              << ":" << utc.wMinute);
            SYSTEMTIME byHost{}, byRule{};
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &byHost));
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&z.info, &utc, &byRule));
            expectSame(byRule, byHost);

            FILETIME u{}, expect{};  // and the host path against the C library directly
            SystemTimeToFileTime(&utc, &u);
            time_t t = time_t((value(u) - 116444736000000000LL) / 10000000);
            struct tm lt{};
            localtime_r(&t, &lt);
            SystemTimeToFileTime(&byHost, &expect);
            EXPECT_EQ(value(expect) - value(u), int64_t(lt.tm_gmtoff) * 10000000);
        }
    }
}

TEST_F(ZoneTest, FileTimeToLocalUsesTheOffsetInForceNow) {
    setTz("EST5EDT,M3.2.0,M11.1.0");
    SYSTEMTIME winter = st(2024, 1, 15, 12), summer = st(2024, 7, 1, 12);
    FILETIME w{}, s{}, local{}, back{};
    SystemTimeToFileTime(&winter, &w);
    SystemTimeToFileTime(&summer, &s);
    clock->setWallFileTime(value(w));  // now is winter: -5 h, even for a summer instant
    ASSERT_TRUE(FileTimeToLocalFileTime(&s, &local));
    EXPECT_EQ(value(s) - value(local), 5 * 36000000000LL);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(value(back), value(s));
    clock->setWallFileTime(value(s));
    ASSERT_TRUE(FileTimeToLocalFileTime(&s, &local));
    EXPECT_EQ(value(s) - value(local), 4 * 36000000000LL);

    SYSTEMTIME now{};
    GetLocalTime(&now);
    expectSame(now, st(2024, 7, 1, 8, 0, 0, 0, 1));
    GetSystemTime(&now);
    expectSame(now, st(2024, 7, 1, 12, 0, 0, 0, 1));
}

TEST_F(ZoneTest, ManualClockDrivesEveryCounter) {
    FILETIME f0{}, f1{};
    GetSystemTimeAsFileTime(&f0);
    EXPECT_EQ(value(f0), 133485408000000000LL);  // 2024-01-01 00:00 UTC
    DWORD t0 = GetTickCount();
    ULONGLONG t64 = GetTickCount64();
    LARGE_INTEGER q0{}, q1{}, freq{};
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    ASSERT_TRUE(QueryPerformanceCounter(&q0));
    clock->advance(1500);
    Sleep(500);
    EXPECT_EQ(SleepEx(0, TRUE), 0u);
    GetSystemTimeAsFileTime(&f1);
    ASSERT_TRUE(QueryPerformanceCounter(&q1));
    EXPECT_EQ(GetTickCount() - t0, 2000u);
    EXPECT_EQ(GetTickCount64() - t64, 2000u);
    EXPECT_EQ(value(f1) - value(f0), 20000000);
    EXPECT_EQ((q1.QuadPart - q0.QuadPart) * 1000 / freq.QuadPart, 2000);
}

TEST(RealClock, MovesForwardWithTheHost) {
    FILETIME f{};
    GetSystemTimeAsFileTime(&f);
    int64_t host = int64_t(time(nullptr)) * 10000000 + 116444736000000000LL;
    EXPECT_LT(std::llabs(value(f) - host), 20000000LL);  // within 2 s of the host's clock
    ULONGLONG a = GetTickCount64();
    Sleep(2);
    EXPECT_GE(GetTickCount64() - a, 2u);
}

}  // namespace
