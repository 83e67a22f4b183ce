// The device-font table as the engine meets it: PDEVs of the M714e and of a description with
// fixture fonts made by the loaded module, its DEVINFO, and the font queries through the
// module's exports.
#include "device_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ddd_records.h"
#include "ddd_settings.h"
#include "eng_testing.h"
#include "font_metrics.h"
#include "module_fixture.h"
#include "wtext.h"

namespace {

using rendertest::kKindWord;
using rendertest::Module;
namespace fs = std::filesystem;
using WString = std::basic_string<WCHAR>;

WString nameAt(const IFIMETRICS* ifi, PTRDIFF offset) {
    return WString(reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + offset));
}

// The handle of a character in a glyph set, or HGLYPH_INVALID.
HGLYPH handleOf(const FD_GLYPHSET* set, WCHAR c) {
    for (ULONG i = 0; i < set->cRuns; ++i) {
        const WCRUN& r = set->awcrun[i];
        if (c >= r.wcLow && c < r.wcLow + r.cGlyphs) return r.phg[c - r.wcLow];
    }
    return HGLYPH_INVALID;
}

class Fonts : public Module {
protected:
    void bindQueries() {
        bind(queryFont, "DrvQueryFont");
        bind(queryTree, "DrvQueryFontTree");
        bind(queryData, "DrvQueryFontData");
        bind(queryWidths, "DrvQueryAdvanceWidths");
    }
    void SetUp() override {
        Module::SetUp();
        bindQueries();
    }
    // A device font object of face n at `pixels` per em.
    FONTOBJ* deviceFont(ULONG n, float pixels = 50) {
        const float s = pixels / 1000;
        return objects.font(FO_TYPE_DEVICE, {}, XFORML{s, 0, 0, s, 0, 0}, n);
    }
    IFIMETRICS* ifi(DrvPdev* pdev, ULONG n) {
        ULONG_PTR id = 7;
        IFIMETRICS* m = queryFont(reinterpret_cast<DHPDEV>(pdev), 0, n, &id);
        EXPECT_EQ(id, 0u);
        return m;
    }
    PFN_DrvQueryFont queryFont = nullptr;
    using PFN_QueryTree = PVOID(APIENTRY*)(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*);
    using PFN_QueryData = LONG(APIENTRY*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG);
    using PFN_QueryWidths = BOOL(APIENTRY*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG);
    PFN_QueryTree queryTree = nullptr;
    PFN_QueryData queryData = nullptr;
    PFN_QueryWidths queryWidths = nullptr;
    engtest::EngineObjects objects;
};

// The fixture description's fonts, with DejaVu Sans installed on the PC.
class FixtureFonts : public Fonts {
protected:
    void SetUp() override {
        model = M714E_FONT_DDD;
        const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
        fs::create_directories(fonts);
        fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
        Fonts::SetUp();
    }
};

