// The driver's acquisition over an in-process device engine that records what it was sent, run
// as the WIA service runs it: reads of whole device lines, the BMP file written once bottom-up
// and read by python3-pil (against the model of the chart in scan/twain's page_model.py),
// identify and bmptopnm, memory bitmaps by callback top-down, the feeder's pages to its end,
// the application's cancel, rasterlib's steps at the item's settings and line art's bits.
#include <gtest/gtest.h>

#include <windows.h>
#include <wingdi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_port.h"
#include "other_scanner_profile.h"
#include "rasterlib.h"
#include "scanner_face.h"
#include "sti_command.h"
#include "test_command.h"
#include "wia_fixture.h"

namespace {

using m714e::device::ChartPaper;
using m714e::device::ChartSize;

constexpr WCHAR kEnginePort[] = WTEXT("\\\\.\\EngineScan0");

std::filesystem::path colourFolder() { return plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\color")); }

// What the application received: the callback's bytes by offset, the pages' ends, and the
// file's size at each status call.
class Client : public plat::wia::TransferClient {
public:
    HRESULT data(LONG offset, const BYTE* bytes, LONG length, LONG percent) override {
        if (size_t(offset) + size_t(length) > stream.size()) stream.resize(size_t(offset) + size_t(length));
        std::memcpy(stream.data() + offset, bytes, size_t(length));
        lengths.push_back(length);
        percents.push_back(percent);
        return ++dataCalls == cancelAt ? S_FALSE : S_OK;
    }
    HRESULT status(LONG) override {
        if (file) {
            LARGE_INTEGER size{};
            GetFileSizeEx(file, &size);
            fileSizes.push_back(size.QuadPart);
        }
        return S_OK;
    }
    HRESULT newPage(LONG page) override {
        pages.push_back(page);
        pageEnds.push_back(stream.size());
        return S_OK;
    }
    // Page k's bytes of the stream.
    std::vector<BYTE> page(size_t k) const {
        const size_t from = k ? pageEnds[k - 1] : 0, to = k < pageEnds.size() ? pageEnds[k] : stream.size();
        return std::vector<BYTE>(stream.begin() + from, stream.begin() + to);
    }
    std::vector<BYTE> stream;
    std::vector<LONG> lengths, percents, pages;
    std::vector<size_t> pageEnds;
    std::vector<LONGLONG> fileSizes;
    int dataCalls = 0, cancelAt = -1;
    HANDLE file = nullptr;
};

class Acquisition : public WiaItems {
protected:
    void SetUp() override {
        plat::registerDeviceDriver(u"EngineScan", wiascan_test::openEnginePort);
        engine = std::make_unique<m714e::device::Engine>();
        engine->scanner().setGlass(std::make_shared<ChartPaper>(ChartSize::A4));
        recorder = std::make_shared<wiascan_test::EnginePort>(*engine);
        wiascan_test::nextEnginePort() = recorder;
        std::error_code ec;
        std::filesystem::create_directories(colourFolder(), ec);
        // sRGB as the target; the scanner's profile other primaries, so that matching shows.
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        ASSERT_TRUE(srgb && cmsSaveProfileToFile(srgb, (colourFolder() / "sRGB Color Space Profile.icm").c_str()));
        cmsCloseProfile(srgb);
        ASSERT_TRUE(m714e::test::writeOtherScannerProfile((colourFolder() / "Corvane M714e.icm").string()));
        port = kEnginePort;
        ASSERT_NO_FATAL_FAILURE(WiaItems::SetUp());
        setData(WTEXT("PrivateICM"), WTEXT("Corvane M714e.icm"));
    }
    void TearDown() override {
        WiaItems::TearDown();
        wiascan_test::nextEnginePort().reset();
        recorder.reset();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove(colourFolder() / "sRGB Color Space Profile.icm", ec);
        std::filesystem::remove(colourFolder() / "Corvane M714e.icm", ec);
        for (const auto& f : made) std::filesystem::remove(f, ec);
    }
    void setData(const WCHAR* name, const WCHAR* text) {
        HKEY data = nullptr;
        ASSERT_EQ(RegOpenKeyExW(key, WTEXT("DeviceData"), 0, KEY_ALL_ACCESS, &data), ERROR_SUCCESS);
        const DWORD bytes = DWORD((std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR));
        EXPECT_EQ(RegSetValueExW(data, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes), ERROR_SUCCESS);
        RegCloseKey(data);
    }
    // The frame: x and y extents at r dpi from the bed's corner, the data type.
    void frame(LONG r, LONG width, LONG height, LONG dataType = WIA_DATA_COLOR) {
        ASSERT_EQ(set(flatContext, {{WIA_IPS_XRES, r}, {WIA_IPS_YRES, r}}), S_OK);
        ASSERT_EQ(set(flatContext, {{WIA_IPS_XEXTENT, width}, {WIA_IPS_YEXTENT, height}, {WIA_IPA_DATATYPE, dataType}}),
                  S_OK);
    }
    // The service's write of the settings, then its transfer: the driver's result.
    HRESULT transfer(Client& client, HANDLE file = nullptr) {
        MINIDRV_TRANSFER_CONTEXT context{};
        LONG error = 0;
        EXPECT_EQ(wia->drvWriteItemProperties(flatContext, 0, &context, &error), S_OK);
        return plat::wia::acquire(flatContext, wia, file, client, &error);
    }
    // A BMP file transfer to `path`.
    HRESULT bmpFile(const std::filesystem::path& path, Client& client) {
        EXPECT_EQ(setFormat(WiaImgFmt_BMP, TYMED_FILE), S_OK);
        made.push_back(path);
        HANDLE file = CreateFileW(plat::fromUtf8(path.string()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        client.file = file;
        const HRESULT hr = transfer(client, file);
        CloseHandle(file);
        return hr;
    }
    // The 'I' reads' byte counts, in order.
    std::vector<DWORD> reads() const {
        std::vector<DWORD> v;
        for (const auto& c : recorder->sent)
            if (c.letter == kStiCmdReadImage && c.data.size() == 4) v.push_back(stiGetBE32(c.data.data()));
        return v;
    }
    std::vector<BYTE> lastLetters(size_t n) const {
        const auto all = recorder->letters();
        return std::vector<BYTE>(all.end() - std::min(n, all.size()), all.end());
    }
    std::unique_ptr<m714e::device::Engine> engine;
    std::shared_ptr<wiascan_test::EnginePort> recorder;
    std::vector<std::filesystem::path> made;
};

// 636 pixels at 75 dpi: device lines of 640 pixels in three planes, 34 of them a read at most
// (65,280 of the 65,534 bytes a read may bring); the memory bitmap's header has a negative
// height and the page ends with 'L' 00 and 'J'.
TEST_F(Acquisition, AColourPageIsReadInBandsOfWholeDeviceLines) {
    ASSERT_NO_FATAL_FAILURE(frame(75, 636, 876));
    Client client;
    ASSERT_EQ(transfer(client), S_OK);
    const std::vector<DWORD> sizes = reads();
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), 65280u);
    DWORD total = 0;
    for (DWORD n : sizes) {
        EXPECT_EQ(n % 1920, 0u) << n;
        EXPECT_LE(n, 65280u);
        total += n;
    }
    EXPECT_EQ(total, 1920u * 876);
    ASSERT_GE(client.stream.size(), 40u);
    EXPECT_EQ(client.lengths.front(), 40) << "the header first";
    BITMAPINFOHEADER h;
    std::memcpy(&h, client.stream.data(), sizeof h);
    EXPECT_EQ(h.biWidth, 636);
    EXPECT_EQ(h.biHeight, -876) << "top-down lines";
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(client.stream.size(), 40u + 1908u * 876);
    EXPECT_EQ(client.lengths[1], 1908 * 34);
    EXPECT_EQ(client.percents.back(), 100);
    const auto& sent = recorder->sent;
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(lastLetters(2), (std::vector<BYTE>{'L', 'J'}));
    EXPECT_EQ(sent[sent.size() - 2].data, (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_FALSE(engine->unitReserved());
}

// The file is written once, after the last band, bottom line first; its lines are the callback
// transfer's lines in reverse, and python3-pil, identify and bmptopnm read what the model of
// the chart gives, matched to sRGB within lcms2's rounding beside pil's.
TEST_F(Acquisition, ABmpFileIsWrittenOnceBottomUpAsTheModelOfTheChart) {
    constexpr LONG kWidth = 600, kLines = 640;
    ASSERT_NO_FATAL_FAILURE(frame(150, kWidth, kLines));
    Client byCallback;
    ASSERT_EQ(transfer(byCallback), S_OK);
    const std::filesystem::path root = plat::hostRoot(), bmp = root / "page.bmp", ppm = root / "page.ppm",
                                chart = root / "chart.png";
    made.insert(made.end(), {ppm, chart});
    Client client;
    ASSERT_EQ(bmpFile(bmp, client), S_OK);
    ASSERT_FALSE(client.fileSizes.empty());
    for (LONGLONG size : client.fileSizes) EXPECT_EQ(size, 0) << "nothing reaches the file before the last band";
    std::ifstream in(bmp, std::ios::binary);
    const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t stride = (3 * kWidth + 3) & ~3;
    ASSERT_EQ(file.size(), 54 + stride * kLines);
    ASSERT_EQ(byCallback.stream.size(), 40 + stride * kLines);
    int differ = 0;
    for (LONG y = 0; y < kLines; ++y)
        differ += std::memcmp(&file[54 + size_t(kLines - 1 - y) * stride], &byCallback.stream[40 + size_t(y) * stride],
                              stride) != 0;
    EXPECT_EQ(differ, 0) << "lines of the file that are not the callback's, bottom first";

    const auto drawn = m714e::test::runCommand((m714e::test::binDir() / "m714e-device").string() + " chart A4 600 " +
                                               chart.string());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const auto size = m714e::test::runCommand("identify -format '%w %h %z' " + bmp.string());
    EXPECT_EQ(size.out, "600 640 8");
    const auto pnm = m714e::test::runCommand("bmptopnm " + bmp.string() + " > " + ppm.string());
    ASSERT_EQ(pnm.status, 0) << pnm.err;
    const std::filesystem::path magick = root / "page-magick.ppm";
    made.push_back(magick);
    const auto converted = m714e::test::runCommand("convert " + bmp.string() + " " + magick.string());
    ASSERT_EQ(converted.status, 0) << converted.err;
    const std::string profiles = " '" + (colourFolder() / "Corvane M714e.icm").string() + "' '" +
                                 (colourFolder() / "sRGB Color Space Profile.icm").string() + "'";
    const std::string matched = " 150 600 640 1 0 0 0 0", unmatched = " 150 600 640 0 0 0 0 0";
    const auto model = m714e::test::runCommand("/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " " +
                                               chart.string() + profiles + " " + bmp.string() + matched + " " +
                                               ppm.string() + matched + " " + magick.string() + matched + " " +
                                               bmp.string() + unmatched);
    ASSERT_EQ(model.status, 0) << model.err;
    std::istringstream verdicts(model.out);
    int pil = -1, fromPnm = -1, fromMagick = -1, withoutMatching = -1;
    verdicts >> pil >> fromPnm >> fromMagick >> withoutMatching;
    EXPECT_LE(pil, 1) << "the largest difference from the model as pil reads the BMP: " << model.out;
    EXPECT_GE(pil, 0);
    EXPECT_EQ(fromPnm, pil) << "bmptopnm reads what pil reads";
    EXPECT_EQ(fromMagick, pil) << "ImageMagick reads what pil reads";
    EXPECT_GT(withoutMatching, 10) << "the page was matched to sRGB";
}

// A service buffer smaller than the image: the driver collects the file in a buffer of its own
// of the item size, and the file is the one the whole buffer gives.
TEST_F(Acquisition, ABmpFileLargerThanTheServicesBufferIsCollectedWhole) {
    ASSERT_NO_FATAL_FAILURE(frame(75, 120, 90));
    const std::filesystem::path root = plat::hostRoot(), whole = root / "whole.bmp", small = root / "small.bmp";
    Client client;
    ASSERT_EQ(bmpFile(whole, client), S_OK);
    made.push_back(small);
    HANDLE file = CreateFileW(plat::fromUtf8(small.string()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<BYTE> buffer(4096);
    MINIDRV_TRANSFER_CONTEXT t{};
    t.tymed = TYMED_FILE;
    t.guidFormatID = WiaImgFmt_BMP;
    t.hFile = reinterpret_cast<LONG_PTR>(file);
    t.pTransferBuffer = buffer.data();
    t.lBufferSize = LONG(buffer.size());
    t.bClassDrvAllocBuf = TRUE;
    LONG error = 0;
    EXPECT_EQ(wia->drvAcquireItemData(flatContext, 0, &t, &error), S_OK);
    CloseHandle(file);
    EXPECT_EQ(t.pTransferBuffer, buffer.data()) << "the service's buffer is handed back";
    auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<BYTE> a = bytes(whole), b = bytes(small);
    EXPECT_EQ(a.size(), 54u + 360 * 90);
    EXPECT_TRUE(a == b) << "the file the whole buffer gives";
}

// Text: one bit a pixel, black where the chart is dark and white where it is light; MonoBitReverse
// off hands over every byte of the device's bits inverted.
TEST_F(Acquisition, LineArtIsBlackWhereTheChartIsDark) {
    const std::filesystem::path root = plat::hostRoot(), bmp = root / "text.bmp", chart = root / "chart.png";
    made.push_back(chart);
    ASSERT_EQ(set(flatContext, {{WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_TEXT}}), S_OK);
    ASSERT_NO_FATAL_FAILURE(frame(150, 600, 640, WIA_DATA_THRESHOLD));
    EXPECT_EQ(get(flatContext, WIA_IPA_DEPTH), 1);
    Client client;
    ASSERT_EQ(bmpFile(bmp, client), S_OK);
    const auto drawn = m714e::test::runCommand((m714e::test::binDir() / "m714e-device").string() + " chart A4 600 " +
                                               chart.string());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    // Pixels the chart has dark (below 64) that are not black, light (above 240) not white.
    const auto check = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import numpy; from PIL import Image; "
        "c = numpy.asarray(Image.open('" + chart.string() + "').convert('L')).astype(int); "
        "s = c[numpy.arange(640) * 4][:, numpy.arange(600) * 4]; "
        "b = numpy.asarray(Image.open('" + bmp.string() + "').convert('L')).astype(int); "
        "print(int(((s < 64) & (b != 0)).sum()), int(((s > 240) & (b != 255)).sum()), int((s < 64).sum()) > 1000)\"");
    ASSERT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "0 0 True\n");

    // By callback, with the reversal on and off.
    ASSERT_EQ(setFormat(WiaImgFmt_MEMORYBMP, TYMED_CALLBACK), S_OK);
    Client reversed, straight;
    ASSERT_EQ(transfer(reversed), S_OK);
    setData(WTEXT("MonoBitReverse"), WTEXT("false"));
    ASSERT_EQ(transfer(straight), S_OK);
    ASSERT_EQ(reversed.stream.size(), straight.stream.size());
    const size_t header = 40 + 8;
    ASSERT_EQ(reversed.stream.size(), header + 76 * 640);
    int notInverted = 0;
    for (size_t i = header; i < reversed.stream.size(); ++i)
        notInverted += BYTE(~reversed.stream[i]) != straight.stream[i];
    EXPECT_EQ(notInverted, 0);
}

// The item's brightness and contrast reach rst_Call as their steps' values: the page is the
// page at 0 and 0 passed through rst_Call with them.
TEST_F(Acquisition, BrightnessAndContrastPassTheirValuesToRasterlib) {
    constexpr LONG kWidth = 200, kLines = 120;
    HMODULE rasterlib = LoadLibraryW(WTEXT("rasterlib.dll"));
    ASSERT_NE(rasterlib, nullptr);
    auto call = reinterpret_cast<PFN_rst_Call>(GetProcAddress(rasterlib, MAKEINTRESOURCEA(kRstCallOrdinal)));
    ASSERT_NE(call, nullptr);
    ASSERT_NO_FATAL_FAILURE(frame(75, kWidth, kLines));
    Client plain;
    ASSERT_EQ(transfer(plain), S_OK);
    const struct {
        LONG brightness, contrast;
        int brightnessValue, contrastValue;
    } cases[] = {{2, -3, 40, -54}, {-4, 4, -80, 80}, {5, -5, 100, -90}};
    for (const auto& c : cases) {
        ASSERT_EQ(set(flatContext, {{WIA_IPS_BRIGHTNESS, c.brightness}, {WIA_IPS_CONTRAST, c.contrast}}), S_OK);
        Client adjusted;
        ASSERT_EQ(transfer(adjusted), S_OK);
        std::vector<BYTE> model = plain.stream;
        ASSERT_GT(model.size(), 40u);
        call(model.data() + 40, kWidth, kLines, 8, 3, c.brightnessValue, c.contrastValue);
        EXPECT_TRUE(model == adjusted.stream) << c.brightness << " " << c.contrast;
        EXPECT_FALSE(model == plain.stream) << "the step changes the page";
    }
    FreeLibrary(rasterlib);
}

// Gray without the device's own gray is scanned in colour and is rasterlib's gray of the colour
// page; with it, the device's gray samples pass as they come, one a pixel.
TEST_F(Acquisition, GrayIsRasterlibsGrayOfTheColourPageUnlessTheDeviceMakesIt) {
    constexpr LONG kWidth = 202, kLines = 90;
    HMODULE rasterlib = LoadLibraryW(WTEXT("rasterlib.dll"));
    ASSERT_NE(rasterlib, nullptr);
    auto toGray = reinterpret_cast<PFN_rst_RGB24toGrayscale>(
        GetProcAddress(rasterlib, MAKEINTRESOURCEA(kRstRGB24toGrayscaleOrdinal)));
    ASSERT_NE(toGray, nullptr);
    ASSERT_NO_FATAL_FAILURE(frame(150, kWidth, kLines));
    Client colour;
    ASSERT_EQ(transfer(colour), S_OK);
    ASSERT_NO_FATAL_FAILURE(frame(150, kWidth, kLines, WIA_DATA_GRAYSCALE));
    Client gray;
    ASSERT_EQ(transfer(gray), S_OK);
    const size_t header = 40 + 1024, stride = (kWidth + 3) & ~3;
    ASSERT_EQ(gray.stream.size(), header + stride * kLines);
    std::vector<BYTE> model(stride * kLines, 0);
    ASSERT_EQ(colour.stream.size(), 40 + size_t((3 * kWidth + 3) & ~3) * kLines);
    toGray(colour.stream.data() + 40, model.data(), kWidth, kLines);
    int differ = 0;
    for (LONG y = 0; y < kLines; ++y)
        differ += std::memcmp(&model[size_t(y) * stride], &gray.stream[header + size_t(y) * stride], size_t(kWidth)) != 0;
    EXPECT_EQ(differ, 0) << "lines that are not rasterlib's gray of the colour page";
    setData(WTEXT("HardwareGrayscale"), WTEXT("true"));
    recorder->sent.clear();
    Client device;
    ASSERT_EQ(transfer(device), S_OK);
    for (const auto& c : recorder->sent) {
        if (c.letter == kStiCmdWindow) {
            EXPECT_EQ(c.data.at(26), 2) << "the device's gray";
        }
    }
    for (DWORD n : reads()) EXPECT_EQ(n % 224, 0u) << "one sample a pixel of 224";
    EXPECT_EQ(device.stream.size(), gray.stream.size());
    FreeLibrary(rasterlib);
}

// The application's cancel from the data callback stops the page on the device ('L' 80, 'J')
// and the transfer ends early.
TEST_F(Acquisition, ACancelFromTheCallbackStopsThePage) {
    ASSERT_NO_FATAL_FAILURE(frame(75, 636, 876));
    Client client;
    client.cancelAt = 2;
    EXPECT_EQ(transfer(client), S_FALSE);
    EXPECT_EQ(client.dataCalls, 2) << "the header, then the first band";
    ASSERT_EQ(lastLetters(2), (std::vector<BYTE>{'L', 'J'}));
    EXPECT_EQ(recorder->sent[recorder->sent.size() - 2].data, (std::vector<BYTE>{0x80, 0, 0, 0}));
    EXPECT_FALSE(engine->unitReserved());
}

// A read the device fails inside the page (a jam, the panel's cancel, an answer shorter than
// asked) stops the page on the device and ends the transfer early, the unit free. (An answer
// longer than asked ends the connection instead, which the in-process port does not model; the
// transport's test shows it against the device program.)
TEST_F(Acquisition, AFailedReadInsideThePageStopsIt) {
    using m714e::device::Fault;
    const struct {
        const char* what;
        Fault fault;
    } cases[] = {{"jam", Fault::Jam},
                 {"panel cancel", Fault::PanelCancel},
                 {"short data", Fault::ShortData}};
    ASSERT_NO_FATAL_FAILURE(frame(75, 636, 876));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine->clearFaults();
        engine->injectFault(c.fault);
        recorder->sent.clear();
        Client client;
        EXPECT_EQ(transfer(client), S_FALSE);
        EXPECT_LT(client.stream.size(), 40u + 1908u * 876) << "the page ended early";
        const auto letters = recorder->letters();
        bool stopped = false;
        for (size_t i = 0; i + 1 < letters.size(); ++i)
            stopped = stopped || (letters[i] == 'L' && recorder->sent[i].data == std::vector<BYTE>{0x80, 0, 0, 0} &&
                                  letters[i + 1] == 'J');
        EXPECT_TRUE(stopped) << "'L' 80 then 'J'";
        EXPECT_FALSE(engine->unitReserved());
    }
    engine->clearFaults();
    Client after;
    EXPECT_EQ(transfer(after), S_OK) << "the next transfer runs whole";
}

// "Pages" 0 scans the feeder to its end: a multi-page callback transfer then ends with
// WIA_STATUS_END_OF_MEDIA, a callback transfer with S_OK, each leaving the unit free; an empty
// feeder at the first page is WIA_ERROR_PAPER_EMPTY, a unit reserved elsewhere WIA_ERROR_BUSY.
TEST_F(Acquisition, TheFeederRunsToItsEnd) {
    const struct {
        const char* what;
        int sheets;
        LONG tymed;
        bool reservedElsewhere;
        HRESULT result;
        size_t pages;
    } cases[] = {
        {"multi-page callback", 3, TYMED_MULTIPAGE_CALLBACK, false, WIA_STATUS_END_OF_MEDIA, 3},
        {"callback", 3, TYMED_CALLBACK, false, S_OK, 3},
        {"empty at the first page", 0, TYMED_CALLBACK, false, WIA_ERROR_PAPER_EMPTY, 0},
        {"in use elsewhere", 2, TYMED_CALLBACK, true, WIA_ERROR_BUSY, 0},
    };
    ASSERT_EQ(set(rootContext, {{WIA_DPS_DOCUMENT_HANDLING_SELECT, FEEDER}}), S_OK);
    ASSERT_NO_FATAL_FAILURE(frame(75, 100, 50));
    ASSERT_EQ(set(rootContext, {{WIA_DPS_PAGES, 0}}), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine->scanner().loadFeeder(
            std::vector<std::shared_ptr<const m714e::device::Paper>>(size_t(c.sheets), std::make_shared<ChartPaper>(ChartSize::A4)));
        if (c.reservedElsewhere) engine->injectFault(m714e::device::Fault::Reserved);
        // The driver offers no format for a multi-page callback: the service's store takes it
        // as an application that asks for it.
        ASSERT_EQ(wiasWritePropLong(flatContext, WIA_IPA_TYMED, c.tymed), S_OK);
        Client client;
        EXPECT_EQ(transfer(client), c.result);
        EXPECT_EQ(client.pages.size(), c.pages);
        for (size_t k = 0; k < client.pages.size(); ++k) {
            EXPECT_EQ(client.pages[k], LONG(k));
            EXPECT_EQ(client.page(k).size(), 40 + 300u * 50) << k;
        }
        EXPECT_EQ(engine->scanner().feederSheets(), c.reservedElsewhere ? size_t(c.sheets) : 0u);
        EXPECT_FALSE(engine->unitReserved());
        engine->clearFaults();
    }
}

// Colour matching that cannot be set up fails the transfer before the device hears of it.
TEST_F(Acquisition, NoTargetProfileFailsBeforeAnyCommand) {
    ASSERT_NO_FATAL_FAILURE(frame(75, 100, 50));
    std::filesystem::remove(colourFolder() / "sRGB Color Space Profile.icm");
    recorder->sent.clear();
    Client client;
    EXPECT_EQ(transfer(client), E_FAIL);
    EXPECT_TRUE(recorder->sent.empty());
    setData(WTEXT("Convert to sRGB"), WTEXT("false"));
    EXPECT_EQ(transfer(client), S_OK) << "without matching no profile is needed";
}

}  // namespace
