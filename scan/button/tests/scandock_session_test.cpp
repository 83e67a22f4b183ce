// scandock's TWAIN session through the source manager's trace: with the scanner's real source
// and the simulated M714e's feeder of three chart sheets, and with a test-only source for what
// the real one never does (a chosen transfer count, a refused capability, image information it
// never gives, a close request). The files of real scans are proven by the outside readers
// against the pages the source delivered, and the colour and gray pages against the test's model
// of the chart (scan/twain's page_model.py).
#include <twain.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "scan_output.h"
#include "scandock_fixture.h"
#include "test_python.h"
#include "twain_fixture.h"
#include "twain_session.h"
#include "win/plat_debug.h"

namespace m714e::test {
namespace {

using scandock::ScanOutputFile;
using scandock::ScanSession;

bool g_transfersDone = false;
LRESULT CALLBACK sessionWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == scandock::kTransfersDoneMessage) {
        auto* done = reinterpret_cast<const scandock::TransfersDone*>(l);
        g_transfersDone = done && done->window == h;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// A page as the source delivered it, before scandock turned it: top row first, 8-bit
// samples, red first (a bilevel page 0 and 255 by its palette).
struct Delivered {
    int width = 0, height = 0, channels = 0;
    bool bilevel = false;
    std::vector<unsigned char> pixels;
};

Delivered readDelivered(HGLOBAL dib) {
    Delivered d;
    const auto* base = static_cast<const unsigned char*>(GlobalLock(dib));
    BITMAPINFOHEADER info;
    std::memcpy(&info, base, sizeof info);
    const int bits = info.biBitCount;
    const int palette = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    const auto* colours = reinterpret_cast<const RGBQUAD*>(base + info.biSize);
    const unsigned char* rows = base + info.biSize + palette * sizeof(RGBQUAD);
    d.width = info.biWidth;
    d.height = std::abs(info.biHeight);
    d.channels = bits == 24 ? 3 : 1;
    d.bilevel = bits == 1;
    const size_t stride = ((size_t(d.width) * bits + 7) / 8 + 3) & ~size_t(3);
    d.pixels.resize(size_t(d.width) * d.height * d.channels);
    for (int y = 0; y < d.height; ++y) {
        const unsigned char* row = rows + stride * size_t(info.biHeight > 0 ? d.height - 1 - y : y);
        for (int x = 0; x < d.width; ++x) {
            unsigned char* px = &d.pixels[(size_t(y) * d.width + x) * d.channels];
            if (bits == 1) px[0] = colours[(row[x / 8] >> (7 - x % 8)) & 1].rgbRed;
            else if (bits == 8) px[0] = row[x];
            else px[0] = row[x * 3 + 2], px[1] = row[x * 3 + 1], px[2] = row[x * 3];
        }
    }
    GlobalUnlock(dib);
    return d;
}

// The event's output with a copy of every page the source delivered.
class RecordingOutput : public ScanOutputFile {
public:
    explicit RecordingOutput(std::unique_ptr<ScanOutputFile> inner) : ScanOutputFile(nullptr), inner(std::move(inner)) {}
    bool AddPage(HGLOBAL dib, const TW_IMAGEINFO& info) override {
        pages.push_back(readDelivered(dib));
        bits.push_back(info.BitsPerPixel);
        return inner->AddPage(dib, info);
    }
    bool Finish(HWND owner) override { return inner->Finish(owner); }
    std::unique_ptr<ScanOutputFile> inner;
    std::vector<Delivered> pages;
    std::vector<int> bits;
};

// Every line of the source manager's trace and of the test source while it lives.
class Trace {
public:
    Trace() {
        plat::setDebugSink([this](std::u16string_view text) {
            std::string line(text.begin(), text.end());
            while (!line.empty() && line.back() == '\n') line.pop_back();
            if (line.rfind("TWAIN_32 ", 0) == 0) calls.push_back(line.substr(9));
            if (line.rfind("ScandockTestSource SET ", 0) == 0) source.push_back(line.substr(23));
        });
    }
    ~Trace() { plat::setDebugSink({}); }
    // The application's calls by name, without the condition-code queries and the sources'
    // notifications, each run of MSG_PROCESSEVENT as one.
    std::vector<std::string> named() const {
        static const struct {
            const char* code;
            const char* name;
        } kNames[] = {
            {"0001 0004 0301", "OPENDSM"},      {"0001 0004 0302", "CLOSEDSM"},
            {"0001 0003 0004", "GETFIRST"},     {"0001 0003 0005", "GETNEXT"},
            {"0001 0003 0401", "OPENDS"},       {"DS 0001 0003 0402", "CLOSEDS"},
            {"0001 0003 0402", "CLOSEDS"},      {"DS 0001 0009 0502", "ENABLEDS"},
            {"DS 0001 0009 0501", "DISABLEDS"}, {"DS 0001 0002 0601", "PROCESSEVENT"},
            {"DS 0002 0101 0001", "IMAGEINFO"}, {"DS 0002 0104 0001", "IMAGENATIVEXFER"},
            {"DS 0001 0005 0701", "ENDXFER"},   {"DS 0001 0005 0007", "RESET"},
            {"DS 0001 0001 0001 1003", "GET FEEDERLOADED"},
            {"DS 0001 0001 0006 1002", "SET FEEDERENABLED"},
            {"DS 0001 0001 0006 1122", "SET SUPPORTEDSIZES"},
            {"DS 0001 0001 0006 0101", "SET PIXELTYPE"},
            {"DS 0001 0001 0006 112B", "SET BITDEPTH"},
            {"DS 0001 0001 0006 1118", "SET XRESOLUTION"},
            {"DS 0001 0001 0006 1119", "SET YRESOLUTION"},
            {"DS 0001 0001 0006 112C", "SET BITDEPTHREDUCTION"},
            {"DS 0001 0001 0006 0001", "SET XFERCOUNT"},
            {"DS 0001 0001 0001 0001", "GET XFERCOUNT"},
        };
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            const std::string code = c.substr(0, c.find(" ->"));
            if (code.find(" 0008 ") != std::string::npos || code.find(" 0000 ") != std::string::npos) continue;
            std::string name = "? " + c;
            for (const auto& k : kNames)
                if (code == k.code) name = k.name;
            if (name == "PROCESSEVENT" && !out.empty() && out.back() == name) continue;
            out.push_back(name);
        }
        return out;
    }
    std::vector<std::string> calls, source;
};

std::vector<std::string> pagesOf(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        for (const char* s : {"IMAGEINFO", "IMAGENATIVEXFER", "ENDXFER"}) out.push_back(s);
    return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kNegotiation = {
    "OPENDS",          "GET FEEDERLOADED", "SET FEEDERENABLED", "SET SUPPORTEDSIZES",
    "SET PIXELTYPE",   "SET BITDEPTH",     "SET XRESOLUTION",   "SET YRESOLUTION",
    "SET BITDEPTHREDUCTION", "SET XFERCOUNT", "ENABLEDS"};
const std::vector<std::string> kEnd = {"DISABLEDS", "CLOSEDS", "CLOSEDSM"};

class SessionTest : public LanguageFiles {
protected:
    void SetUp() override {
        LanguageFiles::SetUp();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = sessionWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"ScandockSessionTest";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        g_transfersDone = false;
        fs::create_directories(plat::hostRoot() / "drive_c" / "Scans");
        settings = scandock::MenuSettingsRecord{};
        settings.resolution = 300;
        std::strcpy(settings.outputFolder, "C:\\Scans");
    }
    void TearDown() override {
        if (window) DestroyWindow(window);
        unsetenv("M714E_SCANDOCK_SOURCE");
        LanguageFiles::TearDown();
    }
    // The message loop of the event until its transfers are done or the source closed, every
    // message offered to the session first; false when the bound passed first.
    bool runEvent(ScanSession& session, DWORD boundMs = 120000) {
        const DWORD start = GetTickCount();
        while (!g_transfersDone && !session.CloseRequested() && GetTickCount() - start < boundMs) {
            MSG msg;
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                Sleep(1);
                continue;
            }
            if (session.ProcessEvent(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return g_transfersDone || session.CloseRequested();
    }
    HWND window = nullptr;
    scandock::MenuSettingsRecord settings{};
};

class TestSourceSession : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        installModuleCopy("scandock_test_source.so", twainFolder() / "Scandock Test" / "scandock.ds");
    }
};

// The real source, as the host installs it, and the simulated M714e with three A4 chart sheets
// in its feeder.
class RealSourceSession : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(m714e::hosts::stageScanner()) << GetLastError();
        keptFilter = LoadLibraryW(plat::windowsPath(scannerFolder() / "imgfilter.so").c_str());
        ASSERT_NE(keptFilter, nullptr);
        device.start({"--feeder", "chart:A4x3"});
    }
    // One event of the kind in the colour mode: the delivered pages and the files written.
    std::unique_ptr<RecordingOutput> scan(std::unique_ptr<ScanOutputFile> kind, int colorMode, int resolution = 300) {
        settings.colorMode = colorMode;
        settings.resolution = resolution;
        settings.paperSize = 0;
        EXPECT_TRUE(kind->SetFolder(settings.outputFolder));
        auto output = std::make_unique<RecordingOutput>(std::move(kind));
        EXPECT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
        g_transfersDone = false;
        {
            ScanSession session(program, settings);
            EXPECT_TRUE(session.OpenDSM(window));
            EXPECT_TRUE(session.OpenSourceByName(kSourceName));
            session.SetOutput(output.get());
            EXPECT_TRUE(session.Acquire(TW_INT16(scandock::kTransferCount[settings.scanType])));
            EXPECT_TRUE(runEvent(session));
            EXPECT_FALSE(session.PageFailed());
        }
        EXPECT_TRUE(output->Finish(nullptr));
        return output;
    }
    HMODULE keptFilter = nullptr;
    SimDevice device;
};