TEST_F(Fonts, TheModelOffersItsThreeResidentFonts) {
    DEVINFO dev{};
    DrvPdev* pdev = enable(nullptr, &dev);
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(dev.cFonts, 3u);
    ASSERT_EQ(pdev->deviceFaceCount, 3u);
    const struct {
        const WCHAR* face;
        const char* xlName;
        BYTE pitchAndFamily;
        bool constantWidth;
    } fonts[] = {{WTEXT("CG Times"), "CGTimes         ", 0x12, false},
                 {WTEXT("Courier"), "Courier         ", 0x31, true},
                 {WTEXT("Univers"), "Univers         ", 0x22, false}};
    for (ULONG n = 1; n <= 3; ++n) {
        const auto& f = fonts[n - 1];
        IFIMETRICS* m = ifi(pdev, n);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(nameAt(m, m->dpwszFaceName), f.face);
        EXPECT_EQ(nameAt(m, m->dpwszFamilyName), f.face);
        EXPECT_EQ(m->jWinPitchAndFamily, f.pitchAndFamily);
        EXPECT_EQ((m->flInfo & FM_INFO_CONSTANT_WIDTH) != 0, f.constantWidth);
        const DeviceFace* face = pdev->deviceFaces[n - 1];
        EXPECT_STREQ(face->xlName, f.xlName);
        EXPECT_EQ(face->symbolSet, 629);
        EXPECT_EQ(face->fontId, n);
    }
    // The default font is setting 384's resident font at setting 385's size.
    EXPECT_EQ(WString(dev.lfDefaultFont.lfFaceName), WTEXT("Courier"));
    EXPECT_EQ(dev.lfDefaultFont.lfHeight, -100);  // 12 points at 600 dots per inch
    EXPECT_EQ(dev.lfDefaultFont.lfPitchAndFamily, 0x30);
    EXPECT_EQ(WString(dev.lfAnsiVarFont.lfFaceName), WTEXT("Helvetica"));
    EXPECT_EQ(dev.lfAnsiVarFont.lfPitchAndFamily, 0x22);
    EXPECT_EQ(WString(dev.lfAnsiFixFont.lfFaceName), WTEXT("Courier"));
    EXPECT_EQ(dev.lfAnsiFixFont.lfPitchAndFamily, 0x31);
    disablePdev(reinterpret_cast<DHPDEV>(pdev));
}

// The model's records read both ways: as font metrics headers by the table (above) and by the
// width cursor over the same block after its 6-byte head.
TEST_F(Fonts, TheModelsRecordsReadAsWidthCursorsToo) {
    for (WORD index = 1; index <= 3; ++index) {
        DddValue* v = nullptr;
        ASSERT_EQ(Ddd_GetRecordById(1, description->main, description->secondary, kDddKindFont, index, &v), 0);
        const BYTE* data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(DddValue_GetType11Data(v, &data, &size), 0);
        ASSERT_GT(size, kFontRecordHead);
        WORD headSize = 0;
        DWORD total = 0;
        std::memcpy(&headSize, data, 2);
        std::memcpy(&total, data + 2, 4);
        EXPECT_EQ(total, size);
        FontMetrics m{};
        ASSERT_EQ(FontMetrics_Parse(data + kFontRecordHead, &m, size - kFontRecordHead), 0);
        EXPECT_EQ(m.ok, 1);
        ASSERT_NE(m.name, nullptr);
        ASSERT_NE(m.nameAfter, nullptr);
        EXPECT_STREQ(m.name, m.nameAfter);  // face and family
        EXPECT_EQ(m.hexValue, index);
        EXPECT_EQ(m.defaultValue, 81);
        EXPECT_EQ(m.firstCode, 32);
        EXPECT_EQ(m.lastCode, 126);
        EXPECT_EQ(m.doubleSection, 0);
        EXPECT_EQ(m.flag, index == 2 ? 0 : 1);  // Courier is the fixed-pitch one
        EXPECT_EQ(m.value25, index == 2 ? 600 : 0);
        const int a = FontMetrics_CharWidth(&m, 'A');
        EXPECT_EQ(a, index == 1 ? 250 + 65 * 37 % 500 : index == 2 ? 600 : 278 + 65 * 53 % 500);
        EXPECT_EQ(FontMetrics_CharWidth(&m, 127), -1);
        DddValue_Free(&v, -1);
    }
}

