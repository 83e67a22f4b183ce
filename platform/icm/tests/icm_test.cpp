// The colour interface: profiles by file, the colour directory, and transforms whose translated
// pixels equal lcms2's own transform of the same profiles, in each bitmap format offered.
#include <icm.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

std::u16string colourDirectory() {
    WCHAR dir[MAX_PATH] = {};
    DWORD size = sizeof dir;
    EXPECT_TRUE(GetColorDirectoryW(nullptr, dir, &size));
    return dir;
}

// A profile file written by lcms2 into the colour directory; its Windows path.
std::u16string writeProfile(const char* name, cmsHPROFILE p) {
    const fs::path folder = plat::hostPath(colourDirectory());
    fs::create_directories(folder);
    EXPECT_TRUE(cmsSaveProfileToFile(p, (folder / name).string().c_str()));
    cmsCloseProfile(p);
    return colourDirectory() + u"\\" + plat::fromUtf8(name);
}

cmsHPROFILE gammaRgb(double gamma) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 5000);
    const cmsCIExyYTRIPLE primaries{{0.66, 0.33, 1}, {0.29, 0.61, 1}, {0.15, 0.07, 1}};
    cmsToneCurve* c = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {c, c, c};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(c);
    return p;
}

cmsHPROFILE gammaGray(double gamma) {
    cmsToneCurve* c = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), c);
    cmsFreeToneCurve(c);
    return p;
}

