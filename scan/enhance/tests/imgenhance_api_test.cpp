// imgenhance's seven exports bound by name and ordinal under both of its names; refused
// arguments and handles; the state after initialisation; the mode; the scene decision's
// thresholds at their edges, set through the statistics fields of a live handle.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "enhance_fixture.h"

namespace {

using enhance_test::Enhance;
using enhance_test::is_identity;

constexpr const char* kExports[7] = {"cil_Create_Handle",
                                     "cil_Delete_Handle",
                                     "cil_Create_Clarix_YC_Param_Init",
                                     "cil_Create_Clarix_YC_Param",
                                     "cil_Create_Clarix_YC_Param_Finish",
                                     "cil_Clarix_YC_Correct",
                                     "cil_SetClarixMode"};

std::vector<BYTE> random_pixels(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<BYTE> px(count * 3);
    for (BYTE& b : px) b = static_cast<BYTE>(rng());
    return px;
}

class EnhanceNames : public m714e::test::BoundModule, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(EnhanceNames, ExportsEveryEntryByNameAndOrdinal) {
    ASSERT_NO_FATAL_FAILURE(load(GetParam()));
    for (WORD ordinal = 1; ordinal <= 7; ++ordinal) {
        FARPROC byName = GetProcAddress(module, kExports[ordinal - 1]);
        ASSERT_NE(byName, nullptr) << kExports[ordinal - 1];
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), byName) << ordinal;
    }
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(8)), nullptr);
    // Nothing but the interface is visible.
    EXPECT_EQ(GetProcAddress(module, "clarix_finish"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Names, EnhanceNames, ::testing::Values(u"imgenhance.dll", u"tonefix.dll"),
                         [](const auto& info) { return info.index == 0 ? "imgenhance" : "tonefix"; });

TEST_F(Enhance, BothNamesAreOneBuild) {
    HMODULE other = LoadLibraryW(u"tonefix.dll");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(other, "cil_Clarix_YC_Correct")),
              reinterpret_cast<void*>(correct));
    // A handle made through one name is live for the other.
    auto otherInit = reinterpret_cast<PFN_cil_Create_Clarix_YC_Param_Init>(
        GetProcAddress(other, "cil_Create_Clarix_YC_Param_Init"));
    ClarixHandle* h = fresh();
    EXPECT_EQ(otherInit(h), 0);
    FreeLibrary(other);
}

TEST_F(Enhance, RefusesNullStaleAndForeignHandles) {
    ClarixHandle* stale = createHandle();
    ASSERT_NE(stale, nullptr);
    ASSERT_EQ(deleteHandle(stale), 0);
    // A block of the right size that the library did not make.
    std::vector<BYTE> foreignBytes(sizeof(ClarixHandle), 0xA5);
    auto* foreign = reinterpret_cast<ClarixHandle*>(foreignBytes.data());
    std::vector<BYTE> px = random_pixels(16, 1), out(px.size());
    for (ClarixHandle* h : {static_cast<ClarixHandle*>(nullptr), stale, foreign}) {
        EXPECT_EQ(deleteHandle(h), -1);
        EXPECT_EQ(init(h), -1);
        EXPECT_EQ(setMode(h, 1), -1);
        EXPECT_EQ(param(h, px.data(), 4, 4), -1);
        EXPECT_EQ(finish(h), -1);
        EXPECT_EQ(correct(h, px.data(), out.data(), 4, 4), -1);
    }
    EXPECT_EQ(foreignBytes, std::vector<BYTE>(sizeof(ClarixHandle), 0xA5));
}

TEST_F(Enhance, RefusesNullPixelsAndZeroSizesAndChangesNothing) {
    ClarixHandle* h = fresh(2);
    std::vector<BYTE> px = random_pixels(64, 2), out(px.size(), 0x5A);
    const std::vector<BYTE> before(reinterpret_cast<BYTE*>(h), reinterpret_cast<BYTE*>(h) + sizeof(ClarixHandle));
    EXPECT_EQ(param(h, nullptr, 8, 8), -1);
    EXPECT_EQ(param(h, px.data(), 0, 8), -1);
    EXPECT_EQ(param(h, px.data(), 8, 0), -1);
    EXPECT_EQ(correct(h, nullptr, out.data(), 8, 8), -1);
    EXPECT_EQ(correct(h, px.data(), nullptr, 8, 8), -1);
    EXPECT_EQ(correct(h, px.data(), out.data(), 0, 8), -1);
    EXPECT_EQ(correct(h, px.data(), out.data(), 8, 0), -1);
    EXPECT_EQ(setMode(h, 4), -1);
    const std::vector<BYTE> after(reinterpret_cast<BYTE*>(h), reinterpret_cast<BYTE*>(h) + sizeof(ClarixHandle));
    EXPECT_EQ(before, after);
    EXPECT_EQ(out, std::vector<BYTE>(px.size(), 0x5A));
}