TEST_F(FixtureFonts, FamiliesOfFacesAndInstalledFamilies) {
    DEVINFO dev{};
    set16(kSetDefaultDeviceFont, 3, kKindWord);
    set16(kSetDefaultFontSize, 100, kKindWord);
    DrvPdev* pdev = enable(nullptr, &dev);
    ASSERT_NE(pdev, nullptr);
    // Four faces of one family are one font; DejaVu Sans, installed, is none.
    EXPECT_EQ(dev.cFonts, 3u);
    EXPECT_EQ(pdev->deviceFaceCount, 7u);
    const WCHAR* offered[] = {WTEXT("Fixture Serif"), WTEXT("Two Widths"), WTEXT("Fixture Mincho")};
    for (ULONG n = 1; n <= 3; ++n) EXPECT_EQ(nameAt(ifi(pdev, n), ifi(pdev, n)->dpwszFaceName), offered[n - 1]);
    // Every face stays available by its font id.
    EXPECT_EQ(DevFont_FindFaceById(pdev, 0x1A2B), 4);
    EXPECT_EQ(DevFont_FindFaceById(pdev, 4), 3);
    EXPECT_EQ(DevFont_FindFaceById(pdev, 0x99), -1);
    const struct {
        const WCHAR* face;
        const char* xlName;
        WORD symbolSet;
        WORD weight;
        BYTE italic, charSet;
    } faces[] = {
        {WTEXT("Fixture Serif"), "FixSerif        ", 629, 400, 0, 0},
        {WTEXT("Fixture Serif Bold"), "FixSerif-Bold   ", 629, 700, 0, 0},
        {WTEXT("Fixture Serif Italic"), "FixSerif-Ital   ", 629, 400, 1, 0},
        {WTEXT("Fixture Serif Bold Italic"), "FixSerif-BdIt   ", kXlSymbolSetDefault, 700, 1, 0},
        {WTEXT("DejaVu Sans"), "DejaVuSans      ", 277, 400, 0, 0},
        {WTEXT("Two Widths"), "TwoWidths       ", 629, 400, 0, 0},
        {WTEXT("Fixture Mincho"), "Mincho          ", 1004, 400, 0, SHIFTJIS_CHARSET},
    };
    for (DWORD i = 0; i < 7; ++i) {
        const DeviceFace* f = pdev->deviceFaces[i];
        EXPECT_EQ(WString(f->faceName), faces[i].face) << i;
        EXPECT_STREQ(f->xlName, faces[i].xlName) << i;
        EXPECT_EQ(f->symbolSet, faces[i].symbolSet) << i;
        EXPECT_EQ(f->weight, faces[i].weight) << i;
        EXPECT_EQ(f->italic, faces[i].italic) << i;
        EXPECT_EQ(f->charSet, faces[i].charSet) << i;
        EXPECT_EQ(pdev->deviceFaceRecords[i], i + 1) << i;
    }
    EXPECT_EQ(WString(dev.lfDefaultFont.lfFaceName), WTEXT("Fixture Serif Italic"));
    EXPECT_EQ(dev.lfDefaultFont.lfHeight, -83);  // 10 points at 600 dots per inch, cut toward zero
    EXPECT_EQ(dev.lfDefaultFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(dev.lfDefaultFont.lfItalic, 0);
    disablePdev(reinterpret_cast<DHPDEV>(pdev));

    // A default font id no face has fails a PDEV that has device fonts.
    set16(kSetDefaultDeviceFont, 0x77, kKindWord);
    EXPECT_EQ(enable(), nullptr);
}

TEST_F(FixtureFonts, IfiMetricsLayout) {
    DrvPdev* pdev = enable();
    ASSERT_NE(pdev, nullptr);
    DevFontRecord* r = pdev->deviceFonts[0];
    EXPECT_EQ(r->version, kDevFontRecordVersion);
    EXPECT_EQ(r->ifiOffset, 696u);
    IFIMETRICS* m = ifi(pdev, 1);
    EXPECT_EQ(reinterpret_cast<BYTE*>(m), reinterpret_cast<BYTE*>(r) + 696);
    // "Fixture Serif": 13 characters, 28 bytes with its NUL and padding, twice.
    EXPECT_EQ(m->dpwszFaceName, 192);
    EXPECT_EQ(m->dpwszFamilyName, 192 + 28);
    EXPECT_EQ(nameAt(m, m->dpwszStyleName), WString());
    EXPECT_EQ(nameAt(m, m->dpwszUniqueName), WString());
    EXPECT_EQ(m->dpFontSim, 192 + 56);
    EXPECT_EQ(m->cjThis, 264u + 56);
    EXPECT_EQ(DevFont_IfiSize(13, 13), 264u + 56);
    EXPECT_EQ(DevFont_IfiSize(40, 0), 264u + 68 + 4);  // a name counts 32 characters at most
    const auto* sim = reinterpret_cast<const FONTSIM*>(reinterpret_cast<BYTE*>(m) + m->dpFontSim);
    EXPECT_EQ(sim->dpBold, 12);
    EXPECT_EQ(sim->dpItalic, 32);
    EXPECT_EQ(sim->dpBoldItalic, 52);
    auto diff = [&](PTRDIFF at) { return reinterpret_cast<const FONTDIFF*>(reinterpret_cast<const BYTE*>(sim) + at); };
    EXPECT_EQ(diff(sim->dpBold)->usWinWeight, 700);
    EXPECT_EQ(diff(sim->dpBold)->fsSelection, FM_SEL_BOLD);
    EXPECT_EQ(diff(sim->dpBold)->fwdAveCharWidth, m->fwdAveCharWidth + 1);
    EXPECT_EQ(diff(sim->dpItalic)->fsSelection, FM_SEL_ITALIC);
    EXPECT_EQ(diff(sim->dpItalic)->ptlCaret.x, 1);
    EXPECT_EQ(diff(sim->dpItalic)->ptlCaret.y, 3);
    EXPECT_EQ(diff(sim->dpBoldItalic)->fsSelection, FM_SEL_BOLD | FM_SEL_ITALIC);
    EXPECT_EQ(diff(sim->dpBoldItalic)->bWeight, m->panose.bWeight + 1);
    // The record ends with its kerning pairs and the copy of the data block.
    EXPECT_EQ(r->kerningCount, 2u);
    EXPECT_EQ(r->kerningOffset, 696u + m->cjThis);
    EXPECT_EQ(r->blockOffset, r->kerningOffset + 3 * 6);
    EXPECT_EQ(r->totalSize, r->blockOffset + r->blockLength);
    // The metrics of a variable-pitch roman font of 1000 units per em.
    EXPECT_EQ(m->flInfo, ULONG(FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS));
    EXPECT_EQ(m->jWinPitchAndFamily, VARIABLE_PITCH | FF_ROMAN);
    EXPECT_EQ(m->fwdUnitsPerEm, 1000);
    EXPECT_EQ(m->fwdWinAscender, 800);
    EXPECT_EQ(m->fwdWinDescender, 400);  // internal leading 200 - 800 + 1000
    EXPECT_EQ(m->fwdTypoDescender, -400);
    EXPECT_EQ(m->fwdTypoLineGap, 50);
    EXPECT_EQ(m->fwdUnderscorePosition, -25);
    EXPECT_EQ(m->fwdStrikeoutPosition, 375);
    EXPECT_EQ(m->chFirstChar, 32);
    EXPECT_EQ(m->chDefaultChar, '?');
    EXPECT_EQ(m->chBreakChar, ' ');
    EXPECT_EQ(m->wcDefaultChar, '?');
    EXPECT_EQ(m->wcLastChar, 0x2122);  // the trade mark sign of code page 1252
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->achVendId), 4), "Unkn");
    EXPECT_EQ(m->panose.bFamilyType, 0);
    EXPECT_EQ(m->panose.bWeight, 5);
    disablePdev(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(FixtureFonts, AverageWidthAndFixedPitchShiftJis) {
    DrvPdev* pdev = enable();
    ASSERT_NE(pdev, nullptr);
    IFIMETRICS* two = ifi(pdev, 2);
    EXPECT_EQ(two->fwdAveCharWidth, 600);  // widths 500 and 700, stored average 0
    EXPECT_EQ(two->fwdMaxCharInc, 700);
    IFIMETRICS* sjis = ifi(pdev, 3);
    EXPECT_EQ(sjis->jWinCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(sjis->jWinPitchAndFamily, FIXED_PITCH | FF_ROMAN);
    EXPECT_TRUE(sjis->flInfo & FM_INFO_DBCS_FIXED_PITCH);
    EXPECT_TRUE(sjis->flInfo & FM_INFO_OPTICALLY_FIXED_PITCH);
    EXPECT_FALSE(sjis->flInfo & FM_INFO_CONSTANT_WIDTH);
    EXPECT_EQ(sjis->chDefaultChar, 0xA5);
    EXPECT_EQ(sjis->wcDefaultChar, 0xFF65);
    EXPECT_EQ(sjis->wcLastChar, 0xFFE5);
    EXPECT_EQ(sjis->panose.bProportion, 9);
    // Every other font shares the common 256-character set.
    auto* common = static_cast<FD_GLYPHSET*>(queryTree(reinterpret_cast<DHPDEV>(pdev), 0, 1, QFT_GLYPHSET, nullptr));
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(queryTree(reinterpret_cast<DHPDEV>(pdev), 0, 2, QFT_GLYPHSET, nullptr), common);
    EXPECT_EQ(common->flAccel, ULONG(GS_8BIT_HANDLES));
    EXPECT_GT(common->cGlyphsSupported, 200u);
    EXPECT_EQ(handleOf(common, 0x20AC), 0x80u);  // the euro sign of code page 1252
    // The Shift-JIS font's set comes from the resource module, loaded once: each character's
    // handle is its Shift-JIS code.
    auto* dbcs = static_cast<FD_GLYPHSET*>(queryTree(reinterpret_cast<DHPDEV>(pdev), 0, 3, QFT_GLYPHSET, nullptr));
    ASSERT_NE(dbcs, nullptr);
    EXPECT_NE(dbcs, common);
    EXPECT_EQ(queryTree(reinterpret_cast<DHPDEV>(pdev), 0, 3, QFT_GLYPHSET, nullptr), dbcs);
    EXPECT_EQ(dbcs->flAccel, ULONG(GS_16BIT_HANDLES));
    EXPECT_GT(dbcs->cGlyphsSupported, 7000u);
    EXPECT_EQ(handleOf(dbcs, 'A'), 0x41u);
    EXPECT_EQ(handleOf(dbcs, 0x3042), 0x82A0u);  // hiragana a
    EXPECT_EQ(handleOf(dbcs, 0xFF65), 0xA5u);    // the halfwidth middle dot, the default character
    EXPECT_EQ(handleOf(dbcs, 0x4E9C), 0x889Fu);  // the first kanji of level 1
    ULONG counted = 0;
    for (ULONG i = 0; i < dbcs->cRuns; ++i) counted += dbcs->awcrun[i].cGlyphs;
    EXPECT_EQ(counted, dbcs->cGlyphsSupported);
    disablePdev(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(FixtureFonts, QueriesRefuseFaceIndexesOutsideTheTable) {
    DrvPdev* pdev = enable();
    ASSERT_NE(pdev, nullptr);
    const auto h = reinterpret_cast<DHPDEV>(pdev);
    for (ULONG n : {0ul, 4ul, 0xFFFFFFFFul}) {
        ULONG_PTR id = 0;
        SetLastError(0);
        EXPECT_EQ(queryFont(h, 0, n, &id), nullptr) << n;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << n;
        SetLastError(0);
        EXPECT_EQ(queryTree(h, 0, n, QFT_KERNPAIRS, &id), nullptr) << n;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << n;
        SetLastError(0);
        EXPECT_EQ(queryData(h, deviceFont(n), QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1) << n;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << n;
        HGLYPH g = 'A';
        USHORT w = 0;
        SetLastError(0);
        EXPECT_FALSE(queryWidths(h, deviceFont(n), QAW_GETWIDTHS, &g, &w, 1)) << n;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << n;
    }
    SetLastError(0);
    EXPECT_EQ(queryTree(h, 0, 1, QFT_LIGATURES, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(queryData(h, nullptr, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(queryData(h, deviceFont(1), QFD_GLYPHANDOUTLINE, 'A', nullptr, nullptr, 0), -1);
    HGLYPH g = 'A';
    USHORT w = 0;
    EXPECT_TRUE(queryWidths(h, deviceFont(1), 7, &g, &w, 0));  // nothing asked
    SetLastError(0);
    EXPECT_FALSE(queryWidths(h, deviceFont(1), 7, &g, &w, 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    disablePdev(h);
}

TEST_F(FixtureFonts, KerningPairsOrNoneWithoutAnError) {
    DrvPdev* pdev = enable();
    ASSERT_NE(pdev, nullptr);
    const auto h = reinterpret_cast<DHPDEV>(pdev);
    SetLastError(0);
    EXPECT_EQ(queryTree(h, 0, 2, QFT_KERNPAIRS, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    const auto* pairs = static_cast<const FD_KERNINGPAIR*>(queryTree(h, 0, 1, QFT_KERNPAIRS, nullptr));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].wcFirst, 'A');
    EXPECT_EQ(pairs[0].wcSecond, 'V');
    EXPECT_EQ(pairs[0].fwdKern, -80);
    EXPECT_EQ(pairs[1].wcFirst, 'T');
    EXPECT_EQ(pairs[1].wcSecond, 'o');
    EXPECT_EQ(pairs[1].fwdKern, -60);
    EXPECT_EQ(pairs[2].wcFirst, 0);
    EXPECT_EQ(pairs[2].fwdKern, 0);
    EXPECT_EQ(ifi(pdev, 1)->cKerningPairs, 2u);
    disablePdev(h);
}

TEST_F(FixtureFonts, MaxExtentsAndWidthsThroughTheTransform) {
    DrvPdev* pdev = enable();
    ASSERT_NE(pdev, nullptr);
    const auto h = reinterpret_cast<DHPDEV>(pdev);
    // 50 pixels per em: 6 points at 600 dots per inch.
    FONTOBJ* serif = deviceFont(1);
    EXPECT_EQ(queryData(h, serif, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
    FD_DEVICEMETRICS d{};
    std::memset(&d, 0x5A, sizeof d);
    EXPECT_EQ(queryData(h, serif, QFD_MAXEXTENTS, 0, nullptr, &d, sizeof d), 124);
    EXPECT_EQ(d.flRealizedType, 0u);
    EXPECT_FLOAT_EQ(d.pteBase.x, 1);
    EXPECT_FLOAT_EQ(d.pteBase.y, 0);
    EXPECT_FLOAT_EQ(d.pteSide.x, 0);
    EXPECT_FLOAT_EQ(d.pteSide.y, -1);
    EXPECT_EQ(d.fxMaxAscender, 40 * 16);   // 800 units
    EXPECT_EQ(d.fxMaxDescender, 20 * 16);  // 400 units
    // A roman font leads by 2 points: 17 pixels, less the internal leading of 10 (1200 - 1000 units).
    EXPECT_EQ(d.lNonLinearIntLeading, 10 * 16);
    EXPECT_EQ(d.lNonLinearExtLeading, (17 - 10) * 16);
    EXPECT_EQ(d.lD, 0);
    EXPECT_EQ(d.ptlULThickness.y, 3);  // 50 units
    EXPECT_EQ(d.ptlUnderline1.y, 1);   // 25 units
    // A buffer too small is left alone.
    BYTE small[16];
    std::memset(small, 0x5A, sizeof small);
    EXPECT_EQ(queryData(h, serif, QFD_MAXEXTENTS, 0, nullptr, small, sizeof small), 124);
    EXPECT_EQ(small[0], 0x5A);

    // 'A' is 655 units wide: 32.75 pixels, 33 in whole pixels of 28.4.
    HGLYPH glyphs[] = {'A', ' ', 0x7F};
    USHORT widths[3] = {};
    ASSERT_TRUE(queryWidths(h, serif, QAW_GETWIDTHS, glyphs, widths, 3));
    EXPECT_EQ(widths[0], 33 * 16);
    EXPECT_EQ(widths[1], USHORT((((3277LL * (250 + 32 * 37 % 500)) >> 12) + 8) & ~15));
    // A code without a width counts the average.
    EXPECT_EQ(widths[2], USHORT((((3277LL * ifi(pdev, 1)->fwdAveCharWidth) >> 12) + 8) & ~15));
    GLYPHDATA gd{};
    EXPECT_EQ(queryData(h, serif, QFD_GLYPHANDBITMAP, 'A', &gd, nullptr, 0), 0);
    EXPECT_EQ(gd.hg, HGLYPH('A'));
    EXPECT_EQ(gd.fxD, 33 * 16);
    EXPECT_EQ(gd.fxAB, 33 * 16);
    EXPECT_EQ(gd.fxA, 0);
    EXPECT_EQ(gd.ptqD.x.QuadPart, LONGLONG(33 * 16) << 32);  // the whole part in the high half
    EXPECT_EQ(gd.ptqD.y.QuadPart, 0);
    EXPECT_EQ(gd.fxInkTop, 40 * 16);
    EXPECT_EQ(gd.fxInkBottom, -20 * 16);
    EXPECT_EQ(queryData(h, serif, QFD_GLYPHANDBITMAP, 'A', nullptr, nullptr, 0), 0);

    // Double-byte codes of the Shift-JIS font: the pair, the range, and single bytes.
    HGLYPH dbcs[] = {0x8151, 0x8200, 'A'};
    ASSERT_TRUE(queryWidths(h, deviceFont(3), QAW_GETWIDTHS, dbcs, widths, 3));
    EXPECT_EQ(widths[0], 25 * 16);
    EXPECT_EQ(widths[1], 50 * 16);
    EXPECT_EQ(widths[2], 30 * 16);
    // A fixed-pitch font has no non-linear leading.
    ASSERT_EQ(queryData(h, deviceFont(3), QFD_MAXEXTENTS, 0, nullptr, &d, sizeof d), 124);
    EXPECT_EQ(d.lNonLinearExtLeading, 0);
    EXPECT_EQ(d.lNonLinearIntLeading, 0);
    disablePdev(h);
}

// Records cut short or damaged byte by byte: every read stays inside the block (the
// sanitizers watch), and what is made adds up.
TEST_F(FixtureFonts, DamagedRecordsStayInsideTheirBlock) {
    DrvPdev local{};
    local.heap = HeapCreate(0, 0, 0);
    ASSERT_NE(local.heap, nullptr);
    for (WORD index : {1, 6, 7}) {
        DddValue* v = nullptr;
        ASSERT_EQ(Ddd_GetRecordById(1, description->main, description->secondary, kDddKindFont, index, &v), 0);
        const BYTE* data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(DddValue_GetType11Data(v, &data, &size), 0);
        const std::vector<BYTE> whole(data, data + size);
        DddValue_Free(&v, -1);
        auto check = [&](const std::vector<BYTE>& bytes) {
            // In a block of its own size, so that a read past it is seen.
            std::unique_ptr<BYTE[]> exact(new BYTE[bytes.empty() ? 1 : bytes.size()]);
            if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
            DevFontRecord* r = DevFontRecord_Create(&local, exact.get(), DWORD(bytes.size()));
            ASSERT_NE(r, nullptr) << bytes.size();
            EXPECT_EQ(r->totalSize, r->blockOffset + r->blockLength);
            EXPECT_LE(DevFontRecord_Ifi(r)->cjThis, r->blockOffset - r->ifiOffset);
            for (WORD code : {WORD('A'), WORD(0x8151), WORD(0x9000)}) (void)CharWidthMap_Lookup(&r->map, code);
            DevFontRecord_Free(&local, r);
        };
        for (size_t n = 0; n <= whole.size(); ++n) check(std::vector<BYTE>(whole.begin(), whole.begin() + n));
        for (size_t at = 0; at < whole.size(); ++at)
            for (BYTE b : {BYTE(0xFF), BYTE(0x7F)}) {
                std::vector<BYTE> damaged = whole;
                damaged[at] = b;
                check(damaged);
            }
    }
    HeapDestroy(local.heap);
}

}  // namespace
