// The scan transport: the device resolution each composition scans at, the page window, device
// lines turned into bitmap order, the command trace of a glass page against the simulated M714e,
// and the colour transform prepared at the page's start.
#include <icm.h>
#include <twain.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <lcms2.h>

#include <array>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "colour_matching.h"
#include "device_engine.h"
#include "device_link.h"
#include "image_filter_binding.h"
#include "other_scanner_profile.h"
#include "scan_bands.h"
#include "scan_transport.h"
#include "transfer_settings.h"
#include "source_session.h"
#include "source_switches.h"
#include "plat_ui.h"
#include "sti_command.h"
#include "test_child.h"
#include "test_command.h"
#include "in_process_source.h"
#include "twain_fixture.h"

namespace m714e::test {
namespace {

using namespace twainsource;
using Calls = std::vector<std::string>;

TEST(DeviceResolution, EachCompositionScansAtTheResolutionItsDeviceGives) {
    const struct {
        const char* what;
        SHORT composition, requested;
        bool preview, hardwareGray;
        SHORT device;
    } cases[] = {
        {"colour at 250 scans at 300", kCompositionColour, 250, false, true, 300},
        {"colour at 150", kCompositionColour, 150, false, true, 150},
        {"colour at 1200 scans at 600", kCompositionColour, 1200, false, true, 600},
        {"gray at 250 with hardware gray scans at 300", kCompositionGray, 250, false, true, 300},
        {"gray at 150 with hardware gray scans at 300", kCompositionGray, 150, false, true, 300},
        {"gray at 150 scanned in colour scans at 150", kCompositionGray, 150, false, false, 150},
        {"the preview at 75", kCompositionColour, 300, true, true, 75},
        {"the gray preview at 75", kCompositionGray, 300, true, true, 75},
        {"line art at its own resolution", kCompositionLineArt, 250, false, true, 250},
        {"48-bit at 200 refused", kCompositionColour48, 200, false, true, 0},
        {"48-bit at 300 accepted", kCompositionColour48, 300, false, true, 300},
        {"16-bit gray at 600", kCompositionGray16, 600, false, true, 600},
        {"composition 3 refused", 3, 300, false, true, 0},
        {"composition 4 refused", 4, 300, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChooseDeviceResolution(c.composition, c.requested, c.preview, c.hardwareGray), c.device);
    }
}

DWORD be32(const BYTE* p) { return stiGetBE32(p); }

TEST(ScanWindow, CarriesTheFrameAtTheDeviceResolutionWithinTheRightEdge) {
    const struct {
        const char* what;
        Frame frame;  // 1/1200 inch
        DWORD left, width, height;
    } cases[] = {
        {"A4 at 300 dpi", {0, 0, 9924, 14030}, 0, 4992, 7014},
        {"8.5 inch from 0.5 inch moves left", {600, 0, 600 + 10200, 13200}, 0, 5120, 6600},
        {"2 inch from 4 inch stays", {4800, 1200, 7200, 2400}, 2400, 1216, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanRequest r;
        r.composition = kCompositionColour;
        r.frame = c.frame;
        r.sharpness = 2;
        r.threshold = 128;
        ScanState s;
        s.deviceResolution = 300;
        s.widthDevice = DWORD(c.frame.right - c.frame.left) * 300 / 1200;
        s.heightDevice = DWORD(c.frame.bottom - c.frame.top) * 300 / 1200;
        BYTE w[48];
        BuildScanWindow(r, s, w);
        EXPECT_EQ(w[2] << 8 | w[3], 0x012C);
        EXPECT_EQ(w[4] << 8 | w[5], 0x012C);
        EXPECT_EQ(be32(w + 8), c.left);
        EXPECT_EQ(be32(w + 12), DWORD(c.frame.top) / 2);
        EXPECT_EQ(be32(w + 16), c.width);
        EXPECT_EQ(be32(w + 20), c.height);
        EXPECT_EQ(w[25], 0) << "no threshold for colour";
        EXPECT_EQ(w[26], 5);
        EXPECT_EQ(w[27], 8);
        EXPECT_EQ(w[28], 0x40);
        EXPECT_EQ(w[29], (2 << 6) | 0x32);
        EXPECT_EQ(std::memcmp(w + 32, w + 8, 16), 0);
    }
}

TEST(DeviceLines, TurnIntoBitmapOrder) {
    ScanState s;
    s.widthDevice = 2;  // each plane is 32 pixels wide
    std::vector<BYTE> in(6 * 32, 0), out(12, 0);
    // Colour: planes 0, 1, 2 hold 10+x, 20+x, 30+x.
    s.composition = kCompositionColour;
    for (int x = 0; x < 2; ++x) in[x] = BYTE(10 + x), in[32 + x] = BYTE(20 + x), in[64 + x] = BYTE(30 + x);
    ConvertDeviceLine(s, in.data(), out.data());
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 6), (std::vector<BYTE>{30, 20, 10, 31, 21, 11}));
    // 48-bit: three planes of two-byte samples, each sample's bytes as received.
    s.composition = kCompositionColour48;
    for (int x = 0; x < 2; ++x)
        for (int p = 0; p < 3; ++p) in[2 * (p * 32 + x)] = BYTE(p), in[2 * (p * 32 + x) + 1] = BYTE(0x80 + x);
    ConvertDeviceLine(s, in.data(), out.data());
    EXPECT_EQ(out, (std::vector<BYTE>{2, 0x80, 1, 0x80, 0, 0x80, 2, 0x81, 1, 0x81, 0, 0x81}));
    // 16-bit gray: each sample's two bytes exchanged.
    s.composition = kCompositionGray16;
    in[0] = 0x12, in[1] = 0x34, in[2] = 0x56, in[3] = 0x78;
    ConvertDeviceLine(s, in.data(), out.data());
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 4), (std::vector<BYTE>{0x34, 0x12, 0x78, 0x56}));
    // 1 bit: inverted while MonoBitReverse is on (its default), as received otherwise.
    s.composition = kCompositionLineArt;
    s.widthDevice = 12;
    in[0] = 0xF0, in[1] = 0x0F;
    ConvertDeviceLine(s, in.data(), out.data());
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(out[1], 0xF0);
    Switches().monoBitReverse = false;
    ConvertDeviceLine(s, in.data(), out.data());
    Switches().monoBitReverse = true;
    EXPECT_EQ(out[0], 0xF0);
    EXPECT_EQ(out[1], 0x0F);
}

// A device command library that takes every block and keeps its letter and data out.
struct SentBlock {
    BYTE letter;
    std::vector<BYTE> data;
};
std::vector<SentBlock> sentBlocks;

DWORD WINAPI takingStiCommand(DWORD op, void* arg) {
    if (op == StiOpExecute && arg) {
        const auto* b = static_cast<const StiCommandBlock*>(arg);
        const auto* data = static_cast<const BYTE*>(stiGetAddress(b->DataOut));
        const DWORD n = stiGetBE32(b->DataLength);
        sentBlocks.push_back({b->Command, data ? std::vector<BYTE>(data, data + n) : std::vector<BYTE>()});
    }
    return 0;
}

