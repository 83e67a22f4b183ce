// The download-font list: fonts downloaded once a page and again when their codes run out,
// glyph codes in order of first use, the TrueType header read back by fontTools, composite
// glyphs, bitmap fonts with simulated bold, and what a failure leaves in the stream. Every
// stream is read by the independent PCL XL reader.
#include "download_fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "download_fonts_fuzz.h"
#include "drvservices.h"
#include "eng_testing.h"
#include "render_fixture.h"
#include "test_files.h"
#include "truetype_font.h"
#include "ttf_file.h"
#include "xl_ops.h"
#include "test_python.h"

namespace {

using rendertest::XlPiece;

std::vector<BYTE> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::string fixturePath(const std::string& name) { return std::string(M714E_DL_FONTS "/") + name; }

std::string hex16(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04x", v & 0xFFFF);
    return b;
}

std::string lowerHex(const std::vector<BYTE>& bytes) {
    std::string out;
    char b[4];
    for (BYTE v : bytes) std::snprintf(b, sizeof b, "%02x", v), out += b;
    return out;
}

std::vector<BYTE> fromHex(const std::string& hex) {
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(BYTE(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The manifest's outline of a glyph of outline.ttf (as fontTools reads it).
std::string manifestOutline(int glyph) {
    std::ifstream in(fixturePath("manifest.txt"));
    const std::string key = "outline glyph " + std::to_string(glyph) + " ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return line.substr(line.rfind(' ') + 1);
    return "";
}

const WCHAR* face(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

// What fontTools and the header check make of a font header: one fact a line.
std::vector<std::string> checkHeader(const std::vector<BYTE>& header, const std::string& original, int number = 0) {
    static int serial = 0;
    const std::string base = std::string(std::getenv("M714E_HOST_ROOT")) + "/header" + std::to_string(++serial);
    m714e::test::put(base + ".bin", std::string(header.begin(), header.end()));
    const std::string cmd = "/usr/bin/python3 " M714E_RENDER_TEST_DIR "/fonts/check_sfnt.py '" + base + ".bin' '" +
                            original + "' " + std::to_string(number) + " >'" + base + ".txt' 2>&1";
    const int rc = m714e::test::shell(cmd);
    std::vector<std::string> lines;
    std::istringstream in(m714e::test::slurp(base + ".txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (rc != 0) lines.push_back("exit " + std::to_string(rc));
    return lines;
}

struct Char {
    unsigned code;
    std::string data;
};

class Downloads : public XlPiece {
protected:
    void SetUp() override {
        XlPiece::SetUp();
        pdev.resolutionX = pdev.resolutionY = 600;
        DownloadFontList_Reset(&pdev);
    }
    void TearDown() override {
        EXPECT_EQ(DownloadFontList_RemoveAll(&pdev), 0);
        EXPECT_EQ(pdev.fontListHead, nullptr);
        XlPiece::TearDown();
    }

    TtfFile parse(const std::string& name, const char16_t* faceName) {
        files.push_back(readFile(name.find('/') == std::string::npos ? fixturePath(name) : name));
        TtfFile t{};
        EXPECT_EQ(Ttf_ParseData(files.back().data(), DWORD(files.back().size()), face(faceName), &t), 0) << name;
        return t;
    }
    static TextRun named(const char* name, BYTE mode) {
        TextRun run{};
        run.mode = mode;
        run.faceIndex = kTextFaceNone;
        std::snprintf(run.fontName, sizeof run.fontName, "%s", name);
        run.charSize = 100;  // 12 points at 600 dots per inch
        return run;
    }
    // One outline run: the font ensured and the glyphs sent; the codes replaced.
    int outlines(const char* name, TtfFile& t, std::vector<WORD>& codes) {
        TextRun run = named(name, kTextModeOutline);
        if (DownloadFont_Ensure(&pdev, nullptr, nullptr, ULONG(codes.size()), kTextModeOutline, &run, &t)) return -1;
        return DownloadFont_SendGlyphs(&pdev, nullptr, nullptr, ULONG(codes.size()), nullptr, kTextModeOutline, &run,
                                       &t, codes.data());
    }
    // One bitmap run of glyph handles, each glyph a bitmap from `bits` (or none: null).
    int bitmaps(const char* name, FONTOBJ* fo, std::vector<WORD>& codes, const std::vector<GLYPHBITS*>& bits) {
        TextRun run = named(name, kTextModeBitmap);
        std::vector<GLYPHPOS> positions(codes.size());
        std::vector<GLYPHDEF> defs(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            positions[i].hg = codes[i];
            defs[i].pgb = bits.empty() ? nullptr : bits[i % bits.size()];
            positions[i].pgdf = &defs[i];
        }
        if (DownloadFont_Ensure(&pdev, fo, nullptr, ULONG(codes.size()), kTextModeBitmap, &run, nullptr)) return -1;
        return DownloadFont_SendGlyphs(&pdev, fo, nullptr, ULONG(codes.size()), positions.data(), kTextModeBitmap,
                                       &run, nullptr, codes.data());
    }
    // A glyph bitmap of w x h with these row bytes.
    GLYPHBITS* glyph(LONG x, LONG y, LONG w, LONG h, const std::vector<BYTE>& rows) {
        bitmapsHeld.emplace_back(offsetof(GLYPHBITS, aj) + rows.size() + 4, 0);
        auto* gb = reinterpret_cast<GLYPHBITS*>(bitmapsHeld.back().data());
        gb->ptlOrigin = POINTL{x, y};
        gb->sizlBitmap = SIZEL{w, h};
        std::copy(rows.begin(), rows.end(), gb->aj);
        return gb;
    }

    // The reader's lines since the last call, with the whole characters and font headers the
    // reader kept among them (its lines show only the first bytes of data).
    std::vector<std::string> lines() {
        bytes();
        static int serial = 0;
        const std::string dir = std::string(std::getenv("M714E_HOST_ROOT")) + "/fonts" + std::to_string(++serial);
        const std::string stream = dir + ".xl";
        m714e::test::put(stream, std::string(all.begin(), all.end()));
        std::filesystem::create_directories(dir);
        const std::string cmd = "/usr/bin/python3 " M714E_RENDER_TEST_DIR
                                "/pclxl_decode.py --in page --fonts '" + dir + "' '" + stream + "' >'" + dir +
                                ".txt' 2>'" + dir + ".err'";
        EXPECT_EQ(m714e::test::shell(cmd), 0) << m714e::test::slurp(dir + ".err");
        std::vector<std::string> fresh;
        std::istringstream text(m714e::test::slurp(dir + ".txt"));
        size_t at = 0;
        for (std::string line; std::getline(text, line); ++at)
            if (at >= seen) fresh.push_back(line);
        seen = at;
        chars.clear();
        header.clear();
        pieces.clear();
        for (const std::string& l : fresh) {
            if (l.rfind("ReadChar ", 0) == 0) chars.push_back(Char{unsigned(std::stoul(l.substr(l.find("uint16:") + 7))), ""});
            if (l.rfind("ReadFontHeader ", 0) == 0) pieces.push_back(std::stoul(l.substr(l.find("uint16:") + 7)));
        }
        size_t n = 0;
        for (int i = 1;; ++i) {
            const auto data = readFile(dir + "/char-" + std::to_string(i) + ".bin");
            if (data.empty()) break;
            if (++n > charsSeen) chars.at(n - charsSeen - 1).data = lowerHex(data);
        }
        charsSeen = n;
        n = 0;
        for (int i = 1;; ++i) {
            const auto data = readFile(dir + "/header-" + std::to_string(i) + ".bin");
            if (data.empty()) break;
            if (++n > headersSeen) header = data;  // the last new one
        }
        headersSeen = n;
        return fresh;
    }
    static std::vector<std::string> opNames(const std::vector<std::string>& ls) {
        std::vector<std::string> out;
        for (const auto& l : ls) out.push_back(l.substr(0, l.find(' ')));
        return out;
    }
    // The glyph index inside TrueType character data.
    static unsigned glyphIndexOf(const std::string& data) {
        const auto b = fromHex(data);
        const size_t at = b[1] == 0 ? 4 : b[1] == 1 ? 8 : 10;
        return unsigned(b[at] << 8 | b[at + 1]);
    }
    const DownloadFontEntry* entry(const char* name) const {
        for (auto* e = static_cast<const DownloadFontEntry*>(pdev.fontListHead); e; e = e->next)
            if (std::string(e->name) == name) return e;
        return nullptr;
    }
    void discard() {
        take();
        all.clear();
        seen = 0;
        charsSeen = headersSeen = 0;
    }

    engtest::EngineObjects eng;
    std::vector<std::vector<BYTE>> files;
    std::vector<std::vector<BYTE>> bitmapsHeld;
    std::vector<Char> chars;
    std::vector<BYTE> header;
    std::vector<size_t> pieces;
    size_t charsSeen = 0, headersSeen = 0;
};

// --- the TrueType header ---

TEST_F(Downloads, TheHeaderIsAnSfntThatFontToolsLoads) {
    TtfFile t = parse("outline.ttf", u"Dl Outline");
    std::vector<WORD> codes{5, 3};
    ASSERT_EQ(outlines("Dl Outline:OL", t, codes), 0);
    const auto ls = lines();
    ASSERT_GE(ls.size(), 3u);
    EXPECT_EQ(ls[0], "BeginFontHeader FontName=ubyte_array:\"Dl Outline:OL\" FontFormat=ubyte:0");
    EXPECT_EQ(ls[2], "EndFontHeader");
    EXPECT_EQ(checkHeader(header, fixturePath("outline.ttf")),
              (std::vector<std::string>{
                  "header format 0 orientation 0 symbolset 590 technology 1 variety 0 characters 1024",
                  "directory version 00010000 tables 8 searchRange 128 entrySelector 3 rangeShift 0",
                  "tables cvt,fpgm,gdir,head,hhea,hmtx,maxp,prep",
                  "fonttools loads it: glyphs 1200",
              }));
}

// The listed tables by the device and the face, each header checked by fontTools.
TEST_F(Downloads, TheListedTablesFollowTheDeviceAndTheFace) {
    struct Case {
        std::string file;
        const char16_t* faceName;
        bool withMetrics;
        std::string directory, tables;
    } cases[] = {
        {fixturePath("outline.ttf"), u"@Dl Outline", false, "tables 10 searchRange 128 entrySelector 3 rangeShift 32",
         "cvt,fpgm,gdir,head,hhea,hmtx,maxp,prep,vhea,vmtx"},
        {fixturePath("outline.ttf"), u"Dl Outline", true, "tables 6 searchRange 64 entrySelector 2 rangeShift 32",
         "cvt,fpgm,gdir,head,maxp,prep"},
        {fixturePath("pair.ttc"), u"Dl Second", false, "tables 8 searchRange 128 entrySelector 3 rangeShift 0",
         "cvt,fpgm,gdir,head,hhea,hmtx,maxp,prep"},
        {M714E_FONT_DIR "/DejaVuSans.ttf", u"DejaVu Sans", false,
         "tables 8 searchRange 128 entrySelector 3 rangeShift 0", "cvt,fpgm,gdir,head,hhea,hmtx,maxp,prep"},
        {M714E_FONT_DIR "/DejaVuSans.ttf", u"@DejaVu Sans", true, "tables 6 searchRange 64 entrySelector 2 rangeShift 32",
         "cvt,fpgm,gdir,head,maxp,prep"},
    };
    for (const Case& c : cases) {
        TtfFile t = parse(c.file, c.faceName);
        DWORD size = 0;
        BYTE* made = TrueTypeFont_MakeHeader(&t, 77, c.withMetrics, &size);
        ASSERT_NE(made, nullptr);
        std::vector<BYTE> h(made, made + size);
        GlobalFree(made);
        // The second font of the collection is the one fontTools reads as font 1.
        const auto got = checkHeader(h, c.file, c.file.find(".ttc") == std::string::npos ? 0 : 1);
        ASSERT_EQ(got.size(), 4u) << c.file << "\n" << ::testing::PrintToString(got);
        EXPECT_EQ(got[0], "header format 0 orientation 0 symbolset 590 technology 1 variety 0 characters 77");
        EXPECT_EQ(got[1], "directory version 00010000 " + c.directory) << c.file;
        EXPECT_EQ(got[2], "tables " + c.tables) << c.file;
    }
}

TEST_F(Downloads, ALargeHeaderGoesInPiecesThatJoinUp) {
    TtfFile t = parse("big.ttf", u"Dl Big");
    std::vector<WORD> codes{1};
    ASSERT_EQ(outlines("Dl Big:OL", t, codes), 0);
    lines();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], 65535u);
    EXPECT_EQ(checkHeader(header, fixturePath("big.ttf")).back(), "fonttools loads it: glyphs 40");
}

// --- TrueType glyphs ---

TEST_F(Downloads, GlyphsTakeCodesInTheOrderOfFirstUse) {
    TtfFile t = parse("outline.ttf", u"Dl Outline");
    std::vector<WORD> codes{5, 3, 5, 4, 3};
    ASSERT_EQ(outlines("Dl Outline:OL", t, codes), 0);
    EXPECT_EQ(codes, (std::vector<WORD>{0, 1, 0, 2, 1}));
    EXPECT_EQ(opNames(lines()), (std::vector<std::string>{"BeginFontHeader", "ReadFontHeader", "EndFontHeader",
                                                          "BeginChar", "ReadChar", "ReadChar", "ReadChar", "EndChar"}));
    ASSERT_EQ(chars.size(), 3u);
    const int glyphs[] = {5, 3, 4};
    for (size_t i = 0; i < 3; ++i) {
        const std::string outline = manifestOutline(glyphs[i]);
        EXPECT_EQ(chars[i].code, i);
        // class 0: format 1, class 0, the size after the first two bytes, the index, the outline
        EXPECT_EQ(chars[i].data, "0100" + hex16(unsigned(4 + outline.size() / 2)) + hex16(unsigned(glyphs[i])) + outline);
    }
    // A second run of the same font sends only what is new, without a header.
    std::vector<WORD> more{3, 1};
    ASSERT_EQ(outlines("Dl Outline:OL", t, more), 0);
    EXPECT_EQ(more, (std::vector<WORD>{1, 3}));
    EXPECT_EQ(opNames(lines()), (std::vector<std::string>{"BeginChar", "ReadChar", "EndChar"}));
    // A run of glyphs all known writes nothing.
    std::vector<WORD> known{1, 5};
    ASSERT_EQ(outlines("Dl Outline:OL", t, known), 0);
    EXPECT_EQ(known, (std::vector<WORD>{3, 0}));
    EXPECT_TRUE(lines().empty());
}

TEST_F(Downloads, CompositeComponentsGoWithTheComponentCode) {
    TtfFile t = parse("outline.ttf", u"Dl Outline");
    // 1191 nests 1190 (of glyphs 1 and 2) and glyph 3; glyph 1 follows on its own
    std::vector<WORD> codes{1191, 1};
    ASSERT_EQ(outlines("Dl Outline:OL", t, codes), 0);
    EXPECT_EQ(codes, (std::vector<WORD>{0, 1}));
    lines();
    std::vector<std::pair<unsigned, unsigned>> sent;
    for (const Char& c : chars) sent.emplace_back(c.code, glyphIndexOf(c.data));
    EXPECT_EQ(sent, (std::vector<std::pair<unsigned, unsigned>>{
                        {0, 1191}, {0xFFFF, 1190}, {0xFFFF, 1}, {0xFFFF, 2}, {0xFFFF, 3}, {1, 1}}));
    EXPECT_EQ(chars[1].data.substr(12), manifestOutline(1190));
}

// Devices that take glyphs with their metrics: class 1, or class 2 with vertical metrics; a
// glyph beyond the long metrics takes the last advance and its own bearing (values from
// fontTools' reading of the font).
TEST_F(Downloads, GlyphMetricsClassesCarryTheFontsMetrics) {
    struct Case {
        const char16_t* faceName;
        WORD glyph;
        bool withMetrics;
        std::string head;
    } cases[] = {
        {u"Dl Outline", 2, false, "0100"},
        {u"Dl Outline", 2, true, "0101" + std::string("000c") + "01f6"},           // lsb 12, advance 502
        {u"Dl Outline", 1150, true, "0101" + std::string("000a") + "0258"},        // lsb 10, advance 600 (the last)
        {u"@Dl Outline", 1150, true, "0102" + std::string("000a") + "0258" + "0082"},  // top bearing 130
    };
    for (const Case& c : cases) {
        TtfFile t = parse("outline.ttf", c.faceName);
        DWORD size = 0;
        BYTE* made = TrueTypeGlyph_MakeData(&t, c.glyph, c.withMetrics, &size);
        ASSERT_NE(made, nullptr);
        const std::string data = lowerHex(std::vector<BYTE>(made, made + size));
        GlobalFree(made);
        const std::string outline = manifestOutline(c.glyph);
        const std::string expected = c.head.substr(0, 4) + hex16(unsigned(size - 2)) + c.head.substr(4) +
                                     hex16(c.glyph) + outline;
        EXPECT_EQ(data, expected) << c.glyph;
        EXPECT_EQ(size - 2, (c.head.size() - 4) / 2 + 4 + outline.size() / 2);
    }
}

// Through the list, a device that takes glyph metrics gets the shorter table set and class 1.
TEST_F(Downloads, ADeviceThatTakesMetricsGetsThemWithTheGlyphs) {
    pdev.capabilities[0] = kCapGlyphMetrics;
    TtfFile t = parse("flat.ttf", u"Dl Flat");
    std::vector<WORD> codes{2};
    ASSERT_EQ(outlines("Dl Flat:OL", t, codes), 0);
    lines();
    EXPECT_EQ(checkHeader(header, fixturePath("flat.ttf"))[2], "tables cvt,fpgm,gdir,head,maxp,prep");
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].data.substr(0, 4), "0101");
    EXPECT_EQ(glyphIndexOf(chars[0].data), 2u);
}

// --- capacity ---

TEST_F(Downloads, ElevenHundredGlyphsTakeATableOfTheFontsSize) {
    TtfFile t = parse("outline.ttf", u"Dl Outline");
    std::vector<WORD> codes;
    for (WORD g = 1; g <= 1100; ++g) codes.push_back(g);
    ASSERT_EQ(outlines("Dl Outline:OL", t, codes), 0);
    for (WORD i = 0; i < 1100; ++i) ASSERT_EQ(codes[i], i);
    lines();
    EXPECT_EQ(lowerHex(std::vector<BYTE>(header.begin() + 6, header.begin() + 8)), hex16(1200));  // maxp's count
    const DownloadFontEntry* e = entry("Dl Outline:OL");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->separate);
    EXPECT_EQ(e->capacity, 1200);
    EXPECT_EQ(chars.size(), 1100u);
}

TEST_F(Downloads, AFontNearlyFullIsDownloadedAgainFromCodeZero) {
    struct Case {
        WORD first, second;
        bool again;
    } cases[] = {{1000, 30, true}, {990, 34, true}, {990, 33, false}, {1, 1022, false}, {1, 1023, true}};
    for (const Case& c : cases) {
        TtfFile t = parse("outline.ttf", u"Dl Outline");
        std::vector<WORD> run1, run2;
        for (WORD g = 1; g <= c.first; ++g) run1.push_back(g);
        for (WORD g = 0; g < c.second; ++g) run2.push_back(WORD(c.first + 1 + g));
        ASSERT_EQ(outlines("Dl Outline:OL", t, run1), 0);
        lines();
        ASSERT_EQ(outlines("Dl Outline:OL", t, run2), 0);
        const auto names = opNames(lines());
        ASSERT_FALSE(names.empty());
        const bool again = names[0] == "RemoveFont";
        EXPECT_EQ(again, c.again) << c.first << " + " << c.second;
        EXPECT_EQ(run2[0], again ? 0 : c.first) << c.first << " + " << c.second;
        if (again) {
            EXPECT_EQ(names[1], "BeginFontHeader");
            EXPECT_EQ(std::string(pdev.xlCache.text.fontName), "No Font");  // the next run sets its font again
        }
        EXPECT_EQ(pdev.fontListCount, 1);
        ASSERT_EQ(DownloadFontList_RemoveAll(&pdev), 0);
        lines();
        discard();  // read whole; the next case is read on its own
    }
}

// --- the page ---

TEST_F(Downloads, AFontIsDownloadedOnceAPageAndRemovedOldestFirst) {
    TtfFile a = parse("outline.ttf", u"Dl Outline");
    TtfFile b = parse("small.ttf", u"Dl Small");
    std::vector<WORD> r1{1, 2}, r2{3}, r3{4}, r4{2};
    ASSERT_EQ(outlines("Dl Outline:OL", a, r1), 0);
    ASSERT_EQ(outlines("Dl Small:OL", b, r2), 0);
    ASSERT_EQ(outlines("Dl Outline:OL", a, r3), 0);
    auto names = opNames(lines());
    EXPECT_EQ(std::count(names.begin(), names.end(), "BeginFontHeader"), 2);
    EXPECT_EQ(r3[0], 2);
    EXPECT_EQ(pdev.fontListCount, 2);
    // Most recently used first: the small font is the oldest.
    ASSERT_EQ(DownloadFontList_RemoveAll(&pdev), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"RemoveFont FontName=ubyte_array:\"Dl Small:OL\"",
                                                 "RemoveFont FontName=ubyte_array:\"Dl Outline:OL\""}));
    EXPECT_EQ(pdev.fontListCount, 0);
    EXPECT_EQ(std::string(pdev.xlCache.text.fontName), "No Font");
    // The next page downloads it again, its codes from 0.
    ASSERT_EQ(outlines("Dl Outline:OL", a, r4), 0);
    EXPECT_EQ(r4[0], 0);
    names = opNames(lines());
    EXPECT_EQ(names.front(), "BeginFontHeader");
}