// The sequence of a button scan, and a loaded feeder asked for all its sheets though the
// settings ask for one page.
TEST_F(RealSourceSession, ABatchWalksTheSessionsSequenceThroughTheFeeder) {
    settings.scanType = 0;
    settings.resolution = 75;
    auto output = std::make_unique<scandock::BmpOutputFile>(program);
    ASSERT_TRUE(output->SetFolder("C:\\Scans"));
    Trace trace;
    TW_INT32 accepted = 0;
    {
        ScanSession session(program, settings);
        ASSERT_TRUE(session.OpenDSM(window));
        ASSERT_TRUE(session.OpenSourceByName(kSourceName));
        session.SetOutput(output.get());
        ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
        ASSERT_TRUE(session.Acquire(TW_INT16(scandock::kTransferCount[0])));
        ASSERT_TRUE(runEvent(session));
        accepted = session.TransferCount();
    }
    EXPECT_EQ(accepted, -1);
    EXPECT_EQ(output->SavedFiles().size(), 3u);
    std::vector<std::string> named = trace.named();
    // The source list up to the scanner's source: GETFIRST, then GETNEXT while it is not.
    ASSERT_GE(named.size(), 2u);
    EXPECT_EQ(named[0], "OPENDSM");
    EXPECT_EQ(named[1], "GETFIRST");
    size_t i = 2;
    while (i < named.size() && named[i] == "GETNEXT") ++i;
    named.erase(named.begin() + 1, named.begin() + i);
    EXPECT_EQ(named, std::vector<std::string>{"OPENDSM"} + kNegotiation + std::vector<std::string>{"PROCESSEVENT"} +
                         pagesOf(3) + kEnd);
}

