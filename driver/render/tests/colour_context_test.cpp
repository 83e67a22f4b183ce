// The job's colour context: the step flags the device mode asks for, the tone table and profile
// steps, the colours of drawing calls and the rows of images through them, the profile folders
// and the message of a profile that cannot be used, the colour module stand-in bound from the
// driver folder, and its two passes over a page's images.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>
#include <winuser.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clarix_color.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvservices.h"
#include "image_fixture.h"
#include "lcms_profiles.h"
#include "module_fixture.h"
#include "plat_ui.h"
#include "prompt_fixture.h"
#include "render_fixture.h"
#include "user_prompt.h"
#include "test_python.h"

namespace fs = std::filesystem;

namespace {

using rendertest::driverDir;

// Settings the tests set beside the colour settings of the context's own list.
constexpr WORD kSetAdjustKind = 293;  // 2: the colour adjustments apply
constexpr WORD kSetOutput = 270;      // 1 monochrome, 2 colour

using Bytes = std::vector<BYTE>;

fs::path colourFolder() { return plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\color"); }

// A monitor profile made by lcms2: Adobe-RGB-like primaries, D65 white, gamma 1.8 curves.
void saveMonitorProfile(const fs::path& path) {
    cmsHPROFILE h = lcmsprofiles::rgb(6504, lcmsprofiles::kWidePrimaries, 1.8, true);
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(cmsSaveProfileToFile(h, path.string().c_str()));
    cmsCloseProfile(h);
}

// The stand-in's correction as this test reads it: each channel's range over all pixels
// stretched to 0..255, rounded to nearest.
Bytes stretched(const std::vector<const Bytes*>& bands) {
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (const Bytes* b : bands)
        for (size_t i = 0; i < b->size(); ++i) {
            low[i % 3] = std::min<int>(low[i % 3], (*b)[i]);
            high[i % 3] = std::max<int>(high[i % 3], (*b)[i]);
        }
    Bytes out;
    for (const Bytes* b : bands)
        for (size_t i = 0; i < b->size(); ++i) {
            const int c = int(i % 3), range = high[c] - low[c];
            const int v = (*b)[i];
            out.push_back(range <= 0 ? BYTE(v) : BYTE(((v - low[c]) * 255 + range / 2) / range));
        }
    return out;
}

class Colour : public rendertest::PrinterDoc {
protected:
    void SetUp() override {
        PrinterDoc::SetUp();
        setNumber(kSetAdjustKind, 2);
        setNumber(kSetOutput, 2);
    }
    void TearDown() override {
        (void)ClarixColor_Release(&context);  // 0 for any context
        PrinterDoc::TearDown();
    }
    // Each setting at the width of its kind in the device mode.
    void setNumber(WORD id, SHORT value) {
        WORD kind = 2;
        INT32 size = 2;
        if (id == kSetColourChannels) kind = 5, size = 4;
        for (WORD b : {kSetOutput, kSetColourMatching, kSetToneTemperature, kSetToneGamma, kSetClarixMode,
                       kSetAdjustKind, kSetBlackWhiteKinds, kSetGreyKinds})
            if (id == b) kind = 8, size = 1;
        for (WORD b : {kSetProfile1On, kSetProfile2On, kSetProfile2IsFirst, kSetColourPerChannel, kSetPairAOn, kSetPairBOn})
            if (id == b) kind = 1, size = 4;
        const INT32 v = value;
        ASSERT_EQ(DrvDmaSetValue(id, &spooled.dm, nullptr, kind, size, &v), 0) << id;
    }
    void setText(WORD id, const char16_t* text) {
        const WCHAR* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, &spooled.dm, nullptr, 6, 258, &p), 0) << id;
    }
    // The stand-in and its data file in the driver folder; `fail` names the entry that answers
    // a failure.
    void stageModule(const std::string& fail = "", int status = 2) {
        fs::copy_file(fs::path(M714E_BIN_DIR) / "m714eclr.so", driverDir() / "m714eclr.so",
                      fs::copy_options::overwrite_existing);
        std::ofstream(driverDir() / "m714erender.dll")
            << "[Clarix]\nVersion=1\nFail=" << fail << "\nStatus=" << status << "\n";
    }
    void askProfile(const char16_t* name, bool second = false) {
        setNumber(kSetColourMatching, 2);
        setNumber(second ? kSetProfile2On : kSetProfile1On, 1);
        setText(second ? kSetProfile2Name : kSetProfile1Name, name);
    }
    int setup() { return ClarixColor_Setup(&context, &spooled.dm, ResModule_Get(), printer); }

    ClarixColor* context = nullptr;
};

// --- the step flags ---

struct StepCase {
    const char* what;
    SHORT perChannel, channels;
    SHORT a[3], b[3], c[3], d[3];
    SHORT pairA, pairB, output;
    SHORT matching, temperature, gamma;
    SHORT profile1On, profile2On, same;
    const char16_t* name1;
    const char16_t* name2;
    SHORT mode;
    WORD steps;
};