TEST_F(Downloads, AResetForgetsTheListWithoutTouchingTheDevice) {
    TtfFile a = parse("small.ttf", u"Dl Small");
    std::vector<WORD> r{1};
    ASSERT_EQ(outlines("Dl Small:OL", a, r), 0);
    lines();
    // The list of a new job stream: the entries belong to a device that no longer holds them
    // (freed: the leak check of the sanitizer build watches).
    DownloadFontList_Reset(&pdev);
    EXPECT_EQ(pdev.fontListHead, nullptr);
    EXPECT_EQ(pdev.fontListCount, 0);
    EXPECT_TRUE(lines().empty());
    // The font is downloaded anew on the new stream.
    discard();
    std::vector<WORD> again{1};
    ASSERT_EQ(outlines("Dl Small:OL", a, again), 0);
    EXPECT_EQ(opNames(lines()).front(), "BeginFontHeader");
}

// --- bitmap fonts ---

TEST_F(Downloads, TheBitmapHeaderIsExact) {
    BYTE h[kBitmapFontHeaderSize];
    BitmapFont_MakeHeader(h, 1024, 600, 300);
    EXPECT_EQ(lowerHex(std::vector<BYTE>(h, h + sizeof h)), "00000135fe000400425200000004025801" "2cffff00000000");
    FONTOBJ* fo = eng.font(FO_TYPE_TRUETYPE, {}, XFORML{1, 0, 0, 1, 0, 0});
    std::vector<WORD> codes{7};
    ASSERT_EQ(bitmaps("Dl:42C80000:0000:3F800000:BM", fo, codes, {glyph(0, -1, 1, 1, {0x80})}), 0);
    const auto ls = lines();
    ASSERT_GE(ls.size(), 3u);
    EXPECT_EQ(ls[0], "BeginFontHeader FontName=ubyte_array:\"Dl:42C80000:0000:3F800000:BM\" FontFormat=ubyte:0");
    EXPECT_EQ(ls[1], "ReadFontHeader FontHeaderLength=uint16:24 data=24:00000135fe00040042520000000402580258ffff00000000");
}

