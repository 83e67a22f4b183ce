// scandock's pages and files: native-transfer DIBs of every depth read in place, their
// resolutions, the names on the platform clock, and the five kinds of file proven by outside
// readers (scripts/check-scan-files) against the pixels the test put into the DIBs.
#include <shellapi.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "plat_shell.h"
#include "scan_output.h"
#include "scandock_fixture.h"
#include "test_python.h"
#include "win/plat_clock.h"

namespace m714e::test {
namespace {

using scandock::ScanOutputFile;

// A page as the test knows it: top row first, 8-bit samples (a bilevel page 0 and 255).
struct Page {
    int bits;  // of the DIB: 1, 8 or 24
    int width, height;
    std::vector<unsigned char> pixels;
    int channels() const { return bits == 24 ? 3 : 1; }
};

// Smooth ramps with a few hard edges, so that JPEG's loss stays small and a flipped or
// mirrored page differs everywhere; a bilevel page is a checkerboard of 8-pixel squares.
Page makePage(int bits, int width, int height, int seed = 0) {
    Page p{bits, width, height, {}};
    p.pixels.resize(size_t(width) * height * p.channels());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* px = &p.pixels[(size_t(y) * width + x) * p.channels()];
            if (bits == 1) {
                px[0] = ((x / 8 + y / 8 + seed) % 2) ? 255 : 0;
            } else if (bits == 8) {
                px[0] = (unsigned char)(x * 150 / width + y * 50 / height + seed * 20);
            } else {
                px[0] = (unsigned char)(x * 255 / width);
                px[1] = (unsigned char)(y * 255 / height);
                px[2] = (unsigned char)(x < width / 2 ? 40 + seed * 30 : 200);
            }
        }
    return p;
}

// The DIB a source hands over for the page: a 40-byte header, the palette, rows padded to 4
// bytes, bottom-up unless asked otherwise.
struct DibForm {
    LONG pelsPerMetre = 11811;
    bool topDown = false;
    bool lightFirst = false;  // a bilevel palette whose entry 0 is white
};

HGLOBAL makeDib(const Page& p, const DibForm& form = {}) {
    const int paletteEntries = p.bits == 1 ? 2 : p.bits == 8 ? 256 : 0;
    const size_t stride = ((size_t(p.width) * p.bits + 7) / 8 + 3) & ~size_t(3);
    const size_t size = sizeof(BITMAPINFOHEADER) + paletteEntries * sizeof(RGBQUAD) + stride * p.height;
    HGLOBAL h = GlobalAlloc(GHND, size);
    auto* base = static_cast<unsigned char*>(GlobalLock(h));
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = p.width;
    info.biHeight = form.topDown ? -p.height : p.height;
    info.biPlanes = 1;
    info.biBitCount = WORD(p.bits);
    info.biCompression = BI_RGB;
    info.biXPelsPerMeter = info.biYPelsPerMeter = form.pelsPerMetre;
    std::memcpy(base, &info, sizeof info);
    auto* palette = reinterpret_cast<RGBQUAD*>(base + sizeof info);
    for (int i = 0; i < paletteEntries; ++i) {
        const BYTE v = p.bits == 1 ? BYTE((i == 1) != form.lightFirst ? 255 : 0) : BYTE(i);
        palette[i] = RGBQUAD{v, v, v, 0};
    }
    unsigned char* rows = base + sizeof info + paletteEntries * sizeof(RGBQUAD);
    for (int y = 0; y < p.height; ++y) {
        unsigned char* row = rows + stride * size_t(form.topDown ? y : p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            const unsigned char* px = &p.pixels[(size_t(y) * p.width + x) * p.channels()];
            if (p.bits == 1) {
                if ((px[0] != 0) != form.lightFirst) row[x / 8] |= BYTE(0x80 >> (x % 8));
            } else if (p.bits == 8) {
                row[x] = px[0];
            } else {
                row[x * 3] = px[2], row[x * 3 + 1] = px[1], row[x * 3 + 2] = px[0];
            }
        }
    }
    GlobalUnlock(h);
    return h;
}

TW_IMAGEINFO imageInfoOf(const Page& p) {
    TW_IMAGEINFO info{};
    info.ImageWidth = p.width;
    info.ImageLength = p.height;
    info.BitsPerPixel = TW_INT16(p.bits);
    return info;
}

class OutputFiles : public LanguageFiles {
protected:
    void SetUp() override {
        LanguageFiles::SetUp();
        out = plat::hostRoot() / "drive_c" / "Scans";
        fs::create_directories(out);
        plat::shell::clearExecuteCalls();
    }
    void TearDown() override {
        plat::setClock(nullptr);
        LanguageFiles::TearDown();
    }
    template <class Kind>
    std::unique_ptr<ScanOutputFile> make() {
        auto file = std::make_unique<Kind>(program);
        EXPECT_TRUE(file->SetFolder("C:\\Scans"));
        return file;
    }
    bool add(ScanOutputFile& file, const Page& page, const DibForm& form = {}) {
        HGLOBAL dib = makeDib(page, form);
        const bool ok = file.AddPage(dib, imageInfoOf(page));
        GlobalFree(dib);
        return ok;
    }
    std::unique_ptr<ScanOutputFile> makeKind(const std::string& kind) {
        if (kind == "jpg") return make<scandock::JpegOutputFile>();
        if (kind == "bmp") return make<scandock::BmpOutputFile>();
        if (kind == "tif") return make<scandock::TiffOutputFile>();
        if (kind == "pdf") return make<scandock::PdfOutputFile>();
        return make<scandock::PflOutputFile>();
    }
    // The page's pixels as scripts/check-scan-files takes them.
    std::string model(const Page& page) {
        const fs::path raw = plat::hostRoot() / ("model" + std::to_string(models++) + ".raw");
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(page.pixels.data()),
                                                   std::streamsize(page.pixels.size()));
        return raw.string() + ":" + std::to_string(page.width) + ":" + std::to_string(page.height) + ":" +
               std::to_string(page.channels()) + (page.bits == 1 ? ":bw" : "");
    }
    // The outside readers' verdict on a file of the folder (a Windows path) holding the pages.
    std::string check(const std::string& windowsPath, const std::vector<const Page*>& pages, int dpi = 300) {
        std::string command = "/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " " + std::to_string(dpi) +
                              " " + hostOf(windowsPath).string();
        for (const Page* p : pages) command += " " + model(*p);
        const Captured c = capture(command + " 2>&1");
        return c.out;
    }
    std::vector<std::string> folderFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The platform clock stopped at a local time.
    void clockAt(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
        SYSTEMTIME local{year, month, 0, day, hour, minute, second, 0};
        FILETIME localFt{}, utc{};
        ASSERT_TRUE(SystemTimeToFileTime(&local, &localFt));
        ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &utc));
        clock = std::make_shared<plat::ManualClock>((int64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
        plat::setClock(clock);
    }

    fs::path out;
    int models = 0;
    std::shared_ptr<plat::ManualClock> clock;
};

