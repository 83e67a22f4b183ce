// The transfers' pixels against the test's model of the page (page_model.py: the simulated
// M714e's chart sampled at the transfer resolution, matched to sRGB by python3-pil's ImageCms,
// through the image filter's scan highlight table, then the negative, and placed rotated,
// mirrored or flipped); gray scanned in colour against the filter library's own gray of the
// colour page; and the strip transfers held straight.
#include <twain.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image_filter_binding.h"
#include "imgenhance.h"
#include "memory_transfer.h"
#include "native_transfer.h"
#include "other_scanner_profile.h"
#include "plat_ui.h"
#include "scan_request.h"
#include "source_session.h"
#include "source_switches.h"
#include "tone_fix.h"
#include "test_command.h"
#include "transfer_setup.h"
#include "transfer_settings.h"
#include "in_process_source.h"
#include "twain_fixture.h"

namespace m714e::test {
namespace {

using namespace twainsource;

class TransferModel : public InProcessSourceTest {
protected:
    void SetUp() override {
        InProcessSourceTest::SetUp();
        ASSERT_TRUE(BindImageFilter(source));
        device.start();
        ResetTransferSettings(Session().settings, source);
        Session().showProgress = false;
    }
    static std::filesystem::path colourFolder() {
        return plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\color");
    }
    // The settings of a page `width` x `lines` pixels from the glass's corner at 150 dpi.
    static void frameAt150(WORD pixelType, DWORD width, DWORD lines) {
        TransferSettings& t = Session().settings;
        t.pixelType = pixelType;
        t.bitsPerPixel = pixelType == TWPT_RGB ? 24 : pixelType == TWPT_GRAY ? 8 : 1;
        t.xResolution = t.yResolution = 150;
        t.frame = Frame{0, 0, LONG(width * 8), LONG(lines * 8)};
        RecomputeGeometry(t);
    }
    // One native transfer at the session's settings: its bitmap, or null.
    static HGLOBAL nativeDib() {
        Session().state = kStateReady;
        Session().settings.pendingXfers = 1;
        TW_HANDLE dib = nullptr;
        const TW_UINT16 rc = NativeTransfer(Session(), &dib);
        EXPECT_EQ(rc, TWRC_XFERDONE) << Session().conditionCode;
        return rc == TWRC_XFERDONE ? static_cast<HGLOBAL>(dib) : nullptr;
    }
    // One native transfer at the session's settings, its bitmap as a BMP file at `path` (a file
    // header of its own added); false when the transfer did not deliver.
    static bool nativePage(const std::filesystem::path& path) {
        HGLOBAL dib = nativeDib();
        if (!dib) return false;
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(dib));
        BITMAPINFOHEADER h;
        std::memcpy(&h, bytes, sizeof h);
        const DWORD head = DWORD(sizeof h + h.biClrUsed * sizeof(RGBQUAD));
        BITMAPFILEHEADER f{0x4D42, DWORD(sizeof f) + head + h.biSizeImage, 0, 0, DWORD(sizeof f) + head};
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&f), sizeof f);
        out.write(reinterpret_cast<const char*>(bytes), std::streamsize(head + h.biSizeImage));
        GlobalUnlock(dib);
        GlobalFree(dib);
        return true;
    }
};

