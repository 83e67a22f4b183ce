// The preview's colour adjustment in fixed point, the profile check over profiles made with
// lcms2, and the fixed answers.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drvmem.h"
#include "preview_color.h"

namespace fs = std::filesystem;

TEST(PreviewColor, NeutralIsTheIdentity) {
    ColorMatrix m{};
    ASSERT_EQ(ColorAdjust_Build(&m, 0, 0, 0), 0);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], r == c ? 65536 : 0) << r << c;
        EXPECT_EQ(m.offset[r], 0);
    }
    std::vector<BYTE> pixels, out(256 * 3);
    for (int v = 0; v < 256; ++v) pixels.insert(pixels.end(), {BYTE(v), BYTE(255 - v), BYTE(v * 7)});
    ColorAdjust_Apply(&m, pixels.data(), out.data(), 256);
    EXPECT_EQ(out, pixels);
    std::vector<BYTE> copied(256 * 3);
    ColorAdjust_Apply(nullptr, pixels.data(), copied.data(), 256);
    EXPECT_EQ(copied, pixels);
    ColorAdjust_Apply(&m, nullptr, copied.data(), 256);  // nothing to read: nothing happens
    EXPECT_EQ(ColorAdjust_Build(nullptr, 0, 0, 0), -1);
}

TEST(PreviewColor, FactorsAndClamping) {
    // Diagonal of red at contrast 0 is 0.7 S + 0.3, its green entry 0.59 (1 - S).
    const struct {
        INT16 saturation;
        double S;
    } cases[] = {{-150, 0.5}, {-100, 0.5}, {150, 2.0}, {100, 2.0}, {50, 1.5}};
    for (const auto& c : cases) {
        ColorMatrix m{};
        ASSERT_EQ(ColorAdjust_Build(&m, 0, c.saturation, 0), 0);
        EXPECT_EQ(m.m[0][0], INT32((0.7 * c.S + 0.3) * 65536)) << c.saturation;
        EXPECT_EQ(m.m[0][1], INT32(0.59 * (1 - c.S) * 65536)) << c.saturation;
    }
    ColorMatrix m{};
    ASSERT_EQ(ColorAdjust_Build(&m, 0, 0, 100), 0);
    EXPECT_EQ(m.offset[0], -5013504);
    EXPECT_EQ(m.m[1][1], 77135);  // 0.41 S + 0.59 k with S = 1, k = 1.3: 1.177 * 65536 truncated
    EXPECT_EQ(m.m[2][0], INT32(0.3 * (1.3 - 1) * 65536));
    ColorMatrix bright{};
    ASSERT_EQ(ColorAdjust_Build(&bright, 300, 0, 0), 0);
    EXPECT_EQ(bright.offset[2], 50 * 65536);  // brightness clamped to 100
    const BYTE white[3] = {250, 250, 250};
    BYTE out[3];
    ColorAdjust_Apply(&bright, white, out, 1);
    EXPECT_EQ(out[0], 255);
    ColorMatrix dark{};
    ASSERT_EQ(ColorAdjust_Build(&dark, -100, 0, 0), 0);
    const BYTE grey[3] = {40, 40, 40};
    ColorAdjust_Apply(&dark, grey, out, 1);
    EXPECT_EQ(out[1], 0);
}

TEST(PreviewColor, GreyStaysGreyAtAnySaturation) {
    for (int s = -100; s <= 100; s += 25) {
        ColorMatrix m{};
        ASSERT_EQ(ColorAdjust_Build(&m, 20, INT16(s), 0), 0);
        for (int v = 0; v < 256; v += 5) {
            const BYTE px[3] = {BYTE(v), BYTE(v), BYTE(v)};
            BYTE out[3];
            ColorAdjust_Apply(&m, px, out, 1);
            EXPECT_TRUE(out[0] == out[1] && out[1] == out[2]) << s << " " << v;
        }
    }
}

namespace {

struct Profiles : ::testing::Test {
    void SetUp() override {
        dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "profiles";
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // sRGB as lcms2 makes it, with the class and colour space changed where asked.
    std::string make(const char* name, cmsProfileClassSignature cls, cmsColorSpaceSignature space) {
        cmsHPROFILE h = cmsCreate_sRGBProfile();
        cmsSetDeviceClass(h, cls);
        cmsSetColorSpace(h, space);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(cmsSaveProfileToFile(h, path.c_str()));
        cmsCloseProfile(h);
        return path;
    }
    std::string raw(const char* name, std::string bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir;
};

}  // namespace

TEST_F(Profiles, CheckedByHeader) {
    EXPECT_EQ(IccProfile_Check(make("srgb.icc", cmsSigDisplayClass, cmsSigRgbData).c_str()), kIccUsable);
    EXPECT_EQ(IccProfile_Check(make("input.icc", cmsSigInputClass, cmsSigRgbData).c_str()), kIccUsable);
    EXPECT_EQ(IccProfile_Check(make("output.icc", cmsSigOutputClass, cmsSigRgbData).c_str()),
              kIccNotRgbDisplayOrInput);
    EXPECT_EQ(IccProfile_Check(make("cmyk.icc", cmsSigOutputClass, cmsSigCmykData).c_str()), kIccNotRgbDisplayOrInput);
    EXPECT_EQ(IccProfile_Check(make("cmykmon.icc", cmsSigDisplayClass, cmsSigCmykData).c_str()),
              kIccNotRgbDisplayOrInput);
    EXPECT_EQ(IccProfile_Check((dir / "missing.icc").string().c_str()), kIccCannotOpen);
    EXPECT_EQ(IccProfile_Check(nullptr), kIccNoPath);
    EXPECT_EQ(IccProfile_Check(raw("short.icc", std::string(100, 'x')).c_str()), kIccShort);
    EXPECT_EQ(IccProfile_Check(raw("plain.icc", std::string(200, 'x')).c_str()), kIccNoSignature);
    // A connection space other than XYZ or Lab.
    std::string header(132, '\0');
    header.replace(36, 4, "acsp");
    header.replace(16, 4, "RGB ");
    header.replace(20, 4, "CMYK");
    header.replace(12, 4, "mntr");
    EXPECT_EQ(IccProfile_Check(raw("pcs.icc", header).c_str()), kIccBadConnectionSpace);
    header.replace(20, 4, "Lab ");
    EXPECT_EQ(IccProfile_Check(raw("lab.icc", header).c_str()), kIccUsable);
}

TEST(FixedAnswers, AsTheyStand) {
    int x = 0;
    EXPECT_EQ(Stub_Minus100(&x), -100);
    EXPECT_EQ(Stub_Minus101(), -101);
    EXPECT_EQ(Args_Check(&x, &x, nullptr, &x), -1);
    EXPECT_EQ(Args_Check(&x, &x, &x, &x), -100);
    EXPECT_EQ(Stub_ReturnOne(), 1);
    EXPECT_EQ(Stub_ReturnOneC(nullptr), 1);
    EXPECT_EQ(Buffer_FreeData(nullptr), -1);
    auto* b = static_cast<DataBuffer*>(Mem_Alloc(sizeof(DataBuffer)));
    b->data = Mem_Alloc(32);
    EXPECT_EQ(Buffer_FreeData(b), 1);  // the sanitizer sees both blocks go
    auto* empty = static_cast<DataBuffer*>(Mem_Alloc(sizeof(DataBuffer)));
    EXPECT_EQ(Buffer_FreeData(empty), 1);
}
