// The ICC colour transform engine: built-in transforms, profiles made by lcms2 (converted beside
// lcms2's own transform and the transicc tool), refused profiles, the output encoding and the
// grey adjustment.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icc_xform.h"
#include "lcms_profiles.h"

namespace fs = std::filesystem;

namespace {

std::vector<BYTE> applied(const IccXform* x, std::vector<BYTE> bgr) {
    std::vector<BYTE> out(bgr.size());
    Icc_Apply(x, bgr.data(), out.data(), DWORD(bgr.size() / 3));
    return out;
}

}  // namespace

TEST(IccBuiltIn, D65Gamma22KeepsWhiteAndBlack) {
    IccXform x;
    ASSERT_EQ(Icc_BuiltIn(&x, 6500, 22), 0);
    EXPECT_EQ(x.state, 0);
    EXPECT_EQ(x.nearWhite, 0);
    EXPECT_EQ(applied(&x, {255, 255, 255, 0, 0, 0}), (std::vector<BYTE>{255, 255, 255, 0, 0, 0}));
    // Gamma 2.2 against the sRGB curve: the two differ only a little in the middle.
    const auto grey = applied(&x, {128, 128, 128});
    EXPECT_NEAR(grey[0], 128, 4);
    EXPECT_EQ(grey[0], grey[2]);
    EXPECT_EQ(Icc_Release(&x), 0);
}

TEST(IccBuiltIn, WarmWhiteIsExactWhiteThroughTheBlend) {
    for (int t : {5000, 9300}) {
        IccXform x;
        ASSERT_EQ(Icc_BuiltIn(&x, t, 22), 0);
        EXPECT_EQ(x.nearWhite, 1);
        EXPECT_EQ(applied(&x, {255, 255, 255}), (std::vector<BYTE>{255, 255, 255})) << t;
        // Without the blend the same white would leave the cube: the D50 white is not sRGB white.
        IccXform plain = x;
        plain.nearWhite = 0;
        EXPECT_NE(applied(&plain, {255, 255, 255}), (std::vector<BYTE>{255, 255, 255})) << t;
        // Just below the blend the matrix path and the blend meet without a jump.
        const auto below = applied(&x, {250, 250, 250});
        const auto above = applied(&x, {254, 254, 254});
        for (int c = 0; c < 3; ++c) EXPECT_LE(below[size_t(c)], above[size_t(c)] + 1) << t;
    }
}

TEST(IccBuiltIn, UnknownValuesCopy) {
    struct Case {
        int temperature, gamma;
    } cases[] = {{7000, 22}, {6500, 20}, {0, 0}};
    for (const auto& c : cases) {
        IccXform x;
        ASSERT_EQ(Icc_BuiltIn(&x, 6500, 22), 0);
        EXPECT_EQ(Icc_BuiltIn(&x, c.temperature, c.gamma), -1);
        EXPECT_EQ(x.state, -1);
        EXPECT_EQ(applied(&x, {10, 200, 30}), (std::vector<BYTE>{10, 200, 30}));
    }
    EXPECT_EQ(applied(nullptr, {1, 2, 3}), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(Icc_BuiltIn(nullptr, 6500, 22), -1);
    EXPECT_EQ(Icc_Release(nullptr), -1);
    Icc_Apply(nullptr, nullptr, nullptr, 5);  // null buffers: nothing
}

TEST(IccEncoding, OutputTableEnds) {
    EXPECT_EQ(Icc_Encode(0), 0);
    EXPECT_EQ(Icc_Encode(4095), 255);
    EXPECT_EQ(Icc_Encode(1), 1);
    for (int v = 1; v < 4096; ++v) EXPECT_LE(Icc_Encode(v - 1), Icc_Encode(v));
}

TEST(IccGray, AdjustmentZeroIsIdentityAndClamps) {
    GrayAdjustPair pair{};
    ASSERT_EQ(ColorAdjust_BuildGray(&pair, 0, 0), 0);
    std::vector<BYTE> in(256), out(256);
    for (int i = 0; i < 256; ++i) in[size_t(i)] = BYTE(i);
    ColorAdjust_ApplyGray(&pair, in.data(), out.data(), 256);
    EXPECT_EQ(out, in);
    ColorAdjust_ApplyGray(nullptr, in.data(), out.data(), 256);
    EXPECT_EQ(out, in);
    EXPECT_EQ(ColorAdjust_BuildGray(nullptr, 0, 0), -1);

    // Out-of-range settings act as the limits; full brightness lifts black by half the range.
    GrayAdjustPair bright{}, limit{};
    ASSERT_EQ(ColorAdjust_BuildGray(&bright, 500, 0), 0);
    ASSERT_EQ(ColorAdjust_BuildGray(&limit, 100, 0), 0);
    EXPECT_EQ(bright.offset, limit.offset);
    ColorAdjust_ApplyGray(&bright, in.data(), out.data(), 256);
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(out[255], 255);
    GrayAdjustPair contrast{};
    ASSERT_EQ(ColorAdjust_BuildGray(&contrast, 0, 100), 0);
    ColorAdjust_ApplyGray(&contrast, in.data(), out.data(), 256);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[255], 255);
    EXPECT_LT(out[64], 64);
    EXPECT_EQ(out[192], 173);  // the gain pivots on white
}