// Each depth at odd widths, bottom-up as the source sends it and top-down, a bilevel palette
// either way round: the BMP file holds the page upright, red first, the right way round.
TEST_F(OutputFiles, DibsOfEveryDepthAndFormComeOutUpright) {
    const struct {
        int bits, width;
        DibForm form;
    } kCases[] = {
        {1, 13, {}},  {1, 101, {}}, {1, 37, {11811, true, false}}, {1, 29, {11811, false, true}},
        {8, 1, {}},   {8, 33, {}},  {8, 21, {11811, true, false}}, {24, 7, {}},
        {24, 101, {}}, {24, 35, {11811, true, false}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, width " + std::to_string(c.width) +
                     (c.form.topDown ? ", top-down" : "") + (c.form.lightFirst ? ", white first" : ""));
        auto file = make<scandock::BmpOutputFile>();
        const Page page = makePage(c.bits, c.width, 19);
        ASSERT_TRUE(add(*file, page, c.form));
        ASSERT_EQ(file->SavedFiles().size(), 1u);
        EXPECT_EQ(check(file->SavedFiles()[0], {&page}), "ok\n");
        fs::remove(hostOf(file->SavedFiles()[0]));
    }
}

// Pels per metre to dots per inch, rounded up; none at all is 72.
TEST_F(OutputFiles, ResolutionsComeBackFromTheSourcesPelsPerMetre) {
    const struct {
        LONG pelsPerMetre;
        int dpi;
    } kCases[] = {{11811, 300}, {5905, 150}, {2952, 75}, {23622, 600}, {2835, 73}, {0, 72}, {-5, 72}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pelsPerMetre);
        scandock::BmpOutputFile file(program);
        const Page page = makePage(24, 250, 3);
        HGLOBAL dib = makeDib(page, {c.pelsPerMetre});
        ASSERT_TRUE(file.LoadDib(dib));
        EXPECT_EQ(file.XResolution(), c.dpi);
        EXPECT_EQ(file.YResolution(), c.dpi);
        GlobalFree(dib);
    }
}

