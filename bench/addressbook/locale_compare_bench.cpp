// Sorting 2,000 names of the device books' mix (Latin names, full-width and half-width forms,
// katakana, German letters, numbered group names) with CompareStringW and NORM_IGNOREWIDTH,
// beside ICU's ucol_strcoll on the same names with a collator of the same locale; the two take
// turns in each iteration, and the counters give each side's time and the ratio
// CompareStringW/ucol_strcoll.
#include <benchmark/benchmark.h>
#include <unicode/ucol.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::u16string> names() {
    const std::u16string first[] = {u"Anna", u"Bernd", u"Jürgen", u"Ｍａｒｉａ", u"ｻﾄｳ", u"タナカ", u"Özlem",
                                    u"claire", u"DAVID", u"Ｅｍｉｌ", u"Łukasz", u"Zoë"};
    const std::u16string last[] = {u"Müller", u"Schmidt", u"ｽｽﾞｷ", u"ヤマダ", u"Ｋｏｈｌ", u"van Dijk",
                                   u"O'Neil", u"Straße", u"Åberg", u"Weiß"};
    std::vector<std::u16string> out;
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::u16string n = first[(seed >> 8) % 12] + u" " + last[(seed >> 16) % 10];
        if (i % 7 == 0) {  // a group's numbered name, "005. Anna Müller"
            char num[8];
            std::snprintf(num, sizeof num, "%03d. ", i % 1000);
            n = std::u16string(num, num + 5) + n;
        }
        out.push_back(n);
    }
    return out;
}

void BM_SortNamesCompareStringBesideIcu(benchmark::State& state) {
    const std::vector<std::u16string> source = names();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* coll = ucol_open("en_US", &status);
    ucol_setAttribute(coll, UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &status);
    if (U_FAILURE(status)) {
        state.SkipWithError("no ICU collator");
        return;
    }
    double ours = 0, icu = 0;
    for (auto _ : state) {
        std::vector<std::u16string> a = source, b = source;
        auto t0 = Clock::now();
        std::sort(a.begin(), a.end(), [](const std::u16string& x, const std::u16string& y) {
            return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNOREWIDTH, x.c_str(), int(x.size()), y.c_str(),
                                  int(y.size())) == CSTR_LESS_THAN;
        });
        auto t1 = Clock::now();
        std::sort(b.begin(), b.end(), [coll](const std::u16string& x, const std::u16string& y) {
            return ucol_strcoll(coll, reinterpret_cast<const UChar*>(x.data()), int32_t(x.size()),
                                reinterpret_cast<const UChar*>(y.data()), int32_t(y.size())) == UCOL_LESS;
        });
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
        icu += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    ucol_close(coll);
    const double n = double(state.iterations());
    state.counters["compare_string_us"] = ours / n;
    state.counters["ucol_strcoll_us"] = icu / n;
    state.counters["ratio"] = icu > 0 ? ours / icu : 0;
}
BENCHMARK(BM_SortNamesCompareStringBesideIcu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