TEST(IccGray, LongRunsMatchLevelByLevel) {
    std::vector<GrayAdjustPair> pairs;
    for (int b = -100; b <= 100; b += 10)
        for (int c = -100; c <= 100; c += 10) {
            GrayAdjustPair p{};
            ASSERT_EQ(ColorAdjust_BuildGray(&p, b, c), 0);
            pairs.push_back(p);
        }
    // Gains and offsets no setting makes, far past both ends.
    pairs.push_back({INT32(0x7FFFFFFF), INT32(-0x7FFFFFFF)});
    pairs.push_back({INT32(-0x40000000), INT32(0x40000000)});
    pairs.push_back({-65536, 255 << 16});
    std::vector<BYTE> in(3 * 256 + 7);
    for (size_t i = 0; i < in.size(); ++i) in[i] = BYTE(i * 37 + i / 256);
    for (const auto& p : pairs) {
        std::vector<BYTE> run(in.size()), each(in.size());
        ColorAdjust_ApplyGray(&p, in.data(), run.data(), DWORD(in.size()));
        for (size_t i = 0; i < in.size(); ++i) ColorAdjust_ApplyGray(&p, &in[i], &each[i], 1);
        EXPECT_EQ(run, each) << p.gain << " " << p.offset;
        std::vector<BYTE> inPlace = in;
        ColorAdjust_ApplyGray(&p, inPlace.data(), inPlace.data(), DWORD(in.size()));
        EXPECT_EQ(inPlace, each);
    }
}

TEST(IccHelpers, ResampleKeepsEnds) {
    const WORD source[3] = {0, 1000, 65535};
    WORD out[5];
    Icc_ResampleCurve16(source, 3, out, 5);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 500);
    EXPECT_EQ(out[2], 1000);
    EXPECT_EQ(out[4], 65535);
    const BYTE bytes[2] = {0, 255};
    Icc_ResampleCurve8(bytes, 2, out, 3);
    EXPECT_EQ(out[2], 255 * 256);
    const double d50[3] = {0.9642, 1.0, 0.8294};
    double xyz[3];
    Icc_LabToXyz(100, 0, 0, d50, xyz);
    EXPECT_NEAR(xyz[0], 0.9642, 1e-6);
    EXPECT_NEAR(xyz[2], 0.8294, 1e-6);
    // D65 adapts to itself: the plain sRGB matrix.
    const double d65[3] = {0.3127 / 0.3290, 1.0, (1 - 0.3127 - 0.3290) / 0.3290};
    double m[3][3];
    Icc_AdaptToSrgb(d65, m);
    EXPECT_NEAR(m[0][0], 3.2410, 1e-9);
    EXPECT_NEAR(m[2][1], -0.2040, 1e-9);
}