// The test source: a chosen count set back as the signed -1 it is; a refused capability stops
// Acquire before the rest; image information never given ends the event after ten passes with
// the transfers reset; a close request ends it too.
TEST_F(TestSourceSession, TheTestSourcesAnswersEndTheSessionAsTheyShould) {
    const struct {
        const char* mode;
        bool acquires;
        size_t pages;
    } kCases[] = {{"checkstatus", true, 2}, {"refuse", false, 0}, {"noinfo", true, 0}, {"close", true, 0}, {"", true, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mode);
        setenv("M714E_SCANDOCK_SOURCE", c.mode, 1);
        auto output = std::make_unique<scandock::BmpOutputFile>(program);
        ASSERT_TRUE(output->SetFolder("C:\\Scans"));
        Trace trace;
        g_transfersDone = false;
        bool infoFailed = false, closeRequested = false;
        TW_INT32 count = 0;
        {
            ScanSession session(program, settings);
            ASSERT_TRUE(session.OpenDSM(window));
            ASSERT_TRUE(session.OpenSourceByName("Scandock Test Source"));
            session.SetOutput(output.get());
            ASSERT_EQ(session.Acquire(1), c.acquires);
            if (c.acquires) {
                ASSERT_TRUE(runEvent(session, 10000));
            }
            infoFailed = session.ImageInfoFailed();
            closeRequested = session.CloseRequested();
            count = session.TransferCount();
        }
        EXPECT_EQ(output->SavedFiles().size(), c.pages);
        for (const auto& f : output->SavedFiles()) fs::remove(hostOf(f));
        const auto named = trace.named();
        const std::string mode = c.mode;
        if (mode == "checkstatus") {
            EXPECT_EQ(count, -1);
            // The count of the settings first, then the source's choice as a signed number.
            ASSERT_GE(trace.source.size(), 2u);
            EXPECT_EQ(trace.source[trace.source.size() - 2], "0001 0001 00000001");
            EXPECT_EQ(trace.source[trace.source.size() - 1], "0001 0001 0000FFFF");
            EXPECT_NE(std::find(named.begin(), named.end(), "GET XFERCOUNT"), named.end());
        } else if (mode == "refuse") {
            // Feeder, size, then the refused pixel type: nothing after it.
            ASSERT_EQ(trace.source.size(), 3u);
            EXPECT_EQ(trace.source[2].substr(0, 4), "0101");
            EXPECT_EQ(std::find(named.begin(), named.end(), "ENABLEDS"), named.end());
        } else if (mode == "noinfo") {
            EXPECT_TRUE(infoFailed);
            EXPECT_EQ(std::count(named.begin(), named.end(), "IMAGEINFO"), scandock::kImageInfoAttempts);
            EXPECT_NE(std::find(named.begin(), named.end(), "RESET"), named.end());
        } else if (mode == "close") {
            EXPECT_TRUE(closeRequested);
            EXPECT_EQ(std::find(named.begin(), named.end(), "IMAGEINFO"), named.end());
        } else {
            // Pages of the settings' count on a feeder the source says is loaded: all of them.
            EXPECT_EQ(count, -1);
            EXPECT_EQ(trace.source.back(), "0001 0001 0000FFFF");
        }
        // The session comes down in order; a source never enabled is not disabled.
        const std::vector<std::string> refusedEnd = {"SET PIXELTYPE", "CLOSEDS", "CLOSEDSM"};
        ASSERT_GE(named.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(named.end() - 3, named.end()), c.acquires ? kEnd : refusedEnd);
    }
}