TEST_F(Colour, StepFlagsFollowTheDeviceMode) {
    const StepCase cases[] = {
        {"nothing asked", 0, 0, {}, {}, {}, {}, 0, 0, 2, 0, 0, 0, 0, 0, 0, u"", u"", 0, 0},
        {"per kind, all three with their pairs", 1, 7, {10, 0, 0}, {0, 0, 5}, {0, 3, 0}, {}, 1, 1, 2, 0, 0, 0, 0, 0, 0,
         u"", u"", 0, 0x1F},
        {"per kind, text only", 1, 1, {10, 0, 0}, {5, 0, 0}, {5, 0, 0}, {}, 1, 1, 2, 0, 0, 0, 0, 0, 0, u"", u"", 0,
         0x3},
        {"per kind, no pairs on monochrome output", 1, 7, {10, 0, 0}, {5, 0, 0}, {}, {}, 1, 1, 1, 0, 0, 0, 0, 0, 0,
         u"", u"", 0, 0x5},
        {"per kind, a triple of zeros asks nothing", 1, 7, {}, {0, 0, -4}, {}, {9, 9, 9}, 1, 0, 2, 0, 0, 0, 0, 0, 0,
         u"", u"", 0, 0x4},
        {"common triple with a pair", 0, 2, {7, 7, 7}, {}, {}, {0, 0, -20}, 0, 1, 2, 0, 0, 0, 0, 0, 0, u"", u"", 0,
         0x60},
        {"common triple without a pair", 0, 4, {}, {}, {}, {15, 0, 0}, 0, 0, 2, 0, 0, 0, 0, 0, 0, u"", u"", 0, 0x20},
        {"common triple for no kind", 0, 0, {}, {}, {}, {15, 0, 0}, 1, 1, 2, 0, 0, 0, 0, 0, 0, u"", u"", 0, 0},
        {"tone table", 0, 0, {}, {}, {}, {}, 0, 0, 2, 1, 1, 3, 0, 0, 0, u"", u"", 0, 0x80},
        {"tone temperature out of range", 0, 0, {}, {}, {}, {}, 0, 0, 2, 1, 6, 3, 0, 0, 0, u"", u"", 0, 0},
        {"tone gamma out of range", 0, 0, {}, {}, {}, {}, 0, 0, 2, 1, 0, 10, 0, 0, 0, u"", u"", 0, 0},
        {"profile 1", 0, 0, {}, {}, {}, {}, 0, 0, 2, 2, 0, 0, 1, 0, 0, u"a.icm", u"", 0, 0x100},
        {"profile 1 without a name", 0, 0, {}, {}, {}, {}, 0, 0, 2, 2, 0, 0, 1, 0, 0, u"", u"b.icm", 0, 0},
        {"profile 2 is profile 1", 0, 0, {}, {}, {}, {}, 0, 0, 2, 2, 0, 0, 1, 1, 1, u"a.icm", u"", 0, 0x300},
        {"profile 2 of its own", 0, 0, {}, {}, {}, {}, 0, 0, 2, 2, 0, 0, 0, 1, 0, u"", u"b.icm", 0, 0x200},
        {"profile 2 without its name", 0, 0, {}, {}, {}, {}, 0, 0, 2, 2, 0, 0, 0, 1, 0, u"a.icm", u"", 0, 0},
        {"profile 2 as profile 1 without a name", 0, 0, {}, {}, {}, {}, 0, 0, 2, 2, 0, 0, 0, 1, 1, u"", u"b.icm", 0, 0},
        {"profiles off with a tone table asked", 0, 0, {}, {}, {}, {}, 0, 0, 2, 1, 2, 4, 1, 1, 0, u"a.icm", u"b.icm", 0,
         0x80},
        {"module", 0, 0, {}, {}, {}, {}, 0, 0, 2, 0, 0, 0, 0, 0, 0, u"", u"", 3, 0x400},
        {"everything at once", 1, 5, {1, 2, 3}, {}, {4, 5, 6}, {}, 1, 1, 2, 2, 0, 0, 1, 1, 1, u"a.icm", u"", 1, 0x713},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        setNumber(kSetColourPerChannel, c.perChannel);
        setNumber(kSetColourChannels, c.channels);
        for (int i = 0; i < 3; ++i) {
            setNumber(kSetColourTripleA[i], c.a[i]);
            setNumber(kSetColourTripleB[i], c.b[i]);
            setNumber(kSetColourTripleC[i], c.c[i]);
            setNumber(kSetColourTripleD[i], c.d[i]);
        }
        setNumber(kSetPairAOn, c.pairA);
        setNumber(kSetPairBOn, c.pairB);
        setNumber(kSetOutput, c.output);
        setNumber(kSetColourMatching, c.matching);
        setNumber(kSetToneTemperature, c.temperature);
        setNumber(kSetToneGamma, c.gamma);
        setNumber(kSetProfile1On, c.profile1On);
        setNumber(kSetProfile2On, c.profile2On);
        setNumber(kSetProfile2IsFirst, c.same);
        setText(kSetProfile1Name, c.name1);
        setText(kSetProfile2Name, c.name2);
        setNumber(kSetClarixMode, c.mode);
        ClarixColor ctx{};
        ColorSettings settings{};
        ASSERT_EQ(ColorSettings_Read(&ctx, &settings, &spooled.dm), 0);
        EXPECT_EQ(ctx.steps, c.steps) << std::hex << ctx.steps;
        if (c.steps & kStepModule) {
            EXPECT_EQ(ctx.mode, c.mode);
        }
        if (c.steps & kStepTableA) {
            EXPECT_EQ(settings.tripleA[0], c.a[0]);
        }
        if (c.steps & kStepProfile2) {
            EXPECT_EQ(settings.sameProfile, DWORD(c.same));
        }
    }
    EXPECT_EQ(ColorSettings_Read(nullptr, nullptr, &spooled.dm), -1);
}