TEST_F(Enhance, InitialisationResetsEverythingTheModeIncluded) {
    ClarixHandle* h = createHandle();
    ASSERT_NE(h, nullptr);
    handles.push_back(h);
    // The handle starts zero-filled.
    EXPECT_EQ(h->curveFlag, 0);
    EXPECT_EQ(h->satBase, 0.0f);
    ASSERT_EQ(setMode(h, 3), 0);
    EXPECT_EQ(h->wideRange, 1);
    ASSERT_EQ(init(h), 0);
    EXPECT_EQ(h->mode, 0);
    EXPECT_EQ(h->wideRange, 0);
    for (const BYTE* t : {h->lightCurve, h->shadowCurve, h->satCurve, h->levels[0], h->levels[1], h->levels[2],
                          h->finalTables[0], h->finalTables[1], h->finalTables[2]})
        EXPECT_TRUE(is_identity(t));
    EXPECT_EQ(h->satBase, 0.1f);
    EXPECT_EQ(h->satGain, 0.0f);
    EXPECT_EQ(h->curveFlag, 1);
    EXPECT_EQ(h->colourFlag, kClarixFullSaturation);
    EXPECT_EQ(h->sampledCount, 0u);
    EXPECT_EQ(h->satTable, nullptr);
}

TEST_F(Enhance, ModeTakesTheLowByteAndRefusesAboveThree) {
    struct Case {
        int mode;
        int result;
        BYTE stored;  // the mode byte afterwards, starting from 2
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {3, 0, 3}, {4, -1, 2}, {0x103, 0, 3}, {0x104, -1, 2}, {-1, -1, 2}};
    for (const Case& c : cases) {
        ClarixHandle* h = fresh(2);
        EXPECT_EQ(setMode(h, c.mode), c.result) << c.mode;
        EXPECT_EQ(h->mode, c.stored) << c.mode;
    }
}

TEST_F(Enhance, CorrectionAfterInitialisationAloneChangesNothing) {
    ClarixHandle* h = fresh();
    const std::vector<BYTE> px = random_pixels(4096, 3);
    std::vector<BYTE> out(px.size()), inPlace = px;
    EXPECT_EQ(correct(h, px.data(), out.data(), 64, 64), 0);
    EXPECT_EQ(out, px);
    EXPECT_EQ(correct(h, inPlace.data(), inPlace.data(), 64, 64), 0);
    EXPECT_EQ(inPlace, px);
}

TEST_F(Enhance, BlackAndWhiteOnlySamplesNothingAndIsNotCorrected) {
    ClarixHandle* h = fresh();
    std::vector<BYTE> px(40 * 40 * 3);
    for (size_t i = 0; i < px.size() / 3; ++i) std::memset(&px[3 * i], (i / 40 + i) % 2 ? 255 : 0, 3);
    ASSERT_EQ(param(h, px.data(), 40, 40), 0);
    EXPECT_EQ(h->sampledCount, 0u);
    EXPECT_EQ(finish(h), 1);
    EXPECT_EQ(h->applyFlag, 0);
    std::vector<BYTE> out(px.size());
    ASSERT_EQ(correct(h, px.data(), out.data(), 40, 40), 0);
    EXPECT_EQ(out, px);
}

// Statistics written straight into the handle: 1000 samples spread over levels 0..249 in every
// histogram (so the levels step keeps the curve), then the given counters.
struct Stats {
    DWORD pairs, lightChanged, lightEqual, hueChanged, hueEqual;
    WORD colours;
    bool allGray;  // every sample in saturation bin 0
};

void fill_spread(ClarixHandle* h, const Stats& s) {
    for (float* hist : {h->lightHist, h->satHist, h->hueHist, h->redHist, h->greenHist, h->blueHist})
        for (int i = 0; i < 250; ++i) hist[i] = 4;
    if (s.allGray) {
        std::fill(std::begin(h->satHist), std::end(h->satHist), 0.0f);
        h->satHist[0] = 1000;
    }
    h->sampledCount = 1000;
    h->colourCount = s.colours;
    h->pairsCompared = s.pairs;
    h->pairsLightChanged = s.lightChanged;
    h->pairsLightEqual = s.lightEqual;
    h->pairsHueChanged = s.hueChanged;
    h->pairsHueEqual = s.hueEqual;
}