// Without a source of the name nothing is opened; the name is matched in any case, once;
// without the source manager nothing at all.
TEST_F(TestSourceSession, ASourceOfAnotherNameIsNotFound) {
    ScanSession session(program, settings);
    ASSERT_TRUE(session.OpenDSM(window));
    EXPECT_FALSE(session.OpenSourceByName("No Such Source"));
    EXPECT_FALSE(session.IsSourceOpen());
    EXPECT_TRUE(session.OpenSourceByName("scandock test SOURCE"));
    EXPECT_FALSE(session.OpenSourceByName("Scandock Test Source")) << "a source found is not searched again";
    ScanSession without(program, settings);
    EXPECT_FALSE(without.OpenDSM(nullptr));
    EXPECT_FALSE(without.OpenSourceByName("Scandock Test Source"));
    EXPECT_EQ(without.LastResult(), TWRC_FAILURE);
}

// The chart as the feeder's A4 frame sees it: the source centres the narrower size across the
// glass (10199 and 9924 in 1/1200 inch, so the frame starts 68 columns into the 600 dpi bed) and
// the device's feeder lays the sheet centred across its 8.5-inch bed (from column 70), so the
// frame holds two white columns and then the whole chart, 2481 x 3507 pixels at 300 dpi.
constexpr int kFeederA4FrameLeft = (10199 - 9924) / 2 / 2, kFeederA4SheetLeft = (5100 - 4960) / 2;
constexpr int kFeederA4Margin = kFeederA4SheetLeft - kFeederA4FrameLeft;
constexpr int kFeederA4Width = 9924 * 300 / 1200, kFeederA4Height = 14030 * 300 / 1200;
constexpr int kChartA4Width = 4960, kChartA4Height = 7016;