// The native bitmap is the model of the page exactly with matching off and within 1 with it
// (lcms2's rounding beside pil's), and a mirrored, flipped, negative or rotated page is the
// model's mirror, flip, negative or rotation.
TEST_F(TransferModel, TheNativeBitmapIsTheModelOfThePageInEachPlacing) {
    const std::filesystem::path root = plat::hostRoot(), chart = root / "chart.png";
    const Outcome drawn = runCommand((binDir() / "m714e-device").string() + " chart A4 600 " + chart.string());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const std::string scanner = (colourFolder() / "Corvane M714e.icm").string();
    ASSERT_TRUE(writeOtherScannerProfile(scanner));
    constexpr DWORD kWidth = 600, kLines = 640;  // marks, patches and ramp from the chart's corner
    const struct {
        const char* what;
        bool matching;
        SHORT rotation;
        LONG inversion, flip, negative;
        int within;
    } cases[] = {
        {"as scanned", false, 0, 0, 0, 0, 0},  {"matched to sRGB", true, 0, 0, 0, 0, 1},
        {"matched and negative", true, 0, 0, 0, 1, 1},
        {"mirrored", false, 0, 1, 0, 0, 0},    {"flipped", false, 0, 0, 1, 0, 0},
        {"negative", false, 0, 0, 0, 1, 0},    {"rotated, mirrored and negative", false, 1, 1, 0, 1, 0},
    };
    std::string args;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frameAt150(TWPT_RGB, kWidth, kLines);
        TransferSettings& t = Session().settings;
        t.rotation = c.rotation;
        t.inversion = c.inversion;
        t.flipVertical = c.flip;
        t.negative = c.negative;
        if (c.rotation == 1) {
            std::swap(t.widthPixels, t.lengthLines);
            RecomputeSizes(t);
        }
        Switches().convertToSrgb = c.matching;
        const std::filesystem::path bmp = root / ("page" + std::to_string(n++) + ".bmp");
        ASSERT_TRUE(nativePage(bmp));
        args += " " + bmp.string() + " 150 " + std::to_string(kWidth) + " " + std::to_string(kLines) + " " +
                std::to_string(int(c.matching)) + " " + std::to_string(c.rotation) + " " + std::to_string(c.inversion) +
                " " + std::to_string(c.flip) + " " + std::to_string(c.negative);
    }
    const Outcome model = runCommand("/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " " + chart.string() + " '" + scanner + "' '" +
                                     (colourFolder() / "sRGB Color Space Profile.icm").string() + "'" + args);
    ASSERT_EQ(model.status, 0) << model.err;
    std::istringstream verdicts(model.out);
    for (const auto& c : cases) {
        std::string verdict;
        std::getline(verdicts, verdict);
        EXPECT_TRUE(!verdict.empty() && std::isdigit(BYTE(verdict[0])) && std::stoi(verdict) <= c.within)
            << c.what << ": " << verdict;
    }
}

// With the device's own gray off, a gray page is scanned in colour and is, pixel for pixel, the
// filter library's gray of the colour page the same settings deliver (matched and filtered).
TEST_F(TransferModel, GrayWithoutTheDevicesGrayIsTheFilterLibrarysGrayOfTheColourPage) {
    constexpr DWORD kWidth = 600, kLines = 640;
    const std::filesystem::path root = plat::hostRoot();
    Switches().useHardwareGrayScale = false;
    frameAt150(TWPT_RGB, kWidth, kLines);
    ASSERT_TRUE(nativePage(root / "colour.bmp"));
    frameAt150(TWPT_GRAY, kWidth, kLines);
    ScanRequest r;
    ASSERT_TRUE(BuildScanRequest(Session().settings, false, r));
    EXPECT_EQ(r.composition, kCompositionColour) << "scanned in colour";
    ASSERT_TRUE(nativePage(root / "gray.bmp"));
    auto pixels = [](const std::filesystem::path& bmp) {
        std::ifstream f(bmp, std::ios::binary);
        std::vector<BYTE> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        BITMAPFILEHEADER fh;
        std::memcpy(&fh, b.data(), sizeof fh);
        return std::vector<BYTE>(b.begin() + fh.bfOffBits, b.end());
    };
    const std::vector<BYTE> colour = pixels(root / "colour.bmp"), gray = pixels(root / "gray.bmp");
    const DWORD colourStride = AlignedLineBytes(kWidth, 24), grayStride = AlignedLineBytes(kWidth, 8);
    ASSERT_EQ(colour.size(), size_t(colourStride) * kLines);
    ASSERT_EQ(gray.size(), size_t(grayStride) * kLines);
    int differ = 0;
    std::vector<BYTE> row(size_t(kWidth) * 3);
    for (DWORD y = 0; y < kLines; ++y) {
        std::memcpy(row.data(), &colour[size_t(y) * colourStride], row.size());
        FgfParams p{};
        p.source = p.destination = row.data();
        p.mode = kFgfGray;
        p.width = kWidth;
        p.lines = 1;
        ASSERT_EQ(ImageFilter().fullToGray(&p), 1);
        for (DWORD x = 0; x < kWidth; ++x) differ += gray[size_t(y) * grayStride + x] != row[3 * x];
    }
    EXPECT_EQ(differ, 0) << "pixels whose gray is not the library's";
    bool shades = false;
    for (DWORD x = 1; x < kWidth && !shades; ++x) shades = gray[x] != gray[0];
    EXPECT_TRUE(shades) << "a page of more than one level";
}

