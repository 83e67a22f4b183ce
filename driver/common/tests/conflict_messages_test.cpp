// The constraint engine's texts over the M714e printer: numbers by divisor, setting names and
// values, user sizes in both units, the lines a message leaves out, the length limit of a
// made text, and the message boxes through the scripted windowing layer.
#include <string>
#include <utility>
#include <vector>

#include "conflict_messages.h"
#include "constraint_fixture.h"
#include "drvmem.h"
#include "plat_ui.h"
#include "winuser.h"

using namespace constraint_fixture;

namespace {

std::u16string number(WORD type, INT64 v, LONG divisor, int whole, bool padded = true) {
    WCHAR out[32];
    UINT64 raw = UINT64(v);
    const int r = padded ? Text_FormatNumber(out, 32, type, &raw, divisor, whole)
                         : Text_FormatValue(out, 32, type, &raw, divisor, whole);
    return r ? std::u16string(out) : u"<none>";
}

// Takes a made text and frees it.
std::u16string take(WCHAR* text) {
    std::u16string s = text ? text : u"<null>";
    Mem_Free(text);
    return s;
}

}  // namespace

TEST(MessageNumbers, ByTypeDivisorAndWholeNumbers) {
    const struct {
        WORD type;
        INT64 value;
        LONG divisor;
        int whole;
        const char16_t* padded;
        const char16_t* plain;
    } rows[] = {
        {3, 1005, 100, 0, u"10.05", u"10.5"},
        {3, 1005, 100, 1, u"10", u"10"},
        {3, 5, 100, 0, u"0.05", u"0.5"},
        {2, -15, 10, 0, u"-1.5", u"-1.5"},
        {2, -5, 10, 0, u"-0.5", u"-0.5"},
        {2, -15, 10, 1, u"-1", u"-1"},
        {2, -15, 1, 0, u"-15", u"-15"},
        {3, 65535, 1, 0, u"65535", u"65535"},
        {4, -2147483647 - 1, 1, 0, u"-2147483648", u"-2147483648"},
        {5, 4294967295, 1000, 0, u"4294967.295", u"4294967.295"},
        {8, 255, 10, 0, u"25.5", u"25.5"},
        {10, -1200, 100, 0, u"-12.00", u"-12.0"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(number(row.type, row.value, row.divisor, row.whole), row.padded) << row.value;
        EXPECT_EQ(number(row.type, row.value, row.divisor, row.whole, false), row.plain) << row.value;
    }
    EXPECT_EQ(number(1, 1, 1, 0), u"<none>");  // a switch is no number
    EXPECT_EQ(number(7, 1, 1, 0), u"<none>");
    WCHAR small[3];
    UINT64 v = 1234;
    EXPECT_EQ(Text_FormatNumber(small, 3, 3, &v, 1, 0), 0);  // does not fit
}

TEST(MessageNumbers, TextIdsAreAppendedOnceWithinTheCapacity) {
    WORD list[4] = {0};
    Text_AppendId(0x008, list, 4);
    Text_AppendId(0x008, list, 4);
    Text_AppendId(0x106, list, 4);
    Text_AppendId(0x10A, list, 4);  // three used of four: no room for a fourth and its end
    Text_AppendId(0x185, list, 4);
    EXPECT_EQ(std::vector<WORD>(list, list + 4), (std::vector<WORD>{0x008, 0x106, 0x10A, 0}));
}

class MessageTexts : public ModelSettings {
protected:
    std::u16string display(WORD id, const void* value, const DWORD* units = nullptr, int withRange = 1) {
        WCHAR out[kDisplayUnits];
        return Setting_FormatDisplay(withRange, nullptr, &ctx, out, id, value, units) ? std::u16string(out)
                                                                                      : u"<none>";
    }
    const DWORD mm[2] = {0, 0};
    const DWORD inches[2] = {1, 0};
    const DWORD inchTenths[2] = {1, 1};
};

TEST_F(MessageTexts, LoadFormatRefusesAResultThatReachesTheLastTwoPlaces) {
    WCHAR* text = nullptr;
    // String 7001 holds eight characters.
    EXPECT_EQ(Text_LoadFormat(nullptr, &text, 9, 7001), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(Text_LoadFormat(nullptr, &text, 10, 7001), 1);
    EXPECT_EQ(take(text), u"abcdefgh");
    EXPECT_EQ(Text_LoadFormat(nullptr, &text, 0, 706, u"Paper Size", u"A4"), 1);
    EXPECT_EQ(take(text), u"Paper Size: A4");
    EXPECT_EQ(Text_LoadFormat(nullptr, &text, 0, 6999), 0);  // no such string
}

TEST_F(MessageTexts, MarginOffsetShowsTenths) {
    SHORT v = -15;
    EXPECT_EQ(display(0x10C, &v), u"-1.5");
    v = 25;
    EXPECT_EQ(display(0x10D, &v), u"2.5");
}

TEST_F(MessageTexts, UserPaperSizeInMillimetresAndInches) {
    setUserSize(0, 2100, 2970);
    WCHAR out[kDisplayUnits];
    ASSERT_EQ(Setting_FormatSize(nullptr, &ctx, 262, out, mm), 1);
    EXPECT_EQ(std::u16string(out), u" (210 x 297 mm)");
    ASSERT_EQ(Setting_FormatSize(nullptr, &ctx, 262, out, inches), 1);
    EXPECT_EQ(std::u16string(out), u" (8.27 x 11.69 in)");
    ASSERT_EQ(Setting_FormatSize(nullptr, &ctx, 262, out, inchTenths), 1);
    EXPECT_EQ(std::u16string(out), u" (8.2 x 11.6 in)");
    EXPECT_EQ(Setting_FormatSize(nullptr, &ctx, 9, out, mm), 0);  // A4 is no user size
    // The paper setting names the user size and adds its size.
    setText(0x1729, u"Receipt");
    WORD code = 262;
    EXPECT_EQ(display(kCidPaper, &code, mm), u"Receipt (210 x 297 mm)");
}

TEST_F(MessageTexts, NamesAndOptionTexts) {
    EXPECT_EQ(display(kCidPublicPaper, nullptr), u"Paper Size");
    WORD a4 = 9;
    EXPECT_EQ(display(kCidPublicPaper, &a4), u"A4");
    WORD same = 267;
    EXPECT_NE(display(kCidPaper, &same), u"<none>");
    EXPECT_EQ(display(0x510, nullptr), u"Duplex Kind");
    BYTE on = 1, off = 0;
    EXPECT_EQ(display(0x511, &on), u"On");
    EXPECT_EQ(display(0x511, &off), u"Off");
    EXPECT_EQ(display(kCidStampName, nullptr), u"Stamp");
    EXPECT_EQ(display(kCidStampName, u"Draft\nsecond line"), u"Draft");
    EXPECT_EQ(display(0x1409, u""), u"(not set)");
    EXPECT_EQ(display(0x1409, u"Alice"), u"Alice");
}

TEST_F(MessageTexts, HiddenNamesAndSkipLists) {
    EXPECT_TRUE(Text_IsHiddenName(u"!Internal"));
    EXPECT_FALSE(Text_IsHiddenName(u"Paper Size"));
    EXPECT_FALSE(Text_IsHiddenName(nullptr));
    const struct {
        int kind;
        WORD id;
        bool skipped;
    } rows[] = {
        {0, 0x15A, true}, {0, 0x187, true}, {0, 0x1BB, false}, {1, 0x1BB, true}, {1, 0x187, false},
        {2, 0x156, true}, {2, 0x15A, false}, {1, 0x008, false}, {1, 0x10E, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Text_IsSkipped(row.kind, row.id, pd.get()), row.skipped) << row.kind << " " << std::hex << row.id;
    // The colour mode leaves the changed lines when the printer hides it.
    set(0x1452, 1);
    EXPECT_TRUE(Text_IsSkipped(1, 0x10E, pd.get()));
    EXPECT_FALSE(Text_IsSkipped(0, 0x10E, pd.get()));
}

TEST_F(MessageTexts, ChangedNoticeNamesEachListedSettingOnceWithoutTheSkipped) {
    const WORD ids[] = {kCidPublicPaper, 0x15A, kCidPublicPaper, 0};
    WCHAR* text = nullptr;
    ASSERT_EQ(Text_ChangedNotice(&text, nullptr, &ctx, ids, mm), 1);
    EXPECT_EQ(take(text), u"These settings were changed: Paper Size: A4");
    const WORD skippedOnly[] = {0x15A, 0};
    ASSERT_EQ(Text_ChangedNotice(&text, nullptr, &ctx, skippedOnly, mm), 1);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(Text_NoticeFromList(&text, nullptr, &ctx, ids, kNoticeLinesOnly, mm), 1);
    EXPECT_EQ(take(text), u"Paper Size: A4");
    ASSERT_EQ(Text_NoticeFromList(&text, nullptr, &ctx, skippedOnly, 712, mm), 1);
    EXPECT_EQ(text, nullptr);
}

TEST_F(MessageTexts, RangeMessageUsesTheLabelOrTheName) {
    WCHAR* text = nullptr;
    LONG lo = -900, hi = 900;
    ASSERT_EQ(Text_RangeMessage(&text, nullptr, &ctx, 10, 0, 0x135, u"Offset", 4, &lo, &hi), 1);
    EXPECT_EQ(take(text), u"Offset must lie between -90.0 and 90.0.");
    WORD a = 1, b = 99;
    ASSERT_EQ(Text_RangeMessage(&text, nullptr, &ctx, 1, 1, 0x00C, nullptr, 3, &a, &b), 1);
    EXPECT_EQ(take(text), u"Copies must lie between 1 and 99.");
}

// What a presenter of this file's cases is asked and answers.
struct PresenterScript {
    bool hasSheet = true;
    int answer = IDOK;
    std::vector<std::pair<std::u16string, UINT>> shown;
    std::vector<HWND> unitsAsked;
};
PresenterScript* g_script = nullptr;

class ThroughAPresenter : public MessageTexts {
protected:
    void SetUp() override {
        MessageTexts::SetUp();
        previous = ConflictMessages_GetPresenter();
        g_script = &script;
    }
    void TearDown() override {
        ConflictMessages_SetPresenter(previous);
        g_script = nullptr;
        MessageTexts::TearDown();
    }
    static bool units(HWND window, DWORD pair[2]) {
        g_script->unitsAsked.push_back(window);
        pair[0] = pair[1] = 0;
        return g_script->hasSheet;
    }
    static int show(HWND, LPCWSTR text, UINT style) {
        g_script->shown.emplace_back(text, style);
        return g_script->answer;
    }
    static constexpr ConflictPresenter kPresenter{units, show};
    const ConflictPresenter* previous = nullptr;
    PresenterScript script;
};

TEST_F(ThroughAPresenter, BoxesShowOnlyThroughThePresenterAndItsSheet) {
    HWND window = reinterpret_cast<HWND>(0x1234);
    const WORD ids[] = {0x00C, 0};
    const WORD a = 1, b = 99;
    struct Case {
        const char* name;
        bool presenter, hasSheet;
        int answer;
        int warning, notice;  // Constraint_ShowWarning's and Msg_ChangedNotice's results
        size_t boxes;
    };
    const Case cases[] = {
        {"no presenter: nothing shows", false, true, IDOK, 1, 1, 0},
        {"a window of no sheet: only the range warning, which needs no units", true, false, IDOK, 0, 1, 1},
        {"OK to both", true, true, IDOK, 0, 0, 2},
        {"Cancel: the warning was seen, the notice refused", true, true, IDCANCEL, 0, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = PresenterScript{c.hasSheet, c.answer, {}, {}};
        ConflictMessages_SetPresenter(c.presenter ? &kPresenter : nullptr);
        EXPECT_EQ(Constraint_ShowWarning(window, &ctx, 1, 1, 0x00C, nullptr, 3, &a, &b, nullptr), c.warning);
        EXPECT_EQ(Msg_ChangedNotice(window, &ctx, ids), c.notice);
        ASSERT_EQ(script.shown.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(script.shown[0], std::make_pair(std::u16string(u"Copies must lie between 1 and 99."),
                                                      UINT(MB_OK | MB_ICONWARNING)));
        }
        if (c.boxes == 2) {
            EXPECT_EQ(script.shown[1].second, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
            EXPECT_NE(script.shown[1].first.find(u"Copies"), std::u16string::npos);
        }
        if (c.presenter) { EXPECT_EQ(script.unitsAsked, std::vector<HWND>{window}); }
    }
}

TEST_F(MessageTexts, ConflictMessageFramesByConfirmAndValue) {
    Conflict c;
    c->kind = 2;
    c->paperBits = 0x001 | 0x004;  // the public paper and source
    const WORD source = 4;
    const SettingChange change{kCidPublicSource, 3, &source};
    WCHAR* text = nullptr;
    ASSERT_EQ(Text_ConflictMessage(&text, 0, nullptr, &ctx, &change, nullptr, nullptr, nullptr, nullptr, c.record, mm),
              1);
    // The changed source itself is not a conflict line.
    EXPECT_EQ(take(text), u"Paper Source: Multipurpose Tray [76-215 x 127-355] conflicts with Paper Size: A4");
    const SettingChange noValue{kCidPublicSource, 3, nullptr};
    ASSERT_EQ(Text_ConflictMessage(&text, 1, nullptr, &ctx, &noValue, u"old", u"new", nullptr, nullptr, c.record, mm),
              1);
    // The old text follows the rule lines, the group lines follow it.
    EXPECT_EQ(take(text), u"Paper Source conflicts with old\nPaper Size: A4; changes new");
}
