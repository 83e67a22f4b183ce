// The graphics engine driven from the application side against the recording driver: what the
// driver's table and surface receive, the engine's objects in each hooked call (checked against
// FreeType's own answers for text), the blits the engine hands back, and the RAW job a document
// leaves.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winddiui.h>
#include <winspool.h>

#include "test_files.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "recording_printer.h"
#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;

// Rectangles compare by their four edges (found by the tests' comparisons of RECTL values).
inline bool operator==(const RECTL& a, const RECTL& b) { return std::memcmp(&a, &b, sizeof(RECTL)) == 0; }

namespace {

constexpr const char16_t* kPrinter = u"Recording Printer";
constexpr const char16_t* kDriver = u"Recording Driver";

struct PathRecord {
    FLONG flags;
    std::vector<POINTFIX> points;
};

std::vector<PathRecord> records(PATHOBJ* ppo) {
    std::vector<PathRecord> out;
    PATHOBJ_vEnumStart(ppo);
    PATHDATA pd{};
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnum(ppo, &pd);
        if (pd.count) out.push_back({pd.flags, std::vector<POINTFIX>(pd.pptfx, pd.pptfx + pd.count)});
    }
    return out;
}

std::vector<RECTL> clipRects(CLIPOBJ* pco) {
    std::vector<RECTL> out;
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
    struct {
        ULONG c;
        RECTL r[3];
    } batch;
    BOOL more = TRUE;
    while (more) {
        more = CLIPOBJ_bEnum(pco, sizeof(batch), reinterpret_cast<ULONG*>(&batch));
        out.insert(out.end(), batch.r, batch.r + batch.c);
    }
    return out;
}

class Engine : public ::testing::Test, protected recording::Printer {
protected:
    void SetUp() override {
        setUpPrinter(kPrinter, kDriver, fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf");
    }
    void TearDown() override { tearDownPrinter(); }
    void open() {
        dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << GetLastError();
        rec->calls.clear();
    }
};

TEST_F(Engine, DriverLifeThroughTheTableAndTheSurfaceHooks) {
    struct {
        char16_t name[32];
        BYTE rest[220 - 64];
        BYTE priv[12];
    } mode{};
    auto* dm = reinterpret_cast<DEVMODEW*>(&mode);
    dm->dmSize = 220;
    dm->dmDriverExtra = 8;  // the last four private bytes lie beyond what the mode says it has
    dc = CreateDCW(nullptr, kPrinter, nullptr, dm);
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"DrvEnableDriver", "DrvEnablePDEV", "DrvCompletePDEV",
                                                     "DrvEnableSurface"}));
    EXPECT_EQ(rec->devmode.size(), 228u);
    EXPECT_NE(rec->printer, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1200);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    DWORD code = 0x5002, answer = 0;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1);
    EXPECT_EQ(ExtEscape(dc, 0x5002, 0, nullptr, 4, reinterpret_cast<LPSTR>(&answer)), 4);
    EXPECT_EQ(answer, 0x12345678u);
    rec->calls.clear();
    EXPECT_TRUE(DeleteDC(dc));
    dc = nullptr;
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"DrvDisableSurface", "DrvDisablePDEV", "DrvDisableDriver"}));
}

TEST_F(Engine, OnlyHookedDrawingReachesTheDriver) {
    rec->hooks = HOOK_BITBLT;
    open();
    EXPECT_FALSE(Rectangle(dc, 1, 1, 5, 5));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 4, BLACKNESS));
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"DrvBitBlt"}));
}