// The chart's red, green and blue patches in a gray page scanned in colour and turned gray by the
// filter library, and in one the device scanned gray itself: each patch's gray is the same
// within 1 (colour matching's rounding), each channel weighed as its own.
TEST_F(TransferModel, GrayFromColourEqualsTheDevicesOwnGrayOfEachColourPatch) {
    constexpr DWORD kWidth = 900, kLines = 260;  // the colour row of the chart at 150 dpi
    std::vector<BYTE> pages[2];
    for (int hardware = 0; hardware < 2; ++hardware) {
        Switches().useHardwareGrayScale = hardware != 0;
        frameAt150(TWPT_GRAY, kWidth, kLines);
        HGLOBAL dib = nativeDib();
        ASSERT_NE(dib, nullptr);
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(dib));
        const size_t head = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
        pages[hardware].assign(bytes + head, bytes + head + size_t(AlignedLineBytes(kWidth, 8)) * kLines);
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    Switches().useHardwareGrayScale = true;
    const DWORD stride = AlignedLineBytes(kWidth, 8);
    // The patches' centres: 600 + 500 i + 200 across and 800 down, in 1/600 inch; rows bottom-up.
    const struct {
        const char* colour;
        int gray;
    } patches[] = {{"red", 54}, {"green", 182}, {"blue", 18}};
    for (int i = 0; i < 3; ++i) {
        const size_t at = size_t(kLines - 1 - 800 / 4) * stride + size_t((600 + 500 * i + 200) / 4);
        SCOPED_TRACE(patches[i].colour);
        EXPECT_NEAR(pages[1][at], patches[i].gray, 1) << "the device's own gray";
        EXPECT_NEAR(pages[0][at], pages[1][at], 1) << "gray from the colour page";
    }
}

