// The page-end overlays drawn on a DC of the engine's recording driver, which reports the text
// and images they hand it; the renderer's overlay escapes are answered by the engine's tap.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drvdevmode.h"
#include "drvdma.h"
#include "eng_testing.h"
#include "module_paths.h"
#include "overlay_print.h"
#include "private_escapes.h"
#include "recording_printer.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kPrinter = u"Overlay Printer";
// The printable rectangle is the page moved in by 100 pixels; the page is 4900 x 6400.
constexpr OverlayPage kPage{{100, 100, 4900, 6500}, {0, 0, 4900, 6400}};

// A 24-bit bottom-up bitmap file of width x height white pixels at `perMetre` pixels a metre.
fs::path bitmapFile(const std::string& name, LONG width, LONG height, LONG perMetre) {
    const DWORD stride = DWORD(width * 3 + 3) / 4 * 4, size = stride * DWORD(height), off = 14 + 40;
    std::vector<BYTE> file(off, 0);
    const DWORD total = off + size;
    file[0] = 'B', file[1] = 'M';
    std::memcpy(&file[2], &total, 4);
    std::memcpy(&file[10], &off, 4);
    BITMAPINFOHEADER h{sizeof h, width, height, 1, 24, BI_RGB, size, perMetre, perMetre, 0, 0};
    std::memcpy(&file[14], &h, sizeof h);
    file.resize(total, 0xFF);
    const fs::path path = fs::path(std::getenv("M714E_HOST_ROOT")) / name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return path;
}

struct Stretch {
    RECTL dest;
    DWORD rop;
};

class Overlays : public ::testing::Test, protected recording::Printer {
protected:
    void SetUp() override {
        setUpPrinter(kPrinter, u"Overlay Driver", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        rec->surfaceSize = SIZEL{4900, 6400};
        startPage(kPrinter, u"Overlays");
        rec->onStretch = [this](const char*, SURFOBJ*, XLATEOBJ*, RECTL* dest, RECTL*, DWORD rop) {
            stretches.push_back({*dest, rop});
        };
        rec->onText = [this](SURFOBJ*, STROBJ* s, FONTOBJ*, CLIPOBJ*, RECTL*, BRUSHOBJ*, BRUSHOBJ*) {
            texts.emplace_back(reinterpret_cast<const char16_t*>(s->pwszOrg), s->cGlyphs);
        };
        const std::vector<BYTE> yes{1, 0, 0, 0};
        tap.canned = {{kEscOrigin, 1, {}}, {kEscStampBracket, 1, yes}, {kEscInfoBracket, 1, yes}};
        engtest::tapEscapes(&tap);
        // The settings of a device mode read through a modeaccess of the program's own.
        Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
        ASSERT_EQ(DmaLib_Load(GetModuleHandleW(nullptr)), 1);
        font.lfHeight = 24;
        std::memcpy(font.lfFaceName, u"DejaVu Sans", 24);
    }
    void TearDown() override {
        engtest::tapEscapes(nullptr);
        DmaLib_Release();
        rec->onStretch = nullptr;
        rec->onText = nullptr;
        tearDownPrinter();
    }
    size_t count(int code) const {
        size_t n = 0;
        for (const auto& c : tap.calls) n += c.code == code;
        return n;
    }
    engtest::EscapeTap tap;
    std::vector<Stretch> stretches;
    std::vector<std::u16string> texts;
    LOGFONTW font{};
};

TEST_F(Overlays, AnImageAtTheRightEdgeCentredInItsSize) {
    const fs::path file = bitmapFile("logo.bmp", 300, 300, 3780);
    for (const bool pale : {false, true}) {
        SCOPED_TRACE(pale);
        stretches.clear();
        EXPECT_EQ(Stamp_DrawImage(dc, &kPage, 600, 0x0302, plat::fromUtf8(file.string()).c_str(), pale, 1000, true), 1);
        ASSERT_EQ(stretches.size(), 1u);
        // 300 pixels at 3780 a metre are 79.4 mm, at 600 dots an inch 1874 dots (the fraction dropped).
        const RECTL& d = stretches[0].dest;
        EXPECT_EQ(d.right - d.left, 1874);
        EXPECT_EQ(d.bottom - d.top, 1874);
        EXPECT_EQ(d.left, 4800 - 1874);
        EXPECT_EQ(d.top, (6400 - 1874) / 2);
        EXPECT_EQ(stretches[0].rop & 0xFF, pale ? 0x88u : 0xCCu);
    }
    // A placed image moves no origin.
    EXPECT_TRUE(tap.calls.empty());
}

TEST_F(Overlays, ATiledImageCoversThePageOneOriginATile) {
    const fs::path file = bitmapFile("tile.bmp", 300, 300, 3780);
    EXPECT_EQ(Stamp_DrawImage(dc, &kPage, 600, 0, plat::fromUtf8(file.string()).c_str(), false, 1000, false), 1);
    // The page of 4900 x 6400 in tiles of 1874: 3 columns, 4 rows, each drawn at the origin.
    EXPECT_EQ(count(kEscOrigin), 12u);
    ASSERT_EQ(stretches.size(), 12u);
    for (const Stretch& s : stretches) EXPECT_EQ(s.dest.left, 0);
    const std::vector<BYTE>& last = tap.calls.back().in;
    LONG at[2] = {};
    std::memcpy(at, last.data(), sizeof at);
    EXPECT_EQ(at[0], 2 * 1874);
    EXPECT_EQ(at[1], 3 * 1874);
    // A file that cannot be loaded prints the page without it.
    EXPECT_EQ(Stamp_DrawImage(dc, &kPage, 600, 0, u"C:\\\\none.bmp", false, 1000, false), 1);
}

TEST_F(Overlays, TextStampsTiledAndPlaced) {
    // Tiled over the page: one origin and one text for each copy.
    EXPECT_EQ(Stamp_DrawText(dc, &kPage, 600, 0, &font, u"DRAFT", RGB(200, 0, 0), 1, false), 1);
    EXPECT_GT(texts.size(), 1u);
    EXPECT_EQ(count(kEscOrigin), texts.size());
    tap.calls.clear();
    texts.clear();
    // Placed in the printable rectangle: one text, no escapes.
    EXPECT_EQ(Stamp_DrawText(dc, &kPage, 600, 0x0202, &font, u"DRAFT", RGB(200, 0, 0), 2, true), 1);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"DRAFT"}));
    EXPECT_TRUE(tap.calls.empty());
}

