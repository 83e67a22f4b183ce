// The conversion dispatcher: every cell of the route table by its chain of stages, spot values
// of the routes with fixed results, colour-mapped sources and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "CtHSL.h"
#include "CtLUT.h"
#include "RstColorType.h"
#include "RstPixelNot.h"
#include "RstReadKestrin.h"
#include "RstReverseChannel.h"
#include "RstSelectChannel.h"
#include "RstStatus.h"
#include "RstTransformColorMatrix.h"
#include "RstTransformColorSRGBToITULAB.h"
#include "RstTransformColorTo.h"
#include "RstTransformColorYCbCrToRGBByIPP.h"
#include "RstTransformColormapTo.h"
#include "color_fixtures.h"

namespace {

const RstColorType* type_of(const std::string& name) {
    if (name == "RGB") return RstColorType::rgb();
    if (name == "gray") return RstColorType::gray();
    if (name == "rgray") return RstColorType::gray_reverse();
    if (name == "YCbCr") return RstColorType::ycbcr();
    if (name == "HSL") return RstHSLColorType::instance();
    if (name == "CMY") return RstColorType::cmy();
    if (name == "CMYK") return RstColorType::cmyk();
    if (name == "ITULab") return RstLABColorType::itu_instance();
    if (name == "Lab") return RstLABColorType::instance();
    if (name == "L*") return RstColorType::lstar();
    return nullptr;
}

const char* const kTypes[] = {"RGB", "gray", "rgray", "YCbCr", "HSL", "CMY", "CMYK", "ITULab", "Lab", "L*"};

// The route table, row = source, column = target in kTypes order; "=" is the source itself.
// Matrices are named by their channels (GRAY_FROM_RGB = M31, RGB_FROM_GRAY = M13, Y_CC = M33,
// CMYK_FROM_RGBX = M44, RGB_FROM_CMYK = M43, GRAY_FROM_CMYK = M41).
const char* const kRoutes[10][10] = {
    {"=", "M31", "M31 Rev1", "M33", "HSL+", "Rev3", "Max M44", "Lab+(ITU)", "Lab+(plain)", "Lab+(plain) Sel"},
    {"M13", "=", "Rev1", "M13 M33", "M13 HSL+", "M13 Rev3", "Rev1 Ext", "M13 Lab+(ITU)", "M13 Lab+(plain)", "T"},
    {"Rev1 M13", "Rev1", "=", "Rev1 M13 M33", "Rev1 M13 HSL+", "Rev1 M13 Rev3", "Ext", "Rev1 M13 Lab+(ITU)",
     "Rev1 M13 Lab+(plain)", "Rev1 T"},
    {"IPP", "Sel", "IPP M31 Rev1", "=", "IPP HSL+", "IPP Rev3", "IPP Max M44", "IPP Lab+(ITU)", "IPP Lab+(plain)",
     "IPP Lab+(plain) Sel"},
    {"HSL-", "HSL- M31", "HSL- M31 Rev1", "HSL- M33", "=", "HSL- Rev3", "HSL- Max M44", "HSL- Lab+(ITU)",
     "HSL- Lab+(plain)", "HSL- Lab+(plain) Sel"},
    {"Rev3", "Rev3 M31", "Rev3 M31 Rev1", "Rev3 M33", "Rev3 HSL+", "=", "Rev3 Max M44", "Rev3 Lab+(ITU)",
     "Rev3 Lab+(plain)", "Rev3 Lab+(plain) Sel"},
    {"M43", "M41", "M41", "M43 M33", "M43 HSL+", "M43 Rev3", "=", "M43 Lab+(ITU)", "M43 Lab+(plain)",
     "M43 Lab+(plain) Sel"},
    {"LUT3", "LUT3 M31", "LUT3 M31 Rev1", "LUT3 M33", "LUT3 HSL+", "LUT3 Rev3", "LUT3 Max M44", "=",
     "LUT3 Lab+(plain)", "LUT3 Lab+(plain) Sel"},
    {"Lab-(plain)", "Lab-(plain) M31", "Lab-(plain) M31 Rev1", "Lab-(plain) M33", "Lab-(plain) HSL+",
     "Lab-(plain) Rev3", "Lab-(plain) Max M44", "Lab-(plain) Lab+(ITU)", "=", "Sel"},
    {"T M13", "T", "T Rev1", "T M13 M33", "T M13 HSL+", "T M13 Rev3", "T Rev1 Ext", "T M13 Lab+(ITU)",
     "T M13 Lab+(plain)", "="},
};

// One token per stage; the inner stages of the L*a*b* transformer lists give none.
std::string token(RstRead* s) {
    const RstHeader h(s);
    if (dynamic_cast<RstReadKestrin*>(s)) return "LUT3";
    if (auto* m = dynamic_cast<RstTransformColorMatrix*>(s)) {
        return "M" + std::to_string(m->transformer()->input_channels()) +
               std::to_string(m->transformer()->output_channels());
    }
    if (dynamic_cast<RstTransformColorRGBToHSL*>(s)) return "HSL+";
    if (dynamic_cast<RstTransformColorHSLToRGB*>(s)) return "HSL-";
    if (dynamic_cast<RstReverseRGB*>(s)) return "Rev3";
    if (dynamic_cast<RstReverseGray*>(s)) return "Rev1";
    if (dynamic_cast<RstAppendChannelMaxValue*>(s)) return "Max";
    if (dynamic_cast<RstTransformColorSRGBToITULAB*>(s))
        return h.color_type == RstLABColorType::itu_instance() ? "Lab+(ITU)" : "Lab+(plain)";
    if (dynamic_cast<RstTransformColorITULABToSRGB*>(s)) return "Lab-(plain)";
    if (dynamic_cast<RstSelectChannel*>(s)) return "Sel";
    if (dynamic_cast<RstExtendChannel*>(s)) return "Ext";
    if (dynamic_cast<RstTransformColorYCbCrToRGBByIPP*>(s)) return "IPP";
    if (auto* t = dynamic_cast<RstTransformColor*>(s)) {
        if (dynamic_cast<const CtTablizedLUT<UIntNBit<8>, UIntNBit<8>>*>(t->transformer())) return "T";
        return "";
    }
    return "?";
}

std::string chain(RstRead* result, RstRead* source) {
    std::vector<std::string> tokens;
    for (RstRead* s = result; s && s != source;) {
        const std::string t = token(s);
        if (!t.empty()) tokens.insert(tokens.begin(), t);
        auto* p = dynamic_cast<RstProcess*>(s);
        s = p && !p->inputs().empty() ? static_cast<RstRead*>(p->inputs().front()) : nullptr;
    }
    std::string out;
    for (const auto& t : tokens) out += (out.empty() ? "" : " ") + t;
    return out;
}

TEST(TransformColorTo, EveryRouteOfTheTable) {
    for (int from = 0; from < 10; ++from) {
        for (int to = 0; to < 10; ++to) {
            const RstColorType* st = type_of(kTypes[from]);
            const RstColorType* tt = type_of(kTypes[to]);
            const int channels = st->channels();
            std::vector<unsigned char> pixels;
            for (int i = 0; i < 2 * channels; ++i) pixels.push_back(static_cast<unsigned char>(40 + 50 * i));
            RstRead* src = make_source(make_header(2, 8, channels, st), pixels);
            RstRead* s = RstTransformColorTo::create(src, tt);
            StageRelease r(s);
            const std::string where = std::string(kTypes[from]) + " → " + kTypes[to];
            ASSERT_NE(s, nullptr) << where;
            if (std::string(kRoutes[from][to]) == "=") {
                EXPECT_EQ(s, src) << where;
                continue;
            }
            EXPECT_EQ(chain(s, src), kRoutes[from][to]) << where;
            const RstHeader h(s);
            EXPECT_EQ(h.color_type, tt) << where;
            EXPECT_EQ(h.samples_per_pixel, tt->channels()) << where;
            EXPECT_EQ(read_all(s).size(), static_cast<size_t>(2 * tt->channels())) << where;
        }
    }
}

std::vector<unsigned char> convert(const RstColorType* from, const RstColorType* to, std::vector<unsigned char> px) {
    const uint32_t width = static_cast<uint32_t>(px.size()) / static_cast<uint32_t>(from->channels());
    RstRead* s = RstTransformColorTo::create(make_source(make_header(width, 8, from->channels(), from), px), to);
    StageRelease r(s);
    return read_all(s);
}

TEST(TransformColorTo, SpotValues) {
    struct Case {
        const char* name;
        const RstColorType* from;
        const RstColorType* to;
        std::vector<unsigned char> in, out;
    } cases[] = {
        {"gray → CMYK: K = 255 − g", RstColorType::gray(), RstColorType::cmyk(), {0, 10, 255},
         {0, 0, 0, 255, 0, 0, 0, 245, 0, 0, 0, 0}},
        {"CMYK 0 → gray 255, K 255 → 0", RstColorType::cmyk(), RstColorType::gray(),
         {0, 0, 0, 0, 0, 0, 0, 255, 200, 10, 90, 255}, {255, 0, 0}},
        {"CMYK → reversed gray", RstColorType::cmyk(), RstColorType::gray_reverse(), {0, 0, 0, 0, 0, 0, 0, 255},
         {0, 255}},
        {"RGB → gray keeps the ends", RstColorType::rgb(), RstColorType::gray(), {0, 0, 0, 255, 255, 255}, {0, 255}},
        {"RGB → reversed gray", RstColorType::rgb(), RstColorType::gray_reverse(), {0, 0, 0, 255, 255, 255}, {255, 0}},
        {"gray → RGB", RstColorType::gray(), RstColorType::rgb(), {7, 200}, {7, 7, 7, 200, 200, 200}},
        {"RGB → CMYK", RstColorType::rgb(), RstColorType::cmyk(), {255, 0, 0, 10, 20, 30},
         {0, 255, 255, 0, 20, 10, 0, 225}},
        {"CMYK → RGB", RstColorType::cmyk(), RstColorType::rgb(), {0, 255, 255, 0, 10, 10, 10, 100},
         {255, 0, 0, 145, 145, 145}},
        {"reversed gray → CMYK", RstColorType::gray_reverse(), RstColorType::cmyk(), {9}, {0, 0, 0, 9}},
        {"L* ↔ gray ends", RstColorType::lstar(), RstColorType::gray(), {0, 255}, {0, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.from, c.to, c.in), c.out) << c.name;
    // ITU L*a*b* through the 17-point table agrees with the exact conversion within the
    // interpolation error of the grid (one or two codes on smooth colours).
    const std::vector<unsigned char> lab = {128, 128, 96, 255, 128, 96, 60, 150, 70};
    const std::vector<unsigned char> fast = convert(RstLABColorType::itu_instance(), RstColorType::rgb(), lab);
    RstRead* exact = RstTransformColorITULABToSRGB::create(
        make_source(make_header(3, 8, 3, RstLABColorType::itu_instance()), lab), rst_itu_lab_default_range,
        rst_d50_white, RstColorType::rgb());
    StageRelease r(exact);
    const std::vector<unsigned char> slow = read_all(exact);
    ASSERT_EQ(fast.size(), slow.size());
    for (size_t i = 0; i < fast.size(); ++i) EXPECT_NEAR(fast[i], slow[i], 3) << i;
}

TEST(TransformColorTo, ColourMappedSourceConvertsOnlyItsMap) {
    RstHeader h = make_header(4, 8, 1, RstColorType::gray());
    const unsigned char levels[3] = {0, 128, 255};
    h.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 1, 3, levels));
    RstRead* src = make_source(h, {2, 0, 1, 2});
    EXPECT_EQ(RstTransformColorTo::create(src, RstColorType::gray()), src);
    RstRead* s = RstTransformColorTo::create(src, RstColorType::rgb());
    StageRelease r(s);
    EXPECT_NE(dynamic_cast<RstTransformColormapTo*>(s), nullptr);
    const RstHeader out(s);
    EXPECT_EQ(out.color_type, RstColorType::rgb());
    ASSERT_TRUE(out.colormap);
    EXPECT_EQ(out.colormap->components, 3u);
    EXPECT_EQ(out.colormap->entries, 3u);
    EXPECT_EQ((std::vector<unsigned char>(out.colormap->data, out.colormap->data + 9)),
              (std::vector<unsigned char>{0, 0, 0, 128, 128, 128, 255, 255, 255}));
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{2, 0, 1, 2}));
}