TEST_F(Downloads, BitmapGlyphsCarryTheirOffsetsAndRows) {
    FONTOBJ* fo = eng.font(FO_TYPE_TRUETYPE, {}, XFORML{1, 0, 0, 1, 0, 0});
    std::vector<WORD> codes{40, 41, 40};
    // 10 x 3 with its origin 2 right and 8 up; and an empty glyph, sent as one blank pixel
    ASSERT_EQ(bitmaps("Bm", fo, codes,
                      {glyph(2, -8, 10, 3, {0xFF, 0xC0, 0x80, 0x40, 0x01, 0x00}), glyph(-1, 0, 0, 0, {})}),
              0);
    EXPECT_EQ(codes, (std::vector<WORD>{0, 1, 0}));
    lines();
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].data, "0000" "0002" "0008" "000a" "0003" "ffc080400100");
    EXPECT_EQ(chars[1].data, "0000" "ffff" "0000" "0001" "0001" "00");
}

TEST(BitmapBold, MarginsFollowTheSize) {
    struct Case {
        LONG s;
        BoldMargins m;
    } cases[] = {{0, {0, 0, 0, 0}},     {649, {0, 0, 0, 0}},    {650, {0, 1, 1, 0}},    {1200, {0, 1, 1, 0}},
                 {1499, {0, 1, 1, 0}},  {1500, {1, 1, 1, 1}},   {2099, {1, 1, 1, 1}},   {2100, {1, 2, 2, 1}},
                 {2500, {2, 2, 2, 2}},  {2899, {2, 2, 2, 2}},   {2900, {2, 3, 3, 2}},   {3499, {2, 3, 3, 2}},
                 {3500, {3, 3, 3, 3}},  {4100, {3, 4, 4, 3}}};
    for (const Case& c : cases) {
        const BoldMargins m = BitmapBold_Margins(c.s);
        EXPECT_EQ((std::vector<LONG>{m.left, m.top, m.right, m.bottom}),
                  (std::vector<LONG>{c.m.left, c.m.top, c.m.right, c.m.bottom}))
            << c.s;
    }
    EXPECT_EQ(BitmapBold_Size(100, 600), 1200);  // 12 points at 600 dots per inch
    EXPECT_EQ(BitmapBold_Size(100, 0), 10000);   // taken as 72 dots per inch
}