// The feeder's chart as tight red-first pixels, and beside it the device's own gray of it in all
// three channels (the gray a gray scan reads before the source's tables), for the model's
// FILE.rgb:W:H charts. Drawing, converting and writing them takes seconds, the same for every
// case: under ctest a fixture makes them once a run in the folder M714E_FEEDER_CHARTS names (the
// case FeederCharts.MadeOnceForTheRun, asked by M714E_FEEDER_CHARTS_MAKE), which the cases only
// read; a program run whole makes them in each case's own root.
struct FeederCharts {
    std::string colour, gray;
};
FeederCharts chartsIn(const fs::path& folder) {
    const std::string size = ":" + std::to_string(kChartA4Width + kFeederA4Margin) + ":" + std::to_string(kChartA4Height);
    return {(folder / "feeder-chart.rgb").string() + size, (folder / "feeder-gray.rgb").string() + size};
}
void makeFeederCharts(const fs::path& folder) {
    const fs::path sheet = folder / "chart.png", colour = folder / "feeder-chart.rgb", gray = folder / "feeder-gray.rgb";
    const auto drawn = capture((binDir() / "m714e-device").string() + " chart A4 600 " + sheet.string() + " 2>&1");
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    const auto converted = capture("convert " + sheet.string() + " -depth 8 rgb:" + colour.string() + " 2>&1");
    ASSERT_EQ(converted.status, 0) << converted.out;
    fs::remove(sheet);
    std::vector<unsigned char> chart;
    {
        std::ifstream in(colour, std::ios::binary);
        chart.resize(size_t(fs::file_size(colour)));
        in.read(reinterpret_cast<char*>(chart.data()), std::streamsize(chart.size()));
    }
    // Each row: the bed's white between the frame's edge and the sheet's, then the chart's row.
    const size_t row = size_t(kChartA4Width) * 3, margin = size_t(kFeederA4Margin) * 3;
    ASSERT_EQ(chart.size(), row * kChartA4Height);
    std::vector<unsigned char> px(size_t(kChartA4Height) * (margin + row), 255);
    for (size_t y = 0; y < size_t(kChartA4Height); ++y)
        std::memcpy(px.data() + y * (margin + row) + margin, chart.data() + y * row, row);
    std::ofstream(colour, std::ios::binary).write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size()));
    for (size_t i = 0; i + 2 < px.size(); i += 3)
        px[i] = px[i + 1] = px[i + 2] =
            (unsigned char)((px[i] * 2126 + px[i + 1] * 7152 + px[i + 2] * 722 + 5000) / 10000);
    std::ofstream(gray, std::ios::binary).write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size()));
}
// The charts for a case: ctest's, or made in the case's root.
FeederCharts feederCharts(const fs::path& root) {
    if (const char* shared = std::getenv("M714E_FEEDER_CHARTS"))
        if (fs::exists(fs::path(shared) / "feeder-gray.rgb")) return chartsIn(shared);
    makeFeederCharts(root);
    return chartsIn(root);
}

TEST(FeederCharts, MadeOnceForTheRun) {
    const char* folder = std::getenv("M714E_FEEDER_CHARTS_MAKE");
    if (!folder) GTEST_SKIP() << "ctest's fixture of the feeder's charts";
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    makeFeederCharts(folder);
}

// A delivered colour or gray page against the model of the chart from the feeder frame's
// corner: page_model.py's largest difference, or why none was taken.
std::string modelDifference(const Delivered& d, const std::string& chart, const fs::path& ppm) {
    std::ofstream out(ppm, std::ios::binary);
    out << (d.channels == 3 ? "P6\n" : "P5\n") << d.width << " " << d.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(d.pixels.data()), std::streamsize(d.pixels.size()));
    out.close();
    // Matching off in the model: the staged scanner profile is sRGB's, so matched or not the
    // page is the same.
    const auto verdict = capture("/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " " + chart +
                                 " x x " + ppm.string() + " 300 " + std::to_string(d.width) + " " +
                                 std::to_string(d.height) + " 0 0 0 0 0 2>&1");
    fs::remove(ppm);
    return verdict.out;
}