TEST(ColourTone, SettingsPickTemperatureAndGamma) {
    struct Case {
        WORD temperature, gamma;
        bool ok;
        WORD out[2];
        int built;  // ToneTable_Build's answer for the pair
    };
    const Case cases[] = {
        {0, 0, true, {5000, 10}, 0},  {1, 3, true, {6500, 22}, 0},  {2, 4, true, {9300, 26}, 0},
        {3, 0, true, {0, 10}, -1},    {1, 5, true, {6500, 30}, -1}, {5, 9, true, {14, 46}, -1},
        {6, 0, false, {}, 0},         {0, 10, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.temperature << " " << c.gamma);
        WORD out[2] = {};
        ASSERT_EQ(ToneTable_Parameters(c.temperature, c.gamma, out), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(out[0], c.out[0]);
        EXPECT_EQ(out[1], c.out[1]);
        IccXform* table = nullptr;
        EXPECT_EQ(ToneTable_Build(&table, out[0], out[1]), c.built);
        EXPECT_EQ(table != nullptr, c.built == 0);
        Profile_Free(table);
    }
}

// --- grey conversions ---

TEST(ColourGrey, ColoursAndImageRowsBecomeGrey) {
    struct Case {
        BYTE b0, b1, b2;
        BYTE colour;  // Rgb_ToGray: ((r + b) x 85 + g x 86) >> 8, equal bytes kept
        BYTE row;     // image rows: (b0 x 28 + b1 x 151 + b2 x 77) >> 8
    };
    const Case cases[] = {
        {0, 0, 255, 84, 76},   {255, 255, 255, 255, 255}, {0, 0, 0, 0, 0},     {255, 0, 0, 84, 27},
        {0, 255, 0, 85, 150},  {100, 100, 100, 100, 100}, {10, 20, 30, 20, 21}, {254, 254, 255, 254, 254},
    };
    Bytes pixels;
    for (const Case& c : cases) pixels.insert(pixels.end(), {c.b0, c.b1, c.b2});
    const DWORD n = DWORD(std::size(cases));
    Bytes colours(n), rows(n * 3);
    Rgb_ToGray(pixels.data(), colours.data(), WORD(n), 1);
    ClarixColor ctx{};
    ctx.runFlags = kRunGray;
    ASSERT_EQ(ColorImage_ConvertRows(&ctx, pixels.data(), rows.data(), n, 1), 2);
    for (DWORD i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colours[i], cases[i].colour);
        EXPECT_EQ(rows[i], cases[i].row);
        EXPECT_EQ(Rgb_RowGray(&pixels[3 * i]), cases[i].row);
    }
}

// Builds the tables a context may hold, each of its own.
struct Tables {
    Tables() {
        EXPECT_EQ(ColorAdjust_Build(&a, 20, 30, 10), 0);
        EXPECT_EQ(ColorAdjust_Build(&b, -30, -50, 40), 0);
        EXPECT_EQ(ColorAdjust_Build(&image, 10, 60, -20), 0);
        EXPECT_EQ(ColorAdjust_BuildGray(&pairA, 30, 20), 0);
        EXPECT_EQ(ColorAdjust_BuildGray(&pairB, -40, 50), 0);
        EXPECT_EQ(ToneTable_Build(&tone, 5000, 14), 0);
        EXPECT_EQ(ToneTable_Build(&second, 9300, 26), 0);
    }
    ~Tables() {
        Profile_Free(tone);
        Profile_Free(second);
    }
    void fill(ClarixColor& c) {
        c.tableA = &a, c.tableB = &b, c.tableImage = &image, c.pairA = &pairA, c.pairB = &pairB;
        c.slot1 = tone, c.slot2 = second;
    }
    ColorMatrix a{}, b{}, image{};
    GrayAdjustPair pairA{}, pairB{};
    IccXform* tone = nullptr;
    IccXform* second = nullptr;
};

TEST(ColourRows, ImageStepsRunInTheirOrder) {
    Tables t;
    ClarixColor ctx{};
    t.fill(ctx);
    const Bytes source = {10, 200, 40, 250, 250, 250, 0, 0, 255, 128, 64, 32, 90, 90, 90, 255, 255, 255};
    const DWORD n = DWORD(source.size() / 3);
    struct Case {
        WORD flags;
        int answer;
    };
    for (const Case c : {Case{0, 1}, Case{kRunSlot1, 1}, Case{kRunSlot2, 1}, Case{kRunImageTable, 1},
                         Case{kRunSlot1 | kRunSlot2 | kRunImageTable, 1}, Case{kRunSlot1 | kRunImageTable | kRunGray, 2}}) {
        SCOPED_TRACE(c.flags);
        ctx.runFlags = c.flags;
        Bytes expect = source;
        if (c.flags & kRunSlot1) Icc_Apply(t.tone, expect.data(), expect.data(), n);
        if (c.flags & kRunSlot2) Icc_Apply(t.second, expect.data(), expect.data(), n);
        if (c.flags & kRunImageTable) ColorAdjust_Apply(&t.image, expect.data(), expect.data(), n);
        if (c.flags & kRunGray) {
            for (DWORD i = 0; i < n; ++i) expect[i] = Rgb_RowGray(&expect[3 * i]);
            expect.resize(n);
        }
        Bytes out(source.size());
        ASSERT_EQ(ColorImage_ConvertRows(&ctx, source.data(), out.data(), n, 1), c.answer);
        out.resize(expect.size());
        EXPECT_EQ(out, expect);
        Bytes inPlace = source;  // the image path converts its rows where they are
        ASSERT_EQ(ColorImage_ConvertRows(&ctx, inPlace.data(), inPlace.data(), n, 1), c.answer);
        inPlace.resize(expect.size());
        EXPECT_EQ(inPlace, expect);
    }
    // The order shows: the table before the tone table gives other colours.
    Bytes other = source;
    ColorAdjust_Apply(&t.image, other.data(), other.data(), n);
    Icc_Apply(t.tone, other.data(), other.data(), n);
    ctx.runFlags = kRunSlot1 | kRunImageTable;
    Bytes out(source.size());
    ASSERT_EQ(ColorImage_ConvertRows(&ctx, source.data(), out.data(), n, 1), 1);
    EXPECT_NE(out, other);

    Bytes one(3);
    EXPECT_EQ(ColorImage_ConvertRows(&ctx, one.data(), one.data(), 65536, 1), kColourTooLarge);
    EXPECT_EQ(ColorImage_ConvertRows(&ctx, one.data(), one.data(), 1, 65536), kColourTooLarge);
    EXPECT_EQ(ColorImage_ConvertRows(nullptr, one.data(), one.data(), 1, 1), -1);
    EXPECT_EQ(ColorImage_ConvertRows(&ctx, nullptr, one.data(), 1, 1), -1);
}

