// The chain builder: bypass, refusals, switches, the caller's buffer, and the ProcessClarix
// pipeline's round trip for an image no stage corrects.
#include <gtest/gtest.h>

#include <vector>

#include "BrivoRecords.h"
#include "RstBrivoCore.h"
#include "RstBrivoForExifPrint.h"
#include "RstColorType.h"
#include "RstReadRaw.h"
#include "RstTransformColorTo.h"
#include "brivo_fixture.h"
#include "thrown_status.h"

using namespace brivo_test;

namespace {

constexpr uint32_t kW = 640, kH = 480;

// Large enough to be sharpened, with a sky to be found.
Bytes sky_scene() { return landscape(kW, kH, 17); }

// Shooting information that turns every optional stage on.
BrivoExifInfo everything() {
    BrivoExifInfo e;
    e.sceneType = kBrivoSceneLandscape;
    e.gainControl = 1;
    e.sharpness = 1;
    return e;
}

Bytes chain(const Bytes& in, const BrivoExifInfo& exif, const BrivoStageSwitches* switches, unsigned char* buffer) {
    return pull(RstBrivoForExifPrint::create(source_of(ycc_header(kW, kH), in), buffer, &exif, switches, nullptr, nullptr,
                                             nullptr));
}

}  // namespace

TEST(BrivoChain, BypassGivesBackTheVerySourceEvenNone) {
    BrivoExifInfo bypass;
    bypass.bypass = 1;
    EXPECT_EQ(RstBrivoForExifPrint::create(nullptr, nullptr, &bypass, nullptr, nullptr, nullptr, nullptr), nullptr);
    RstRead* rgb = source_of(ycc_header(4, 4, RstRGBColorType::instance()), Bytes(48, 1));
    Released r(rgb);
    EXPECT_EQ(RstBrivoForExifPrint::create(rgb, nullptr, &bypass, nullptr, nullptr, nullptr, nullptr), rgb);
    const BrivoExifInfo none;
    EXPECT_EQ(thrown_status([&] { RstBrivoForExifPrint::create(rgb, nullptr, &none, nullptr, nullptr, nullptr, nullptr); }), -3);
    EXPECT_EQ(thrown_status([&] { RstBrivoForExifPrint::create(nullptr, nullptr, &none, nullptr, nullptr, nullptr, nullptr); }), -2);
    EXPECT_EQ(thrown_status([&] { RstBrivoForExifPrint::create(rgb, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }), -2);
}

TEST(BrivoChain, SwitchesOffBuildTheCoreOnly) {
    const Bytes in = sky_scene();
    const BrivoStageSwitches off{0, 0, 0};
    const Bytes core = pull(RstBrivoCoreForExifPrint::create(source_of(ycc_header(kW, kH), in), everything(), nullptr, true));
    EXPECT_EQ(chain(in, everything(), &off, nullptr), core);
    EXPECT_NE(chain(in, everything(), nullptr, nullptr), core);
    // One switch at a time adds its stage.
    for (BrivoStageSwitches one : {BrivoStageSwitches{1, 0, 0}, BrivoStageSwitches{0, 1, 0}, BrivoStageSwitches{0, 0, 1}})
        EXPECT_NE(chain(in, everything(), &one, nullptr), core);
}

TEST(BrivoChain, ACallersBufferGivesTheSamePixels) {
    const Bytes in = sky_scene();
    Bytes buffer(in.size());
    for (const BrivoExifInfo& exif : {everything(), BrivoExifInfo{}})
        EXPECT_EQ(chain(in, exif, nullptr, buffer.data()), chain(in, exif, nullptr, nullptr)) << exif.sceneType;
}

TEST(BrivoChain, AShortLineWhileFillingTheBufferFails) {
    const Bytes in = sky_scene();
    std::vector<Bytes> lines;
    for (uint32_t y = 0; y < kH; ++y) lines.emplace_back(in.begin() + y * kW * 3, in.begin() + (y + 1) * kW * 3);
    lines[7].resize(5);
    Bytes buffer(in.size());
    // Read straight from the source, and through the noise suppression.
    for (const BrivoExifInfo& exif : {BrivoExifInfo{}, everything()}) {
        RstRead* s = RstTestLineSource::create(ycc_header(kW, kH), lines);
        Released r(s);  // a failed create leaves its source to its caller
        EXPECT_EQ(thrown_status(
                      [&] { RstBrivoForExifPrint::create(s, buffer.data(), &exif, nullptr, nullptr, nullptr, nullptr); }),
                  -11)
            << exif.gainControl;
    }
}

TEST(ProcessClarixPipeline, AnImageNoStageCorrectsComesBackThroughTheRoundTrip) {
    // A bright page small enough not to be sharpened.
    const uint32_t w = 64, h = 48;
    Bytes rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(200 + (i * 7) % 50);
    RstHeader head = ycc_header(w, h, RstRGBColorType::instance());
    RstRead* there = RstTransformColorTo::create(RstReadRawFromByteArray::create(rgb.data(), head, int(w * 3), false, false),
                                                 RstYCbCrColorType::instance());
    const Bytes round_trip = pull(RstTransformColorTo::create(there, RstRGBColorType::instance()));
    Bytes out(rgb.size(), 0);
    ASSERT_EQ(process_clarix(rgb.data(), out.data(), w, h, 8, 3), 1);
    EXPECT_EQ(out, round_trip);
    // A photograph is corrected.
    const Bytes p = photo(kW, kH, 2);  // any bytes serve as R, G, B
    Bytes corrected(p.size(), 0);
    ASSERT_EQ(process_clarix(p.data(), corrected.data(), kW, kH, 8, 3), 1);
    EXPECT_NE(corrected, p);
}
