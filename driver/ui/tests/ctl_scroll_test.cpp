// The scroll-bar, up-down and slider kinds on a dialog of numbers: the range from the setting's
// limits, the stored value shown, a scroll action turned into a value within the limits, and a
// refused value put back.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>

#include "ctl_edit.h"
#include "ctl_scroll.h"
#include "ctl_walk.h"
#include "kinds_page.h"
#include "option_cache.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"

using namespace constraint_fixture;
using namespace kinds_page;

namespace {

constexpr INT32 kNumbersDialog = 105, kShiftBar = 1130, kMarginEdit = 1131, kMarginSpin = 1132, kSlider = 1133;
constexpr WORD kIdShift = 1826, kIdMargin = 1825;
constexpr WORD kKindScroll = 8, kKindSpin = 9, kKindSlider = 12;
constexpr WORD kBoth = kCheckOnActivate | kCheckOnApply;
constexpr BYTE kCheckAll = kEditCheckOnLeave | kEditCheckOnFocus | kEditCheckOnValidate;

const CtlChoice kShift[] = {{kIdShift, kBoth}};
const CtlChoice kMargin[] = {{kIdMargin, kBoth}};

class Numbers : public KindsPage {
protected:
    // The control's scroll notice as the dialog gets it, the page applying a recorded change.
    void scroll(INT32 id, UINT message, WORD code, WORD position = 0) {
        (void)SendMessageW(dialog, message, MAKEWPARAM(code, position), LPARAM(control(id)));
    }
    // The stored 32-bit value with its sign.
    INT64 signedWorking(WORD id) { return INT64(INT32(DWORD(working(id)))); }
};

TEST_F(Numbers, AScrollBarShowsANegativeRangeFromZeroAndStepsWithinTheLimits) {
    set(kIdShift, -50);
    ScrollDesc firstArrowUp{0, 10}, secondArrowUp{1, 10};
    CtlItem items[] = {{kShiftBar, 1, kShift, kKindScroll, nullptr, &firstArrowUp, kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1, kNumbersDialog));
    SCROLLINFO range{};
    range.cbSize = sizeof range;
    range.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(control(kShiftBar), SB_CTL, &range));
    EXPECT_EQ(range.nMin, 0);
    EXPECT_EQ(range.nMax, 100);
    EXPECT_EQ(GetScrollPos(control(kShiftBar), SB_CTL), 0) << "-50 at the start";
    const struct {
        const char* what;
        ScrollDesc* descriptor;
        INT64 from;
        WORD code, thumb;
        INT64 to;
    } cases[] = {
        {"a drag to 30", &firstArrowUp, -50, SB_THUMBTRACK, 30, -20},
        {"the thumb let go at 100", &firstArrowUp, 0, SB_THUMBPOSITION, 100, 50},
        {"up at the highest", &firstArrowUp, 50, SB_LINEUP, 0, 50},
        {"down at the highest, second arrow up", &secondArrowUp, 50, SB_LINEDOWN, 0, 50},
        {"down", &firstArrowUp, 10, SB_LINEDOWN, 0, 9},
        {"a page down", &firstArrowUp, 10, SB_PAGEDOWN, 0, 0},
        {"a page down, second arrow up", &secondArrowUp, 10, SB_PAGEDOWN, 0, 20},
        {"a page below the lowest", &firstArrowUp, -45, SB_PAGEDOWN, 0, -50},
        {"the top", &firstArrowUp, 0, SB_TOP, 0, 50},
        {"the top, second arrow up", &secondArrowUp, 0, SB_TOP, 0, -50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        items[0].extra = c.descriptor;
        LONG from = LONG(c.from);
        ASSERT_EQ(DrvDmaSetValue(kIdShift, session->working.devmode, session->working.printerSettings, 4, 4, &from), 0);
        NMHDR activate{dialog, 0, UINT(PSN_SETACTIVE)};
        (void)SendMessageW(dialog, WM_NOTIFY, 0, LPARAM(&activate));
        if (c.code == SB_THUMBTRACK) {
            // Through the dialog, as the bar tells it, the page shows the new value.
            scroll(kShiftBar, WM_HSCROLL, c.code, c.thumb);
            EXPECT_EQ(signedWorking(kIdShift), c.to);
            EXPECT_EQ(GetScrollPos(control(kShiftBar), SB_CTL), int(c.to + 50));
            continue;
        }
        EXPECT_EQ(CtlScroll_OnScroll(&event, MAKEWPARAM(c.code, c.thumb), &items[0], c.descriptor), 1) << "taken";
        EXPECT_EQ(signedWorking(kIdShift), c.to);
    }
    EXPECT_EQ(CtlScroll_Handler(&event, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0, &items[0], &firstArrowUp), 1)
        << "not a step";
}

TEST_F(Numbers, AScrollBarOfTheUnhandledIdTakesNoCode) {
    static const CtlChoice unhandled[] = {{0xFFFF, kBoth}};
    ScrollDesc descriptor{0, 10};
    CtlItem items[] = {{kShiftBar, 1, unhandled, kKindScroll, nullptr, &descriptor, kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1, kNumbersDialog));
    EXPECT_EQ(CtlScroll_OnScroll(&event, MAKEWPARAM(SB_LINEUP, 0), &items[0], &descriptor), 0);
}

TEST_F(Numbers, ASliderChangesTheSettingWhenItsTrackEnds) {
    set(kIdMargin, 500);
    SliderDesc descriptor{100, 250, 0};
    const CtlItem items[] = {{kSlider, 1, kMargin, kKindSlider, nullptr, &descriptor, kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1, kNumbersDialog));
    HWND slider = control(kSlider);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 2000);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 100);
    ASSERT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 500);
    // A page down moves the thumb; the value follows only at the end of the track.
    (void)SendMessageW(slider, TBM_SETPOS, TRUE, 400);
    CtlItem* item = const_cast<CtlItem*>(&items[0]);
    EXPECT_EQ(CtlSlider_Handler(&event, WM_HSCROLL, MAKEWPARAM(TB_PAGEDOWN, 0), LPARAM(slider), item, &descriptor), 1);
    EXPECT_EQ(working(kIdMargin), 500);
    scroll(kSlider, WM_HSCROLL, TB_ENDTRACK);
    EXPECT_EQ(working(kIdMargin), 400);
    // A refused value: the slider goes back to the stored one.
    (void)SendMessageW(slider, TBM_SETPOS, TRUE, 900);
    state.busy = 1;
    EXPECT_EQ(CtlSlider_Handler(&event, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 900), LPARAM(slider), item, &descriptor), 0);
    state.busy = 0;
    EXPECT_EQ(working(kIdMargin), 400);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 400);
}