TEST_F(Overlays, PrintInformationLinesByPosition) {
    const struct {
        WORD codes[6];
        const char16_t* userHost;
        std::vector<std::u16string> lines;
    } cases[] = {
        // Items of one position join; an empty user-and-host adds no separator.
        {{0x0101, 0x0101, 0x0101, 0xFFFF, 0xFFFF, 0xFFFF}, u"", {u"alice : memo"}},
        {{0x0101, 0x0101, 0x0303, 0xFFFF, 0xFFFF, 0xFFFF}, u"alice\\PC", {u"alice : alice\\PC", u"memo"}},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, u"alice\\PC", {}},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> record(kPrintInfoSize, 0);
        const DWORD on = 1;
        std::memcpy(record.data(), &on, 4);
        std::memcpy(record.data() + 4, c.codes, sizeof c.codes);
        std::memcpy(record.data() + 16, u"alice", 12);
        std::memcpy(record.data() + 144, c.userHost, (std::char_traits<char16_t>::length(c.userHost) + 1) * 2);
        std::memcpy(record.data() + 208, u"memo", 10);
        tap.canned.push_back({kEscReadJobData, 1, record});
        tap.calls.clear();
        texts.clear();
        auto devmode = std::make_unique<DrvDevmode>();
        EXPECT_EQ(PrintInfo_DrawOnPage(dc, devmode.get(), nullptr, &kPage), 1);
        tap.canned.pop_back();
        EXPECT_EQ(texts, c.lines);
        // The bracket goes round the lines, whether any was drawn or not.
        ASSERT_GE(tap.calls.size(), 3u);
        EXPECT_EQ(tap.calls[1].code, int(kEscInfoBracket));
        EXPECT_EQ(tap.calls[1].in, (std::vector<BYTE>{1, 0, 0, 0}));
        EXPECT_EQ(tap.calls.back().code, int(kEscInfoBracket));
        EXPECT_EQ(tap.calls.back().in, (std::vector<BYTE>{0, 0, 0, 0}));
    }
}

}  // namespace