TEST_F(Engine, TextAsFreeTypeLaysOutAndRendersIt) {
    open();
    LOGFONTW lf{};
    lf.lfHeight = -40;
    std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc, font);
    const std::u16string text = u"AVo.";

    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face ft;
    const std::string file = (fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf").string();
    ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &ft), 0);
    FT_Set_Pixel_Sizes(ft, 0, 40);
    bool seen = false;
    rec->onText = [&](SURFOBJ*, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL*, BRUSHOBJ* fore, BRUSHOBJ*) {
        seen = true;
        EXPECT_EQ(pco->iDComplexity, DC_TRIVIAL);
        EXPECT_EQ(fore->iSolidColor, 0x0000FFu);  // blue text on a PAL_BGR device
        ULONG count = 0;
        GLYPHPOS* gp = nullptr;
        STROBJ_vEnumStart(pstro);
        EXPECT_FALSE(STROBJ_bEnum(pstro, &count, &gp));
        ASSERT_EQ(count, text.size());
        LONG x = 100;
        for (size_t i = 0; i < text.size(); ++i) {
            const FT_UInt index = FT_Get_Char_Index(ft, text[i]);
            EXPECT_EQ(gp[i].hg, index);
            EXPECT_EQ(gp[i].ptl.x, x) << i;
            ASSERT_EQ(FT_Load_Glyph(ft, index, FT_LOAD_TARGET_MONO), 0);
            ASSERT_EQ(FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO), 0);
            x += LONG(ft->glyph->advance.x >> 6);
            const GLYPHBITS* gb = gp[i].pgdf->pgb;
            const FT_Bitmap& bm = ft->glyph->bitmap;
            ASSERT_EQ(gb->sizlBitmap.cx, LONG(bm.width)) << i;
            ASSERT_EQ(gb->sizlBitmap.cy, LONG(bm.rows)) << i;
            EXPECT_EQ(gb->ptlOrigin.x, ft->glyph->bitmap_left);
            EXPECT_EQ(gb->ptlOrigin.y, -ft->glyph->bitmap_top);
            const unsigned row = (bm.width + 7) / 8;
            for (unsigned y = 0; y < bm.rows; ++y)
                EXPECT_EQ(std::memcmp(gb->aj + y * row, bm.buffer + y * bm.pitch, row), 0) << i << " row " << y;
        }
        // The baseline lies the font's Windows ascent below the reference point.
        EXPECT_EQ(gp[0].ptl.y, 50 + LONG(std::lround(1901.0 * 40 / 2048)));
        ULONG size = 0;
        const void* bytes = FONTOBJ_pvTrueTypeFontFile(pfo, &size);
        EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), m714e::test::slurp(file));
        const IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
        EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) +
                                                                    ifi->dpwszFamilyName)),
                  u"DejaVu Sans");
        GLYPHDATA* gd = nullptr;
        HGLYPH hg = gp[1].hg;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&gd)), 1u);
        EXPECT_FALSE(records(gd->gdf.ppo).empty());
        XFORML m{};
        EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(pfo), &m), ULONG(GX_SCALE));
        EXPECT_FLOAT_EQ(m.eM11, 40.0f / 2048);
    };
    SetTextColor(dc, RGB(0, 0, 255));
    EXPECT_TRUE(TextOutW(dc, 100, 50, text.c_str(), int(text.size())));
    EXPECT_TRUE(seen);
    FT_Done_Face(ft);
    FT_Done_FreeType(lib);
    DeleteObject(font);
}

// Every font made from one TrueType file carries that file's id (iTTUniq), each its own
// realisation (iUniq).
TEST_F(Engine, FontsOfOneFileShareItsId) {
    open();
    std::vector<std::pair<ULONG, ULONG_PTR>> seen;
    rec->onText = [&](SURFOBJ*, STROBJ*, FONTOBJ* pfo, CLIPOBJ*, RECTL*, BRUSHOBJ*, BRUSHOBJ*) {
        seen.emplace_back(pfo->iUniq, pfo->iTTUniq);
    };
    for (LONG height : {-32, -20}) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        std::memcpy(lf.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        EXPECT_TRUE(TextOutW(dc, 10, 10, u"a", 1));
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].first, seen[1].first);
    EXPECT_NE(seen[0].second, 0u);
    EXPECT_EQ(seen[0].second, seen[1].second);
}