class UpDown : public Numbers {
protected:
    // The pair in the sheet's unit, shown again in it as the unit radio would have it.
    void openPair(DWORD unit, INT64 stored) {
        set(kIdMargin, stored);
        ASSERT_NO_FATAL_FAILURE(open(items, 2, kNumbersDialog));
        state.unit = unit;
        (void)CtlEvent_CallItemHandlers(&event, kMsgRestore, 0, 0, items, 2, 0);
    }
    // A click on the arrow: the up-down moves its position by one within its range and tells
    // the dialog where it is now.
    WPARAM clicked(int delta) {
        const LRESULT at = SendMessageW(control(kMarginSpin), UDM_GETPOS, 0, 0);
        LONG position = LONG(SHORT(LOWORD(at))) + delta;
        if (position > 2000) position = 2000;
        if (position < 0) position = 0;
        return MAKEWPARAM(SB_THUMBPOSITION, WORD(position));
    }
    void click(int delta) {
        (void)SendMessageW(dialog, WM_VSCROLL, clicked(delta), LPARAM(control(kMarginSpin)));
    }
    int handle(int delta) {
        return CtlSpin_HandleMessage(&event, WM_VSCROLL, clicked(delta), LPARAM(control(kMarginSpin)),
                                     const_cast<CtlItem*>(&items[1]), const_cast<SpinDesc*>(&spin));
    }
    void type(const char16_t* text) { (void)SetDlgItemTextW(dialog, kMarginEdit, text); }
    std::u16string shown() { return plat::ui::testing::textOf(control(kMarginEdit)); }
    const NumberFormat format{1, 0};
    const EditDescriptor edit{WORD(kEditNumber | kEditFixedPoint | kEditDisplayUnit), 8, nullptr, &format, kCheckAll,
                              nullptr};
    const EditItemExtra editExtra{&edit};
    const SpinDesc spin{0};
    const CtlItem items[2] = {
        {kMarginEdit, 1, kMargin, kKindEdit, nullptr, const_cast<EditItemExtra*>(&editExtra), kNoControl, 0, nullptr},
        {kMarginSpin, 1, kMargin, kKindSpin, nullptr, const_cast<SpinDesc*>(&spin), kNoControl, 0, nullptr},
    };
};