// 12 points at 600 dpi: one column more at the right and one row more at the top; the glyph's
// pixels are ORed at its place and one right, one up, and one right and up.
TEST(BitmapBold, TwelvePointsGrowOneColumnRightAndOneRowTop) {
    struct Case {
        LONG w, h;
        std::vector<BYTE> rows;
        std::string expected;
    } cases[] = {
        // a dot in the middle of 3 x 3
        {3, 3, {0x00, 0x40, 0x00}, "0000" "0001" "0006" "0004" "0004" "00606000"},
        // a bar one pixel wide; 8 wide makes the row a byte longer
        {1, 3, {0x80, 0x80, 0x80}, "0000" "0001" "0006" "0002" "0004" "c0c0c0c0"},
        {8, 1, {0x81}, "0000" "0001" "0006" "0009" "0002" "c180c180"},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> held(offsetof(GLYPHBITS, aj) + c.rows.size() + 4, 0);
        auto* gb = reinterpret_cast<GLYPHBITS*>(held.data());
        gb->ptlOrigin = POINTL{1, -5};
        gb->sizlBitmap = SIZEL{c.w, c.h};
        std::copy(c.rows.begin(), c.rows.end(), gb->aj);
        DWORD size = 0;
        BYTE* data = BitmapGlyph_MakeData(gb, BitmapBold_Margins(BitmapBold_Size(100, 600)), &size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(lowerHex(std::vector<BYTE>(data, data + size)), c.expected) << c.w << "x" << c.h;
        GlobalFree(data);
    }
}

// Through the list: the engine of this platform emboldens simulated-bold glyphs itself (the
// environment flag), so the driver sends them as they come; without the flag it grows them.
TEST_F(Downloads, SimulatedBoldGlyphsFollowTheEnvironmentFlag) {
    FONTOBJ* fo = eng.font(FO_TYPE_TRUETYPE | FO_SIM_BOLD, {}, XFORML{1, 0, 0, 1, 0, 0});
    std::vector<WORD> codes{9};
    ASSERT_EQ(bitmaps("Bold:BM:B", fo, codes, {glyph(1, -5, 3, 3, {0x00, 0x40, 0x00})}), 0);
    lines();
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].data, Env_GetCachedFlag() ? "0000" "0001" "0005" "0003" "0003" "004000"
                                                 : "0000" "0001" "0006" "0004" "0004" "00606000");
}