// Files of three pages from the feeder for every kind, in colour, gray and bilevel (not JPEG),
// each proven by the outside readers against the pages the source delivered; every colour and
// gray page delivered is the model of the chart exactly, so those files are proven against the
// model (the bilevel pages, the device's error diffusion, against the delivered pages alone).
// The three sheets are the same chart: the first page of a mode is held to the model and the
// others to that page, byte for byte. A kind a case, so that the kinds run side by side.
struct DeliveredKind {
    const char* kind;
    bool single;
};
class RealSourceKinds : public RealSourceSession, public ::testing::WithParamInterface<DeliveredKind> {};

TEST_P(RealSourceKinds, HoldTheDeliveredPagesForTheOutsideReaders) {
    const fs::path root = plat::hostRoot();
    const FeederCharts charts = feederCharts(root);
    const DeliveredKind k = GetParam();
    int models = 0;
    for (int mode : {0, 1, 2}) {
        const std::string kind = k.kind;
        if (mode == 2 && kind == "jpg") continue;
        SCOPED_TRACE(kind + " in colour mode " + std::to_string(mode));
        std::unique_ptr<ScanOutputFile> file;
        if (kind == "jpg") file = std::make_unique<scandock::JpegOutputFile>(program);
        if (kind == "bmp") file = std::make_unique<scandock::BmpOutputFile>(program);
        if (kind == "tif") file = std::make_unique<scandock::TiffOutputFile>(program);
        if (kind == "pdf") file = std::make_unique<scandock::PdfOutputFile>(program);
        if (kind == "pfl") file = std::make_unique<scandock::PflOutputFile>(program);
        auto output = scan(std::move(file), mode);
        ASSERT_EQ(output->pages.size(), 3u);
        std::vector<std::string> pageArgs;
        for (const Delivered& d : output->pages) {
            EXPECT_EQ(d.channels, mode == 0 ? 3 : 1);
            EXPECT_EQ(d.bilevel, mode == 2);
            EXPECT_EQ(d.width, kFeederA4Width);
            EXPECT_EQ(d.height, kFeederA4Height);
            if (mode != 2 && &d == &output->pages.front()) {
                EXPECT_EQ(modelDifference(d, mode == 0 ? charts.colour : charts.gray, root / "delivered.pnm"),
                          "0\n");
            } else if (mode != 2) {
                EXPECT_TRUE(d.pixels == output->pages.front().pixels) << "a page unlike the first of the same chart";
            }
            const fs::path raw = plat::hostRoot() / ("delivered" + std::to_string(models++) + ".raw");
            std::ofstream(raw, std::ios::binary)
                .write(reinterpret_cast<const char*>(d.pixels.data()), std::streamsize(d.pixels.size()));
            pageArgs.push_back(raw.string() + ":" + std::to_string(d.width) + ":" + std::to_string(d.height) + ":" +
                               std::to_string(d.channels) + (d.bilevel ? ":bw" : ""));
        }
        const auto& saved = output->inner->SavedFiles();
        ASSERT_EQ(saved.size(), k.single ? 3u : 1u);
        for (size_t n = 0; n < saved.size(); ++n) {
            std::string command = "/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " 300 " +
                                  hostOf(saved[n]).string();
            if (k.single) {
                command += " " + pageArgs[n];
            } else {
                for (const auto& s : pageArgs) command += " " + s;
            }
            EXPECT_EQ(capture(command + " 2>&1").out, "ok\n") << saved[n];
        }
        for (const auto& s : saved) fs::remove(hostOf(s));
        for (const auto& e : fs::directory_iterator(plat::hostRoot() / "drive_c" / "Scans"))
            ADD_FAILURE() << "left in the folder: " << e.path();
    }
    fs::remove(root / "feeder-chart.rgb");
    fs::remove(root / "feeder-gray.rgb");
}

INSTANTIATE_TEST_SUITE_P(EachKind, RealSourceKinds,
                         ::testing::Values(DeliveredKind{"jpg", true}, DeliveredKind{"bmp", true},
                                           DeliveredKind{"tif", false}, DeliveredKind{"pdf", false},
                                           DeliveredKind{"pfl", false}),
                         [](const ::testing::TestParamInfo<DeliveredKind>& info) { return std::string(info.param.kind); });

}  // namespace
}  // namespace m714e::test