TEST(TransformColorTo, Refusals) {
    struct Case {
        const char* name;
        RstHeader header;
        const RstColorType* target;
        int status;
    } cases[] = {
        {"source of no type", make_header(1, 8, 1, RstColorType::none()), RstColorType::rgb(), RST_ERROR_NO_CONVERSION},
        {"target none", make_header(1, 8, 1, RstColorType::gray()), RstColorType::none(), RST_ERROR_ARGUMENT},
        {"no target", make_header(1, 8, 1, RstColorType::gray()), nullptr, RST_ERROR_ARGUMENT},
        {"16-bit gray → L*", make_header(1, 16, 1, RstColorType::gray()), RstColorType::lstar(), RST_ERROR_COMBINATION},
        {"1-bit L* → gray", make_header(8, 1, 1, RstColorType::lstar()), RstColorType::gray(), RST_ERROR_COMBINATION},
        {"RGB → none of its routes", make_header(1, 8, 3, RstColorType::rgb()), RstColorType::none(), RST_ERROR_ARGUMENT},
    };
    for (const Case& c : cases) {
        RstRead* src = make_source(c.header, {0, 0, 0, 0, 0, 0});
        EXPECT_EQ(thrown_status([&] { RstTransformColorTo::create(src, c.target); }), c.status) << c.name;
        src->release();
    }
    EXPECT_EQ(thrown_status([] { RstTransformColorTo::create(nullptr, RstColorType::rgb()); }), RST_ERROR_ARGUMENT);
}

}  // namespace