// The tone table goes to the device only for halftone, and only when it changes something; a
// halftone page without one does not start.
TEST(StartScan, SendsTheToneTableOnlyForHalftoneWithATableThatIsNotTheIdentity) {
    BYTE identity[256], curve[256];
    for (int i = 0; i < 256; ++i) identity[i] = BYTE(i), curve[i] = BYTE(255 - i);
    const struct {
        const char* what;
        SHORT composition;
        const BYTE* table;
        TW_UINT16 result;
        std::string letters;
    } cases[] = {
        {"halftone with a curve", kCompositionHalftone, curve, TWCC_SUCCESS, "LDDGEH"},
        {"halftone with the identity", kCompositionHalftone, identity, TWCC_SUCCESS, "LDDEH"},
        {"halftone without a table", kCompositionHalftone, nullptr, TWCC_OPERATIONERROR, "LDD"},
        {"line art with a curve", kCompositionLineArt, curve, TWCC_SUCCESS, "LDDEH"},
        {"gray with a curve", kCompositionGray, curve, TWCC_SUCCESS, "LDDEH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceLink& d = Device();
        d.sti = std::make_unique<abif::CStiLib>(WString());
        d.sti->command = takingStiCommand;
        d.flags = kDeviceOpened | kScanLockHeld;
        d.readBufferSize = 262144;
        sentBlocks.clear();
        ScanRequest r;
        r.composition = c.composition;
        r.frame = Frame{0, 0, 1200, 1200};
        r.xResolution = r.yResolution = 300;
        r.widthPixels = r.lines = 300;
        r.toneTable = c.table;
        EXPECT_EQ(StartScan(r), c.result);
        std::string letters;
        for (const auto& b : sentBlocks) letters += char(b.letter);
        EXPECT_EQ(letters, c.letters);
        for (const auto& b : sentBlocks)
            if (b.letter == kStiCmdToneTable) {
                ASSERT_EQ(b.data.size(), 768u);
                for (int k = 0; k < 3; ++k) EXPECT_EQ(std::memcmp(b.data.data() + 256 * k, curve, 256), 0);
            }
        d = DeviceLink{};
        Scan() = ScanState{};
    }
}

// One page by a native transfer without the progress window; the bitmap freed.
TW_UINT16 scanPage(TwainApp& app) {
    TW_USERINTERFACE ui{FALSE, FALSE, app.window};
    EXPECT_EQ(app.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_HANDLE bitmap = nullptr;
    const TW_UINT16 rc = app.ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
    if (bitmap) GlobalFree(bitmap);
    return rc;
}

constexpr TW_UINT16 kSizeA4 = 1;  // 0, 0, 9924, 14030 on the glass
constexpr TW_UINT16 kSizeLetter = 3;  // 0, 0, 10200, 13200

const std::string kFeederArea = "202E40" + std::string(90, '0');
const std::string kGlassArea = "202E00" + std::string(90, '0');

TEST_F(TwainSourceTest, AGlassColourPageAt300DpiSendsItsCommandsInOrder) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_SUPPORTEDSIZES, TWTY_UINT16, kSizeA4), TWRC_SUCCESS);
    DeviceCallRecord record;
    ASSERT_EQ(scanPage(*app), TWRC_XFERDONE);
    // The source reads the device's last error after each command; the rest in order.
    Calls calls;
    std::vector<DWORD> ticks;
    for (size_t i = 0; i < record.calls.size(); ++i)
        if (record.calls[i] != "7") calls.push_back(record.calls[i]), ticks.push_back(record.ticks[i]);
    ASSERT_GE(calls.size(), 12u);
    const Calls start(calls.begin(), calls.begin() + 10);
    EXPECT_EQ(start, (Calls{"1", "4", "3", "6 O", "6 L 00000000", "6 D 0306010002580000", "6 D " + kGlassArea,
                            "6 E", "6 H", "6 I 0003FFC0"}))
        << "2496 pixels a plane, 7488 bytes a line, 35 lines a read";
    EXPECT_GE(ticks[2] - ticks[1], 200u) << "the device settles after its lock";
    const Calls end(calls.end() - 4, calls.end());
    EXPECT_EQ(end, (Calls{"6 L 00000000", "5", "5", "2"}));
    // 3507 lines of 7488 bytes: 100 reads of 35 lines and one of 7.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("6 I", 0) == 0; }), 101);
    EXPECT_EQ(calls[calls.size() - 5], "6 I 0000CCC0");
}

TEST_F(TwainSourceTest, WithTheFeederTheDeviceIsAskedForPaperBeforeTheSessionAndThePage) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_FEEDERENABLED, TWTY_BOOL, TRUE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
    DeviceCallRecord record;
    ASSERT_EQ(scanPage(*app), TWRC_XFERDONE);
    Calls calls;
    for (const std::string& c : record.calls)
        if (c != "7") calls.push_back(c);
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 10),
              (Calls{"1", "4", "3", "6 B", "6 O", "6 B", "6 L 00000000", "6 D 0306010002580000", "6 D " + kFeederArea,
                     "6 E"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "6 G"), 0) << "no tone table but for halftone";
}

// The chart's corner marks through a colour page: the device's planes come out as bitmap pixels
// (plane 2, plane 1, plane 0), the top of the glass at the bottom of the bottom-up bitmap.
TEST_F(TwainSourceTest, AColourPagesPlanesBecomeBitmapPixelsInTheirPlaces) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    TW_CAPABILITY res{ICAP_XRESOLUTION, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(res.hContainer));
    one->ItemType = TWTY_FIX32;
    one->Item = 150;  // TW_FIX32 150.0: its whole part first
    GlobalUnlock(res.hContainer);
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &res), TWRC_SUCCESS);
    GlobalFree(res.hContainer);
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_HANDLE bitmap = nullptr;
    ASSERT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(bitmap));
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes, sizeof h);
    ASSERT_EQ(h.biWidth, 1274);
    ASSERT_EQ(h.biHeight, 1753);
    const DWORD stride = (1274 * 3 + 3) / 4 * 4;
    auto at = [&](int x, int y) {  // from the glass's top left
        const BYTE* p = bytes + sizeof h + size_t(1753 - 1 - y) * stride + size_t(x) * 3;
        return std::vector<BYTE>{p[0], p[1], p[2]};
    };
    // The marks (1/600 inch: 100 to 400 from each edge of the 4960 x 7016 chart) at 150 dpi.
    EXPECT_EQ(at(60, 60), (std::vector<BYTE>{0, 0, 255})) << "red top left";
    EXPECT_EQ(at(1175, 60), (std::vector<BYTE>{0, 255, 0})) << "green top right";
    EXPECT_EQ(at(60, 1690), (std::vector<BYTE>{255, 0, 0})) << "blue bottom left";
    EXPECT_EQ(at(1175, 1690), (std::vector<BYTE>{0, 0, 0})) << "black bottom right";
    EXPECT_EQ(at(10, 10), (std::vector<BYTE>{255, 255, 255}));
    GlobalUnlock(bitmap);
    GlobalFree(bitmap);
}

