// Device font matching: TrueType font objects of chosen metrics against lists of device fonts,
// with the substitution table given in the cache so that no printer is asked.
#include "font_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "eng_testing.h"
#include "wtext.h"

namespace {

using WString = std::basic_string<WCHAR>;

struct TrueType {
    WString face;
    BYTE charSet = ANSI_CHARSET;
    BYTE pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    USHORT weight = FW_NORMAL;
    USHORT selection = 0;
    FLONG simulations = 0;
};

// A font with the fixture's own substitution table; the table is not freed by the matchers.
class FontMatch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FontGroups_Select(kFontGroups3), 1); }
    void TearDown() override { (void)FontGroups_Select(kFontGroups15); }

    FONTOBJ* font(const TrueType& t) {
        std::vector<BYTE> ifi(sizeof(IFIMETRICS) + (t.face.size() + 1) * sizeof(WCHAR), 0);
        IFIMETRICS m{};
        m.cjThis = ULONG(ifi.size());
        m.dpwszFaceName = m.dpwszFamilyName = m.dpwszStyleName = m.dpwszUniqueName = sizeof(IFIMETRICS);
        m.jWinCharSet = t.charSet;
        m.jWinPitchAndFamily = t.pitchAndFamily;
        m.usWinWeight = t.weight;
        m.fsSelection = t.selection;
        std::memcpy(ifi.data(), &m, sizeof m);
        std::memcpy(ifi.data() + sizeof m, t.face.c_str(), (t.face.size() + 1) * sizeof(WCHAR));
        return objects.font(FO_TYPE_TRUETYPE | t.simulations, ifi, XFORML{1, 0, 0, 1, 0, 0});
    }

    int match(const TrueType& t, const std::vector<FontCandidate>& c, ULONG* chosen) {
        *chosen = 0xFFFF;
        return Font_MatchDeviceFont(&cache, font(t), t.face.c_str(), printer, this, ULONG(c.size()), c.data(),
                                    chosen);
    }

    engtest::EngineObjects objects;
    // "Garamond" is printed with "CG Times" by the printer's table.
    WCHAR table[64]{};
    WCHAR* cache = table;
    HANDLE printer = reinterpret_cast<HANDLE>(1);

    void setTable(const std::vector<WString>& pairs) {
        std::memset(table, 0, sizeof table);
        size_t at = 0;
        for (const WString& s : pairs) {
            std::memcpy(table + at, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
            at += s.size() + 1;
        }
    }
};

FontCandidate dev(const WCHAR* name, BYTE pf = 0x21, BYTE cs = ANSI_CHARSET, WORD weight = 400, WORD italic = 0) {
    return FontCandidate{name, pf, cs, weight, italic};
}

TEST_F(FontMatch, HelveticaGroupGivesArialAndHelveticaTheSame) {
    ULONG chosen;
    // The group's 2 replaces the exact name's 4, so the list order decides ...
    for (const auto& order : {std::vector<FontCandidate>{dev(WTEXT("Arial")), dev(WTEXT("Helvetica"))},
                              std::vector<FontCandidate>{dev(WTEXT("Helvetica")), dev(WTEXT("Arial"))}}) {
        ASSERT_EQ(match({WTEXT("Helvetica")}, order, &chosen), kFontMatchFound);
        EXPECT_EQ(chosen, 0u);
    }
    // ... or the style: an italic Helvetica loses to an upright Arial.
    ASSERT_EQ(match({WTEXT("Helvetica")}, {dev(WTEXT("Helvetica"), 0x21, 0, 400, 1), dev(WTEXT("Arial"))}, &chosen),
              kFontMatchFound);
    EXPECT_EQ(chosen, 1u);
    // Outside every group the exact name's 4 decides against the first in the list.
    ASSERT_EQ(match({WTEXT("Univers")}, {dev(WTEXT("CG Times")), dev(WTEXT("Univers"))}, &chosen), kFontMatchFound);
    EXPECT_EQ(chosen, 1u);
}