// Nothing of a header is trusted: each fault of the table makes the page fail, whatever else
// is sound.
TEST_F(OutputFiles, DibsWithFaultyHeadersOrSizesAreRefused) {
    const Page page = makePage(8, 16, 4);
    const struct {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
        SIZE_T cut;  // bytes taken off the block's end
    } kCases[] = {
        {"header of 39 bytes", [](BITMAPINFOHEADER& h) { h.biSize = 39; }, 0},
        {"header longer than the block", [](BITMAPINFOHEADER& h) { h.biSize = 1u << 30; }, 0},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }, 0},
        {"4 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 4; }, 0},
        {"32 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 32; }, 0},
        {"run-length coded", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }, 0},
        {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, 0},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -16; }, 0},
        {"height 0", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }, 0},
        {"palette of 257", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }, 0},
        {"rows past the block", [](BITMAPINFOHEADER& h) { h.biHeight = 5; }, 0},
        {"huge width", [](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; }, 0},
        {"block one byte short", [](BITMAPINFOHEADER&) {}, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        HGLOBAL sound = makeDib(page);
        const SIZE_T size = GlobalSize(sound) - c.cut;
        HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(dib), GlobalLock(sound), size);
        GlobalUnlock(sound);
        GlobalFree(sound);
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
        c.spoil(*header);
        GlobalUnlock(dib);
        scandock::BmpOutputFile file(program);
        EXPECT_FALSE(file.LoadDib(dib));
        EXPECT_EQ(file.Stage(), nullptr);
        GlobalFree(dib);
    }
    scandock::BmpOutputFile file(program);
    EXPECT_FALSE(file.LoadDib(nullptr));
    HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 20);
    EXPECT_FALSE(file.LoadDib(tiny));
    GlobalFree(tiny);
}

// Names from the local time: the century dropped, at least three digits of page number.
TEST(OutputNames, NamesCarryTheTimeAndThePageInFull) {
    const SYSTEMTIME t{2026, 12, 0, 20, 9, 5, 7, 0};
    EXPECT_EQ(scandock::OutputFileName(t, 1, "jpg"), "261220090507-001.jpg");
    EXPECT_EQ(scandock::OutputFileName(t, 1000, "tif"), "261220090507-1000.tif");
    const struct {
        SYSTEMTIME from;
        SYSTEMTIME to;
    } kSteps[] = {
        {{2026, 12, 0, 20, 9, 5, 7, 0}, {2026, 12, 0, 20, 9, 5, 8, 0}},
        {{2026, 12, 0, 20, 9, 59, 59, 0}, {2026, 12, 0, 20, 10, 0, 0, 0}},
        {{2026, 12, 0, 31, 23, 59, 59, 0}, {2027, 1, 0, 1, 0, 0, 0, 0}},
        {{2028, 2, 0, 28, 23, 59, 59, 0}, {2028, 2, 0, 29, 0, 0, 0, 0}},
    };
    for (const auto& s : kSteps) {
        SYSTEMTIME t2 = s.from;
        scandock::AdvanceOneSecond(t2);
        EXPECT_EQ(scandock::OutputFileName(t2, 1, "x"), scandock::OutputFileName(s.to, 1, "x"));
    }
}

// Two batches in one second: every page of the second takes the next free second.
TEST_F(OutputFiles, ABatchInTheSameSecondTakesTheNextFreeSeconds) {
    clockAt(2026, 12, 20, 9, 5, 7);
    const Page page = makePage(24, 9, 9);
    for (int batch = 0; batch < 2; ++batch) {
        auto file = make<scandock::JpegOutputFile>();
        for (int n = 0; n < 2; ++n) ASSERT_TRUE(add(*file, page));
    }
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"261220090507-001.jpg", "261220090507-002.jpg",
                                                        "261220090508-001.jpg", "261220090508-002.jpg"}));
}

// Pages of a JPEG batch scanned across a minute carry their own times; a document keeps page
// 1's name.
TEST_F(OutputFiles, PagesAcrossAMinuteCarryTheirOwnTimes) {
    clockAt(2026, 12, 20, 9, 5, 59);
    const Page page = makePage(8, 9, 9);
    auto jpeg = make<scandock::JpegOutputFile>();
    auto tiff = make<scandock::TiffOutputFile>();
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(add(*jpeg, page));
        ASSERT_TRUE(add(*tiff, page));
        clock->advance(1000);
    }
    ASSERT_TRUE(tiff->Finish(nullptr));
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"261220090559-001.jpg", "261220090559-001.tif",
                                                        "261220090600-002.jpg", "261220090601-003.jpg"}));
}