TEST_F(Engine, TransformsOfARotatedFontBothWays) {
    open();
    LOGFONTW lf{};
    lf.lfHeight = -32;
    lf.lfEscapement = 900;  // a quarter turn counter-clockwise
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc, font);
    rec->onText = [&](SURFOBJ*, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ*, RECTL*, BRUSHOBJ*, BRUSHOBJ*) {
        XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
        XFORML m{};
        EXPECT_EQ(XFORMOBJ_iGetXform(pxo, &m), ULONG(GX_GENERAL));
        // The baseline runs up the page: the second glyph is above the first.
        EXPECT_EQ(pstro->pgp[1].ptl.x, pstro->pgp[0].ptl.x);
        EXPECT_LT(pstro->pgp[1].ptl.y, pstro->pgp[0].ptl.y);
        POINTL in[] = {{2048, 0}, {0, 2048}}, out[2], back[2];
        ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOL, 2, in, out));
        EXPECT_EQ(out[0].x, 0);
        EXPECT_EQ(out[0].y, -32);
        EXPECT_EQ(out[1].x, 32);
        ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_INV_LTOL, 2, out, back));
        EXPECT_EQ(back[0].x, 2048);
        EXPECT_EQ(back[1].y, 2048);
        POINTL fx[1];
        ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, in, fx));
        EXPECT_EQ(fx[0].y, -32 * 16);
    };
    EXPECT_TRUE(TextOutW(dc, 300, 300, u"ab", 2));
    DeleteObject(font);
}

TEST_F(Engine, ShapesAsPathRecords) {
    open();
    struct Seen {
        std::string call;
        FLONG fl;
        std::vector<PathRecord> recs;
    };
    std::vector<Seen> seen;
    rec->onPath = [&](const char* call, PATHOBJ* ppo, CLIPOBJ*, BRUSHOBJ*, LINEATTRS*, FLONG) {
        seen.push_back({call, ppo->fl, records(ppo)});
    };
    const POINT tri[] = {{10, 10}, {20, 10}, {15, 20}};
    const POINT bez[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}, {-5, 0}, {0, 0}};
    ASSERT_TRUE(Rectangle(dc, 10, 20, 110, 220));
    ASSERT_TRUE(Ellipse(dc, 0, 0, 100, 50));
    ASSERT_TRUE(Polygon(dc, tri, 3));
    ASSERT_TRUE(Polyline(dc, tri, 3));
    ASSERT_TRUE(PolyBezier(dc, bez, 7));
    MoveToEx(dc, 5, 6, nullptr);
    ASSERT_TRUE(LineTo(dc, 7, 8));
    ASSERT_EQ(seen.size(), 6u);
    const FLONG closed = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
    EXPECT_EQ(seen[0].call, "DrvStrokeAndFillPath");
    ASSERT_EQ(seen[0].recs.size(), 1u);
    EXPECT_EQ(seen[0].recs[0].flags, closed);
    ASSERT_EQ(seen[0].recs[0].points.size(), 4u);
    EXPECT_EQ(seen[0].recs[0].points[2].x, 110 * 16);
    EXPECT_EQ(seen[0].recs[0].points[2].y, 220 * 16);
    EXPECT_TRUE(seen[0].fl & PO_ALL_INTEGERS);
    EXPECT_EQ(seen[1].fl & (PO_ELLIPSE | PO_BEZIERS), FLONG(PO_ELLIPSE | PO_BEZIERS));
    ASSERT_EQ(seen[1].recs.size(), 1u);
    EXPECT_EQ(seen[1].recs[0].flags, closed | PD_BEZIERS);
    EXPECT_EQ(seen[1].recs[0].points.size(), 13u);  // the start and four Bézier triples
    EXPECT_EQ(seen[1].recs[0].points[3].y, 0);     // the top of the ellipse
    EXPECT_EQ(seen[2].recs[0].flags, closed);
    EXPECT_EQ(seen[3].call, "DrvStrokePath");
    EXPECT_EQ(seen[3].recs[0].flags, FLONG(PD_BEGINSUBPATH | PD_ENDSUBPATH));
    EXPECT_EQ(seen[4].recs[0].flags, FLONG(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS));
    EXPECT_EQ(seen[4].recs[0].points.size(), 7u);
    ASSERT_EQ(seen[5].recs[0].points.size(), 2u);
    EXPECT_EQ(seen[5].recs[0].points[0].x, 5 * 16);
}