// An image of several strips of the conversion (and a part strip) gives the bytes of the steps
// over the whole image at once: into another buffer, in place, and into a buffer that starts
// inside its own source.
TEST(ColourRows, ImagesOfManyStripsMatchTheWholeImageSteps) {
    Tables t;
    ClarixColor ctx{};
    t.fill(ctx);
    constexpr DWORD width = 301, height = 97;
    const size_t n = size_t(width) * height;
    Bytes source(n * 3);
    std::uint32_t seed = 7;
    for (BYTE& b : source) b = BYTE((seed = seed * 1664525 + 1013904223) >> 24);
    for (const WORD flags : {WORD(kRunSlot1), WORD(kRunSlot1 | kRunSlot2 | kRunImageTable), WORD(kRunGray),
                             WORD(kRunSlot1 | kRunImageTable | kRunGray)}) {
        SCOPED_TRACE(flags);
        ctx.runFlags = flags;
        Bytes expect = source;
        // Pixel by pixel, so that the strips are checked against the plain form of each step.
        if (flags & kRunSlot1) Icc_ApplyEach(t.tone, expect.data(), expect.data(), DWORD(n));
        if (flags & kRunSlot2) Icc_ApplyEach(t.second, expect.data(), expect.data(), DWORD(n));
        if (flags & kRunImageTable) ColorAdjust_Apply(&t.image, expect.data(), expect.data(), DWORD(n));
        const bool grey = flags & kRunGray;
        if (grey) {
            for (size_t i = 0; i < n; ++i) expect[i] = Rgb_RowGray(&expect[3 * i]);
            expect.resize(n);
        }
        const int answer = grey ? 2 : 1;
        Bytes out(source.size());
        ASSERT_EQ(ColorImage_ConvertRows(&ctx, source.data(), out.data(), width, height), answer);
        out.resize(expect.size());
        EXPECT_EQ(out, expect);
        Bytes inPlace = source;
        ASSERT_EQ(ColorImage_ConvertRows(&ctx, inPlace.data(), inPlace.data(), width, height), answer);
        inPlace.resize(expect.size());
        EXPECT_EQ(inPlace, expect);
        for (const size_t shift : {size_t(3), n * 3 / 2}) {
            Bytes both(source.size() + shift);
            std::copy(source.begin(), source.end(), both.begin());
            ASSERT_EQ(ColorImage_ConvertRows(&ctx, both.data(), both.data() + shift, width, height), answer);
            EXPECT_TRUE(std::equal(expect.begin(), expect.end(), both.begin() + std::ptrdiff_t(shift))) << shift;
        }
    }
}

// --- the colours of drawing calls ---

struct ProcessCase {
    const char* what;
    int kind;
    SHORT greyKinds, blackKinds, output;
    bool greyColours;
    bool overlay;
    WORD steps;
    int answer;
};