// A separate bitmap table holds the glyphs of its first run; a run that might overrun it
// downloads the font again.
TEST_F(Downloads, ABitmapFontsSeparateTableIsNeverOverrun) {
    struct Case {
        WORD firstRun, firstDistinct, secondRun;
        bool again;
    } cases[] = {{1100, 1100, 5, true}, {1100, 600, 400, false}, {1100, 600, 501, true}};
    FONTOBJ* fo = eng.font(FO_TYPE_TRUETYPE, {}, XFORML{1, 0, 0, 1, 0, 0});
    GLYPHBITS* dot = glyph(0, -1, 1, 1, {0x80});
    for (const Case& c : cases) {
        std::vector<WORD> run1, run2;
        for (WORD i = 0; i < c.firstRun; ++i) run1.push_back(WORD(1 + i % c.firstDistinct));
        for (WORD i = 0; i < c.secondRun; ++i) run2.push_back(WORD(5000 + i));
        ASSERT_EQ(bitmaps("Sep:BM", fo, run1, {dot}), 0);
        lines();
        EXPECT_EQ(lowerHex(std::vector<BYTE>(header.begin() + 6, header.begin() + 8)), hex16(c.firstRun));
        ASSERT_EQ(bitmaps("Sep:BM", fo, run2, {dot}), 0);
        const auto names = opNames(lines());
        EXPECT_EQ(names.front() == "RemoveFont", c.again) << c.firstDistinct << " + " << c.secondRun;
        EXPECT_EQ(run2.front(), c.again ? 0 : c.firstDistinct);
        EXPECT_EQ(run2.back(), c.again ? c.secondRun - 1 : c.firstDistinct + c.secondRun - 1);
        ASSERT_EQ(DownloadFontList_RemoveAll(&pdev), 0);
        lines();
        discard();  // read whole; the next case is read on its own
    }
}

