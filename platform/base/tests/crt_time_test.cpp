// The run time's text of a time: the platform's clock read as a time, in the platform's zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "win/clock.h"
#include "win/crt.h"
#include "win/plat_clock.h"

namespace {

std::u16string text(const WCHAR* w) {
    std::u16string s;
    for (; w && *w; ++w) s += char16_t(*w);
    return s;
}

// The zone a case sets, put back after it.
class CrtTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        had = tz != nullptr;
        if (tz) saved = tz;
        setenv("TZ", "UTC", 1);
    }
    void TearDown() override {
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        plat::setClock(nullptr);
    }
    bool had = false;
    std::string saved;
};

TEST_F(CrtTime, TextOfTimes) {
    struct Case {
        time_t t;
        const char16_t* shown;  // null: refused
    };
    const Case cases[] = {
        {0, u"Thu Jan 01 00:00:00 1970\n"},
        {315626635, u"Wed Jan 02 02:03:55 1980\n"},
        {1767225599, u"Wed Dec 31 23:59:59 2025\n"},
        {-1, nullptr},
        {32503680000, nullptr},
    };
    for (const Case& c : cases) {
        const WCHAR* got = _wctime(&c.t);
        if (!c.shown)
            EXPECT_EQ(got, nullptr) << c.t;
        else
            EXPECT_EQ(text(got), std::u16string(c.shown)) << c.t;
    }
    EXPECT_EQ(_wctime(nullptr), nullptr);
}

TEST_F(CrtTime, ThePlatformClocksTime) {
    // 2024-01-01 00:00:00 UTC as a file time.
    plat::setClock(std::make_shared<plat::ManualClock>(133485408000000000LL));
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const int64_t ft = int64_t((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    const time_t t = time_t((ft - 116444736000000000LL) / 10000000LL);
    EXPECT_EQ(text(_wctime(&t)), std::u16string(u"Mon Jan 01 00:00:00 2024\n"));
    plat::setClock(nullptr);
}

}  // namespace