HPROFILE open(const std::u16string& path) {
    PROFILE file{PROFILE_FILENAME, const_cast<char16_t*>(path.c_str()), DWORD((path.size() + 1) * 2)};
    return OpenColorProfileW(&file, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

LOGCOLORSPACEW spaceOf(const std::u16string& file) {
    LOGCOLORSPACEW s{};
    s.lcsSignature = LCS_SIGNATURE;
    s.lcsVersion = 0x400;
    s.lcsSize = sizeof s;
    s.lcsCSType = LCS_CALIBRATED_RGB;
    s.lcsIntent = LCS_GM_IMAGES;
    std::memcpy(s.lcsFilename, file.c_str(), (file.size() + 1) * 2);
    return s;
}

TEST(ColourDirectory, IsTheMachinesAndTellsTheSizeItNeeds) {
    WCHAR small[4];
    DWORD size = sizeof small;
    EXPECT_FALSE(GetColorDirectoryW(nullptr, small, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\color";
    EXPECT_EQ(size, (dir.size() + 1) * 2);
    EXPECT_EQ(colourDirectory(), dir);
    EXPECT_FALSE(GetColorDirectoryW(u"\\\\other", small, &size)) << "no other machine";
}

TEST(ColourProfiles, AMissingFileIsRefusedAndAProfileIsValid) {
    EXPECT_EQ(open(colourDirectory() + u"\\none.icm"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    const fs::path junk = plat::hostPath(colourDirectory()) / "junk.icm";
    fs::create_directories(junk.parent_path());
    std::FILE* f = std::fopen(junk.string().c_str(), "wb");
    std::fputs("not a profile", f);
    std::fclose(f);
    EXPECT_EQ(open(colourDirectory() + u"\\junk.icm"), nullptr);
    HPROFILE p = open(writeProfile("srgb.icm", cmsCreate_sRGBProfile()));
    ASSERT_NE(p, nullptr);
    BOOL valid = FALSE;
    EXPECT_TRUE(IsColorProfileValid(p, &valid));
    EXPECT_TRUE(valid);
    EXPECT_TRUE(CloseColorProfile(p));
    EXPECT_FALSE(CloseColorProfile(p)) << "a closed handle is refused";
}

struct FormatCase {
    const char* what;
    BMFORMAT format;
    cmsUInt32Number lcms;
    int bytes;  // a pixel
    bool gray;
};

TEST(ColourTransforms, TranslateExactlyAsLcms2TransformsTheSameProfiles) {
    const FormatCase cases[] = {
        {"8-bit blue, green, red", BM_RGBTRIPLETS, TYPE_BGR_8, 3, false},
        {"8-bit red, green, blue", BM_BGRTRIPLETS, TYPE_RGB_8, 3, false},
        {"16-bit red, green, blue", BM_16b_RGB, TYPE_RGB_16, 6, false},
        {"16-bit gray", BM_16b_GRAY, TYPE_GRAY_16, 2, true},
    };
    const std::u16string rgbSource = writeProfile("source.icm", gammaRgb(1.8));
    const std::u16string rgbDest = writeProfile("dest.icm", cmsCreate_sRGBProfile());
    const std::u16string graySource = writeProfile("gray-source.icm", gammaGray(1.8));
    const std::u16string grayDest = writeProfile("gray-dest.icm", gammaGray(2.2));
    std::mt19937 random(7);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string& from = c.gray ? graySource : rgbSource;
        const std::u16string& to = c.gray ? grayDest : rgbDest;
        HPROFILE dest = open(to);
        ASSERT_NE(dest, nullptr);
        LOGCOLORSPACEW space = spaceOf(from);
        HTRANSFORM t = CreateColorTransformW(&space, dest, nullptr, BEST_MODE | ENABLE_GAMUT_CHECKING);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(CloseColorProfile(dest)) << "the transform keeps what it needs";
        constexpr DWORD kWidth = 37, kLines = 5;
        const DWORD stride = (kWidth * c.bytes + 3) / 4 * 4;
        std::vector<BYTE> in(stride * kLines), ours(stride * kLines), theirs(stride * kLines);
        for (BYTE& b : in) b = BYTE(random());
        ASSERT_TRUE(TranslateBitmapBits(t, in.data(), c.format, kWidth, kLines, 0, ours.data(), c.format, 0, nullptr, 0));
        cmsHPROFILE a = cmsOpenProfileFromFile(plat::hostPath(from).string().c_str(), "r");
        cmsHPROFILE b = cmsOpenProfileFromFile(plat::hostPath(to).string().c_str(), "r");
        cmsHTRANSFORM x = cmsCreateTransform(a, c.lcms, b, c.lcms, INTENT_PERCEPTUAL, 0);
        ASSERT_NE(x, nullptr);
        cmsDoTransformLineStride(x, in.data(), theirs.data(), kWidth, kLines, stride, stride, 0, 0);
        cmsDeleteTransform(x);
        cmsCloseProfile(a);
        cmsCloseProfile(b);
        for (DWORD y = 0; y < kLines; ++y)
            EXPECT_EQ(std::memcmp(&ours[y * stride], &theirs[y * stride], kWidth * c.bytes), 0) << "line " << y;
        if (!c.gray) {
            EXPECT_FALSE(TranslateBitmapBits(t, in.data(), BM_16b_GRAY, kWidth, kLines, 0, ours.data(), BM_16b_GRAY, 0,
                                             nullptr, 0))
                << "gray pixels through an RGB transform";
        }
        EXPECT_TRUE(DeleteColorTransform(t));
        EXPECT_FALSE(DeleteColorTransform(t));
    }
}

TEST(ColourTransforms, ASpaceWithoutAProfileFileTakesItsEndPointsAndGammas) {
    HPROFILE dest = open(writeProfile("srgb.icm", cmsCreate_sRGBProfile()));
    ASSERT_NE(dest, nullptr);
    LOGCOLORSPACEW space = spaceOf(u"");
    auto fixed = [](double v) { return FXPT2DOT30(v * double(1 << 30) + 0.5); };
    space.lcsEndpoints = CIEXYZTRIPLE{{fixed(0.64), fixed(0.33), fixed(0.03)},
                                      {fixed(0.30), fixed(0.60), fixed(0.10)},
                                      {fixed(0.15), fixed(0.06), fixed(0.79)}};
    space.lcsGammaRed = space.lcsGammaGreen = space.lcsGammaBlue = DWORD(0.45 * 65536 + 0.5);
    HTRANSFORM t = CreateColorTransformW(&space, dest, nullptr, BEST_MODE);
    ASSERT_NE(t, nullptr);
    // sRGB's own primaries and a gamma close to its curve: white stays white, black black.
    BYTE pixels[6] = {255, 255, 255, 0, 0, 0}, out[6] = {};
    ASSERT_TRUE(TranslateBitmapBits(t, pixels, BM_RGBTRIPLETS, 2, 1, 0, out, BM_RGBTRIPLETS, 0, nullptr, 0));
    for (int i = 0; i < 3; ++i) EXPECT_GE(out[i], 253);
    for (int i = 3; i < 6; ++i) EXPECT_LE(out[i], 2);
    EXPECT_TRUE(DeleteColorTransform(t));
    EXPECT_TRUE(CloseColorProfile(dest));
    space.lcsSignature = 0;
    EXPECT_EQ(CreateColorTransformW(&space, dest, nullptr, BEST_MODE), nullptr) << "not a colour space";
}

}  // namespace