TEST_F(Engine, PathCallsGetTheMixAndTheMappedPoints) {
    open();
    std::vector<std::vector<PathRecord>> seen;
    rec->onPath = [&](const char*, PATHOBJ* ppo, CLIPOBJ*, BRUSHOBJ*, LINEATTRS*, FLONG) {
        seen.push_back(records(ppo));
    };
    // The default mix and mapping: the driver gets the caller's points and copy.
    ASSERT_TRUE(Rectangle(dc, 10, 20, 110, 220));
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    MoveToEx(dc, 0, 0, nullptr);
    ASSERT_TRUE(LineTo(dc, 40, 40));
    EXPECT_EQ(SetROP2(dc, R2_NOTXORPEN), R2_XORPEN);
    SelectObject(dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(dc, 0, 0, 10, 10));
    EXPECT_EQ(SetROP2(dc, R2_NOT), R2_NOTXORPEN);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // Half a device pixel a unit, y up from device row 1000.
    ASSERT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    ASSERT_TRUE(SetWindowExtEx(dc, 2, 2, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc, 1, -1, nullptr));
    ASSERT_TRUE(SetViewportOrgEx(dc, 0, 1000, nullptr));
    ASSERT_TRUE(Rectangle(dc, 100, 200, 300, 600));
    const std::vector<MIX> mixes{0x0D0D, 0x0707, 0x0A0A, 0x0606};
    EXPECT_EQ(rec->pathMixes, mixes);
    ASSERT_EQ(seen.size(), 4u);
    ASSERT_EQ(seen[0][0].points.size(), 4u);
    EXPECT_EQ(seen[0][0].points[0].x, 10 * 16);
    EXPECT_EQ(seen[0][0].points[2].y, 220 * 16);
    // The mapped rectangle, its sides put in order on the device.
    ASSERT_EQ(seen[3][0].points.size(), 4u);
    EXPECT_EQ(seen[3][0].points[0].x, 50 * 16);
    EXPECT_EQ(seen[3][0].points[0].y, 700 * 16);
    EXPECT_EQ(seen[3][0].points[2].x, 150 * 16);
    EXPECT_EQ(seen[3][0].points[2].y, 900 * 16);
}

TEST_F(Engine, StretchCallsGetTheStretchingMode) {
    open();
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const BYTE bits[16] = {};
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 20, 20, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(SetStretchBltMode(dc, HALFTONE), BLACKONWHITE);
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 20, 20, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 20, 20, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCAND), 2);
    const std::vector<ULONG> modes{BLACKONWHITE, HALFTONE, HALFTONE};
    EXPECT_EQ(rec->stretchModes, modes);
}

TEST_F(Engine, ClipObjectsOfEachComplexityWithTheirPaths) {
    open();
    std::vector<std::pair<BYTE, std::vector<RECTL>>> seen;
    size_t subpaths = 0;
    rec->onPath = [&](const char*, PATHOBJ*, CLIPOBJ* pco, BRUSHOBJ*, LINEATTRS*, FLONG) {
        seen.push_back({pco->iDComplexity, clipRects(pco)});
        if (pco->iDComplexity == DC_COMPLEX) {
            PATHOBJ* outline = CLIPOBJ_ppoGetPath(pco);
            for (const PathRecord& r : records(outline)) subpaths += (r.flags & PD_CLOSEFIGURE) ? 1 : 0;
            EngDeletePath(outline);
        }
    };
    SelectObject(dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(dc, 0, 0, 10, 10));
    IntersectClipRect(dc, 10, 20, 30, 40);
    ASSERT_TRUE(Rectangle(dc, 0, 0, 10, 10));
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(20, 5, 30, 15);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    SelectClipRgn(dc, a);
    ASSERT_TRUE(Rectangle(dc, 0, 0, 10, 10));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, DC_TRIVIAL);
    EXPECT_EQ(seen[1].first, DC_RECT);
    EXPECT_EQ(seen[1].second, (std::vector<RECTL>{{10, 20, 30, 40}}));
    EXPECT_EQ(seen[2].first, DC_COMPLEX);
    EXPECT_EQ(seen[2].second,
              (std::vector<RECTL>{{0, 0, 10, 5}, {0, 5, 10, 10}, {20, 5, 30, 10}, {20, 10, 30, 15}}));
    EXPECT_EQ(subpaths, 4u);
    DeleteObject(a);
    DeleteObject(b);
}