// A name taken at 23:59:59 moves on into the next day, and any name there counts as taken,
// a file that cannot be read or a folder included; nothing there is ever written over.
TEST_F(OutputFiles, TakenNamesMoveOnThroughTheDateAndAreNeverWritten) {
    clockAt(2026, 12, 31, 23, 59, 59);
    put(out / "261231235959-001.bmp", "keep");
    fs::permissions(out / "261231235959-001.bmp", fs::perms::none);
    fs::create_directory(out / "270101000000-001.bmp");
    auto file = make<scandock::BmpOutputFile>();
    const Page page = makePage(8, 5, 5);
    ASSERT_TRUE(add(*file, page));
    EXPECT_EQ(file->SavedFiles(), (std::vector<std::string>{"C:\\Scans\\270101000001-001.bmp"}));
    fs::permissions(out / "261231235959-001.bmp", fs::perms::owner_read);
    EXPECT_EQ(slurp(out / "261231235959-001.bmp"), "keep");
}

// Three pages of each kind, in colour, gray and bilevel (not JPEG), through the readers.
TEST_F(OutputFiles, EachKindOfFileHoldsItsPagesForTheOutsideReaders) {
    const struct {
        const char* kind;
        bool single;
    } kKinds[] = {{"jpg", true}, {"bmp", true}, {"tif", false}, {"pdf", false}, {"pfl", false}};
    for (const auto& k : kKinds)
        for (int bits : {24, 8, 1}) {
            if (bits == 1 && std::string(k.kind) == "jpg") continue;
            SCOPED_TRACE(std::string(k.kind) + " of " + std::to_string(bits) + "-bit pages");
            std::vector<Page> pages;
            for (int n = 0; n < 3; ++n) pages.push_back(makePage(bits, 301 + 2 * n, 203, n));
            auto file = makeKind(k.kind);
            for (const Page& p : pages) ASSERT_TRUE(add(*file, p));
            ASSERT_TRUE(file->Finish(nullptr));
            const auto saved = file->SavedFiles();
            ASSERT_EQ(saved.size(), k.single ? 3u : 1u);
            if (k.single)
                for (size_t n = 0; n < 3; ++n) EXPECT_EQ(check(saved[n], {&pages[n]}), "ok\n") << saved[n];
            else
                EXPECT_EQ(check(saved[0], {&pages[0], &pages[1], &pages[2]}), "ok\n") << saved[0];
            EXPECT_EQ(notOwnerOnly(out), std::vector<std::string>{});
            for (const auto& s : saved) fs::remove(hostOf(s));
        }
}

// Finish opens the first file with the others quoted, each followed by a space; a document
// opens once complete; without the flag nothing is started.
TEST_F(OutputFiles, FinishOpensTheFirstFileWithTheOthersQuoted) {
    const Page page = makePage(24, 99, 99);
    auto unknown = make<scandock::TiffOutputFile>();
    unknown->SetOpenAfterScan(1);
    ASSERT_TRUE(add(*unknown, page));
    EXPECT_FALSE(unknown->Finish(nullptr));  // no program opens the kind
    plat::shell::clearExecuteCalls();
    registerViewers();
    auto jpeg = make<scandock::JpegOutputFile>();
    jpeg->SetOpenAfterScan(1);
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(add(*jpeg, page));
    const auto saved = jpeg->SavedFiles();
    ASSERT_TRUE(jpeg->Finish(nullptr));
    auto pdf = make<scandock::PdfOutputFile>();
    pdf->SetOpenAfterScan(7);
    ASSERT_TRUE(add(*pdf, page));
    ASSERT_TRUE(pdf->Finish(nullptr));
    auto bmp = make<scandock::BmpOutputFile>();
    ASSERT_TRUE(add(*bmp, page));
    ASSERT_TRUE(bmp->Finish(nullptr));

    const auto calls = plat::shell::executeCalls();
    ASSERT_EQ(calls.size(), 2u);
    const auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, wide(saved[0]));
    EXPECT_EQ(calls[0].parameters, wide("\"" + saved[1] + "\" \"" + saved[2] + "\" "));
    EXPECT_EQ(calls[0].directory, u"C:\\Scans\\");
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(calls[1].parameters, u"");
    EXPECT_TRUE(calls[1].file.size() > 4 && calls[1].file.substr(calls[1].file.size() - 4) == u".pdf");
    EXPECT_TRUE(fs::exists(hostOf(std::string(calls[1].file.begin(), calls[1].file.end()))));
}