TEST_F(Colour, DrawingColoursTakeTheirKindsSteps) {
    Tables t;
    ClarixColor ctx{};
    t.fill(ctx);
    DrvPdev pdev{};
    const ProcessCase cases[] = {
        {"text, colour output, nothing named", 0, 0, 0, 2, false, false, 0x1A, 1},
        {"other, colour output, nothing named", 1, 0, 0, 2, false, false, 0x1A, 1},
        {"text grey colours named grey", 0, 1, 0, 2, true, false, 0x5, 2},
        {"text colours named grey but not grey", 0, 1, 0, 2, false, false, 0x1A, 1},
        {"other grey colours, only text named grey", 1, 1, 0, 2, true, false, 0x1A, 1},
        {"other grey colours, both named grey", 1, 3, 0, 2, true, false, 0x5, 2},
        {"grey named on monochrome output: tables", 0, 3, 0, 1, true, false, 0x1A, 2},
        {"black and white text on monochrome", 0, 0, 1, 1, false, false, 0x20, 2},
        {"black and white for text only: other keeps tables", 1, 0, 1, 1, false, false, 0x1A, 2},
        {"black and white both on monochrome", 1, 0, 3, 1, false, false, 0x20, 2},
        {"black and white named on colour output does not apply", 1, 0, 3, 2, false, false, 0x1A, 1},
        {"the overlay keeps its colours", 1, 3, 0, 2, true, true, 0, 1},
    };
    const Bytes colour = {10, 200, 40, 250, 250, 250, 0, 0, 255, 128, 64, 32};
    const Bytes grey = {10, 10, 10, 250, 250, 250, 0, 0, 0, 128, 128, 128};
    for (const ProcessCase& c : cases) {
        SCOPED_TRACE(c.what);
        setNumber(kSetGreyKinds, c.greyKinds);
        setNumber(kSetBlackWhiteKinds, c.blackKinds);
        setNumber(kSetOutput, c.output);
        pdev.jobDataDrawing = c.overlay ? 1 : 0;
        const Bytes& source = c.greyColours ? grey : colour;
        const DWORD n = DWORD(source.size() / 3);
        Bytes out(source.size());
        EXPECT_EQ(ColorImage_Process(&ctx, &pdev, &spooled.dm, source.data(), out.data(), n, 1, c.kind), c.answer);
        const WORD word = c.kind == 0 ? ctx.textSteps : ctx.otherSteps;
        EXPECT_EQ(word, c.steps) << std::hex << word;
        // The steps in their order, with the kind's own table and pair.
        Bytes expect = source;
        size_t size = expect.size();
        if (word & kColourStepGray) {
            Rgb_ToGray(expect.data(), expect.data(), WORD(n), 1);
            size = n;
        }
        if (word & kColourStepPair) ColorAdjust_ApplyGray(c.kind == 0 ? &t.pairA : &t.pairB, expect.data(), expect.data(), DWORD(size));
        if (word & kColourStepSlot1) Icc_Apply(t.tone, expect.data(), expect.data(), n);
        if (word & kColourStepSlot2) Icc_Apply(t.second, expect.data(), expect.data(), n);
        if (word & kColourStepTable) ColorAdjust_Apply(c.kind == 0 ? &t.a : &t.b, expect.data(), expect.data(), n);
        if (word & kColourStepBlackWhite)
            for (size_t i = 0; i < size; i += 3) {
                const BYTE v = expect[i] == 255 && expect[i + 1] == 255 && expect[i + 2] == 255 ? 255 : 0;
                expect[i] = expect[i + 1] = expect[i + 2] = v;
            }
        // Monochrome output: every colour ends grey, weighted as image pixels.
        if (c.output == 1 && size == expect.size()) {
            for (size_t i = 0; i < n; ++i) expect[i] = Rgb_RowGray(&expect[3 * i]);
            size = n;
        }
        expect.resize(size);
        out.resize(size);
        EXPECT_EQ(out, expect);
    }
    pdev.jobDataDrawing = 0;
    Bytes one(3);
    EXPECT_EQ(ColorImage_Process(&ctx, &pdev, &spooled.dm, one.data(), one.data(), 1, 1, 2), -1);
    EXPECT_EQ(ColorImage_Process(nullptr, &pdev, &spooled.dm, one.data(), one.data(), 1, 1, 0), -1);
    EXPECT_EQ(ColorImage_Process(&ctx, &pdev, &spooled.dm, one.data(), one.data(), 65536, 1, 0), kColourTooLarge);
}

TEST(ColourApply, BlackAndWhiteKeepsOnlyWhite) {
    ClarixColor ctx{};
    const Bytes source = {255, 255, 255, 254, 255, 255, 0, 0, 0, 200, 100, 50};
    Bytes out(source.size());
    ASSERT_EQ(ColorImage_Apply(&ctx, kColourStepBlackWhite, 1, source.data(), out.data(), 4, 1), 1);
    EXPECT_EQ(out, (Bytes{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // After the grey step the grey bytes take it: only 255 stays.
    const Bytes greys = {255, 255, 255, 250, 250, 250, 1, 2, 3};
    ASSERT_EQ(ColorImage_Apply(&ctx, kColourStepGray | kColourStepBlackWhite, 1, greys.data(), out.data(), 3, 1), 2);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{255, 0, 0}));
    // Without a step the colours are copied.
    ASSERT_EQ(ColorImage_Apply(&ctx, 0, 0, source.data(), out.data(), 4, 1), 1);
    EXPECT_EQ(out, source);
}

// --- profiles and the message ---

TEST_F(Colour, AMissingProfileIsToldOnceAndOkGoesOnWithout) {
    rendertest::MessageBoxPrompts prompts;
    askProfile(u"missing.icm");
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    ASSERT_EQ(setup(), 0);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->slot1, nullptr);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text,
              u"The colour profile missing.icm cannot be used.\nDocuments will be printed without colour correction.");
    EXPECT_EQ(calls[0].caption, u"Error");
    EXPECT_EQ(calls[0].type, UINT(MB_ICONINFORMATION | MB_OKCANCEL));
}

TEST_F(Colour, CancelKeepsTheProfilesError) {
    rendertest::MessageBoxPrompts prompts;
    struct Case {
        bool second;
        int answer;
    };
    for (const Case c : {Case{false, kColourProfile1Failed}, Case{true, kColourProfile2Failed}}) {
        SCOPED_TRACE(c.second);
        askProfile(u"missing.icm", c.second);
        plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
        EXPECT_EQ(setup(), c.answer);
        EXPECT_EQ(context, nullptr);
        EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
        setNumber(kSetProfile1On, 0);
        setNumber(kSetProfile2On, 0);
    }
}

TEST(ColourPrompt, WithoutTheModulesTextTheBuiltInOne) {
    rendertest::MessageBoxPrompts prompts;
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    PromptQuestion q{PromptKind::ProfileUnusable, nullptr, u' ', 0, u"x.icm"};
    EXPECT_EQ(Prompt_Ask(q), IDOK);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, u"ICC Profile cannot be used. \nDocuments will be printed without color correction.");
    EXPECT_EQ(calls[0].caption, u"Error");
}