// --- failures ---

TEST_F(Downloads, ABegunCharacterIsEndedWhenAGlyphFails) {
    // The second glyph has no bits and the font object none to give.
    FONTOBJ* fo = eng.font(FO_TYPE_TRUETYPE, {}, XFORML{1, 0, 0, 1, 0, 0});
    GLYPHBITS* dot = glyph(0, -1, 1, 1, {0x80});
    TextRun run = named("Fail:BM", kTextModeBitmap);
    std::vector<WORD> codes{1, 2, 3};
    GLYPHDEF defs[3] = {{}, {}, {}};
    defs[0].pgb = dot, defs[2].pgb = dot;
    GLYPHPOS positions[3] = {{1, &defs[0], {0, 0}}, {2, &defs[1], {0, 0}}, {3, &defs[2], {0, 0}}};
    ASSERT_EQ(DownloadFont_Ensure(&pdev, fo, nullptr, 3, kTextModeBitmap, &run, nullptr), 0);
    EXPECT_EQ(DownloadFont_SendGlyphs(&pdev, fo, nullptr, 3, positions, kTextModeBitmap, &run, nullptr, codes.data()), -1);
    EXPECT_EQ(opNames(lines()), (std::vector<std::string>{"BeginFontHeader", "ReadFontHeader", "EndFontHeader",
                                                          "BeginChar", "ReadChar", "EndChar"}));
    // The glyph that did not reach the device took no code.
    defs[1].pgb = dot;
    codes = {2, 1};
    ASSERT_EQ(DownloadFont_SendGlyphs(&pdev, fo, nullptr, 2, positions + 1, kTextModeBitmap, &run, nullptr, codes.data()), 0);
    EXPECT_EQ(codes, (std::vector<WORD>{1, 0}));
    EXPECT_EQ(opNames(lines()), (std::vector<std::string>{"BeginChar", "ReadChar", "EndChar"}));

    // An outline glyph beyond the font.
    TtfFile t = parse("small.ttf", u"Dl Small");
    std::vector<WORD> glyphs{3, 4000};
    EXPECT_EQ(outlines("Dl Small:OL", t, glyphs), -1);
    EXPECT_EQ(opNames(lines()), (std::vector<std::string>{"BeginFontHeader", "ReadFontHeader", "EndFontHeader",
                                                          "BeginChar", "ReadChar", "EndChar"}));
}