// The strip transfers never rotate or flip: with rotation 1 and the flip set (the page's width
// and lines exchanged, as the dialog leaves them) the memory strips are the unrotated, unflipped
// frame, the native page of rotation 0 in RGB order, the two settings are back after every call,
// and the file transfer writes the straight page's BMP.
TEST_F(TransferModel, StripTransfersHoldRotationAndFlipAtZeroForEachCall) {
    constexpr DWORD kWidth = 96, kLines = 200;
    const std::filesystem::path root = plat::hostRoot();
    frameAt150(TWPT_RGB, kWidth, kLines);
    ASSERT_TRUE(nativePage(root / "straight.bmp"));
    std::ifstream f(root / "straight.bmp", std::ios::binary);
    std::vector<BYTE> bmp((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const DWORD stride = AlignedLineBytes(kWidth, 24);
    ASSERT_EQ(bmp.size(), 54 + size_t(stride) * kLines);
    std::vector<BYTE> expected(size_t(stride) * kLines);
    for (DWORD y = 0; y < kLines; ++y)
        for (DWORD x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                expected[size_t(y) * stride + 3 * x + c] = bmp[54 + size_t(kLines - 1 - y) * stride + 3 * x + 2 - c];

    frameAt150(TWPT_RGB, kWidth, kLines);
    TransferSettings& t = Session().settings;
    t.rotation = 1;
    t.flipVertical = 1;
    std::swap(t.widthPixels, t.lengthLines);
    RecomputeSizes(t);
    Session().state = kStateReady;
    t.pendingXfers = 1;
    std::vector<BYTE> buffer(size_t(stride) * 30), joined;
    TW_UINT16 rc = TWRC_SUCCESS;
    while (rc == TWRC_SUCCESS) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, TW_UINT32(buffer.size()), buffer.data()};
        rc = MemoryTransfer(Session(), &strip);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc << " " << Session().conditionCode;
        EXPECT_EQ(t.rotation, 1) << "restored after the call";
        EXPECT_EQ(t.flipVertical, 1) << "restored after the call";
        const TW_UINT32 columns = strip.Columns, perRow = strip.BytesPerRow, written = strip.BytesWritten;
        EXPECT_EQ(columns, kWidth) << "the frame's own width";
        EXPECT_EQ(perRow, stride);
        joined.insert(joined.end(), buffer.begin(), buffer.begin() + written);
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    ASSERT_EQ(joined.size(), expected.size());
    int wrong = 0;
    for (DWORD y = 0; y < kLines; ++y)
        wrong += std::memcmp(&joined[size_t(y) * stride], &expected[size_t(y) * stride], size_t(kWidth) * 3) != 0;
    EXPECT_EQ(wrong, 0) << "rows that differ";

    const std::string file = plat::toUtf8(plat::windowsPath(root / "strips.bmp"));
    std::snprintf(t.fileName, sizeof t.fileName, "%s", file.c_str());
    Session().state = kStateReady;
    t.pendingXfers = 1;
    EXPECT_EQ(FileTransfer(Session()), TWRC_XFERDONE) << Session().conditionCode;
    EXPECT_EQ(t.rotation, 1);
    EXPECT_EQ(t.flipVertical, 1);
    std::ifstream g(root / "strips.bmp", std::ios::binary);
    const std::vector<BYTE> written((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(written == bmp) << "the straight page's BMP";
}

// DAT_IMAGELAYOUT: the frame in each unit, the default, a frame set in each unit with the lines
// from the vertical resolution, an inverted frame refused and an empty one giving the glass back.
TEST(ImageLayout, TheFrameInEachUnitAndItsRefusals) {
    SourceSession s;
    ResetTransferSettings(s.settings, nullptr);
    TransferSettings& t = s.settings;
    t.xResolution = 300;
    t.yResolution = 150;
    t.frame = Frame{600, 1200, 3000, 2400};
    RecomputeGeometry(t);
    const struct {
        WORD units;
        double left, top, right, bottom;
    } gets[] = {{TWUN_INCHES, 0.5, 1, 2.5, 2}, {TWUN_CENTIMETERS, 1.27, 2.54, 6.35, 5.08}, {TWUN_PIXELS, 150, 300, 750, 600}};
    for (const auto& c : gets) {
        SCOPED_TRACE(c.units);
        t.units = c.units;
        TW_IMAGELAYOUT l{};
        ASSERT_EQ(OnImageLayout(s, MSG_GET, &l), TWRC_SUCCESS);
        for (const auto& [got, want] : {std::pair{l.Frame.Left, c.left}, std::pair{l.Frame.Top, c.top},
                                        std::pair{l.Frame.Right, c.right}, std::pair{l.Frame.Bottom, c.bottom}}) {
            EXPECT_EQ(got.Whole, TW_INT16(want));
            EXPECT_EQ(got.Frac, TW_UINT16(std::lround((want - TW_INT16(want)) * 65536)));
        }
        EXPECT_EQ(l.DocumentNumber, 0u);
        EXPECT_EQ(l.PageNumber, 1u);
        EXPECT_EQ(l.FrameNumber, 1u);
    }
    TW_IMAGELAYOUT d{};
    ASSERT_EQ(OnImageLayout(s, MSG_GETDEFAULT, &d), TWRC_SUCCESS);
    EXPECT_EQ(d.Frame.Right.Whole, 0);
    EXPECT_EQ(d.DocumentNumber, 1u);

    // Set in inches: two inches by one from an inch in; 600 pixels, 150 lines at 150 lines an inch.
    t.units = TWUN_INCHES;
    TW_IMAGELAYOUT set{};
    set.Frame = TW_FRAME{{1, 0}, {1, 0}, {3, 0}, {2, 0}};
    ASSERT_EQ(OnImageLayout(s, MSG_SET, &set), TWRC_SUCCESS);
    EXPECT_EQ(t.frame.left, 1200);
    EXPECT_EQ(t.frame.right, 3600);
    EXPECT_EQ(t.widthPixels, 600u);
    EXPECT_EQ(t.lengthLines, 150u) << "from the vertical resolution";
    EXPECT_EQ(t.imageSize, AlignedLineBytes(600, t.bitsPerPixel) * 150);
    t.units = TWUN_PIXELS;
    set.Frame = TW_FRAME{{0, 0}, {0, 0}, {150, 0}, {300, 0}};
    ASSERT_EQ(OnImageLayout(s, MSG_SET, &set), TWRC_SUCCESS);
    EXPECT_EQ(t.frame.right, 600);
    EXPECT_EQ(t.frame.bottom, 1200);

    set.Frame = TW_FRAME{{3, 0}, {0, 0}, {1, 0}, {1, 0}};
    EXPECT_EQ(OnImageLayout(s, MSG_SET, &set), TWRC_FAILURE);
    EXPECT_EQ(s.conditionCode, TWCC_BADPROTOCOL);
    EXPECT_EQ(t.frame.right, 600) << "the frame kept";
    set.Frame = TW_FRAME{{1, 0}, {1, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(OnImageLayout(s, MSG_SET, &set), TWRC_FAILURE);
    EXPECT_EQ(s.conditionCode, TWCC_OPERATIONERROR);
    EXPECT_EQ(t.frame.right, kGlassWidth) << "the whole glass back";
    EXPECT_EQ(t.frame.bottom, kGlassHeight);
    EXPECT_EQ(OnImageLayout(s, MSG_RESET, &set), TWRC_FAILURE);
    EXPECT_EQ(s.conditionCode, TWCC_BADPROTOCOL);
}

// The correction library's own handle from the preview bitmap, made as the source makes it
// (mode 3, the preview's rows tight as they lie), correcting `pixels` (tight, red first).
bool correctAsTheLibraryDoes(HGLOBAL preview, std::vector<BYTE>& pixels, DWORD width, DWORD lines) {
    HMODULE lib = LoadLibraryW(plat::windowsPath(scannerFolder() / "tonefix.so").c_str());
    if (!lib) return false;
    auto get = [&](const char* n) { return reinterpret_cast<void (*)()>(GetProcAddress(lib, n)); };
    ClarixHandle* h = reinterpret_cast<PFN_cil_Create_Handle>(get("cil_Create_Handle"))();
    bool ok = h && reinterpret_cast<PFN_cil_SetClarixMode>(get("cil_SetClarixMode"))(h, 3) == 0 &&
              reinterpret_cast<PFN_cil_Create_Clarix_YC_Param_Init>(get("cil_Create_Clarix_YC_Param_Init"))(h) == 0;
    const auto* dib = static_cast<const BYTE*>(GlobalLock(preview));
    BITMAPINFOHEADER bh;
    std::memcpy(&bh, dib, sizeof bh);
    const DWORD w = DWORD(bh.biWidth), hgt = DWORD(bh.biHeight), stride = AlignedLineBytes(w, 24);
    std::vector<BYTE> tight(size_t(w) * 3 * hgt);
    for (DWORD y = 0; y < hgt; ++y) std::memcpy(&tight[size_t(y) * w * 3], dib + sizeof bh + size_t(y) * stride, w * 3);
    GlobalUnlock(preview);
    ok = ok && reinterpret_cast<PFN_cil_Create_Clarix_YC_Param>(get("cil_Create_Clarix_YC_Param"))(h, tight.data(), WORD(w),
                                                                                                    WORD(hgt)) == 0;
    const int finish =
        ok ? reinterpret_cast<PFN_cil_Create_Clarix_YC_Param_Finish>(get("cil_Create_Clarix_YC_Param_Finish"))(h) : -1;
    ok = ok && (finish == 0 || finish == 1) &&
         reinterpret_cast<PFN_cil_Clarix_YC_Correct>(get("cil_Clarix_YC_Correct"))(h, pixels.data(), pixels.data(),
                                                                                  WORD(width), WORD(lines)) != -1;
    if (h) reinterpret_cast<PFN_cil_Delete_Handle>(get("cil_Delete_Handle"))(h);
    FreeLibrary(lib);
    return ok;
}

// A correction handle made from a preview cut from the page corrects each band of the next
// transfer red first after matching, the filter skipping its tables and curves (a master gamma
// of 200 changes nothing): the page is the model's sampling corrected by the library's own call,
// then the highlight table; the handle goes with the last transfer; a missing library scans
// uncorrected, silently.
TEST_F(TransferModel, ACorrectionHandleCorrectsEachBandBeforeTheFilter) {
    constexpr DWORD kWidth = 300, kLines = 320;
    // A photograph-like page the correction judges natural (a lightness gradient from dark with
    // moderate colour, a shadowed corner and a little noise) on the glass.
    const std::filesystem::path root = plat::hostRoot(), chart = root / "photo.png";
    const Outcome made = runCommand(
        "/usr/bin/python3 -c \"import sys, numpy; from PIL import Image; v, u = numpy.mgrid[0:1400, 0:1400] / 1400.0; "
        "lum = 235 * (0.65 * u + 0.35 * v); cr = 60 * (u - 0.5); cb = 60 * (0.5 - v); "
        "shade = numpy.minimum(1, (u * u + v * v) / 0.15); "
        "n = numpy.random.default_rng(5).integers(-4, 5, (1400, 1400, 3)); "
        "a = 20 + shade[..., None] * numpy.stack([lum + cr, lum - 0.5 * cr - 0.3 * cb, lum + cb], -1).clip(0, 235) + n; "
        "Image.fromarray(a.clip(20, 255).astype(numpy.uint8)).save(sys.argv[1], dpi=(600, 600))\" " + chart.string());
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(runCommand((binDir() / "m714e-device").string() + " ctl glass " + chart.string()).status, 0);
    Switches().convertToSrgb = false;
    frameAt150(TWPT_RGB, 160, 200);
    HGLOBAL preview = nativeDib();
    ASSERT_NE(preview, nullptr);
    HANDLE handle = BindToneFix(preview);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(BindToneFix(preview), nullptr) << "loaded already";

    frameAt150(TWPT_RGB, kWidth, kLines);
    TransferSettings& t = Session().settings;
    t.colourCorrection = handle;
    t.masterGamma = t.levels[0].gamma = 200;
    ASSERT_TRUE(nativePage(root / "corrected.bmp"));
    EXPECT_EQ(t.colourCorrection, nullptr) << "released with the last transfer";
    t.masterGamma = t.levels[0].gamma = 100;

    const std::string model = "/usr/bin/python3 " + std::string(M714E_PAGE_MODEL);
    const std::filesystem::path sampled = root / "sampled.rgb";
    ASSERT_EQ(runCommand(model + " sample " + chart.string() + " 150 300 320 " + sampled.string()).status, 0);
    std::ifstream in(sampled, std::ios::binary);
    std::vector<BYTE> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kLines * 3);
    const std::vector<BYTE> uncorrected = pixels;
    ASSERT_TRUE(correctAsTheLibraryDoes(preview, pixels, kWidth, kLines));
    GlobalFree(preview);
    EXPECT_NE(pixels, uncorrected) << "the correction changes the page";
    std::ofstream(root / "corrected.rgb", std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));

    // Without the library: no handle, and the page as the model samples it.
    std::filesystem::remove(scannerFolder() / "tonefix.so");
    EXPECT_EQ(BindToneFix(nullptr), nullptr);
    ASSERT_TRUE(nativePage(root / "plain.bmp"));
    const std::string shape = " 600 300 320 0 0 0 0 0";
    const Outcome corrected = runCommand(model + " " + (root / "corrected.rgb").string() + ":300:320 x x " +
                                         (root / "corrected.bmp").string() + shape);
    EXPECT_EQ(corrected.out, "0\n") << corrected.err;
    const Outcome plain = runCommand(model + " " + chart.string() + " x x " + (root / "plain.bmp").string() +
                                     " 150 300 320 0 0 0 0 0");
    EXPECT_EQ(plain.out, "0\n") << plain.err;
}

}  // namespace
}  // namespace m714e::test