namespace {

struct Mat {
    double m[3][3];
    Mat operator*(const Mat& o) const {
        Mat r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
    Mat inverse() const {
        const auto& a = m;
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        Mat r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
                r.m[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
            }
        return r;
    }
};

// Profiles written by lcms2 or by hand into the case's own folder.
struct IccProfiles : ::testing::Test {
    void SetUp() override {
        dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "icc";
        fs::create_directories(dir);
        srgb = cmsCreate_sRGBProfile();
    }
    void TearDown() override {
        cmsCloseProfile(srgb);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Each profile also goes to the fuzz target's seeds when M714E_ICC_SEEDS_OUT names a folder.
    std::string save(cmsHPROFILE h, const char* name) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(cmsSaveProfileToFile(h, path.c_str()));
        if (const char* seeds = std::getenv("M714E_ICC_SEEDS_OUT")) {
            std::error_code ec;
            fs::copy_file(path, fs::path(seeds) / name, fs::copy_options::overwrite_existing, ec);
        }
        return path;
    }
    // A version 2 monitor profile: Adobe-RGB-like primaries, D65 white, gamma 2.2 curves.
    cmsHPROFILE monitor() { return lcmsprofiles::rgb(6504, lcmsprofiles::kWidePrimaries, 2.2, true); }
    // The scanner profile with identity output curves after its lut, and its colorant tags.
    cmsHPROFILE scanner(bool withWhite = true, bool withColorants = true) {
        cmsHPROFILE h = lcmsprofiles::scanner(true, withWhite, withColorants);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // sRGB as the engine reaches it from a D50 connection space: the engine adapts D50 to D65
    // in its own cone space, not by lcms2's Bradford transform, so its colorants are those of
    // sRGB carried back to D50 by that cone space (computed here on their own).
    std::string coneSrgb() {
        const double prim[3][2] = {{0.7465, 0.2535}, {-5.9428, 6.914}, {0.1748, 0.0044}};
        Mat M{}, S{{{3.2410, -1.5374, -0.4986}, {-0.9692, 1.8760, 0.0416}, {0.0556, -0.2040, 1.0570}}};
        for (int j = 0; j < 3; ++j) {
            M.m[0][j] = prim[j][0];
            M.m[1][j] = prim[j][1];
            M.m[2][j] = 1 - prim[j][0] - prim[j][1];
        }
        const Mat Mi = M.inverse();
        const double d65[3] = {0.3127 / 0.3290, 1.0, (1 - 0.3127 - 0.3290) / 0.3290};
        const double d50[3] = {0.9642, 1.0, 0.8249};
        Mat D{};
        for (int i = 0; i < 3; ++i)
            D.m[i][i] = (Mi.m[i][0] * d65[0] + Mi.m[i][1] + Mi.m[i][2] * d65[2]) / (Mi.m[i][0] * d50[0] + Mi.m[i][1] + Mi.m[i][2] * d50[2]);
        const Mat P = (S * (M * (D * Mi))).inverse();  // linear sRGB to D50 XYZ
        cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
        cmsSetProfileVersion(h, 2.1);
        cmsSetDeviceClass(h, cmsSigDisplayClass);
        cmsSetColorSpace(h, cmsSigRgbData);
        cmsSetPCS(h, cmsSigXYZData);
        const cmsTagSignature sigs[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
        for (int j = 0; j < 3; ++j) {
            cmsCIEXYZ c = {P.m[0][j], P.m[1][j], P.m[2][j]};
            EXPECT_TRUE(cmsWriteTag(h, sigs[j], &c));
        }
        cmsCIEXYZ white = {d50[0], d50[1], d50[2]};
        EXPECT_TRUE(cmsWriteTag(h, cmsSigMediaWhitePointTag, &white));
        const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
        EXPECT_TRUE(cmsWriteTag(h, cmsSigRedTRCTag, curve));
        EXPECT_TRUE(cmsWriteTag(h, cmsSigGreenTRCTag, curve));
        EXPECT_TRUE(cmsWriteTag(h, cmsSigBlueTRCTag, curve));
        cmsFreeToneCurve(curve);
        const std::string path = save(h, "cone-srgb.icc");
        cmsCloseProfile(h);
        return path;
    }
    // The largest difference from lcms2's transform to `target` over a 17 x 17 x 17 grid (or its
    // grey axis alone).
    int maxDifference(cmsHPROFILE h, const IccXform& x, cmsHPROFILE target, bool greysOnly = false) {
        std::vector<BYTE> bgr;
        for (int r = 0; r < 17; ++r)
            for (int g = 0; g < 17; ++g)
                for (int b = 0; b < 17; ++b) {
                    if (greysOnly && (r != g || g != b)) continue;
                    auto level = [](int i) { return BYTE(i == 16 ? 255 : i * 16); };
                    bgr.insert(bgr.end(), {level(b), level(g), level(r)});
                }
        cmsHTRANSFORM t = cmsCreateTransform(h, TYPE_BGR_8, target, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_NOCACHE | cmsFLAGS_NOWHITEONWHITEFIXUP);
        EXPECT_NE(t, nullptr);
        std::vector<BYTE> ref(bgr.size());
        cmsDoTransform(t, bgr.data(), ref.data(), cmsUInt32Number(bgr.size() / 3));
        cmsDeleteTransform(t);
        const auto ours = applied(&x, bgr);
        int worst = 0;
        for (size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(int(ref[i]) - int(ours[i])));
        return worst;
    }
    // transicc's answer for one 8-bit RGB triple (relative colorimetric).
    std::vector<int> transicc(const std::string& profile, const std::string& target, int r, int g, int b) {
        const std::string cmd = "printf '%d %d %d\\n' " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) +
                                " | transicc -n -t1 -i '" + profile + "' -o '" + target + "' 2>/dev/null";
        std::FILE* p = popen(cmd.c_str(), "r");
        if (!p) return {};
        std::string text;
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) text += buf;
        pclose(p);
        // The answer is the last line's three numbers.
        std::vector<double> numbers;
        const char* p2 = text.c_str();
        while (*p2) {
            char* end = nullptr;
            const double d = std::strtod(p2, &end);
            if (end != p2) {
                numbers.push_back(d);
                p2 = end;
            } else {
                ++p2;
            }
        }
        std::vector<int> v;
        if (numbers.size() < 3) return v;
        for (size_t i = numbers.size() - 3; i < numbers.size(); ++i) v.push_back(int(std::lround(numbers[i])));
        return v;
    }
    // A bare header and tag table: class, colour space and connection space as given.
    std::string raw(const char* name, const char* cls, const char* space, const char* pcs, const char* signature = "acsp",
                    unsigned tags = 1) {
        std::string bytes(132 + 12 * tags, '\0');
        auto put = [&](size_t at, const char* four) { bytes.replace(at, 4, four, 4); };
        put(12, cls);
        put(16, space);
        put(20, pcs);
        put(36, signature);
        bytes[131] = char(tags);
        for (unsigned i = 0; i < tags; ++i) put(132 + 12 * i, "desc");
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir;
    cmsHPROFILE srgb = nullptr;
};

}  // namespace

TEST_F(IccProfiles, MonitorProfileMatchesLcms) {
    cmsHPROFILE h = monitor();
    const std::string path = save(h, "monitor.icc");
    IccXform x;
    ASSERT_EQ(Icc_Load(&x, path.c_str()), 0);
    EXPECT_EQ(x.state, 0);
    EXPECT_EQ(x.grid, nullptr);
    const std::string cone = coneSrgb();
    cmsHPROFILE target = cmsOpenProfileFromFile(cone.c_str(), "r");
    EXPECT_LE(maxDifference(h, x, target), 2);
    cmsCloseProfile(target);
    EXPECT_LE(maxDifference(h, x, srgb, true), 2);
    for (auto rgb : {std::vector<int>{200, 40, 90}, {255, 255, 255}, {12, 180, 250}}) {
        const auto ref = transicc(path, cone, rgb[0], rgb[1], rgb[2]);
        ASSERT_EQ(ref.size(), 3u) << "transicc gave no answer";
        const auto ours = applied(&x, {BYTE(rgb[2]), BYTE(rgb[1]), BYTE(rgb[0])});
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ours[size_t(2 - c)], ref[size_t(c)], 2) << rgb[0] << "," << rgb[1] << "," << rgb[2];
    }
    cmsCloseProfile(h);
    EXPECT_EQ(Icc_Release(&x), 0);
}

TEST_F(IccProfiles, ScannerLut16UsesTheGridAndMatchesLcms) {
    cmsHPROFILE h = scanner();
    const std::string path = save(h, "scanner.icc");
    IccXform x;
    ASSERT_EQ(Icc_Load(&x, path.c_str()), 0);
    EXPECT_EQ(x.state, 1);  // grid mode although the colorants are there
    ASSERT_NE(x.grid, nullptr);
    const std::string cone = coneSrgb();
    cmsHPROFILE target = cmsOpenProfileFromFile(cone.c_str(), "r");
    EXPECT_LE(maxDifference(h, x, target), 2);
    cmsCloseProfile(target);
    EXPECT_LE(maxDifference(h, x, srgb, true), 2);
    for (auto rgb : {std::vector<int>{200, 40, 90}, {128, 128, 128}, {30, 220, 10}}) {
        const auto ref = transicc(path, cone, rgb[0], rgb[1], rgb[2]);
        ASSERT_EQ(ref.size(), 3u) << "transicc gave no answer";
        const auto ours = applied(&x, {BYTE(rgb[2]), BYTE(rgb[1]), BYTE(rgb[0])});
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ours[size_t(2 - c)], ref[size_t(c)], 2) << rgb[0] << "," << rgb[1] << "," << rgb[2];
    }
    cmsCloseProfile(h);
    EXPECT_EQ(Icc_Release(&x), 0);
    EXPECT_EQ(x.grid, nullptr);
    EXPECT_EQ(x.state, -1);
    EXPECT_EQ(Icc_Release(&x), 0);  // nothing freed twice
}