TEST_F(Downloads, ABegunHeaderIsEndedWhenItsDataFails) {
    TtfFile t = parse("big.ttf", u"Dl Big");
    ASSERT_EQ(SpoolWriter_Flush(pdev.spoolWriter), 0);
    sink.failCall = int(sink.calls.size()) + 3;  // inside the first piece's data
    TextRun run = named("Big:OL", kTextModeOutline);
    EXPECT_EQ(DownloadFont_Ensure(&pdev, nullptr, nullptr, 1, kTextModeOutline, &run, &t), -1);
    const auto bytes = take();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), kOpEndFontHeader);
    discard();
    // The font stays listed, to be removed at the page's end.
    EXPECT_NE(entry("Big:OL"), nullptr);
    ASSERT_EQ(DownloadFontList_RemoveAll(&pdev), 0);
    discard();
}

TEST_F(Downloads, RemoveAllStopsAtAFailedRemoveFont) {
    TtfFile a = parse("small.ttf", u"Dl Small");
    std::vector<WORD> r1{1}, r2{2};
    ASSERT_EQ(outlines("One:OL", a, r1), 0);
    ASSERT_EQ(outlines("Two:OL", a, r2), 0);
    lines();
    // The buffer so full that the first RemoveFont overflows it and that flush fails.
    const std::vector<BYTE> filler(kSpoolBufferSize - 3, 0);
    ASSERT_GE(SpoolWriter_Write(pdev.spoolWriter, DWORD(filler.size()), filler.data()), 0);
    sink.failCall = int(sink.calls.size());
    EXPECT_EQ(DownloadFontList_RemoveAll(&pdev), -1);
    EXPECT_EQ(pdev.fontListCount, 2);
    EXPECT_NE(entry("One:OL"), nullptr);
    discard();
    ASSERT_EQ(DownloadFontList_RemoveAll(&pdev), 0);
    EXPECT_EQ(pdev.fontListCount, 0);
    discard();
}