TEST_F(FontMatch, VerticalFaceNeverMatchesAHorizontalName) {
    ULONG chosen;
    const TrueType vertical{WTEXT("@MS Mincho"), SHIFTJIS_CHARSET, FIXED_PITCH | FF_ROMAN};
    const BYTE pf = 0x10;  // fixed pitch, roman
    ASSERT_EQ(FontGroups_Select(kFontGroups15), 1);
    ASSERT_EQ(match(vertical, {dev(WTEXT("MS Mincho"), pf, SHIFTJIS_CHARSET), dev(WTEXT("@Other"), pf, SHIFTJIS_CHARSET)},
                    &chosen),
              kFontMatchFound);
    EXPECT_EQ(chosen, 1u);
    ASSERT_EQ(match(vertical, {dev(WTEXT("MS Mincho"), pf, SHIFTJIS_CHARSET), dev(WTEXT("@Mincho"), pf, SHIFTJIS_CHARSET)},
                    &chosen),
              kFontMatchFound);
    EXPECT_EQ(chosen, 1u);
    // And the other way round.
    ASSERT_EQ(match({WTEXT("MS Mincho"), SHIFTJIS_CHARSET, FIXED_PITCH | FF_ROMAN},
                    {dev(WTEXT("@MS Mincho"), pf, SHIFTJIS_CHARSET), dev(WTEXT("Other"), pf, SHIFTJIS_CHARSET)}, &chosen),
              kFontMatchFound);
    EXPECT_EQ(chosen, 1u);
}