TEST_F(IccProfiles, IncompleteModesAreRefused) {
    // A lut without a white point, with no complete matrix set either.
    cmsHPROFILE noWhite = scanner(false, false);
    const std::string a = save(noWhite, "nowhite.icc");
    cmsCloseProfile(noWhite);
    IccXform x;
    EXPECT_EQ(Icc_Load(&x, a.c_str()), -7);
    EXPECT_EQ(x.state, -1);
    EXPECT_EQ(x.grid, nullptr);
    // A monitor profile missing its blue curve.
    cmsHPROFILE m = monitor();
    cmsWriteTag(m, cmsSigBlueTRCTag, nullptr);
    const std::string b = save(m, "notrc.icc");
    cmsCloseProfile(m);
    EXPECT_EQ(Icc_Load(&x, b.c_str()), -7);
}

TEST_F(IccProfiles, HeaderChecks) {
    cmsHPROFILE labMonitor = monitor();
    cmsSetPCS(labMonitor, cmsSigLabData);
    const std::string labPath = save(labMonitor, "labmonitor.icc");
    cmsCloseProfile(labMonitor);
    cmsHPROFILE printer = monitor();
    cmsSetDeviceClass(printer, cmsSigOutputClass);
    const std::string printerPath = save(printer, "printer.icc");
    cmsCloseProfile(printer);
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {labPath, -6},
        {printerPath, -6},
        {raw("cmyk.icc", "scnr", "CMYK", "Lab "), -6},
        {raw("rgbpcs.icc", "scnr", "RGB ", "RGB "), -7},
        {raw("notprofile.icc", "mntr", "RGB ", "XYZ ", "abcd"), -5},
        {raw("notags.icc", "mntr", "RGB ", "XYZ ", "acsp", 0), -7},
        {raw("onlydesc.icc", "scnr", "RGB ", "Lab "), -7},
        {(dir / "missing.icc").string(), -2},
    };
    for (const auto& c : cases) {
        IccXform x;
        EXPECT_EQ(Icc_Load(&x, c.path.c_str()), c.result) << c.path;
        EXPECT_EQ(x.state, -1) << c.path;
        EXPECT_EQ(applied(&x, {9, 8, 7}), (std::vector<BYTE>{9, 8, 7}));
    }
    // Cut short inside the header, and a tag table pointing past the end of the file.
    const std::string shortFile = (dir / "short.icc").string();
    std::ofstream(shortFile, std::ios::binary) << std::string(60, 'x');
    IccXform x;
    EXPECT_EQ(Icc_Load(&x, shortFile.c_str()), -3);
    std::string bytes(132 + 12, '\0');
    bytes.replace(12, 4, "mntr", 4);
    bytes.replace(16, 4, "RGB ", 4);
    bytes.replace(20, 4, "XYZ ", 4);
    bytes.replace(36, 4, "acsp", 4);
    bytes[131] = 1;
    bytes.replace(132, 4, "wtpt", 4);
    bytes[132 + 6] = 0x10;  // offset 4096
    bytes[132 + 11] = 20;
    const std::string past = (dir / "past.icc").string();
    std::ofstream(past, std::ios::binary) << bytes;
    EXPECT_EQ(Icc_Load(&x, past.c_str()), -3);
    EXPECT_EQ(Icc_Load(nullptr, past.c_str()), -1);
}