// Profile names come from any application: only a bare name in one of the profile folders opens.
TEST_F(Colour, ProfilesOpenOnlyFromTheProfileFolders) {
    saveMonitorProfile(colourFolder() / "system.icm");
    saveMonitorProfile(driverDir() / "driver.icm");
    saveMonitorProfile(plat::hostPath(u"C:\\elsewhere\\other.icm"));
    struct Case {
        const char16_t* name;
        bool opens;
    };
    const Case cases[] = {
        {u"system.icm", true},
        {u"driver.icm", true},
        {u"other.icm", false},
        {u"C:\\elsewhere\\other.icm", false},
        {u"C:\\Windows\\System32\\spool\\drivers\\color\\system.icm", false},
        {u"..\\color\\system.icm", false},
        {u"color/system.icm", false},
        {u"..", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::toUtf8(c.name));
        char* path = ColorProfile_ResolvePath(c.name, printer);
        EXPECT_EQ(path != nullptr, c.opens);
        Mem_Free(path);
    }
    rendertest::MessageBoxPrompts prompts;
    askProfile(u"C:\\elsewhere\\other.icm");
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    ASSERT_EQ(setup(), 0);
    EXPECT_EQ(context->slot1, nullptr);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    (void)ClarixColor_Release(&context);
    askProfile(u"system.icm");
    ASSERT_EQ(setup(), 0);
    ASSERT_NE(context->slot1, nullptr);
    EXPECT_EQ(context->slot1->state, 0);  // a matrix profile
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
}

TEST_F(Colour, TheSecondProfileAsTheFirstIsLoadedOnce) {
    saveMonitorProfile(colourFolder() / "one.icm");
    askProfile(u"one.icm");
    askProfile(u"one.icm", true);
    setNumber(kSetProfile2IsFirst, 1);
    ASSERT_EQ(setup(), 0);
    ASSERT_NE(context->slot1, nullptr);
    EXPECT_EQ(context->slot2, context->slot1);
    EXPECT_EQ(ClarixColor_Release(&context), 0);  // the shared profile is freed once
    EXPECT_EQ(context, nullptr);
    // Named twice without the setting, the file gives two profiles.
    setNumber(kSetProfile2IsFirst, 0);
    ASSERT_EQ(setup(), 0);
    ASSERT_NE(context->slot2, nullptr);
    EXPECT_NE(context->slot2, context->slot1);
}

TEST_F(Colour, TablesOfOneTripleAreSharedAndFreedOnce) {
    setNumber(kSetColourChannels, 7);
    setNumber(kSetColourTripleD[0], 30);
    setNumber(kSetPairAOn, 1);
    ASSERT_EQ(setup(), 0);
    EXPECT_EQ(context->steps, kStepTableD | kStepPairD);
    ASSERT_NE(context->tableA, nullptr);
    EXPECT_EQ(context->tableB, context->tableA);
    EXPECT_EQ(context->tableImage, context->tableA);
    ASSERT_NE(context->pairA, nullptr);
    EXPECT_EQ(context->pairB, context->pairA);
    ColorMatrix expect{};
    ASSERT_EQ(ColorAdjust_Build(&expect, 30, 0, 0), 0);
    EXPECT_EQ(std::memcmp(context->tableA, &expect, sizeof expect), 0);
    EXPECT_EQ(ClarixColor_Release(nullptr), -1);
}

// --- the colour module ---

TEST_F(Colour, WithoutTheModuleTheJobHasNoCorrectionAndNoMessage) {
    rendertest::MessageBoxPrompts prompts;
    plat::ui::ScriptedMessageBoxes boxes({});
    setNumber(kSetClarixMode, 1);
    ASSERT_EQ(setup(), 0);
    EXPECT_EQ(context->module.handle, 0u);
    EXPECT_EQ(context->module.library, nullptr);
    EXPECT_EQ(ClarixColor_StoreMode(context), 3);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
}

TEST_F(Colour, TheModuleIsBoundFromTheDriverFolder) {
    stageModule();
    setNumber(kSetClarixMode, 2);
    ASSERT_EQ(setup(), 0);
    EXPECT_NE(context->module.handle, 0u);
    EXPECT_NE(context->module.library, nullptr);
    EXPECT_EQ(context->mode, 2);
    // A data file that is not the module's leaves it off.
    (void)ClarixColor_Release(&context);
    std::ofstream(driverDir() / "m714erender.dll") << "[Clarix]\nVersion=7\n";
    ASSERT_EQ(setup(), 0);
    EXPECT_EQ(context->module.handle, 0u);
    EXPECT_EQ(context->module.library, nullptr);
}

TEST_F(Colour, AModuleWithoutAllSevenEntriesIsNotUsed) {
    // Six of the seven, and a start that would answer a handle if it were called.
    fs::copy_file(fs::path(M714E_BIN_DIR) / "clarix_six.so", driverDir() / "m714eclr.so",
                  fs::copy_options::overwrite_existing);
    stageModule();
    fs::copy_file(fs::path(M714E_BIN_DIR) / "clarix_six.so", driverDir() / "m714eclr.so",
                  fs::copy_options::overwrite_existing);
    setNumber(kSetClarixMode, 1);
    ASSERT_EQ(setup(), 0);
    EXPECT_EQ(context->module.handle, 0u);
    EXPECT_EQ(context->module.library, nullptr);
}

TEST(ColourModule, TheStandInExportsTheSevenEntriesAlone) {
    const std::string out = (fs::path(std::getenv("M714E_HOST_ROOT")) / "nm.txt").string();
    const std::string cmd = "nm -D --defined-only '" M714E_BIN_DIR "/m714eclr.so' | grep ' T ' | awk '{print $3}' | "
                            "grep -v '^_' | sort >'" + out + "'";
    ASSERT_EQ(m714e::test::shell(cmd), 0);
    EXPECT_EQ(m714e::test::slurp(out),
              "Clarix_ColorConvert32\nClarix_CreateParam32\nClarix_CreateParam_Begin32\nClarix_CreateParam_End32\n"
              "Clarix_DeleteParam32\nClarix_FreeClarix32\nClarix_LoadClarix32\n");
}