// The native bitmap's header and palette for each pixel type at the default frame and 300 dpi,
// and 48-bit colour refused (it is offered for memory transfers only).
TEST_F(TwainSourceTest, TheNativeBitmapCarriesItsHeaderAndPalette) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    const struct {
        const char* what;
        TW_UINT16 pixelType;
        WORD bits;
        DWORD colours;
    } cases[] = {{"colour", TWPT_RGB, 24, 0}, {"gray", TWPT_GRAY, 8, 256}, {"black and white", TWPT_BW, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS);
        TW_USERINTERFACE ui{FALSE, FALSE, app->window};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        TW_HANDLE bitmap = nullptr;
        ASSERT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(bitmap));
        BITMAPINFOHEADER h;
        std::memcpy(&h, bytes, sizeof h);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 2549);
        EXPECT_EQ(h.biHeight, 3507) << "positive: rows bottom-up";
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
        EXPECT_EQ(h.biSizeImage, DWORD((2549 * c.bits + 31) / 32 * 4 * 3507));
        EXPECT_EQ(h.biXPelsPerMeter, 11811);
        EXPECT_EQ(h.biYPelsPerMeter, 11811);
        EXPECT_EQ(h.biClrUsed, c.colours);
        const auto* palette = reinterpret_cast<const RGBQUAD*>(bytes + sizeof h);
        for (DWORD i = 0; i < c.colours; ++i) {
            const BYTE v = c.colours == 2 ? BYTE(i * 255) : BYTE(i);
            EXPECT_TRUE(palette[i].rgbRed == v && palette[i].rgbGreen == v && palette[i].rgbBlue == v) << i;
        }
        GlobalUnlock(bitmap);
        GlobalFree(bitmap);
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_BITDEPTH, TWTY_UINT16, 48), TWRC_SUCCESS);
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_HANDLE bitmap = nullptr;
    EXPECT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(app->condition(true), TWCC_OPERATIONERROR);
    EXPECT_EQ(bitmap, nullptr);
}

// DAT_PALETTE8 MSG_GET from state 4 to 6: 256 RGB entries, each its own index, of the pixel
// type's palette (black and white first, the gray ramp; RGB, which has none, answers as well);
// the palette is only read (its other messages are refused as no operation of it), and after a
// transfer (state 7) it is out of turn. (The 3-3-2 palette belongs to the dialog's palette
// image type alone: no capability sets that pixel type.)
TEST_F(TwainSourceTest, Palette8AnswersThePixelTypesPaletteInItsStates) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    for (TW_UINT16 type : {TWPT_BW, TWPT_GRAY, TWPT_RGB}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, type), TWRC_SUCCESS);
        TW_PALETTE8 palette{};
        ASSERT_EQ(app->ds(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
        EXPECT_EQ(palette.NumColors, 256);
        EXPECT_EQ(palette.PaletteType, TWPA_RGB);
        int wrong = 0;
        for (int i = 0; i < 256; ++i) {
            const TW_ELEMENT8& e = palette.Colors[i];
            wrong += e.Index != i;
            if (type == TWPT_GRAY || (type == TWPT_BW && i < 2)) {
                const int v = type == TWPT_BW ? i * 255 : i;
                wrong += e.Channel1 != v || e.Channel2 != v || e.Channel3 != v;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    TW_PALETTE8 palette{};
    for (TW_UINT16 msg : {MSG_SET, MSG_GETDEFAULT, MSG_RESET}) {
        EXPECT_EQ(app->ds(DG_IMAGE, DAT_PALETTE8, msg, &palette), TWRC_FAILURE) << msg;
        EXPECT_EQ(app->condition(true), TWCC_BADPROTOCOL) << msg;
    }
    EXPECT_EQ(app->ds(DG_IMAGE, DAT_PALETTE8, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app->condition(true), TWCC_BADVALUE);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_XRESOLUTION, TWTY_FIX32, 75), TWRC_SUCCESS);
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(app->ds(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS) << "state 6";
    TW_HANDLE bitmap = nullptr;
    ASSERT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    GlobalFree(bitmap);
    EXPECT_EQ(app->ds(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_FAILURE) << "state 7";
    EXPECT_EQ(app->condition(true), TWCC_SEQERROR);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

// The image's description and the memory transfer's buffers: a Letter frame at 300 dpi in
// colour is 2550 pixels, 7652 bytes a line, 34 lines a read of 262144 bytes, too much for a
// small buffer, so the minimum and the preferred size are 65535.
TEST_F(TwainSourceTest, ImageInfoAndMemoryBuffersFollowTheFrame) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_SUPPORTEDSIZES, TWTY_UINT16, kSizeLetter), TWRC_SUCCESS);
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 65535u);
    EXPECT_EQ(setup.Preferred, 65535u);
    EXPECT_EQ(setup.MaxBufSize, 0xFFFFFFFFu);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS);
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 65535u) << "320 bytes a line, 819 lines a read: still over 65535";
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);

    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_IMAGEINFO info{};
    ASSERT_EQ(app->ds(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.XResolution.Whole, 300);
    EXPECT_EQ(info.XResolution.Frac, 0);
    EXPECT_EQ(info.YResolution.Whole, 300);
    EXPECT_EQ(info.ImageWidth, 2550);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.SamplesPerPixel, 3);
    EXPECT_EQ(std::vector<TW_INT16>(info.BitsPerSample, info.BitsPerSample + 8),
              (std::vector<TW_INT16>{8, 8, 8, 8, 0, 0, 0, 0}));
    EXPECT_EQ(info.Planar, FALSE);
    EXPECT_EQ(info.PixelType, TWPT_RGB);
    EXPECT_EQ(info.Compression, TWCP_NONE);
}

// The resolution of both axes as one TW_FIX32 value.
TW_UINT16 setResolution(TwainApp& app, TW_INT16 dpi) {
    TW_CAPABILITY res{ICAP_XRESOLUTION, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(res.hContainer));
    one->ItemType = TWTY_FIX32;
    one->Item = TW_UINT32(TW_UINT16(dpi));  // TW_FIX32 dpi.0: its whole part first
    GlobalUnlock(res.hContainer);
    const TW_UINT16 rc = app.ds(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &res);
    GlobalFree(res.hContainer);
    return rc;
}

// The scanner's source opened for an A4 page at 150 dpi without the progress window.
void openA4At150(TwainApp& app) {
    ASSERT_EQ(app.openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(app, ICAP_SUPPORTEDSIZES, TWTY_UINT16, kSizeA4), TWRC_SUCCESS);
    ASSERT_EQ(setResolution(app, 150), TWRC_SUCCESS);
}