TEST_F(Enhance, SceneDecisionThresholdsAtTheirEdges) {
    struct Case {
        const char* what;
        Stats stats;
        bool natural;
    };
    const Case cases[] = {
        {"100 pairs, 120 colours", {100, 50, 0, 50, 0, 120, false}, true},
        {"100 pairs, 119 colours", {100, 50, 0, 50, 0, 119, false}, false},
        {"100 pairs, many colours", {100, 0, 100, 0, 100, 255, false}, true},
        {"101 pairs judged by pairs", {101, 0, 101, 0, 101, 255, false}, false},
        {"g = 0.1", {1000, 100, 0, 0, 0, 0, false}, true},
        {"g just below 0.1", {1000, 99, 0, 0, 0, 0, false}, false},
        {"h = 0.92", {1000, 500, 460, 100, 0, 0, false}, false},
        {"g = 0.3, h = 0.43", {1000, 300, 300, 0, 0, 0, false}, true},
        {"h = 0.52", {1000, 300, 364, 0, 0, 0, false}, true},
        {"h just above 0.52", {1000, 300, 365, 0, 0, 0, false}, false},
        {"h = 0.85, hue ratio 0.91", {1000, 500, 425, 100, 819, 0, false}, true},
        {"h = 0.85, hue ratio above 0.91", {1000, 500, 425, 100, 820, 0, false}, false},
        {"h just above 0.85", {1000, 500, 426, 100, 0, 0, false}, false},
        {"g = 0.43 uses h", {1000, 430, 296, 0, 0, 0, false}, true},
        {"g above 0.43 with no hue change, colour", {1000, 431, 296, 0, 0, 0, false}, false},
        {"g above 0.43 with no hue change, gray", {1000, 431, 296, 0, 0, 0, true}, true},
        {"l = 0.04", {1000, 500, 0, 40, 0, 0, true}, false},
        {"l just above 0.04", {1000, 500, 0, 41, 0, 0, false}, true},
        {"every hue changed", {1000, 500, 0, 1000, 0, 0, false}, true},
    };
    for (const Case& c : cases) {
        ClarixHandle* h = fresh();
        fill_spread(h, c.stats);
        EXPECT_EQ(finish(h), c.natural ? 0 : 1) << c.what;
        EXPECT_EQ(h->applyFlag, c.natural ? 1 : 0) << c.what;
        if (!c.natural) {
            EXPECT_EQ(h->colourFlag, kClarixNoSaturation) << c.what;
        }
        if (c.stats.allGray) {
            EXPECT_EQ(h->colourFlag, kClarixNoSaturation) << c.what;
        }
    }
}

TEST_F(Enhance, BrightImagesAreNotCorrectedBelowEightPercentDark) {
    for (int dark : {79, 80}) {
        ClarixHandle* h = fresh();
        fill_spread(h, {100, 0, 0, 0, 0, 255, false});
        std::fill(std::begin(h->lightHist), std::end(h->lightHist), 0.0f);
        h->lightHist[139] = static_cast<float>(dark);
        h->lightHist[140] = static_cast<float>(1000 - dark);
        EXPECT_EQ(finish(h), dark < 80 ? 1 : 0) << dark;
        // The bright decision ends before the colour flag is looked at.
        if (dark < 80) {
            EXPECT_EQ(h->colourFlag, kClarixFullSaturation);
        }
    }
}

TEST_F(Enhance, FullRangeChannelsLeaveTheCurveOff) {
    struct Case {
        int dark, light;
        bool corrected;
    };
    // All three channels between dark and light (dark points at 0.003 land on the first bin).
    for (const Case& c : {Case{51, 174, false}, Case{50, 174, true}, Case{51, 175, true}}) {
        ClarixHandle* h = fresh();
        fill_spread(h, {100, 0, 0, 0, 0, 255, false});
        for (float* hist : {h->redHist, h->greenHist, h->blueHist}) {
            std::fill(hist, hist + 256, 0.0f);
            hist[c.dark] = 500;
            hist[c.light] = 500;
        }
        EXPECT_EQ(finish(h), c.corrected ? 0 : 1) << c.dark << ".." << c.light;
        EXPECT_EQ(h->curveFlag, c.corrected ? 1 : 0);
        if (!c.corrected) {
            EXPECT_EQ(h->colourFlag, kClarixNoSaturation);
            EXPECT_TRUE(is_identity(h->finalTables[0]));
        }
    }
}

// A handle whose finish built the saturation table (a block of its own).
ClarixHandle* with_table(ClarixHandle* h) {
    fill_spread(h, {100, 0, 0, 0, 0, 255, false});
    h->sampledCount = 5000;
    for (float* hist : {h->lightHist, h->satHist, h->hueHist, h->redHist, h->greenHist, h->blueHist})
        for (int i = 0; i < 250; ++i) hist[i] = 20;
    // A moderately saturated preview: mean saturation 60.
    std::fill(std::begin(h->satHist), std::end(h->satHist), 0.0f);
    h->satHist[60] = 5000;
    return h;
}

TEST_F(Enhance, InitialisationAndDeletionFreeTheSaturationTable) {
    ClarixHandle* h = with_table(fresh());
    ASSERT_EQ(finish(h), 0);
    ASSERT_EQ(h->colourFlag, kClarixFullSaturation);
    ASSERT_NE(h->satTable, nullptr);
    HGLOBAL table = GlobalHandle(h->satTable);
    EXPECT_EQ(GlobalFlags(table) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(init(h), 0);
    EXPECT_EQ(h->satTable, nullptr);
    EXPECT_EQ(GlobalFlags(table), UINT{GMEM_INVALID_HANDLE});

    ASSERT_EQ(finish(with_table(h)), 0);
    table = GlobalHandle(h->satTable);
    HGLOBAL record = GlobalHandle(h);
    EXPECT_EQ(deleteHandle(h), 0);
    forget(h);
    EXPECT_EQ(GlobalFlags(table), UINT{GMEM_INVALID_HANDLE});
    EXPECT_EQ(GlobalFlags(record), UINT{GMEM_INVALID_HANDLE});
}

}  // namespace