TEST_F(UpDown, AtItsHighestItStepsFromTheSmallerTypedNumber) {
    ASSERT_NO_FATAL_FAILURE(openPair(0, 2000));
    EXPECT_EQ(SendMessageW(control(kMarginSpin), UDM_GETPOS, 0, 0), 2000);
    const struct {
        const char* what;
        INT64 from;
        const char16_t* typed;
        int delta;
        INT64 to;
    } cases[] = {
        {"typed smaller at the highest", 2000, u"150.0", +1, 1501},
        {"typed beyond the limits at the highest", 2000, u"300.0", +1, 2000},
        {"typed beyond the limits", 1000, u"300.0", +1, 1001},
        {"typed the value itself at the highest", 2000, u"200.0", +1, 2000},
        {"typed smaller at the lowest", 0, u"5.0", -1, 49},
        {"one tenth of a millimetre", 1000, u"100.0", +1, 1001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LONG from = LONG(c.from);
        ASSERT_EQ(DrvDmaSetValue(kIdMargin, session->working.devmode, session->working.printerSettings, 4, 4, &from), 0);
        NMHDR activate{dialog, 0, UINT(PSN_SETACTIVE)};
        (void)SendMessageW(dialog, WM_NOTIFY, 0, LPARAM(&activate));
        type(c.typed);
        click(c.delta);
        EXPECT_EQ(working(kIdMargin), c.to);
        LONG low = 0, high = 0;
        ASSERT_EQ(CtlItem_GetEditLimits(&event, &items[1], &low, &high), 1);
        EXPECT_GE(working(kIdMargin), low);
        EXPECT_LE(working(kIdMargin), high);
    }
}

TEST_F(UpDown, OneClickIsAHundredthOfAnInchInInchMode) {
    const struct {
        DWORD unit;
        const char16_t* before;
        INT64 after;
        const char16_t* shownAfter;
    } cases[] = {{1, u"3.94", 1003, u"3.95"}, {0, u"100.0", 1001, u"100.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_NO_FATAL_FAILURE(openPair(c.unit, 1000));
        EXPECT_EQ(shown(), c.before);
        click(+1);
        EXPECT_EQ(working(kIdMargin), c.after);
        EXPECT_EQ(shown(), c.shownAfter);
        ASSERT_NO_FATAL_FAILURE(close());
    }
}

TEST_F(UpDown, AReadOnlyEditIgnoresTheClickAndARefusedValueIsPutBack) {
    ASSERT_NO_FATAL_FAILURE(openPair(0, 1000));
    (void)SendMessageW(control(kMarginEdit), EM_SETREADONLY, TRUE, 0);
    EXPECT_EQ(handle(+1), 0);
    EXPECT_EQ(working(kIdMargin), 1000);
    (void)SendMessageW(control(kMarginEdit), EM_SETREADONLY, FALSE, 0);
    state.busy = 1;
    EXPECT_EQ(handle(+1), 1) << "not taken";
    state.busy = 0;
    EXPECT_EQ(working(kIdMargin), 1000);
    EXPECT_EQ(SendMessageW(control(kMarginSpin), UDM_GETPOS, 0, 0), 1000) << "back to the stored value";
    EXPECT_EQ(shown(), u"100.0");
}

}  // namespace