// A memory transfer of a colour page: strips in RGB order one after another, each reporting its
// place and size, that joined are the native bitmap's rows top-down with red and blue exchanged.
TEST_F(TwainSourceTest, MemoryStripsJoinedAreTheNativeBitmapsRowsInRgbOrder) {
    device.start();
    auto app = openApplication();
    ASSERT_NO_FATAL_FAILURE(openA4At150(*app));
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_HANDLE bitmap = nullptr;
    ASSERT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    const auto* dib = static_cast<const BYTE*>(GlobalLock(bitmap));
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    const DWORD width = DWORD(h.biWidth), height = DWORD(h.biHeight), stride = (width * 3 + 3) / 4 * 4;
    std::vector<BYTE> expected(size_t(stride) * height);
    for (DWORD y = 0; y < height; ++y) {
        const BYTE* in = dib + sizeof h + size_t(height - 1 - y) * stride;
        BYTE* out = &expected[size_t(y) * stride];
        for (DWORD x = 0; x < width; ++x) out[3 * x] = in[3 * x + 2], out[3 * x + 1] = in[3 * x + 1], out[3 * x + 2] = in[3 * x];
    }
    GlobalUnlock(bitmap);
    GlobalFree(bitmap);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);

    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    std::vector<BYTE> buffer(setup.Preferred), joined;
    TW_UINT16 rc = TWRC_SUCCESS;
    int strips = 0;
    while (rc == TWRC_SUCCESS) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, TW_UINT32(buffer.size()), buffer.data()};
        rc = app->ds(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc << " " << app->condition(true);
        SCOPED_TRACE(strips);
        // The record is packed: its fields are read out whole.
        const TW_UINT32 perRow = strip.BytesPerRow, columns = strip.Columns, rows = strip.Rows, x = strip.XOffset,
                        y = strip.YOffset, written = strip.BytesWritten;
        EXPECT_EQ(strip.Compression, TWCP_NONE);
        EXPECT_EQ(perRow, stride);
        EXPECT_EQ(columns, width);
        EXPECT_EQ(x, 0u);
        EXPECT_EQ(y, joined.size() / stride);
        EXPECT_EQ(written, perRow * rows);
        EXPECT_LE(written, buffer.size());
        joined.insert(joined.end(), buffer.begin(), buffer.begin() + written);
        ++strips;
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_GT(strips, 1);
    ASSERT_EQ(joined.size(), expected.size());
    int wrong = 0;
    for (DWORD y = 0; y < height; ++y)
        wrong += std::memcmp(&joined[size_t(y) * stride], &expected[size_t(y) * stride], size_t(width) * 3) != 0;
    EXPECT_EQ(wrong, 0) << "rows that differ";
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
}

// The native bitmap of one page at the current settings, as a BMP file of its own (file header
// added), and the transfers ended.
std::vector<BYTE> nativePageAsBmp(TwainApp& app) {
    TW_USERINTERFACE ui{FALSE, FALSE, app.window};
    EXPECT_EQ(app.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_HANDLE bitmap = nullptr;
    EXPECT_EQ(app.ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    if (!bitmap) return {};
    const auto* dib = static_cast<const BYTE*>(GlobalLock(bitmap));
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    const DWORD head = DWORD(sizeof h + h.biClrUsed * sizeof(RGBQUAD));
    BITMAPFILEHEADER f{0x4D42, DWORD(sizeof f) + head + h.biSizeImage, 0, 0, DWORD(sizeof f) + head};
    std::vector<BYTE> bmp(sizeof f);
    std::memcpy(bmp.data(), &f, sizeof f);
    bmp.insert(bmp.end(), dib, dib + head + h.biSizeImage);
    GlobalUnlock(bitmap);
    GlobalFree(bitmap);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(app.ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(app.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    return bmp;
}

// The file transfer writes the BMP the native bitmap is, as python3-pil, ImageMagick's identify
// and netpbm's bmptopnm read it; a 1-bit page's palette puts black where the chart is dark in
// all three; a TIFF is refused.
TEST_F(TwainSourceTest, TheFileTransfersBmpIsTheNativeBitmapAsEveryReaderSeesIt) {
    device.start();
    auto app = openApplication();
    ASSERT_NO_FATAL_FAILURE(openA4At150(*app));
    const std::filesystem::path out = plat::hostRoot() / "page.bmp";
    TW_SETUPFILEXFER setup{};
    setup.Format = 0;  // TWFF_TIFF
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
    EXPECT_EQ(app->condition(true), TWCC_BADPROTOCOL);
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", plat::toUtf8(plat::windowsPath(out)).c_str());
    setup.Format = TWFF_BMP;
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    TW_SETUPFILEXFER got{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &got), TWRC_SUCCESS);
    EXPECT_STREQ(got.FileName, setup.FileName);
    EXPECT_EQ(got.Format, TWFF_BMP);
    EXPECT_EQ(got.VRefNum, -1);

    const struct {
        const char* what;
        TW_UINT16 pixelType;
        DWORD headerBytes;
    } cases[] = {{"colour", TWPT_RGB, 54}, {"gray", TWPT_GRAY, 1078}, {"black and white", TWPT_BW, 62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS);
        const std::vector<BYTE> native = nativePageAsBmp(*app);
        ASSERT_GT(native.size(), 54u);
        TW_USERINTERFACE ui{FALSE, FALSE, app->window};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_EQ(app->ds(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        std::ifstream in(out, std::ios::binary);
        const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(file.size(), native.size());
        BITMAPFILEHEADER f;
        BITMAPINFOHEADER h;
        std::memcpy(&f, file.data(), sizeof f);
        std::memcpy(&h, file.data() + sizeof f, sizeof h);
        const DWORD size = f.bfSize, offset = f.bfOffBits;  // packed fields, read out whole
        EXPECT_EQ(size, h.biSizeImage + c.headerBytes);
        EXPECT_EQ(offset, c.headerBytes);
        EXPECT_EQ(file, native) << "the same bytes as the native bitmap with its file header";
        EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        // The three readers: the same pixels, and the red mark (dark; its gray the device's
        // luminance of red, 54) at 150 dpi (60, 60) from the top left dark while the margin
        // (10, 10) is light.
        const std::string pnm = (plat::hostRoot() / "page.pnm").string();
        ASSERT_EQ(runCommand("bmptopnm " + out.string() + " > " + pnm).status, 0);
        const Outcome readers = runCommand(
            "/usr/bin/python3 -c \"import sys, numpy; from PIL import Image; "
            "a = numpy.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int); "
            "b = numpy.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int); "
            "print(a.shape[1], a.shape[0], int((a != b).sum()), a[60, 60].tolist(), a[10, 10].tolist())\" " +
            out.string() + " " + pnm);
        ASSERT_EQ(readers.status, 0) << readers.err;
        EXPECT_EQ(readers.out.rfind("1240 1753 0 ", 0), 0u) << "the size, and no pixel differs: " << readers.out;
        const std::string dark = c.pixelType == TWPT_RGB ? "[255, 0, 0]" : c.pixelType == TWPT_GRAY ? "[54, 54, 54]" : "[0, 0, 0]";
        EXPECT_NE(readers.out.find(dark + " [255, 255, 255]"), std::string::npos) << readers.out;
        const Outcome identify = runCommand("identify -format '%w %h %[pixel:p{60,60}] %[pixel:p{10,10}]' " + out.string());
        EXPECT_EQ(identify.status, 0) << identify.err;
        if (c.pixelType == TWPT_BW) {
            EXPECT_EQ(identify.out, "1240 1753 srgb(0,0,0) srgb(255,255,255)") << "black at the mark";
        }
    }
}

// The feeder's state as CAP_FEEDERLOADED reports it.
TW_UINT16 feederLoaded(TwainApp& app) {
    TW_UINT16 value = 0xFFFF;
    EXPECT_EQ(feederLoaded(app, value), TWRC_SUCCESS);
    return value;
}

TEST_F(TwainSourceTest, AnEmptyFeederAsksForOriginalsUntilTheUserCancels) {
    device.start({"--feeder", "none"});
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    EXPECT_EQ(feederLoaded(*app), FALSE);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_FEEDERENABLED, TWTY_BOOL, TRUE), TWRC_SUCCESS);
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDCANCEL});
    EXPECT_EQ(scanPage(*app), TWRC_CANCEL);
    EXPECT_EQ(app->condition(true), TWCC_OPERATIONERROR);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 2u) << "OK asks the device again";
    for (const auto& b : shown) {
        EXPECT_EQ(b.text, u"No original in the Document Feeder. Load your originals.\r\nPress OK to resume "
                          u"scanning.\r\nOr, press Cancel to cancel the scanning process.");
        EXPECT_EQ(b.type & 0xF, UINT(MB_OKCANCEL));
    }
}