// One pixel of each source depth through StretchDIBits at its own size, as the driver's
// XLATEOBJ translates it to the PAL_BGR device.
TEST_F(Engine, ColourTranslationOfEachSourceDepth) {
    open();
    struct Case {
        WORD bits;
        DWORD compression;
        std::vector<DWORD> colours;  // colour table or bit masks
        std::vector<BYTE> row;       // the first row, padded
        ULONG pixel;                 // the source value read at (0, 0)
        ULONG device;                // its device colour
        FLONG flags;
    };
    const Case cases[] = {
        {1, BI_RGB, {0x000000, 0x00FF8040}, {0x80, 0, 0, 0}, 1, 0xFF8040, XO_TABLE},
        {4, BI_RGB, {0, 0x112233, 0x445566}, {0x20, 0, 0, 0}, 2, 0x445566, XO_TABLE},
        {8, BI_RGB, {0, 0, 0, 0x00A0B0C0}, {3, 0, 0, 0}, 3, 0xA0B0C0, XO_TABLE},
        {16, BI_RGB, {}, {0x1F, 0x7C, 0, 0}, 0x7C1F, 0xFF00FF, 0},
        {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}, 0x07E0, 0x00FF00, 0},
        {24, BI_RGB, {}, {0x30, 0x20, 0x10, 0}, 0x102030, 0x102030, XO_TRIVIAL},
        {32, BI_RGB, {}, {0x30, 0x20, 0x10, 0}, 0x102030, 0x102030, XO_TRIVIAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * c.colours.size());
        auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
        bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi->bmiHeader.biWidth = 1;
        bmi->bmiHeader.biHeight = -1;
        bmi->bmiHeader.biPlanes = 1;
        bmi->bmiHeader.biBitCount = c.bits;
        bmi->bmiHeader.biCompression = c.compression;
        if (c.bits <= 8) bmi->bmiHeader.biClrUsed = DWORD(c.colours.size());
        if (!c.colours.empty())
            std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), c.colours.data(), 4 * c.colours.size());
        bool called = false;
        rec->onBitBlt = [&](SURFOBJ*, SURFOBJ* src, SURFOBJ*, CLIPOBJ*, XLATEOBJ* pxlo, RECTL*, POINTL*, BRUSHOBJ*,
                            ROP4 rop4) {
            called = true;
            EXPECT_EQ(rop4, 0xCCCCu);
            EXPECT_EQ(pxlo->flXlate & (XO_TABLE | XO_TRIVIAL), c.flags);
            const BYTE* row = static_cast<const BYTE*>(src->pvScan0);
            ULONG value = 0;
            switch (c.bits) {
                case 1: value = row[0] >> 7; break;
                case 4: value = row[0] >> 4; break;
                case 8: value = row[0]; break;
                case 16: value = ULONG(row[0]) | ULONG(row[1]) << 8; break;
                default: value = ULONG(row[0]) | ULONG(row[1]) << 8 | ULONG(row[2]) << 16;
            }
            EXPECT_EQ(value, c.pixel);
            EXPECT_EQ(XLATEOBJ_iXlate(pxlo, value), c.device);
            if (c.flags & XO_TABLE) {
                EXPECT_EQ(pxlo->pulXlate[value], c.device);
            }
            return TRUE;
        };
        EXPECT_EQ(StretchDIBits(dc, 5, 5, 1, 1, 0, 0, 1, 1, c.row.data(), bmi, DIB_RGB_COLORS, SRCCOPY), 1);
        EXPECT_TRUE(called);
    }
}

TEST_F(Engine, HatchBrushRealisedOnce) {
    open();
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    SelectObject(dc, hatch);
    SetBkColor(dc, RGB(255, 255, 255));
    ULONG hatchSeen = 0;
    XLATEOBJ* xlateSeen = nullptr;
    rec->onRealize = [&](BRUSHOBJ*, SURFOBJ* pattern, XLATEOBJ* pxlo, ULONG iHatch) {
        hatchSeen = iHatch;
        xlateSeen = pxlo;
        EXPECT_EQ(pattern->sizlBitmap.cx, 8);
        EXPECT_EQ(pattern->iBitmapFormat, ULONG(BMF_1BPP));
        EXPECT_EQ(XLATEOBJ_iXlate(pxlo, 1), 0xFF0000u);
        EXPECT_EQ(XLATEOBJ_iXlate(pxlo, 0), 0xFFFFFFu);
    };
    rec->onBitBlt = [&](SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, BRUSHOBJ* pbo, ROP4) {
        EXPECT_EQ(pbo->iSolidColor, 0xFFFFFFFFu);
        auto* first = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(pbo));
        auto* again = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(pbo));
        EXPECT_EQ(first, again);
        EXPECT_EQ(first[0], 0xB0B0u);
        return TRUE;
    };
    EXPECT_TRUE(PatBlt(dc, 0, 0, 50, 50, PATCOPY));
    EXPECT_EQ(rec->realizeCalls, 1);
    EXPECT_EQ(hatchSeen, ULONG(HS_CROSS));
    EXPECT_NE(xlateSeen, nullptr);
    DeleteObject(hatch);
}