TEST_F(FontMatch, SwissFacesOfOtherFamiliesPreferTheirFamily) {
    ULONG chosen;
    const FontCandidate swiss = dev(WTEXT("Univers"), 0x21), roman = dev(WTEXT("CG Times"), 0x11),
                        modern = dev(WTEXT("Letter Gothic"), 0x31);
    const struct {
        const WCHAR* face;
        std::vector<FontCandidate> candidates;
        ULONG chosen;
    } cases[] = {
        {WTEXT("Garamond"), {swiss, roman}, 1},
        {WTEXT("garamond"), {swiss, roman}, 1},
        {WTEXT("Century Gothic"), {swiss, roman}, 1},
        {WTEXT("Kino MT"), {swiss, modern}, 1},
        {WTEXT("Tahoma"), {roman, swiss}, 1},  // no exception: the family decides
        {WTEXT("Tahoma"), {modern, swiss}, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(match({c.face}, c.candidates, &chosen), kFontMatchFound);
        EXPECT_EQ(chosen, c.chosen) << std::string(c.face, c.face + 3);
    }
}

TEST_F(FontMatch, SubstitutionTableDecidesFirst) {
    setTable({WTEXT("Arial"), WTEXT("CG Times")});
    ULONG chosen;
    const std::vector<FontCandidate> c = {dev(WTEXT("Arial")), dev(WTEXT("Univers")), dev(WTEXT("CG Times"), 0x11)};
    ASSERT_EQ(match({WTEXT("Arial")}, c, &chosen), kFontMatchFound);
    EXPECT_EQ(chosen, 2u);
    // The table names the face the application asked for, not the face of the metrics.
    ASSERT_EQ(Font_MatchBySubstitution(&cache, font({WTEXT("Arial")}), WTEXT("Arial"), printer, this, 3, c.data(),
                                       &chosen),
              kFontMatchFound);
    EXPECT_EQ(chosen, 2u);
    ASSERT_EQ(Font_MatchBySubstitution(&cache, font({WTEXT("Arial")}), WTEXT("Tahoma"), printer, this, 3, c.data(),
                                       &chosen),
              kFontMatchNone);
    // A substitute of another character set is no substitute; the score then decides.
    const std::vector<FontCandidate> dbcs = {dev(WTEXT("Arial")), dev(WTEXT("CG Times"), 0x11, SHIFTJIS_CHARSET)};
    EXPECT_EQ(Font_MatchBySubstitution(&cache, font({WTEXT("Arial")}), WTEXT("Arial"), printer, this, 2, dbcs.data(),
                                       &chosen),
              kFontMatchNone);
    ASSERT_EQ(match({WTEXT("Arial")}, dbcs, &chosen), kFontMatchFound);
    EXPECT_EQ(chosen, 0u);
    // Symbol and default character sets count as one with ANSI.
    const std::vector<FontCandidate> low = {dev(WTEXT("CG Times"), 0x11, SYMBOL_CHARSET)};
    EXPECT_EQ(Font_MatchBySubstitution(&cache, font({WTEXT("Arial")}), WTEXT("Arial"), printer, this, 1, low.data(),
                                       &chosen),
              kFontMatchFound);
}

TEST_F(FontMatch, WeightAndSlantAmongEqualCandidates) {
    const FontCandidate regular = dev(WTEXT("Univers"), 0x21, 0, 400), bold = dev(WTEXT("Univers"), 0x21, 0, 700),
                        italic = dev(WTEXT("Univers"), 0x21, 0, 400, 1);
    const struct {
        USHORT weight;
        USHORT selection;
        FLONG simulations;
        ULONG chosen;  // of regular, bold, italic
    } cases[] = {
        {400, 0, 0, 0}, {700, 0, 0, 1}, {400, FM_SEL_ITALIC, 0, 2}, {400, 0, FO_SIM_ITALIC, 2}, {900, 0, 0, 1},
    };
    for (const auto& c : cases) {
        ULONG chosen;
        TrueType t{WTEXT("Univers")};
        t.weight = c.weight, t.selection = c.selection, t.simulations = c.simulations;
        ASSERT_EQ(match(t, {regular, bold, italic}, &chosen), kFontMatchFound);
        EXPECT_EQ(chosen, c.chosen) << c.weight << " " << c.selection << " " << c.simulations;
    }
}

TEST_F(FontMatch, LongListsAndBadArguments) {
    std::vector<FontCandidate> many(100, dev(WTEXT("Other"), 0x31));
    many[97] = dev(WTEXT("Univers"));
    ULONG chosen;
    ASSERT_EQ(match({WTEXT("Univers")}, many, &chosen), kFontMatchFound);
    EXPECT_EQ(chosen, 97u);

    FONTOBJ* f = font({WTEXT("Univers")});
    const FontCandidate one = dev(WTEXT("Univers")), unnamed = dev(nullptr);
    EXPECT_EQ(Font_MatchDeviceFont(nullptr, f, WTEXT("Univers"), printer, this, 1, &one, &chosen), kFontMatchBad);
    EXPECT_EQ(Font_MatchDeviceFont(&cache, nullptr, WTEXT("Univers"), printer, this, 1, &one, &chosen), kFontMatchBad);
    EXPECT_EQ(Font_MatchDeviceFont(&cache, f, WTEXT("Univers"), nullptr, this, 1, &one, &chosen), kFontMatchBad);
    EXPECT_EQ(Font_MatchDeviceFont(&cache, f, WTEXT("Univers"), printer, nullptr, 1, &one, &chosen), kFontMatchBad);
    EXPECT_EQ(Font_MatchDeviceFont(&cache, f, WTEXT("Univers"), printer, this, 1, &one, nullptr), kFontMatchBad);
    EXPECT_EQ(Font_MatchDeviceFont(&cache, f, WTEXT("Univers"), printer, this, 1, &unnamed, &chosen), kFontMatchBad);
    EXPECT_EQ(Font_MatchDeviceFont(&cache, f, WTEXT("Univers"), printer, this, 0, &one, &chosen), kFontMatchNone);
    EXPECT_EQ(Font_MatchBySubstitution(&cache, f, WTEXT(""), printer, this, 1, &one, &chosen), kFontMatchNone);
}

TEST_F(FontMatch, GroupTablesAndPrefixes) {
    const struct {
        int kind, count;
    } tables[] = {{kFontGroups7, 7}, {kFontGroups15, 15}, {kFontGroups3, 3}};
    for (const auto& t : tables) {
        ASSERT_EQ(FontGroups_Select(t.kind), 1);
        EXPECT_EQ(FontGroups_Get(kFontGroupsCount), t.count);
        const WCHAR* name = nullptr;
        EXPECT_EQ(FontGroups_Get(kFontGroupsName, t.count, 0, &name), 0);
        // Every group has names and ends.
        for (int g = 0; g < t.count; ++g) {
            ASSERT_EQ(FontGroups_Get(kFontGroupsName, g, 0, &name), 1);
            EXPECT_NE(name, nullptr);
            int n = 0;
            while (FontGroups_Get(kFontGroupsName, g, n, &name) == 1 && name) ++n;
            EXPECT_GT(n, 1) << t.kind << " " << g;
        }
    }
    EXPECT_EQ(FontGroups_Select(3), 0);
    ASSERT_EQ(FontGroups_Select(kFontGroups3), 1);
    const WCHAR* name = nullptr;
    ASSERT_EQ(FontGroups_Get(kFontGroupsName, 0, 3, &name), 1);
    EXPECT_EQ(WString(name), WString(WTEXT("Helvetica")));
    ASSERT_EQ(FontGroups_Get(kFontGroupsName, 1, 3, &name), 1);
    EXPECT_EQ(name, nullptr);
    ASSERT_EQ(FontGroups_Get(kFontGroupsName, 2, 9, &name), 1);
    EXPECT_EQ(WString(name), WString(WTEXT("TimesNewRomanPS")));

    EXPECT_EQ(Font_NamePrefixCompare(WTEXT("Times"), WTEXT("Times New Roman")), 0);
    EXPECT_EQ(Font_NamePrefixCompare(WTEXT("HELV"), WTEXT("Helvetica")), 0);
    EXPECT_NE(Font_NamePrefixCompare(WTEXT("Arial"), WTEXT("Arimo")), 0);
}

}  // namespace