// OK at the question asks the device again, and once a person loads sheets the page comes.
TEST_F(TwainSourceTest, AnEmptyFeederGoesOnOnceSheetsAreLoaded) {
    device.start({"--feeder", "none"});
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_FEEDERENABLED, TWTY_BOOL, TRUE), TWRC_SUCCESS);
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    std::thread load([] {
        while (plat::ui::messageBoxCalls().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(runCommand(std::string(M714E_DEVICE_EXE) + " ctl feeder chart:A4").status, 0);
    });
    EXPECT_EQ(scanPage(*app), TWRC_XFERDONE);
    load.join();
    EXPECT_GE(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(feederLoaded(*app), FALSE) << "its one sheet taken";
}

TEST_F(TwainSourceTest, TheFeedersThreeSheetsGiveThreePagesAndThenTheTransfersEnd) {
    device.start({"--feeder", "chart:A4x3"});
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    EXPECT_EQ(feederLoaded(*app), TRUE);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_FEEDERENABLED, TWTY_BOOL, TRUE), TWRC_SUCCESS);
    plat::ui::ScriptedMessageBoxes boxes({});
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        TW_HANDLE bitmap = nullptr;
        ASSERT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
        GlobalFree(bitmap);
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, page < 3 ? TW_UINT16(-1) : 0) << "more while the feeder holds sheets";
    }
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_EQ(feederLoaded(*app), FALSE);
}

// What the source does with each of the device's faults during a glass page in gray.
TEST_F(TwainSourceTest, EachDeviceFaultIsShownAsThePartSaysAndEndsOrResumesThePage) {
    const std::u16string inUse = u"The scanner is currently in use.\r\nConfirm that the scanner is available and try again.";
    const struct {
        const char* fault;
        std::vector<int> answers;
        TW_UINT16 rc;
        std::u16string box;  // empty: none
        UINT buttons;
        Calls tail;  // the last calls, op 7 left out
        DWORD atLeastMs;
    } cases[] = {
        {"jam", {IDOK}, TWRC_FAILURE, u"A document jam has occurred. Open the Document Feeder Cover and remove the jammed original.",
         MB_OK, {"6 I 0003FC00", "6 L 80000000", "5", "5", "2"}, 0},
        {"cover-open", {IDOK}, TWRC_XFERDONE,
         u"The Document Feeder Cover is open.\r\nClose the cover and reload your originals.\r\nPress OK to resume "
         u"scanning.\r\nOr, press Cancel to cancel the scanning process.",
         MB_OKCANCEL, {"6 L 00000000", "5", "5", "2"}, 0},
        {"panel-cancel", {}, TWRC_CANCEL, u"", 0, {"6 I 0003FC00", "6 L 80000000", "5", "5", "2"}, 0},
        {"busyx3", {}, TWRC_XFERDONE, u"", 0, {"6 L 00000000", "5", "5", "2"}, 3000},
        {"reserved", {IDOK}, TWRC_CANCEL, inUse, MB_OK, {"3", "6 O", "6 L 80000000", "5", "5", "2"}, 0},
        // A read that brings fewer bytes than its lines ends the page without a question.
        {"short-data", {}, TWRC_FAILURE, u"", 0, {"6 I 0003FC00", "6 L 80000000", "5", "5", "2"}, 0},
        // More than asked is refused unread, as a device that is not answering properly.
        {"surplus-data", {IDOK}, TWRC_FAILURE, u"The power is off, or the printer is not connected.", MB_OK,
         {"6 I 0003FC00", "6 L 80000000", "5", "5", "2"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SimDevice dev;
        dev.start({"--fault", c.fault});
        auto app = openApplication();
        ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
        ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
        ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
        plat::ui::ScriptedMessageBoxes boxes(c.answers);
        DeviceCallRecord record;
        const DWORD before = GetTickCount();
        EXPECT_EQ(scanPage(*app), c.rc);
        EXPECT_GE(GetTickCount() - before, c.atLeastMs);
        const auto shown = plat::ui::messageBoxCalls();
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.box);
            EXPECT_EQ(shown[0].type & 0xF, c.buttons);
        }
        Calls calls;
        for (const std::string& call : record.calls)
            if (call != "7") calls.push_back(call);
        ASSERT_GE(calls.size(), c.tail.size());
        EXPECT_EQ(Calls(calls.end() - ptrdiff_t(c.tail.size()), calls.end()), c.tail);
        app.reset();
    }
}

// A jam on the second feeder sheet: the first page comes whole, the second shows the jam and ends
// the transfers with the page aborted and the device closed.
TEST_F(TwainSourceTest, AJamOnTheSecondFeederSheetEndsTheTransfersAfterTheFirstPage) {
    device.start({"--feeder", "chart:A4x3", "--fault", "jam@2"});
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_FEEDERENABLED, TWTY_BOOL, TRUE), TWRC_SUCCESS);
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    // Installed before the device library is loaded: the transfers keep it loaded between pages.
    DeviceCallRecord record;
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_HANDLE bitmap = nullptr;
    ASSERT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    GlobalFree(bitmap);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, TW_UINT16(-1));
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    bitmap = nullptr;
    EXPECT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(bitmap, nullptr);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"A document jam has occurred. Open the Document Feeder Cover and remove the jammed original.");
    Calls calls;
    for (const std::string& call : record.calls)
        if (call != "7") calls.push_back(call);
    // The page's abort, and nothing after it: the failed page ends the transfers and the device
    // stays closed.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(Calls(calls.end() - 5, calls.end()), (Calls{"6 I 0003FC00", "6 L 80000000", "5", "5", "2"}));
    TW_PENDINGXFERS after{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &after), TWRC_SUCCESS);
    EXPECT_EQ(after.Count, 0);
}