TEST_F(IccProfiles, CurveTagsCutShortAreNotCurves) {
    // A curve claiming more entries than its tag holds is not read past its end.
    const BYTE tag[14] = {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0x10, 0, 0x12, 0x34};
    WORD out[256];
    EXPECT_FALSE(Icc_ReadCurve(tag, sizeof tag, out));
    const BYTE gamma[14] = {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 1, 0x01, 0x00};
    ASSERT_TRUE(Icc_ReadCurve(gamma, sizeof gamma, out));
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[128], 65535 * 128 / 255, 1);
    EXPECT_EQ(out[255], 65535);
}

namespace {

// Every byte value of each channel against a stride of the others, the near-white corner whole,
// and scattered pixels.
std::vector<BYTE> denseBgr() {
    std::vector<BYTE> v;
    auto add = [&](int r, int g, int b) { v.insert(v.end(), {BYTE(b), BYTE(g), BYTE(r)}); };
    for (int a = 0; a < 256; ++a)
        for (int s = 0; s < 256; s += 15)
            for (int t = 0; t < 256; t += 17) {
                add(a, s, t);
                add(s, a, t);
                add(s, t, a);
            }
    for (int r = 224; r < 256; ++r)
        for (int g = 224; g < 256; ++g)
            for (int b = 224; b < 256; ++b) add(r, g, b);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1664525 + 1013904223;
        add(int(seed >> 24), int(seed >> 16 & 0xFF), int(seed >> 8 & 0xFF));
    }
    return v;
}