// A driver that gives a masked blit back to the engine receives it again as a copy of the
// drawn pixels, clipped to the pixels the mask selects.
TEST_F(Engine, MaskedBlitHandedBackAsAClippedCopy) {
    open();
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(dc, green);
    // Mask rows: 1100 and 0110 (set bits select the pattern).
    BYTE maskBits[] = {0xC0, 0, 0, 0, 0x60, 0, 0, 0};
    HBITMAP mask = EngCreateBitmap(SIZEL{4, 2}, 4, BMF_1BPP, BMF_TOPDOWN, maskBits);
    bool copied = false;
    rec->onBitBlt = [&](SURFOBJ* trg, SURFOBJ*, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, RECTL*, POINTL*, BRUSHOBJ* pbo,
                        ROP4) {
        RECTL area{10, 10, 14, 12};
        POINTL at{0, 0};
        return EngBitBlt(trg, nullptr, EngLockSurface(reinterpret_cast<HSURF>(mask)), pco, nullptr, &area, nullptr,
                         &at, pbo, nullptr, 0xAAF0);
    };
    rec->onCopyBits = [&](SURFOBJ*, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* dest, POINTL* from) {
        copied = true;
        EXPECT_EQ(*dest, (RECTL{10, 10, 14, 12}));
        EXPECT_EQ(from->x, 0);
        EXPECT_TRUE(pxlo->flXlate & XO_TRIVIAL);
        EXPECT_EQ(pco->iDComplexity, DC_COMPLEX);
        EXPECT_EQ(clipRects(pco), (std::vector<RECTL>{{10, 10, 12, 11}, {11, 11, 13, 12}}));
        const BYTE* px = static_cast<const BYTE*>(src->pvScan0);
        EXPECT_EQ(px[1], 0xFF);  // green where the mask selects
        EXPECT_EQ(px[0], 0x00);
    };
    EXPECT_TRUE(PatBlt(dc, 10, 10, 4, 2, PATCOPY));
    EXPECT_TRUE(copied);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"DrvBitBlt", "DrvCopyBits"}));
    EngDeleteSurface(reinterpret_cast<HSURF>(mask));
    DeleteObject(green);
}