// Another program's connection has reserved the unit ('@', as the WIA driver does): the source's
// first scanner letter finds it in use, shows 1111 and stops.
TEST_F(TwainSourceTest, AUnitReservedByAnotherConnectionShowsInUseAndStops) {
    device.start();
    const auto path = device::socketPath();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    const int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const BYTE reserve[8] = {0, kStiCmdReserve, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(::write(other, reserve, 8), 8);
    BYTE reply[8] = {};
    ASSERT_EQ(::read(other, reply, 8), 8);
    ASSERT_EQ(reply[2], kStiStatusGood);

    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    DeviceCallRecord record;
    EXPECT_EQ(scanPage(*app), TWRC_CANCEL);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"The scanner is currently in use.\r\nConfirm that the scanner is available and try again.");
    EXPECT_EQ(shown[0].type & 0xF, UINT(MB_OK));
    Calls calls;
    for (const std::string& call : record.calls)
        if (call != "7") calls.push_back(call);
    EXPECT_EQ(calls, (Calls{"1", "4", "3", "6 O", "6 L 80000000", "5", "5", "2"}));
    ::close(other);
}

std::filesystem::path marker(const char* name) { return plat::hostRoot() / name; }

bool waitFor(const std::filesystem::path& p) {
    for (int i = 0; i < 4000 && !std::filesystem::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::filesystem::exists(p);
}

// Another program holds the machine's device mutex by its name until it is told to let go.
TEST(DeviceMutexChild, HoldsTheMutexUntilReleased) {
    if (!isChild()) GTEST_SKIP() << "run by the scan-lock cases";
    // Taken by waiting: a mutex that exists already gives no initial ownership.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kStiDeviceMutexName);
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    std::ofstream(marker("locked")).put('1');
    ASSERT_TRUE(waitFor(marker("release")));
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

class HeldDeviceMutex : public TwainSourceTest {
protected:
    void SetUp() override {
        TwainSourceTest::SetUp();
        std::filesystem::remove(marker("locked"));
        std::filesystem::remove(marker("release"));
        child = spawnChild("DeviceMutexChild.HoldsTheMutexUntilReleased");
        ASSERT_GT(child, 0);
        ASSERT_TRUE(waitFor(marker("locked")));
    }
    void TearDown() override {
        release();
    }
    void release() {
        if (child <= 0) return;
        std::ofstream(marker("release")).put('1');
        EXPECT_EQ(waitChild(child, 60000), 0);
        child = -1;
    }
    pid_t child = -1;
};

TEST_F(HeldDeviceMutex, TheSourcesScanLockFailsAndTheUserMayRetryOnceItIsFree) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    {
        // Cancel at the first question: the page ends at its start.
        plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
        DeviceCallRecord record;
        EXPECT_EQ(scanPage(*app), TWRC_CANCEL);
        EXPECT_EQ(app->condition(true), TWCC_OPERATIONERROR);
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, u"The scanner is currently in use.\r\nConfirm that the scanner is available and try again.");
        EXPECT_EQ(shown[0].type & 0xF, UINT(MB_RETRYCANCEL));
        EXPECT_EQ(Calls(record.calls.begin(), record.calls.begin() + 2), (Calls{"1", "4"}));
        EXPECT_EQ(record.calls.back(), "2") << "closed again";
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        TW_USERINTERFACE ui{FALSE, FALSE, app->window};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
    // Retry while it is held, and again until the other program lets go: then the page comes.
    plat::ui::ScriptedMessageBoxes boxes({}, IDRETRY);
    std::thread letGo([&] {
        while (plat::ui::messageBoxCalls().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        release();
    });
    EXPECT_EQ(scanPage(*app), TWRC_XFERDONE);
    letGo.join();
    for (const auto& b : plat::ui::messageBoxCalls()) EXPECT_EQ(b.type & 0xF, UINT(MB_RETRYCANCEL));
}

class ColourTransform : public InProcessSourceTest {
protected:
    void TearDown() override {
        ReleaseColorTransform();
        InProcessSourceTest::TearDown();
    }
    static std::filesystem::path colourFolder() {
        return plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\color");
    }
    static std::string scannerProfile() { return (colourFolder() / "Corvane M714e.icm").string(); }
    static std::string srgbProfile() { return (colourFolder() / "sRGB Color Space Profile.icm").string(); }
    static void useOtherScannerProfile() { ASSERT_TRUE(writeOtherScannerProfile(scannerProfile())); }
    // Paper of every colour: a PIL-made page of random pixels at 600 dpi, an inch square.
    static std::filesystem::path randomPage(int seed) {
        const std::filesystem::path page = plat::hostRoot() / "random.png";
        const Outcome made = runCommand(
            "/usr/bin/python3 -c \"import sys, numpy; from PIL import Image; r = numpy.random.default_rng(" +
            std::to_string(seed) +
            "); Image.fromarray(r.integers(0, 256, (600, 600, 3), dtype=numpy.uint8)).save(sys.argv[1], dpi=(600, 600))\" " +
            page.string());
        EXPECT_EQ(made.status, 0) << made.err;
        return page;
    }
    // lcms2's own transform between the two profiles of `lines` lines `stride` bytes apart, in
    // lcms2's pixel format `format`, line by line.
    static std::vector<BYTE> lcms2Lines(const std::vector<BYTE>& page, DWORD width, DWORD lines, DWORD stride,
                                        cmsUInt32Number format) {
        cmsHPROFILE a = cmsOpenProfileFromFile(scannerProfile().c_str(), "r");
        cmsHPROFILE b = cmsOpenProfileFromFile(srgbProfile().c_str(), "r");
        EXPECT_TRUE(a && b);
        cmsHTRANSFORM x = cmsCreateTransform(a, format, b, format, INTENT_PERCEPTUAL, 0);
        std::vector<BYTE> out = page;
        for (DWORD j = 0; j < lines; ++j)
            cmsDoTransform(x, &page[size_t(j) * stride], &out[size_t(j) * stride], width);
        cmsDeleteTransform(x);
        cmsCloseProfile(a);
        cmsCloseProfile(b);
        return out;
    }
    // The samples of each line that differ; what lies in a line's padding is nobody's.
    static int differingSamples(const std::vector<BYTE>& a, const std::vector<BYTE>& b, DWORD lineBytes, DWORD lines,
                                DWORD stride) {
        int differ = 0;
        for (DWORD j = 0; j < lines; ++j)
            for (DWORD i = 0; i < lineBytes; ++i) differ += a[size_t(j) * stride + i] != b[size_t(j) * stride + i];
        return differ;
    }
};

TEST_F(ColourTransform, MatchesLcms2ExactlyAndPilWithinOne) {
    ASSERT_TRUE(PrepareColorTransform());
    ASSERT_NE(PreparedColorTransform(), nullptr);
    constexpr DWORD kWidth = 64, kLines = 16;
    std::vector<BYTE> bgr(kWidth * kLines * 3), ours(bgr.size());
    std::mt19937 random(11);
    for (BYTE& b : bgr) b = BYTE(random());
    ASSERT_TRUE(TranslateBitmapBits(PreparedColorTransform(), bgr.data(), BM_RGBTRIPLETS, kWidth, kLines, kWidth * 3,
                                    ours.data(), BM_RGBTRIPLETS, kWidth * 3, nullptr, 0));
    EXPECT_EQ(ours, lcms2Lines(bgr, kWidth * kLines, 1, 0, TYPE_BGR_8));
    const std::string scanner = scannerProfile(), srgb = srgbProfile();

    // PIL's ImageCms over the same two files, pixels as red, green, blue.
    const std::filesystem::path in = plat::hostRoot() / "pixels.rgb", out = plat::hostRoot() / "pil.rgb";
    std::vector<BYTE> rgb(bgr.size());
    for (size_t i = 0; i < bgr.size(); i += 3) rgb[i] = bgr[i + 2], rgb[i + 1] = bgr[i + 1], rgb[i + 2] = bgr[i];
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    const Outcome pil = runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image, ImageCms; "
        "im = Image.frombytes('RGB', (" + std::to_string(kWidth) + ", " + std::to_string(kLines) +
        "), open(sys.argv[1], 'rb').read()); "
        "open(sys.argv[4], 'wb').write(ImageCms.profileToProfile(im, sys.argv[2], sys.argv[3], renderingIntent=0).tobytes())\" " +
        in.string() + " '" + scanner + "' '" + srgb + "' " + out.string());
    ASSERT_EQ(pil.status, 0) << pil.err;
    std::ifstream f(out, std::ios::binary);
    std::vector<BYTE> byPil((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(byPil.size(), rgb.size());
    int worst = 0;
    for (size_t i = 0; i < bgr.size(); i += 3)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(ours[i + 2 - c]) - int(byPil[i + c])));
    EXPECT_LE(worst, 1) << "PIL's own rounding of the same transform";
}

// A band scanned at the device's resolution is scaled to the asked one by the image filter
// library's zoom in the mode of its composition, and the 16-bit ones are never scaled.
TEST_F(ColourTransform, ScaledLinesAreExactlyTheFilterLibrarysZoom) {
    // The library's zoom builds statics it keeps for the process: the library stays loaded.
    static HMODULE kept = LoadLibraryW(plat::windowsPath(scannerFolder() / "imgfilter.so").c_str());
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(BindImageFilter(source));
    const struct {
        const char* what;
        SHORT composition;
        DWORD mode;
        DWORD srcWidth, srcLines, dstWidth, dstLines;
    } cases[] = {
        {"colour 300 to 250", kCompositionColour, kFgfColor, 300, 36, 250, 30},
        {"gray 300 to 250", kCompositionGray, kFgfGray, 300, 36, 250, 30},
        {"gray 600 to 400", kCompositionGray, kFgfGray, 96, 12, 64, 8},
    };
    std::mt19937 random(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> src(TightLineBytes(c.composition, c.srcWidth) * c.srcLines);
        for (BYTE& b : src) b = BYTE(random());
        std::vector<BYTE> copy = src, ours(TightLineBytes(c.composition, c.dstWidth) * c.dstLines),
                          theirs(ours.size());
        ASSERT_TRUE(ScaleLines(c.composition, copy.data(), c.srcWidth, c.srcLines, ours.data(), c.dstWidth, c.dstLines));
        FgfParams p{};
        p.source = src.data();
        p.destination = theirs.data();
        p.mode = c.mode;
        p.width = c.srcWidth;
        p.lines = c.srcLines;
        p.destWidth = c.dstWidth;
        p.destLines = c.dstLines;
        ASSERT_EQ(ImageFilter().zoomAndDelBack(&p), 1);
        EXPECT_EQ(ours, theirs);
    }
    std::vector<BYTE> wide(6 * 64 * 4), out(6 * 32 * 2);
    EXPECT_FALSE(ScaleLines(kCompositionColour48, wide.data(), 64, 4, out.data(), 32, 2)) << "16-bit never scaled";
    EXPECT_TRUE(ScaleLines(kCompositionColour48, wide.data(), 32, 2, out.data(), 32, 2)) << "equal sizes copied";
    UnbindImageFilter();
}

// The band path matches each read's lines to sRGB, and the matching of a colour page of
// DWORD-padded lines (150 pixels, 450 bytes in 452) equals lcms2's transform of it line by line,
// under a scanner profile that is not sRGB's.
TEST_F(ColourTransform, EachBandsLinesAreMatchedAsLcms2TransformsThePage) {
    useOtherScannerProfile();
    device.start({"--glass", randomPage(9).string()});
    ASSERT_TRUE(BindImageFilter(source));
    plat::ui::ScriptedMessageBoxes boxes({});
    ScanRequest r;
    r.composition = kCompositionColour;
    r.frame = Frame{0, 0, 1200, 1200};
    r.xResolution = r.yResolution = 150;
    r.widthPixels = 150;
    r.lines = 150;
    r.bytesPerLine = AlignedLineBytes(150, 24);
    ASSERT_EQ(r.bytesPerLine, 452u);
    BYTE identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = BYTE(i);
    r.toneTable = identity;
    // The band path reads the session's settings: a colour page with nothing for the filter to do.
    ResetTransferSettings(Session().settings, source);
    Session().settings.pixelType = TWPT_RGB;
    Session().settings.xResolution = Session().settings.yResolution = 150;
    auto scan = [&](bool matching) {
        Switches().convertToSrgb = matching;
        std::vector<BYTE> page(size_t(r.bytesPerLine) * r.lines), chunk(page.size());
        EXPECT_EQ(BeginAcquire(r, 0), TWCC_SUCCESS);
        EXPECT_EQ(PreparedColorTransform() != nullptr, matching) << "the page's transform";
        for (int result = kBandMore; result == kBandMore;) {
            DWORD first = 0, count = 0;
            TW_UINT16 condition = 0;
            result = NextLines(chunk.data(), DWORD(chunk.size()), first, count, condition);
            EXPECT_TRUE(result == kBandMore || result == kBandLast) << condition;
            if (result != kBandMore && result != kBandLast) break;
            std::memcpy(&page[size_t(first) * r.bytesPerLine], chunk.data(), size_t(count) * r.bytesPerLine);
        }
        EndAcquire(false);
        Switches().convertToSrgb = true;
        return page;
    };
    const std::vector<BYTE> inBand = scan(true), plain = scan(false);
    EXPECT_NE(inBand, plain) << "the band path matched the page's lines";
    // The matching itself over the page's DWORD-padded lines, against lcms2 line by line (the
    // band path filters after it, which is why its page is not compared).
    ASSERT_TRUE(PrepareColorTransform());
    std::vector<BYTE> matched = plain;
    MatchColors(matched.data(), r.widthPixels, r.lines, r.bytesPerLine, kCompositionColour, true);
    ReleaseColorTransform();
    UnbindImageFilter();
    const std::vector<BYTE> expected = lcms2Lines(plain, r.widthPixels, r.lines, r.bytesPerLine, TYPE_BGR_8);
    EXPECT_NE(matched, plain) << "the scanner's profile is not sRGB's";
    EXPECT_EQ(differingSamples(matched, expected, r.widthPixels * 3, r.lines, r.bytesPerLine), 0);
}

// A 48-bit band holds each pixel as blue, green, red (the device's third, second and first
// plane) with each sample's bytes as the device sent them, most significant first: the matching
// reads them so, as lcms2's blue-first byte-swapped 16-bit format does on this machine.
TEST_F(ColourTransform, A48BitBandIsMatchedAsTheBlueFirstMostSignificantFirstSamplesItHolds) {
    useOtherScannerProfile();
    device.start({"--glass", randomPage(4).string()});
    ASSERT_TRUE(BindImageFilter(source));
    plat::ui::ScriptedMessageBoxes boxes({});
    Switches().convertToSrgb = false;
    auto scan = [&](SHORT composition, int bits) {
        ScanRequest r;
        r.composition = composition;
        r.frame = Frame{0, 0, 1200, 1200};
        r.xResolution = r.yResolution = 150;
        r.widthPixels = r.lines = 150;
        r.bytesPerLine = AlignedLineBytes(150, bits);
        r.bitsPerSample = bits / 3;
        EXPECT_EQ(BeginScanSession(false), TWCC_SUCCESS);
        EXPECT_EQ(StartScan(r), TWCC_SUCCESS);
        std::vector<BYTE> band(size_t(r.bytesPerLine) * r.lines);
        EXPECT_EQ(ReadScanBand(band.data(), r.bytesPerLine, r.lines), 0);
        AbortScan(false);
        return band;
    };
    const std::vector<BYTE> colour = scan(kCompositionColour, 24), wide = scan(kCompositionColour48, 48);
    Switches().convertToSrgb = true;
    UnbindImageFilter();
    // The device sends each 8-bit level v as v x 257: in the 48-bit band, sample c of a pixel is
    // the 24-bit band's byte c (blue first), in both its bytes.
    const DWORD colourLine = AlignedLineBytes(150, 24), wideLine = AlignedLineBytes(150, 48);
    int misplaced = 0;
    for (DWORD j = 0; j < 150; ++j)
        for (DWORD i = 0; i < 150 * 3; ++i) {
            const BYTE v = colour[size_t(j) * colourLine + i];
            misplaced += wide[size_t(j) * wideLine + 2 * i] != v || wide[size_t(j) * wideLine + 2 * i + 1] != v;
        }
    EXPECT_EQ(misplaced, 0);

    // Samples whose two bytes differ show the byte order: random ones, in DWORD-padded lines
    // (51 pixels, 306 bytes in 308).
    ASSERT_TRUE(PrepareColorTransform());
    constexpr DWORD kWidth = 51, kLines = 9;
    const DWORD stride = AlignedLineBytes(kWidth, 48);
    ASSERT_EQ(stride, 308u);
    std::vector<BYTE> band(size_t(stride) * kLines);
    std::mt19937 random(17);
    for (BYTE& b : band) b = BYTE(random());
    std::vector<BYTE> matched = band;
    MatchColors(matched.data(), kWidth, kLines, stride, kCompositionColour48, true);
    ReleaseColorTransform();
    const std::vector<BYTE> expected = lcms2Lines(band, kWidth, kLines, stride, TYPE_BGR_16_SE);
    EXPECT_NE(matched, band) << "the scanner's profile is not sRGB's";
    EXPECT_EQ(differingSamples(matched, expected, kWidth * 6, kLines, stride), 0);
    for (DWORD j = 0; j < kLines; ++j)
        EXPECT_EQ(std::memcmp(&matched[size_t(j) * stride + kWidth * 6], &band[size_t(j) * stride + kWidth * 6], 2), 0)
            << "a line's padding is left";
}

// With RawDataSave on, a page's device data is copied to the user's temporary folder, owner-only:
// a colour page as a P6 of its planes turned into triplets, as netpbm and PIL read it.
TEST_F(ColourTransform, TheRawCopyOfAColourPageIsAPixmapInTheUsersTemporaryFolder) {
    device.start();
    ASSERT_TRUE(BindImageFilter(source));
    Switches().rawDataSave = true;
    ScanRequest r;
    r.composition = kCompositionColour;
    r.frame = Frame{0, 0, 1200, 600};  // an inch by half an inch from the corner
    r.xResolution = r.yResolution = 150;
    r.widthPixels = 150;
    r.lines = 75;
    r.bytesPerLine = AlignedLineBytes(150, 24);
    BYTE identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = BYTE(i);
    r.toneTable = identity;
    plat::ui::ScriptedMessageBoxes boxes({});
    ASSERT_EQ(BeginScanSession(false), TWCC_SUCCESS);
    ASSERT_EQ(StartScan(r), TWCC_SUCCESS);
    std::vector<BYTE> band(size_t(r.bytesPerLine) * r.lines);
    EXPECT_EQ(ReadScanBand(band.data(), r.bytesPerLine, r.lines), 0);
    AbortScan(false);
    Switches().rawDataSave = false;
    UnbindImageFilter();
    EXPECT_EQ(band[size_t(r.bytesPerLine) * 50 + 50 * 3 + 2], 255) << "red in the band, in bitmap order";

    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::filesystem::path raw = plat::hostPath(plat::fromUtf8(temp)) / "TWAIN_RAW.PPM";
    ASSERT_TRUE(std::filesystem::exists(raw));
    EXPECT_FALSE(std::filesystem::exists(scannerFolder() / "TWAIN_RAW.PPM")) << "never in the source's folder";
    EXPECT_EQ(std::filesystem::status(raw).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // 160 pixels a plane (150 rounded up to 32), 480 bytes a line, 75 lines.
    const Outcome pam = runCommand("pamfile " + raw.string());
    EXPECT_NE(pam.out.find("PPM raw, 160 by 75  maxval 255"), std::string::npos) << pam.out << pam.err;
    const Outcome pil = runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                   "print(im.format, im.size, im.getpixel((50, 50)), im.getpixel((120, 50)))\" " +
                                   raw.string());
    EXPECT_EQ(pil.out, "PPM (160, 75) (255, 0, 0) (255, 255, 255)\n") << pil.err;
}

TEST_F(ColourTransform, WithoutTheSrgbProfileTheColourPageFailsAtItsStart) {
    std::filesystem::remove(colourFolder() / "sRGB Color Space Profile.icm");
    EXPECT_FALSE(PrepareColorTransform());
    EXPECT_EQ(PreparedColorTransform(), nullptr);
    Session().instance = nullptr;
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, CAP_INDICATORS, TWTY_BOOL, FALSE), TWRC_SUCCESS);
    EXPECT_EQ(scanPage(*app), TWRC_CANCEL);
    EXPECT_EQ(app->condition(true), TWCC_OPERATIONERROR);
    // A gray page needs no colour matching.
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    EXPECT_EQ(scanPage(*app), TWRC_XFERDONE);
}

}  // namespace
}  // namespace m714e::test
