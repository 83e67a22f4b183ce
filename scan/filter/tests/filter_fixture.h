// imgfilter loaded by name with its five exports bound, and band records as the TWAIN data
// source fills them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "imgfilter.h"
#include "test_modules.h"

namespace filter_test {

class Filter : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(load(u"imgfilter.dll"));
        // Loaded for the whole program, as the data source keeps it for its session: the
        // raster library inside keeps its error context and colour types for the life of the
        // module, and unloading it between cases would drop them unfreed.
        HMODULE pinned = nullptr;
        ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, u"imgfilter.dll", &pinned));
        ASSERT_NO_FATAL_FAILURE(bind(create, "fgf_Create"));
        ASSERT_NO_FATAL_FAILURE(bind(run, "fgf_Run"));
        ASSERT_NO_FATAL_FAILURE(bind(fullToGray, "fgf_FullToGray"));
        ASSERT_NO_FATAL_FAILURE(bind(releaseAll, "fgf_Release"));
        ASSERT_NO_FATAL_FAILURE(bind(noiseReduction, "MonocromeNoiseReduction"));
    }
    PFN_fgf_Create create = nullptr;
    PFN_fgf_Run run = nullptr;
    PFN_fgf_FullToGray fullToGray = nullptr;
    PFN_fgf_Release releaseAll = nullptr;
    PFN_MonocromeNoiseReduction noiseReduction = nullptr;
};

// Identity levels on every element, gamma 100, threshold 128, in place over band.
inline FgfParams band_params(std::vector<BYTE>& band, DWORD mode, DWORD width, DWORD lines) {
    FgfParams p;
    std::memset(&p, 0, sizeof p);
    p.source = band.data();
    p.destination = band.data();
    p.mode = mode;
    p.width = width;
    p.lines = lines;
    for (int e = 0; e < 5; ++e) {
        p.tone.inputShadow[e] = 0;
        p.tone.inputHighlight[e] = 255;
        p.tone.outputShadow[e] = 0;
        p.tone.outputHighlight[e] = 255;
        p.tone.gamma[e] = 100;
    }
    p.tone.threshold = 128;
    p.resolutionX = p.resolutionY = 300;
    return p;
}

inline std::vector<BYTE> random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<BYTE> v(n);
    for (BYTE& b : v) b = static_cast<BYTE>(rng());
    return v;
}

}  // namespace filter_test