// The run as Icc_Apply converts it, in place and into another buffer, beside the pixel-by-pixel
// form; the first differing pixel, or -1.
long long firstDifference(const IccXform& x, const std::vector<BYTE>& bgr) {
    std::vector<BYTE> each(bgr.size()), fast(bgr.size()), inPlace = bgr;
    Icc_ApplyEach(&x, bgr.data(), each.data(), DWORD(bgr.size() / 3));
    Icc_Apply(&x, bgr.data(), fast.data(), DWORD(bgr.size() / 3));
    Icc_Apply(&x, inPlace.data(), inPlace.data(), DWORD(bgr.size() / 3));
    for (size_t i = 0; i < bgr.size(); ++i)
        if (each[i] != fast[i] || each[i] != inPlace[i]) return (long long)(i / 3);
    return -1;
}

}  // namespace

TEST(IccRuns, LongRunsMatchThePixelByPixelForm) {
    const auto bgr = denseBgr();
    for (int t : {5000, 6500, 9300})
        for (int gamma : {10, 14, 18, 22, 26}) {
            IccXform x;
            ASSERT_EQ(Icc_BuiltIn(&x, t, gamma), 0);
            EXPECT_EQ(firstDifference(x, bgr), -1) << t << " " << gamma;
        }
    // Records of any curves, matrix and grid: sums far outside the output range, corners below
    // zero, grid values at both ends, curves that fall as well as rise.
    std::uint32_t seed = 99;
    auto next = [&seed] { return seed = seed * 1664525 + 1013904223; };
    for (int round = 0; round < 4; ++round) {
        IccXform x;
        for (auto& curve : x.curves)
            for (WORD& v : curve) v = round == 0 ? WORD(next() >> 16) : WORD(next() % 3 == 0 ? 0xFFFF - (next() >> 20) : next() >> 16);
        for (auto& row : x.matrix)
            for (INT32& m : row) m = INT32(next() % (8u << 16)) - (4 << 16);
        for (INT32& c : x.corners) c = INT32(next() % 0x14000) - 0x2000;
        x.nearWhite = round & 1;
        x.state = 0;
        x.grid = nullptr;
        EXPECT_EQ(firstDifference(x, bgr), -1) << "matrix " << round;
        std::vector<WORD> grid(kIccGridEntries * 3);
        for (WORD& g : grid) g = round == 3 ? WORD(next() & 1 ? 0xFFFF : 0) : WORD(next() >> 16);
        x.grid = grid.data();
        x.state = 1;
        EXPECT_EQ(firstDifference(x, bgr), -1) << "grid " << round;
    }
}

TEST_F(IccProfiles, LoadedProfilesConvertLongRunsAsPixelByPixel) {
    const auto bgr = denseBgr();
    for (bool lut : {false, true}) {
        cmsHPROFILE h = lut ? scanner() : monitor();
        const std::string path = save(h, lut ? "scanner.icc" : "monitor.icc");
        cmsCloseProfile(h);
        IccXform x;
        ASSERT_EQ(Icc_Load(&x, path.c_str()), 0);
        EXPECT_EQ(x.state, lut ? 1 : 0);
        EXPECT_EQ(firstDifference(x, bgr), -1) << lut;
        // Short runs, and the run lengths about the point where the tables start, agree too.
        for (DWORD n : {1u, 2u, 255u, 256u, 257u, 600u}) {
            std::vector<BYTE> each(n * 3), fast(n * 3);
            Icc_ApplyEach(&x, bgr.data() + 3000, each.data(), n);
            Icc_Apply(&x, bgr.data() + 3000, fast.data(), n);
            EXPECT_EQ(each, fast) << n;
        }
        EXPECT_EQ(Icc_Release(&x), 0);
    }
}