TEST_F(Engine, MaskBltHandsTheDriverTheMaskAndBothRops) {
    open();
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateBitmap(4, 2, 1, 24, nullptr);
    SelectObject(memory, picture);
    const BYTE maskBits[] = {0xC0, 0, 0x60, 0};
    HBITMAP mask = CreateBitmap(4, 2, 1, 1, maskBits);
    SURFOBJ* seenMask = nullptr;
    ROP4 seenRop = 0;
    rec->onBitBlt = [&](SURFOBJ*, SURFOBJ* src, SURFOBJ* m, CLIPOBJ*, XLATEOBJ*, RECTL* r, POINTL*, BRUSHOBJ*,
                        ROP4 rop4) {
        seenMask = m;
        seenRop = rop4;
        EXPECT_NE(src, nullptr);
        EXPECT_EQ(*r, (RECTL{5, 6, 9, 8}));
        return TRUE;
    };
    // Where the mask is 1 the destination stays (DSTCOPY), elsewhere the source is copied.
    EXPECT_TRUE(MaskBlt(dc, 5, 6, 4, 2, memory, 0, 0, mask, 1, 0, MAKEROP4(0x00AA0029, SRCCOPY)));
    ASSERT_NE(seenMask, nullptr);
    EXPECT_EQ(seenMask->iBitmapFormat, ULONG(BMF_1BPP));
    EXPECT_EQ(static_cast<const BYTE*>(seenMask->pvScan0)[0], 0xC0);
    EXPECT_EQ(seenRop, 0xCCAAu);
    // No mask: an ordinary BitBlt of the foreground ROP.
    EXPECT_TRUE(MaskBlt(dc, 5, 6, 4, 2, memory, 0, 0, nullptr, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(seenMask, nullptr);
    EXPECT_EQ(seenRop, 0xCCCCu);
    DeleteDC(memory);
    DeleteObject(picture);
    DeleteObject(mask);
}

TEST_F(Engine, DocumentLeavesOneCompleteRawJob) {
    open();
    DOCINFOW doc{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    EXPECT_EQ(rec->jobId, DWORD(job));
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"DrvStartDoc", "DrvStartPage", "DrvSendPage", "DrvEndDoc"}));
    DWORD needed = 0, count = 0;
    EnumJobsW(added, 0, 10, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> jobs(needed ? needed : 1);
    ASSERT_TRUE(EnumJobsW(added, 0, 10, 1, jobs.data(), needed, &needed, &count));
    ASSERT_EQ(count, 1u);
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(jobs.data());
    EXPECT_EQ(std::u16string(info->pDocument), u"Report");
    char name[16];
    std::snprintf(name, sizeof(name), "%05d.SPL", job);
    EXPECT_EQ(m714e::test::slurp(plat::hostPath(u"C:\\Windows\\System32\\spool\\PRINTERS\\" + plat::fromUtf8(name))),
              "doc\npage\nend\n");
}

TEST_F(Engine, AbortedDocumentLeavesNoJob) {
    open();
    DOCINFOW doc{sizeof(DOCINFOW), u"Gone", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(AbortDoc(dc), 0);
    EXPECT_EQ(rec->calls.back(), "DrvEndDoc(abort)");
    char name[16];
    std::snprintf(name, sizeof(name), "%05d.SPL", job);
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\Windows\\System32\\spool\\PRINTERS\\" + plat::fromUtf8(name))));
}

// The recording driver as its printer's configuration module too: the engine tells it of each
// step where Windows' engine does, takes the device mode it gives for the PDEV, and gives up a
// step it refuses.
class DocumentEvents : public ::testing::Test, protected recording::Printer {
protected:
    void SetUp() override {
        setUpPrinter(u"Recording Events Printer", u"Recording Events Driver", fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf",
                     u"gdi_recording_driver.dll");
    }
    void TearDown() override { tearDownPrinter(); }
    static constexpr const char16_t* kName = u"Recording Events Printer";
    size_t jobCount() {
        DWORD needed = 0, count = 0;
        EnumJobsW(added, 0, 10, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> jobs(needed ? needed : 1);
        return EnumJobsW(added, 0, 10, 1, jobs.data(), needed, &needed, &count) ? count : 0;
    }
};

TEST_F(DocumentEvents, EachStepOfADocumentInWindowsOrder) {
    // The module's mode is longer than the application's, and the PDEV gets it whole.
    rec->givenDevmode.assign(220 + 40, 0x5A);
    reinterpret_cast<DEVMODEW*>(rec->givenDevmode.data())->dmSize = 220;
    reinterpret_cast<DEVMODEW*>(rec->givenDevmode.data())->dmDriverExtra = 40;
    std::vector<BYTE> application(220, 0);
    reinterpret_cast<DEVMODEW*>(application.data())->dmSize = 220;
    dc = CreateDCW(nullptr, kName, nullptr, reinterpret_cast<const DEVMODEW*>(application.data()));
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"DocumentEvent 1 (no DC)", "DrvEnableDriver", "DrvEnablePDEV",
                                                     "DrvCompletePDEV", "DrvEnableSurface", "DocumentEvent 2",
                                                     "DevmodeFreed"}));
    EXPECT_EQ(rec->devmode, rec->givenDevmode);
    rec->calls.clear();
    DOCINFOW doc{sizeof(DOCINFOW), u"Evented", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_NE(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(application.data())), nullptr) << GetLastError();
    EXPECT_EQ(rec->devmode.size(), 220u);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    dc = nullptr;
    EXPECT_EQ(rec->calls,
              (std::vector<std::string>{"DocumentEvent 5", "DrvStartDoc", "DocumentEvent 13", "DocumentEvent 6",
                                        "DrvStartPage", "DocumentEvent 7", "DrvSendPage", "DocumentEvent 3",
                                        "DrvEnablePDEV", "DrvCompletePDEV", "DrvEnableSurface", "DrvDisableSurface",
                                        "DrvDisablePDEV", "DocumentEvent 4", "DocumentEvent 6", "DrvStartPage",
                                        "DocumentEvent 7", "DrvSendPage", "DocumentEvent 8", "DrvEndDoc",
                                        "DocumentEvent 10", "DrvDisableSurface", "DrvDisablePDEV",
                                        "DrvDisableDriver"}));
}