// Two bands of one page, the second with padded rows.
struct Page {
    Bytes first = {40, 60, 90, 100, 120, 140, 160, 170, 180, 70, 80, 200};  // 2 x 2
    Bytes second = {50, 60, 70, 0xEE, 0xEE, 120, 130, 140, 0xEE, 0xEE};    // 1 x 2, rows of 5 bytes
    ClarixBand bands[2] = {{first.data(), 2, 2, 6}, {second.data(), 1, 2, 5}};
    Bytes pixelsOfSecond() const { return {second[0], second[1], second[2], second[5], second[6], second[7]}; }
};

TEST_F(Colour, TheModuleStretchesThePagesLevels) {
    stageModule();
    setNumber(kSetClarixMode, 1);
    ASSERT_EQ(setup(), 0);
    ASSERT_NE(context->module.handle, 0u);
    Page page;
    const Bytes second = page.pixelsOfSecond();
    const Bytes expect = stretched({&page.first, &second});
    // Off: the bands stay as they are.
    EXPECT_EQ(ClarixColor_ProcessPage(context, page.bands, 2, 1), 0);
    EXPECT_EQ(page.pixelsOfSecond(), second);
    context->runFlags |= kRunCorrection;
    EXPECT_EQ(ClarixColor_StoreMode(context), 4);
    ASSERT_EQ(ClarixColor_ProcessPage(context, page.bands, 2, 1), 0);
    EXPECT_EQ(page.first, Bytes(expect.begin(), expect.begin() + 12));
    EXPECT_EQ(page.pixelsOfSecond(), Bytes(expect.begin() + 12, expect.end()));
    EXPECT_EQ(page.second[3], 0xEE);  // the pads stay
    // A page that already spans every channel is left as it is.
    Bytes full = {0, 0, 0, 255, 255, 255, 10, 200, 30};
    ClarixBand band{full.data(), 3, 1, 9};
    const Bytes before = full;
    ASSERT_EQ(ClarixColor_ProcessPage(context, &band, 1, 1), 0);
    EXPECT_EQ(full, before);
    EXPECT_EQ(ClarixColor_ProcessPage(nullptr, &band, 1, 1), -1);
    ClarixBand wide{full.data(), 65536, 1, 65536 * 3};
    EXPECT_EQ(ClarixColor_ProcessPage(context, &wide, 1, 1), -1);
}

TEST_F(Colour, EveryFailingStatusOfTheModuleGivesMinusSix) {
    saveMonitorProfile(colourFolder() / "page.icm");
    struct Case {
        const char* fail;
        int status;
    };
    for (const Case c : {Case{"Begin", 2}, Case{"Param", 5}, Case{"End", 2}, Case{"End", 9}, Case{"Convert", 3}}) {
        SCOPED_TRACE(testing::Message() << c.fail << " " << c.status);
        stageModule(c.fail, c.status);
        askProfile(u"page.icm");
        setNumber(kSetClarixMode, 1);
        ASSERT_EQ(setup(), 0);
        ASSERT_NE(context->module.handle, 0u);
        context->runFlags |= kRunCorrection | kRunSlot1;
        Page page;
        Bytes first = page.first;
        Icc_Apply(context->slot1, first.data(), first.data(), 4);
        EXPECT_EQ(ClarixColor_ProcessPage(context, page.bands, 2, 1), kColourModuleFailed);
        // The bands are fit to be written uncorrected: the profile step only.
        EXPECT_EQ(page.first, first);
        (void)ClarixColor_Release(&context);
    }
}

// --- through the driver, as an application prints ---

class ColourJob : public Colour {
protected:
    // Starts a document on a printer DC with the device mode as set; the document's start answer.
    int start() { return openDoc(u"colour"); }
    std::vector<BYTE> spooledJob() const { return rendertest::spooledJob(DWORD(job)); }
};

TEST_F(ColourJob, AMissingProfileOkPrintsTheDocument) {
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    askProfile(u"missing.icm");
    ASSERT_GT(start(), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(PatBlt(dc, 100, 100, 200, 50, BLACKNESS));
    EXPECT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);  // once for the document, not per page
    EXPECT_EQ(calls[0].caption, u"Error");
    const auto d = rendertest::decodeStream(spooledJob());
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(std::count_if(d.lines.begin(), d.lines.end(), [](const std::string& l) { return l.rfind("EndPage", 0) == 0; }),
              2);
}

TEST_F(ColourJob, AMissingProfileCancelFailsTheDocumentAndItsPages) {
    plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
    askProfile(u"missing.icm");
    EXPECT_LE(start(), 0);
    EXPECT_LE(StartPage(dc), 0);
    EXPECT_LE(StartPage(dc), 0);
    (void)EndDoc(dc);  // the document failed already
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
}