// Calls the list cannot serve fail without writing anything.
TEST_F(Downloads, CallsItCannotServeFailAndWriteNothing) {
    TtfFile t = parse("small.ttf", u"Dl Small");
    TextRun device = named("Device", kTextModeDevice), outline = named("Small:OL", kTextModeOutline);
    WORD codes[2] = {1, 2};
    EXPECT_EQ(DownloadFont_Ensure(&pdev, nullptr, nullptr, 2, kTextModeDevice, &device, nullptr), -1);
    EXPECT_EQ(DownloadFont_Ensure(&pdev, nullptr, nullptr, 2, kTextModeOutline, &outline, nullptr), -1);
    EXPECT_EQ(DownloadFont_Ensure(nullptr, nullptr, nullptr, 2, kTextModeOutline, &outline, &t), -1);
    // glyphs of a font that was never ensured
    EXPECT_EQ(DownloadFont_SendGlyphs(&pdev, nullptr, nullptr, 2, nullptr, kTextModeOutline, &outline, &t, codes), -1);
    // bitmaps without their positions
    TextRun bitmap = named("Bm", kTextModeBitmap);
    FONTOBJ* fo = eng.font(FO_TYPE_TRUETYPE, {}, XFORML{1, 0, 0, 1, 0, 0});
    EXPECT_EQ(DownloadFont_SendGlyphs(&pdev, fo, nullptr, 2, nullptr, kTextModeBitmap, &bitmap, nullptr, codes), -1);
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(DownloadFont_AssignCode(nullptr, 1, codes), -1);
    EXPECT_EQ(DownloadFontList_RemoveAll(nullptr), -1);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(pdev.fontListCount, 0);
}

// DejaVu Sans, composites and all, through the strict reader and fontTools.
TEST_F(Downloads, DejaVuSansGoesAsOutlines) {
    const std::string path = M714E_FONT_DIR "/DejaVuSans.ttf";
    TtfFile t = parse(path, u"DejaVu Sans");
    std::vector<WORD> codes;
    WORD composite = 0;
    for (WORD g = 1; g < t.glyphCount && codes.size() < 300; g = WORD(g + 7)) {
        codes.push_back(g);
        const BYTE* outline = nullptr;
        DWORD length = 0, count = 0;
        WORD parts[kTtfMaxComponents];
        ASSERT_EQ(Ttf_GlyphOutline(&t, g, &outline, &length), 0);
        ASSERT_EQ(Ttf_Components(outline, length, parts, kTtfMaxComponents, &count), 0);
        if (count && !composite) composite = g;
    }
    ASSERT_NE(composite, 0);
    ASSERT_EQ(outlines("DejaVu Sans:OL", t, codes), 0);
    lines();
    EXPECT_EQ(checkHeader(header, path).back(), "fonttools loads it: glyphs " + std::to_string(t.glyphCount));
    EXPECT_GT(chars.size(), codes.size());  // the components came along
}

// The fuzz target's seeds that the tree makes (every fontTools fixture) and its kept crashers,
// through the target's own body.
TEST(DownloadFuzz, FixturesAndKeptCrashersRunClean) {
    int inputs = 0;
    for (const char* dir : {M714E_DL_FONTS, M714E_DL_CRASHERS})
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const auto name = e.path().filename().string();
            if (name == "manifest.txt" || name == ".keep") continue;
            const auto bytes = readFile(e.path().string());
            fuzzdownload::run(bytes.data(), bytes.size());
            ++inputs;
        }
    EXPECT_GE(inputs, 15);
}

}  // namespace