// A document under way is no file of the folder's: it takes its name complete, and a page
// that cannot be read leaves the document of the pages before it; a batch whose pages all
// fail leaves nothing, not even a temporary file.
TEST_F(OutputFiles, NoFileIsLeftUnderATemporaryName) {
    const Page good = makePage(24, 301, 203);
    const Page bad = makePage(24, 301, 203);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<ScanOutputFile> doc = makeKind(kind == 0 ? "tif" : kind == 1 ? "pdf" : "pfl");
        ASSERT_TRUE(add(*doc, good));
        EXPECT_EQ(folderFiles().size(), 1u);
        EXPECT_EQ(folderFiles()[0].rfind("BTN", 0), 0u) << folderFiles()[0];
        EXPECT_FALSE(doc->AddPage(nullptr, imageInfoOf(bad)));
        ASSERT_TRUE(doc->Finish(nullptr));
        ASSERT_EQ(doc->SavedFiles().size(), 1u);
        EXPECT_EQ(check(doc->SavedFiles()[0], {&good}), "ok\n");
        fs::remove(hostOf(doc->SavedFiles()[0]));
        EXPECT_EQ(folderFiles(), std::vector<std::string>{});
    }
    auto jpeg = make<scandock::JpegOutputFile>();
    EXPECT_FALSE(add(*jpeg, makePage(1, 9, 9)));  // no bilevel JPEG
    EXPECT_EQ(folderFiles(), std::vector<std::string>{});
    auto tiff = make<scandock::TiffOutputFile>();
    EXPECT_FALSE(tiff->AddPage(nullptr, imageInfoOf(good)));
    tiff.reset();
    EXPECT_EQ(folderFiles(), std::vector<std::string>{});
}

// The folder's verdicts: each file of a batch ok; a cut file, a file left under a temporary
// name and a document of no pages fail; a folder without scan files is no proof.
TEST_F(OutputFiles, TheFoldersCheckGivesOneVerdictAFile) {
    const auto folderCheck = [&] {
        return capture("/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " " + out.string());
    };
    EXPECT_EQ(WEXITSTATUS(folderCheck().status), 2);
    for (const char* kind : {"jpg", "bmp", "tif", "pdf", "pfl"}) {
        auto file = makeKind(kind);
        for (int n = 0; n < 2; ++n) ASSERT_TRUE(add(*file, makePage(std::string(kind) == "jpg" ? 24 : 8, 301, 203, n)));
        ASSERT_TRUE(file->Finish(nullptr));
    }
    const Captured good = folderCheck();
    EXPECT_EQ(WEXITSTATUS(good.status), 0) << good.out;
    EXPECT_EQ(std::count(good.out.begin(), good.out.end(), '\n'), 7) << good.out;
    std::vector<std::string> names = folderFiles();
    const auto ofKind = [&](const char* ext) {
        return *std::find_if(names.begin(), names.end(), [&](const std::string& n) { return n.find(ext) != std::string::npos; });
    };
    const std::string cut = ofKind(".jpg"), pdf = ofKind(".pdf"), kept = ofKind(".bmp");
    const std::string jpeg = slurp(out / cut);
    put(out / cut, jpeg.substr(0, jpeg.size() / 2));
    put(out / "BTN1A2B.tmp", "x");
    put(out / pdf, "%PDF-1.4\n%%EOF\n");
    const Captured bad = folderCheck();
    EXPECT_EQ(WEXITSTATUS(bad.status), 1);
    for (const std::string& failed : {cut, std::string("BTN1A2B.tmp"), pdf})
        EXPECT_NE(bad.out.find(failed + ": FAIL"), std::string::npos) << failed << "\n" << bad.out;
    EXPECT_NE(bad.out.find(kept + ": ok"), std::string::npos) << bad.out;
}

// A folder that is missing, or a file, is no folder; one given with its backslash is used
// with a second one.
TEST_F(OutputFiles, TheFolderMustExist) {
    scandock::BmpOutputFile file(program);
    EXPECT_FALSE(file.SetFolder("C:\\Nowhere"));
    put(out / "plain", "x");
    EXPECT_FALSE(file.SetFolder("C:\\Scans\\plain"));
    EXPECT_TRUE(file.SetFolder("C:\\Scans\\"));
    EXPECT_EQ(file.Folder(), "C:\\Scans\\\\");
    ASSERT_TRUE(add(file, makePage(8, 3, 3)));
    EXPECT_EQ(folderFiles().size(), 2u);
}

}  // namespace
}  // namespace m714e::test