TEST_F(ColourJob, TheModuleAskedButAbsentPrintsWithoutAMessage) {
    plat::ui::ScriptedMessageBoxes boxes({});
    setNumber(kSetClarixMode, 1);
    ASSERT_GT(start(), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(PatBlt(dc, 100, 100, 200, 50, BLACKNESS));
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    const auto d = rendertest::decodeStream(spooledJob());
    EXPECT_EQ(d.status, 0) << d.error;
}

// A grey fill named for grey conversion goes out as a grey level, a colour one as RGB.
TEST_F(ColourJob, GreyBrushColoursBecomeGreyLevels) {
    setNumber(kSetGreyKinds, 2);
    ASSERT_GT(start(), 0);
    ASSERT_GT(StartPage(dc), 0);
    HBRUSH grey = CreateSolidBrush(RGB(96, 96, 96)), red = CreateSolidBrush(RGB(200, 30, 10));
    HGDIOBJ old = SelectObject(dc, grey);
    EXPECT_TRUE(PatBlt(dc, 100, 100, 200, 100, PATCOPY));
    SelectObject(dc, red);
    EXPECT_TRUE(PatBlt(dc, 100, 300, 200, 100, PATCOPY));
    SelectObject(dc, old);
    DeleteObject(grey);
    DeleteObject(red);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    const auto d = rendertest::decodeStream(spooledJob());
    ASSERT_EQ(d.status, 0) << d.error;
    std::vector<std::string> brushes;
    for (const std::string& l : d.lines)
        if (l.rfind("SetBrushSource", 0) == 0) brushes.push_back(l);
    ASSERT_EQ(brushes.size(), 2u);
    EXPECT_NE(brushes[0].find("GrayLevel"), std::string::npos) << brushes[0];
    EXPECT_NE(brushes[1].find("RGBColor"), std::string::npos) << brushes[1];
}

}  // namespace

namespace {

// A 24-bit picture of a narrow range of colours, top row first, red-green-blue.
std::vector<BYTE> narrowPicture(LONG w, LONG h) {
    std::vector<BYTE> rgb(size_t(w) * h * 3);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            BYTE* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = BYTE(60 + x * 9), p[1] = BYTE(90 + y * 11), p[2] = BYTE(150 - x * 4 - y * 3);
        }
    return rgb;
}


}  // namespace

// The whole road: a device mode naming an lcms2-made profile with the module on; the images
// come out of the job through the profile and the module's levels stretch, as computed here.
TEST_F(ColourJob, AProfileAndTheModuleCorrectThePagesImages) {
    const fs::path profile = colourFolder() / "photo.icm";
    saveMonitorProfile(profile);
    constexpr LONG w = 12, h = 6;
    const std::vector<BYTE> first = narrowPicture(w, h);
    std::vector<BYTE> second(first.rbegin(), first.rend());  // the same colours, another order
    // The profile step as the engine takes it (its agreement with lcms2 is the engine's own
    // test); the stretch is this test's own.
    IccXform engine{};
    ASSERT_EQ(Icc_Load(&engine, profile.string().c_str()), 0);
    auto throughProfile = [&](const std::vector<BYTE>& rgb) {
        std::vector<BYTE> bgr(rgb.size()), out(rgb.size());
        for (size_t i = 0; i < rgb.size(); i += 3) bgr[i] = rgb[i + 2], bgr[i + 1] = rgb[i + 1], bgr[i + 2] = rgb[i];
        Icc_Apply(&engine, bgr.data(), bgr.data(), DWORD(rgb.size() / 3));
        for (size_t i = 0; i < rgb.size(); i += 3) out[i] = bgr[i + 2], out[i + 1] = bgr[i + 1], out[i + 2] = bgr[i];
        return out;
    };
    const std::vector<BYTE> a = throughProfile(first), b = throughProfile(second);
    (void)Icc_Release(&engine);
    EXPECT_NE(a, first);  // the profile changes the picture
    const std::vector<BYTE> both = stretched({&a, &b});
    struct Case {
        const char* fail;
        SHORT mode;
        std::vector<BYTE> first, second;
    };
    const Case cases[] = {
        {"", 1, std::vector<BYTE>(both.begin(), both.begin() + std::ptrdiff_t(a.size())),
         std::vector<BYTE>(both.begin() + std::ptrdiff_t(a.size()), both.end())},
        {"Param", 1, a, b},  // a failing pass: the images come out with the profile alone
        {"", 0, a, b},       // the module off: each image with the profile as it is drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fail << " " << c.mode);
        stageModule(c.fail);
        askProfile(u"photo.icm");
        setNumber(kSetClarixMode, c.mode);
        ASSERT_GT(start(), 0);
        ASSERT_GT(StartPage(dc), 0);
        rendertest::drawPicture(dc, first, w, h, 300, 300);
        rendertest::drawPicture(dc, second, w, h, 300, 400);
        EXPECT_TRUE(PatBlt(dc, 100, 600, 200, 50, BLACKNESS));
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        const auto stream = spooledJob();
        const auto images = rendertest::decodeImages(stream, "");
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0].pixels, c.first);
        EXPECT_EQ(images[1].pixels, c.second);
        DeleteDC(dc);
        dc = nullptr;
    }
}

// On monochrome output an image's rows become grey by the image weights, one grey byte a pixel in
// the grey colour space.
TEST_F(ColourJob, MonochromeOutputTurnsImagesGrey) {
    setNumber(kSetOutput, 1);
    constexpr LONG w = 12, h = 6;
    const std::vector<BYTE> picture = narrowPicture(w, h);
    ASSERT_GT(start(), 0);
    ASSERT_GT(StartPage(dc), 0);
    rendertest::drawPicture(dc, picture, w, h, 300, 300);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    const auto images = rendertest::decodeImages(spooledJob(), "");
    ASSERT_EQ(images.size(), 1u);
    std::vector<BYTE> expect;
    for (size_t i = 0; i < picture.size(); i += 3) {
        const BYTE bgr[3] = {picture[i + 2], picture[i + 1], picture[i]};
        const BYTE g = BYTE((bgr[0] * 28 + bgr[1] * 151 + bgr[2] * 77) >> 8);
        expect.push_back(g);
    }
    EXPECT_EQ(images[0].components, 1u);
    EXPECT_EQ(images[0].pixels, expect);
}
