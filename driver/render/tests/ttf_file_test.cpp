// The TrueType reader of the font downloads, over fonts that fontTools made (and read: the
// manifest holds what fontTools finds in them), DejaVu, and files that lie.
#include "ttf_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drvpdev.h"
#include "eng_testing.h"
#include "ttf_vertical.h"

namespace {

std::vector<BYTE> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::vector<BYTE> fixture(const std::string& name) { return readFile(std::string(M714E_DL_FONTS "/") + name); }

std::vector<std::string> manifest(const std::string& prefix) {
    std::ifstream in(M714E_DL_FONTS "/manifest.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// "a:b,c:d" as pairs.
std::vector<std::pair<WORD, WORD>> pairs(const std::string& text) {
    std::vector<std::pair<WORD, WORD>> out;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const auto colon = item.find(':');
        out.emplace_back(WORD(std::stoi(item.substr(0, colon))), WORD(std::stoi(item.substr(colon + 1))));
    }
    return out;
}

std::string hexOf(const BYTE* p, DWORD n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (DWORD i = 0; i < n; ++i) out += digits[p[i] >> 4], out += digits[p[i] & 15];
    return n ? out : "-";
}

void put16(std::vector<BYTE>& f, size_t at, WORD v) { f[at] = BYTE(v >> 8), f[at + 1] = BYTE(v); }
void put32(std::vector<BYTE>& f, size_t at, DWORD v) { put16(f, at, WORD(v >> 16)), put16(f, at + 2, WORD(v)); }
DWORD get32(const std::vector<BYTE>& f, size_t at) {
    return DWORD(f[at]) << 24 | DWORD(f[at + 1]) << 16 | DWORD(f[at + 2]) << 8 | f[at + 3];
}
// The directory entry of a tag in a plain font file, or -1.
long entryOf(const std::vector<BYTE>& f, DWORD tag) {
    const DWORD n = DWORD(f[4]) << 8 | f[5];
    for (DWORD i = 0; i < n; ++i)
        if (get32(f, 12 + i * 16) == tag) return long(12 + i * 16);
    return -1;
}

const WCHAR* face(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

TEST(TtfFile, ReadsTheCountsFontToolsReads) {
    const auto file = fixture("outline.ttf");
    TtfFile t{};
    ASSERT_EQ(Ttf_ParseData(file.data(), DWORD(file.size()), face(u"Dl Outline"), &t), 0);
    TtfFile v{};
    ASSERT_EQ(Ttf_ParseData(file.data(), DWORD(file.size()), face(u"@Dl Outline"), &v), 0);
    EXPECT_EQ(manifest("outline glyphs").at(0), "outline glyphs " + std::to_string(t.glyphCount) + " hmetrics " +
                                                    std::to_string(t.hMetricCount) + " vmetrics " +
                                                    std::to_string(v.vMetricCount));
    EXPECT_EQ(t.fileTag, 0x00010000u);
    EXPECT_EQ(t.sfntVersion, 0x00010000u);
    EXPECT_EQ(t.hasVerticalMetrics, 0);  // a horizontal face reads no vertical header
    EXPECT_EQ(t.vMetricCount, 0);
    // Only the tables a download reads are listed, each once, and the list ends.
    DWORD n = 0;
    while (n < kTtfTableSlots && t.tables[n].tag != kTtfTagEnd) ++n;
    ASSERT_LT(n, kTtfTableSlots);
    const BYTE* data = nullptr;
    DWORD length = 0;
    for (DWORD tag : {Ttf_Tag('g', 'l', 'y', 'f'), Ttf_Tag('l', 'o', 'c', 'a'), Ttf_Tag('c', 'v', 't', ' '),
                      Ttf_Tag('p', 'o', 's', 't'), Ttf_Tag('O', 'S', '/', '2')})
        EXPECT_TRUE(Ttf_Table(&t, tag, &data, &length)) << std::hex << tag;
    EXPECT_FALSE(Ttf_Table(&t, Ttf_Tag('G', 'S', 'U', 'B'), &data, &length));
    EXPECT_EQ(v.hasVerticalMetrics, 1);
}

// Outlines, metrics and components of single glyphs, each as fontTools reads them.
TEST(TtfFile, GlyphsAndMetricsAreWhatFontToolsReads) {
    const auto file = fixture("outline.ttf");
    TtfFile t{};
    ASSERT_EQ(Ttf_ParseData(file.data(), DWORD(file.size()), face(u"@Dl Outline"), &t), 0);
    const auto lines = manifest("outline glyph ");
    ASSERT_GE(lines.size(), 9u);
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string w[13];
        for (auto& s : w) in >> s;
        const WORD glyph = WORD(std::stoi(w[2]));
        const BYTE* outline = nullptr;
        DWORD length = 0;
        ASSERT_EQ(Ttf_GlyphOutline(&t, glyph, &outline, &length), 0) << line;
        EXPECT_EQ(hexOf(outline, length), w[12]) << line;
        WORD advance = 0, vAdvance = 0;
        SHORT lsb = 0, tsb = 0;
        ASSERT_EQ(Ttf_HMetric(&t, glyph, &advance, &lsb), 0);
        ASSERT_EQ(Ttf_VMetric(&t, glyph, &vAdvance, &tsb), 0);
        EXPECT_EQ(advance, std::stoi(w[4])) << line;  // beyond the long metrics: the last advance
        EXPECT_EQ(lsb, std::stoi(w[6])) << line;
        EXPECT_EQ(tsb, std::stoi(w[8])) << line;
        WORD parts[kTtfMaxComponents];
        DWORD count = 0;
        ASSERT_EQ(Ttf_Components(outline, length, parts, kTtfMaxComponents, &count), 0);
        std::string names;
        for (DWORD i = 0; i < count; ++i) names += (i ? "," : "") + std::to_string(parts[i]);
        EXPECT_EQ(names.empty() ? "-" : names, w[10]) << line;
    }
    const BYTE* outline = nullptr;
    DWORD length = 0;
    EXPECT_EQ(Ttf_GlyphOutline(&t, t.glyphCount, &outline, &length), -1);  // beyond the font
}

// A face inside a collection is found by its full name; a vertical face by the name after '@'.
TEST(TtfFile, ACollectionGivesTheFontItsFaceNames) {
    const auto file = fixture("pair.ttc");
    struct Case {
        const char16_t* name;
        int rc;
        WORD glyphs;
    } cases[] = {{u"Dl Second", 0, 300}, {u"@Dl Second", 0, 300}, {u"Dl First", 0, 1200}, {u"Dl Third", -1, 0},
                 {u"Dl Secon", -1, 0}};
    for (const Case& c : cases) {
        TtfFile t{};
        EXPECT_EQ(Ttf_ParseData(file.data(), DWORD(file.size()), face(c.name), &t), c.rc);
        if (c.rc) continue;
        EXPECT_EQ(t.fileTag, kTtfTagCollection);
        EXPECT_EQ(t.sfntVersion, 0x00010000u);  // the chosen font's, not the collection's tag
        EXPECT_EQ(t.glyphCount, c.glyphs);
    }
}

// Files that lie about their glyphs are refused whole: their runs then go as bitmaps.
TEST(TtfFile, FilesThatLieAreRefused) {
    const char* names[] = {"bad_self.ttf", "bad_mutual.ttf", "bad_outside.ttf", "bad_deep.ttf", "bad_wide.ttf",
                           "bad_loca.ttf"};
    for (const char* name : names) {
        const auto file = fixture(name);
        ASSERT_FALSE(file.empty()) << name;
        TtfFile t{};
        EXPECT_EQ(Ttf_ParseData(file.data(), DWORD(file.size()), face(u"Dl Outline"), &t), -1) << name;
    }
}

// Directory entries and required tables, changed in place in a good file.
TEST(TtfFile, TheDirectoryMustLieInsideTheFile) {
    const auto good = fixture("small.ttf");
    struct Case {
        const char* what;
        DWORD tag;
        int field;  // 8 offset, 12 length, 0 the tag itself
        DWORD value;
        int rc;
    } cases[] = {
        {"glyf past the end", Ttf_Tag('g', 'l', 'y', 'f'), 12, 0x7FFFFFF0, -1},
        {"loca starting past the end", Ttf_Tag('l', 'o', 'c', 'a'), 8, 0xFFFFFFF0, -1},
        {"offset and length wrapping", Ttf_Tag('c', 'v', 't', ' '), 12, 0xFFFFFFFF, -1},
        {"no maxp", Ttf_Tag('m', 'a', 'x', 'p'), 0, Ttf_Tag('x', 'x', 'x', 'x'), -1},
        {"no hhea", Ttf_Tag('h', 'h', 'e', 'a'), 0, Ttf_Tag('x', 'x', 'x', 'x'), -1},
        {"no head", Ttf_Tag('h', 'e', 'a', 'd'), 0, Ttf_Tag('x', 'x', 'x', 'x'), -1},
        {"an unused table outside", Ttf_Tag('p', 'o', 's', 't'), 0, Ttf_Tag('z', 'z', 'z', 'z'), 0},
        {"hmtx too short for the glyphs", Ttf_Tag('h', 'm', 't', 'x'), 12, 8, -1},
    };
    for (const Case& c : cases) {
        auto f = good;
        const long e = entryOf(f, c.tag);
        ASSERT_GE(e, 0) << c.what;
        put32(f, size_t(e + c.field), c.value);
        if (c.field == 0) {  // and the renamed table's place made to lie too
            put32(f, size_t(e + 8), 0xFFFFFF00);
        }
        TtfFile t{};
        EXPECT_EQ(Ttf_ParseData(f.data(), DWORD(f.size()), face(u"Dl Small"), &t), c.rc) << c.what;
    }
    // A table count that runs the directory past the file.
    auto f = good;
    put16(f, 4, 0xFFFF);
    TtfFile t{};
    EXPECT_EQ(Ttf_ParseData(f.data(), DWORD(f.size()), face(u"Dl Small"), &t), -1);
}

// Every cut of a file is refused or read, never read past its end (ASan watches the copies).
TEST(TtfFile, EveryTruncationIsSafe) {
    for (const char* name : {"small.ttf", "pair.ttc"}) {
        const auto file = fixture(name);
        for (size_t n = 0; n < file.size(); n += (n < 600 ? 1 : 97)) {
            std::vector<BYTE> cut(file.begin(), file.begin() + long(n));
            TtfFile t{};
            const int rc = Ttf_ParseData(cut.data(), DWORD(cut.size()), face(u"Dl Second"), &t);
            if (rc == 0) {
                WORD g[3] = {1, 2, 3};
                EXPECT_EQ(Ttf_SubstituteVertical(nullptr, &t, 3, g), 0);
            }
        }
    }
}

TEST(TtfFile, DejaVuFontsAreRead) {
    struct Case {
        const char* file;
        const char16_t* faceName;
    } cases[] = {{"DejaVuSans.ttf", u"DejaVu Sans"}, {"DejaVuSans-Bold.ttf", u"DejaVu Sans Bold"},
                 {"DejaVuSansMono.ttf", u"DejaVu Sans Mono"}, {"DejaVuSerif.ttf", u"@DejaVu Serif"}};
    for (const Case& c : cases) {
        const auto file = readFile(std::string(M714E_FONT_DIR "/") + c.file);
        if (file.empty()) continue;  // not every machine has every face
        TtfFile t{};
        ASSERT_EQ(Ttf_ParseData(file.data(), DWORD(file.size()), face(c.faceName), &t), 0) << c.file;
        EXPECT_GT(t.glyphCount, 1000) << c.file;
    }
}

// The engine's file of a font object, and none for a font that is not TrueType.
TEST(TtfFile, TheEngineHandsOutTheFile) {
    engtest::EngineObjects eng;
    const auto file = fixture("small.ttf");
    DrvPdev pdev{};
    TtfFile t{};
    EXPECT_EQ(Ttf_ParseFile(&pdev, eng.fontWithFile(FO_TYPE_TRUETYPE, file), face(u"Dl Small"), &t), 0);
    EXPECT_EQ(t.glyphCount, 40);
    EXPECT_EQ(Ttf_ParseFile(&pdev, eng.fontWithFile(FO_TYPE_DEVICE, file), face(u"Dl Small"), &t), -1);
    EXPECT_EQ(Ttf_ParseFile(&pdev, nullptr, face(u"Dl Small"), &t), -1);
}

// A run reads its font's file through the memo of the file read last: the same font object
// and face give the same answer, another face of a collection its own font.
TEST(TtfFile, TheFileReadLastIsKeptPerFontAndFace) {
    engtest::EngineObjects eng;
    DrvPdev pdev{};
    FONTOBJ* pair = eng.fontWithFile(FO_TYPE_TRUETYPE, fixture("pair.ttc"));
    pair->iTTUniq = 41;
    const struct {
        const char16_t* name;
        int rc;
        WORD glyphs;
    } cases[] = {{u"Dl Second", 0, 300}, {u"Dl Second", 0, 300}, {u"Dl First", 0, 1200}, {u"Dl Third", -1, 0},
                 {u"Dl Third", -1, 0},   {u"@Dl Second", 0, 300}};
    for (const auto& c : cases) {
        TtfFile t{};
        EXPECT_EQ(Ttf_ParseFile(&pdev, pair, face(c.name), &t), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(t.glyphCount, c.glyphs);
        }
    }
    FONTOBJ* small = eng.fontWithFile(FO_TYPE_TRUETYPE, fixture("small.ttf"));
    small->iTTUniq = 42;
    TtfFile t{};
    EXPECT_EQ(Ttf_ParseFile(&pdev, small, face(u"Dl Second"), &t), 0);
    EXPECT_EQ(t.glyphCount, 40);
}

// A font the application makes anew is of the file already read: the engine's id of the file
// (iTTUniq) and its size find it in the memo whatever view of it the engine hands out, and the
// file is not read again (a copy of it that says it has a glyph fewer is taken as read); the
// memo keeps several files, so fonts taken in turn are read once each.
TEST(TtfFile, AFileIsReadOnceWhateverFontAndViewOfItTheEngineGives) {
    engtest::EngineObjects eng;
    DrvPdev pdev{};
    const auto small = fixture("small.ttf");
    FONTOBJ* first = eng.fontWithFile(FO_TYPE_TRUETYPE, small);
    first->iTTUniq = 7;
    TtfFile t{};
    ASSERT_EQ(Ttf_ParseFile(&pdev, first, face(u"Dl Small"), &t), 0);
    ASSERT_EQ(t.glyphCount, 40);
    DWORD maxp = 0;
    for (const TtfTableEntry& e : t.tables)
        if (e.tag == 0x6D617870) maxp = e.offset;  // "maxp": the glyph count at 4, big-endian
    ASSERT_GT(maxp, 0u);
    auto fewer = small;
    fewer[maxp + 5] = 39;
    FONTOBJ* again = eng.fontWithFile(FO_TYPE_TRUETYPE, fewer);
    again->iTTUniq = 7;
    // Another file between the two.
    FONTOBJ* pair = eng.fontWithFile(FO_TYPE_TRUETYPE, fixture("pair.ttc"));
    pair->iTTUniq = 8;
    ASSERT_EQ(Ttf_ParseFile(&pdev, pair, face(u"Dl First"), &t), 0);
    ULONG size = 0;
    const void* view = FONTOBJ_pvTrueTypeFontFile(again, &size);
    TtfFile u{};
    ASSERT_EQ(Ttf_ParseFile(&pdev, again, face(u"Dl Small"), &u), 0);
    EXPECT_EQ(u.data, view) << "the directory stands for the view it was asked with";
    EXPECT_EQ(u.glyphCount, 40);
    // Without the engine's id the copy is read for itself.
    again->iTTUniq = 0;
    ASSERT_EQ(Ttf_ParseFile(&pdev, again, face(u"Dl Small"), &u), 0);
    EXPECT_EQ(u.glyphCount, 39);
}

// The vertical forms: each fixture's substitutions as fontTools built them (the manifest says
// which subtable and coverage format fontTools chose), and glyphs outside them unchanged.
TEST(TtfVertical, SingleSubstitutionsOfEveryFormat) {
    struct Case {
        const char* key;
        int format, coverage;
    } cases[] = {{"f1c1", 1, 1}, {"f1c2", 1, 2}, {"f2c1", 2, 1}, {"f2c2", 2, 2}};
    for (const Case& c : cases) {
        const auto lines = manifest(std::string("vert ") + c.key + " ");
        ASSERT_EQ(lines.size(), 1u) << c.key;
        std::istringstream in(lines[0]);
        std::string w[8];
        for (auto& s : w) in >> s;
        EXPECT_EQ(std::stoi(w[3]), c.format) << c.key;
        EXPECT_EQ(std::stoi(w[5]), c.coverage) << c.key;
        const auto file = fixture(std::string("vert_") + c.key + ".ttf");
        TtfFile t{};
        ASSERT_EQ(Ttf_ParseData(file.data(), DWORD(file.size()), face(u"@Dl Vert"), &t), 0);
        std::vector<WORD> glyphs, expected;
        for (auto [from, to] : pairs(w[7])) glyphs.push_back(from), expected.push_back(to);
        for (WORD other : {WORD(1), WORD(2), WORD(19), WORD(41), WORD(399)}) glyphs.push_back(other), expected.push_back(other);
        EXPECT_EQ(Ttf_SubstituteVertical(nullptr, &t, ULONG(glyphs.size()), glyphs.data()), 0);
        EXPECT_EQ(glyphs, expected) << c.key;
    }
}

TEST(TtfVertical, MortPairsEndAtTheirMarkAndAtTheTable) {
    struct Case {
        const char* file;
        std::vector<WORD> in, out;
    } cases[] = {
        // 6 stands after the end mark: not used
        {"mort.ttf", {5, 9, 6, 7, 105}, {105, 109, 6, 7, 105}},
        // the table ends inside the pair of 9
        {"mort_cut.ttf", {5, 9, 7}, {105, 9, 7}},
    };
    EXPECT_EQ(manifest("mort pairs").at(0), "mort pairs 5:105,9:109 after 6:106");
    for (const Case& c : cases) {
        const auto file = fixture(c.file);
        TtfFile t{};
        ASSERT_EQ(Ttf_ParseData(file.data(), DWORD(file.size()), face(u"@Dl Mort"), &t), 0) << c.file;
        auto glyphs = c.in;
        EXPECT_EQ(Ttf_SubstituteVertical(nullptr, &t, ULONG(glyphs.size()), glyphs.data()), 0);
        EXPECT_EQ(glyphs, c.out) << c.file;
    }
}

// GSUB offsets that point past the table, and a substitute the font does not hold.
TEST(TtfVertical, GsubReadsStayInsideTheTable) {
    const auto good = fixture("vert_f2c1.ttf");
    const long e = entryOf(good, Ttf_Tag('G', 'S', 'U', 'B'));
    ASSERT_GE(e, 0);
    const DWORD at = get32(good, size_t(e + 8)), length = get32(good, size_t(e + 12));
    // Every 16-bit field of the table set to 0xFFFF in turn, and the table cut short.
    for (DWORD field = 0; field + 2 <= length; field += 2) {
        auto f = good;
        put16(f, at + field, 0xFFFF);
        TtfFile t{};
        ASSERT_EQ(Ttf_ParseData(f.data(), DWORD(f.size()), face(u"@Dl Vert"), &t), 0);
        WORD glyphs[4] = {3, 7, 11, 12};
        EXPECT_EQ(Ttf_SubstituteVertical(nullptr, &t, 4, glyphs), 0);
        for (WORD g : glyphs) EXPECT_LT(g, t.glyphCount);  // 0xFFFF as a substitute is beyond the font
    }
    for (DWORD cut = 0; cut < length; ++cut) {
        auto f = good;
        put32(f, size_t(e + 12), cut);
        TtfFile t{};
        ASSERT_EQ(Ttf_ParseData(f.data(), DWORD(f.size()), face(u"@Dl Vert"), &t), 0);
        WORD glyphs[3] = {3, 7, 11};
        EXPECT_EQ(Ttf_SubstituteVertical(nullptr, &t, 3, glyphs), 0);
    }
}

}  // namespace