// A module that names its events at QUERYFILTER is told those and no others; the question
// comes once, before the DC's first event.
TEST_F(DocumentEvents, AModuleIsToldOnlyTheEventsItsFilterNames) {
    rec->filterEvents = true;
    rec->filter = {DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_DELETEDC};
    dc = CreateDCW(nullptr, kName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Filtered", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    dc = nullptr;
    std::vector<std::string> events;
    for (const std::string& call : rec->calls)
        if (call.rfind("DocumentEvent", 0) == 0) events.push_back(call);
    EXPECT_EQ(events, (std::vector<std::string>{"DocumentEvent 14 (no DC)", "DocumentEvent 1 (no DC)", "DocumentEvent 13",
                                                "DocumentEvent 10"}));
}

TEST_F(DocumentEvents, ARefusedStepGivesUpWhatItBegan) {
    const struct {
        int event;
        std::vector<std::string> calls;  // from the document's start on
        size_t jobs;
    } cases[] = {
        {DOCUMENTEVENT_STARTDOC, {"DocumentEvent 5"}, 0},
        {DOCUMENTEVENT_STARTDOCPOST, {"DocumentEvent 5", "DrvStartDoc", "DocumentEvent 13", "DrvEndDoc(abort)"}, 0},
        {DOCUMENTEVENT_STARTPAGE, {"DocumentEvent 5", "DrvStartDoc", "DocumentEvent 13", "DocumentEvent 6"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        dc = CreateDCW(nullptr, kName, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        rec->calls.clear();
        rec->failEvent = c.event;
        DOCINFOW doc{sizeof(DOCINFOW), u"Refused", nullptr, nullptr, 0};
        if (StartDocW(dc, &doc) > 0) {
            EXPECT_EQ(StartPage(dc), SP_ERROR);
        }
        EXPECT_EQ(rec->calls, c.calls);
        EXPECT_EQ(jobCount(), c.jobs);
        rec->failEvent = 0;
        DeleteDC(dc);  // aborts a document still open
        dc = nullptr;
        EXPECT_EQ(jobCount(), 0u);
    }
    // A module refusing the DC's creation leaves no DC and no device.
    rec->calls.clear();
    rec->failEvent = DOCUMENTEVENT_CREATEDCPRE;
    EXPECT_EQ(CreateDCW(nullptr, kName, nullptr, nullptr), nullptr);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"DocumentEvent 1 (no DC)"}));
    rec->failEvent = 0;
}

}  // namespace

TEST_F(Engine, PassThroughBytesGoIntoTheJob) {
    open();
    const char noDocument[] = {3, 0, 'a', 'b', 'c'};
    EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, sizeof noDocument, noDocument, 0, nullptr), -1);
    DOCINFOW doc{sizeof(doc), u"raw", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    const char first[] = {5, 0, '@', 'P', 'J', 'L', '\n'};
    EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, sizeof first, first, 0, nullptr), 5);
    const char second[] = {2, 0, '\x1b', 'E', 'x'};  // a byte beyond the count stays out
    EXPECT_EQ(Escape(dc, PASSTHROUGH, 0, second, nullptr), 2);
    const char overlong[] = {9, 0, 'z'};
    SetLastError(0);
    EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, sizeof overlong, overlong, 0, nullptr), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_GT(EndDoc(dc), 0);
    char name[32];
    std::snprintf(name, sizeof name, "%05d.SPL", job);
    const std::string spooled = m714e::test::slurp(plat::hostPath(u"C:\\Windows\\System32\\spool\\PRINTERS") / name);
    EXPECT_NE(spooled.find("@PJL\n\x1b" "E"), std::string::npos) << spooled.size();
    EXPECT_EQ(spooled.find("Ex"), std::string::npos);
    EXPECT_EQ(spooled.find('z'), std::string::npos);
}
