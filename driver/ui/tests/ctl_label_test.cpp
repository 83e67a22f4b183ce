// Range labels, unit labels and the unit radio on a dialog of sizes, and the accelerator and
// range texts they are built of, with the test resource module's range texts.
#include <gtest/gtest.h>

#include <prsht.h>

#include <string>

#include "ctl_label.h"
#include "ctl_radio.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "kinds_page.h"
#include "module_paths.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"

using namespace constraint_fixture;
using namespace kinds_page;
namespace ui = plat::ui::testing;

namespace {

constexpr INT32 kSizesDialog = 106, kWidthLabel = 3795, kLengthLabel = 3796, kWidthUnit = 3797, kLengthUnit = 3798,
                kBindingLabel = 1202, kMillimetres = 3804, kInches = 3805, kValueText = 1141;
constexpr WORD kIdWidth = 1863, kIdLength = 1864, kIdBinding = 268, kIdCustomWidth = 5889;
constexpr WORD kKindLabel = 10, kKindState = 15;
constexpr WORD kBoth = kCheckOnActivate | kCheckOnApply;

TEST(AccelLabels, TheLetterAfterTheMarkTextGetsItsAmpersandInTheLabel) {
    const struct {
        const char16_t* label;
        const char16_t* accel;
        const char16_t* mark;
        const char16_t* text;
        int placed;
    } cases[] = {
        {u"Width", u"(&W)", u"(&", u"&Width", 1},
        {u"Paper width", u"(&W)", u"(&", u"Paper &width", 1},
        {u"Length", u"(&W)", u"(&", u"Length", 0},
        {u"Width", u"(&W)", u"", u"Width", 0},
        {u"Width", u"W", u"(&", u"Width", 0},
        {u"Width", u"", u"(&", u"Width", 0},
    };
    for (const auto& c : cases) {
        WCHAR text[32] = {};
        EXPECT_EQ(Label_InsertAccel(text, 32, c.label, c.accel, c.mark), c.placed) << std::string(c.label, c.label + 3);
        EXPECT_EQ(std::u16string(text), c.text);
    }
    WCHAR small[4] = {};
    EXPECT_EQ(Label_InsertAccel(small, 4, u"Wide label", u"(&W)", u"(&"), 1);
    EXPECT_EQ(std::u16string(small), u"&Wi") << "cut to its room, never past it";
}

class SizeLabels : public KindsPage {
protected:
    const INT32 unitButtons[2] = {kMillimetres, kInches};
    const RadioGroupDesc unitPair{2, unitButtons};
    const LabelDesc stateOnly{kLabelModeState, 0};
    const CtlChoice width[1] = {{kIdWidth, kBoth}};
    const CtlChoice length[1] = {{kIdLength, kBoth}};
    const CtlChoice binding[1] = {{kIdBinding, kBoth}};
    const CtlChoice orientation[1] = {{kIdOrientation, kBoth}};
    CtlItem range(INT32 id, const CtlChoice* choice, INT32 accel) {
        return CtlItem{id, 1, choice, kKindLabel, CtlRange_Handler, const_cast<LabelDesc*>(&stateOnly), kNoControl,
                       accel, nullptr};
    }
    CtlItem unitLabel(INT32 id, const CtlChoice* choice) {
        return CtlItem{id, 1, choice, kKindLabel, UnitLabel_Handler, const_cast<LabelDesc*>(&stateOnly), kNoControl,
                       kNoControl, nullptr};
    }
    std::u16string text(INT32 id) const { return ui::textOf(control(id)); }
};

TEST_F(SizeLabels, TheUnitRadioMakesEveryRangeLabelOfThePageFollowTheUnit) {
    const CtlItem items[] = {
        range(kWidthLabel, width, 9310),
        range(kLengthLabel, length, 9311),
        range(kBindingLabel, binding, 9073),
        unitLabel(kWidthUnit, width),
        unitLabel(kLengthUnit, length),
        {kMillimetres, 1, orientation, kKindState, UnitRadio_Handler, const_cast<RadioGroupDesc*>(&unitPair), kNoControl,
         kNoControl, nullptr},
        {kInches, 1, orientation, kKindState, UnitRadio_Handler, const_cast<RadioGroupDesc*>(&unitPair), kNoControl,
         kNoControl, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(open(items, 7, kSizesDialog));
    ASSERT_EQ(state.unit, 0u);
    const struct {
        INT32 click;
        DWORD unit;
        const char16_t* width;
        const char16_t* length;
        const char16_t* binding;
        const char16_t* unitName;
    } cases[] = {
        {kInches, 1, u"&Width(3.54 - 11.69 inch):", u"Length(5.00 - 17.01 inch)(&W):", u"&Binding Margin(0.0 - 1.2 inch):",
         u"inch"},
        {kMillimetres, 0, u"&Width(90.0 - 297.0 mm):", u"Length(127.0 - 432.0 mm)(&W):", u"&Binding Margin(0 - 30 mm):",
         u"mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(ui::click(control(c.click)));
        EXPECT_EQ(state.unit, c.unit);
        EXPECT_EQ(text(kWidthLabel), c.width) << "two decimals in inches, one in millimetres";
        EXPECT_EQ(text(kLengthLabel), c.length) << "no W in the name: the accelerator text follows the range";
        EXPECT_EQ(text(kBindingLabel), c.binding) << "one decimal in inches, none in millimetres";
        EXPECT_EQ(text(kWidthUnit), c.unitName);
        EXPECT_EQ(text(kLengthUnit), c.unitName);
        EXPECT_EQ(ui::checkOf(control(kInches)), UINT(c.unit ? BST_CHECKED : BST_UNCHECKED));
        EXPECT_EQ(ui::checkOf(control(kMillimetres)), UINT(c.unit ? BST_UNCHECKED : BST_CHECKED));
    }
}

TEST_F(SizeLabels, InInchesTheMarginsTakeOneDecimalAndTheSizesTwo) {
    const CtlItem items[] = {range(kWidthLabel, width, 9310)};
    ASSERT_NO_FATAL_FAILURE(open(items, 1, kSizesDialog));
    auto limits = [&](WORD id) {
        WCHAR range[kRangeTextChars] = {};
        EXPECT_EQ(CtlRange_FormatLimits(dialog, id, 0, 300, 1, range, kRangeTextChars), 1) << id;
        return std::u16string(range);
    };
    // The binding margin's range is checked on the page; the other margins share its form.
    const std::u16string binding = limits(kIdBinding);
    ASSERT_EQ(binding.find(u"0.0 - "), 1u) << "one decimal";
    EXPECT_EQ(binding.find(u".", binding.find(u" - ")), binding.find(u" - ") + 4) << "one decimal on the highest";
    for (WORD id : {WORD(269), WORD(324)}) EXPECT_EQ(limits(id), binding) << id;
    for (WORD id : {kIdWidth, kIdLength}) EXPECT_EQ(limits(id), u"(0.00 - 1.18 inch)") << id;
}

TEST_F(SizeLabels, ACustomWidthInInchesIsShownInWholeTenthsWithTheCapability) {
    const CtlItem items[] = {range(kWidthLabel, width, 9310)};
    ASSERT_NO_FATAL_FAILURE(open(items, 1, kSizesDialog));
    const struct {
        bool tenths;
        const char16_t* text;
    } cases[] = {{true, u"(3.90 - 8.50 inch)"}, {false, u"(3.94 - 8.51 inch)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tenths);
        const DWORD saved = state.capabilities[1];
        if (c.tenths) state.capabilities[1] |= 1u << (kCapInchTenths - 32);
        else state.capabilities[1] &= ~(1u << (kCapInchTenths - 32));
        WCHAR range[kRangeTextChars] = {};
        EXPECT_EQ(CtlRange_FormatLimits(dialog, kIdCustomWidth, 1000, 2162, 1, range, kRangeTextChars), 1);
        state.capabilities[1] = saved;
        EXPECT_EQ(std::u16string(range), c.text) << "the highest and the lowest go to the format in that order";
    }
    // The same limits of another setting are not custom paper: never rounded.
    state.capabilities[1] |= 1u << (kCapInchTenths - 32);
    WCHAR range[kRangeTextChars] = {};
    EXPECT_EQ(CtlRange_FormatLimits(dialog, kIdWidth, 1000, 2162, 1, range, kRangeTextChars), 1);
    EXPECT_EQ(std::u16string(range), u"(3.94 - 8.51 inch)");
    // The unit range of the summary takes the lowest first.
    EXPECT_EQ(Res_FormatUnitRange(ResModule_Get(), 394, 851, 2, 1, range, kRangeTextChars), 1);
    EXPECT_EQ(std::u16string(range), u"(8.51 - 3.94 inch)");
}

TEST_F(SizeLabels, AValueTextOfNoSelectedChoiceKeepsItsTextAndAppliesTheState) {
    static const LabelDesc choiceText{kLabelModeChoice, 0};
    const CtlItem items[] = {{kValueText, 1, orientation, kKindLabel, nullptr, const_cast<LabelDesc*>(&choiceText),
                              kNoControl, kNoControl, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1, kSizesDialog));
    EXPECT_EQ(text(kValueText), u"Portrait") << "the selected choice's text";
    ItemState* held = ItemState_Find(dialog, &items[0]);
    ASSERT_NE(held, nullptr);
    held->slots[0].listIndex = -1;
    (void)SetDlgItemTextW(dialog, kValueText, u"kept");
    (void)ShowWindow(control(kValueText), SW_HIDE);
    EXPECT_EQ(CtlLabel_Handler(&event, kMsgRefresh, 0, 0, const_cast<CtlItem*>(&items[0]),
                               const_cast<LabelDesc*>(&choiceText)),
              0);
    EXPECT_EQ(text(kValueText), u"kept");
    EXPECT_TRUE(IsWindowVisible(control(kValueText))) << "the state applied";
}

}  // namespace
