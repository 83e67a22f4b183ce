// The sheet state through a page's window: capability tests, unit preferences, the
// capability level and the measurement system the locale gives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include "ddd_facts.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "winuser.h"

namespace {

DWORD bit(int n) { return DWORD(1) << (n % 32); }

SheetState withBits(std::initializer_list<int> bits) {
    SheetState s{};
    for (int n : bits) s.capabilities[n / 32] |= bit(n);
    return s;
}

}  // namespace

TEST(SheetStateAccess, ThroughThePagesWindow) {
    HWND page = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Dlg_GetSheetState(page), nullptr);  // no session yet
    SheetState state{};
    UiSession session{};
    session.sheetState = &state;
    (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&session));
    EXPECT_EQ(Dlg_GetUserData(page), &session);
    EXPECT_EQ(Dlg_GetSheetState(page), &state);
    EXPECT_TRUE(DestroyWindow(page));
    EXPECT_EQ(Dlg_GetSheetState(page), nullptr);
}

TEST(SheetStateAccess, CapabilityCodes) {
    const SheetState s = withBits({27, 34});
    EXPECT_EQ(SheetState_TestCapability(&s, 0x8000000), 1);  // a mask of the first word
    EXPECT_EQ(SheetState_TestCapability(&s, CapBit(27)), 1);
    EXPECT_EQ(SheetState_TestCapability(&s, CapBit(34)), 1);
    EXPECT_EQ(SheetState_TestCapability(&s, DWORD(-65502)), 1);  // bit 2 of the second word
    EXPECT_EQ(SheetState_TestCapability(&s, CapBit(35)), 0);
    EXPECT_EQ(SheetState_TestCapability(nullptr, CapBit(27)), 0);

    const struct {
        std::initializer_list<int> bits;
        int level;
    } levels[] = {{{}, 0}, {{27}, 1}, {{27, 38}, 2}, {{38}, 0}};
    for (const auto& c : levels) {
        const SheetState l = withBits(c.bits);
        int level = -1;
        EXPECT_EQ(SheetState_GetCapabilityLevel(&l, &level), 1);
        EXPECT_EQ(level, c.level);
    }
    int level;
    EXPECT_EQ(SheetState_GetCapabilityLevel(nullptr, &level), 0);
}

TEST(SheetStateAccess, UnitPreferencesFollowTheLocaleWhereTheDescriptionLetsThem) {
    const struct {
        const char* locale;
        std::initializer_list<int> bits;
        DWORD measure, inches, tenths;
    } cases[] = {
        {"0409", {23, 34, 35}, 1, 1, 1}, {"0409", {23, 34}, 1, 1, 0}, {"0409", {23, 35}, 1, 0, 1},
        {"0409", {34, 35}, 0, 0, 1},  // without bit 23 the sheet is metric whatever the locale
        {"0407", {23, 34, 35}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        setenv("M714E_LOCALE", c.locale, 1);
        SheetState s = withBits(c.bits);
        s.measureSystem = 9;
        ASSERT_EQ(SheetState_LoadMeasureSystem(&s), 1);
        DWORD measure = 7, pair[2] = {7, 7};
        ASSERT_EQ(SheetState_GetMeasureSystem(&s, &measure), 1);
        EXPECT_EQ(measure, c.measure) << c.locale;
        ASSERT_EQ(SheetState_GetUnitPrefs(&s, pair), 1);
        EXPECT_EQ(pair[0], c.inches) << c.locale;
        EXPECT_EQ(pair[1], c.tenths) << c.locale;
        ASSERT_EQ(SheetState_ResetUnit(&s), 1);
        EXPECT_EQ(s.unit, c.measure);
    }
    unsetenv("M714E_LOCALE");
    DWORD pair[2];
    EXPECT_EQ(SheetState_GetUnitPrefs(nullptr, pair), 0);
    const SheetState s{};
    EXPECT_EQ(SheetState_GetUnitPrefs(&s, nullptr), 0);
}
