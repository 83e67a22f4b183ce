// The colour dialog driven as a user would: a swatch clicked, red, green and blue typed, a
// colour added to the custom ones, OK or Cancel; what the caller's record holds afterwards, and
// what the picture shows (PIL).
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <array>
#include <functional>
#include <cstdio>
#include <string>

#include "commdlg.h"
#include "control_picture.h"
#include "comdlg_ids.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "win/plat.h"

namespace ui = plat::ui::testing;

namespace {

class ColorDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::clearModalSteps();
        for (size_t i = 0; i < custom.size(); ++i) custom[i] = RGB(i * 10, 255 - i * 10, 100);
        kept = custom;
        cc.lStructSize = sizeof(cc);
        cc.lpCustColors = custom.data();
    }
    void TearDown() override { plat::ui::clearModalSteps(); }
    std::array<COLORREF, 16> custom{};
    std::array<COLORREF, 16> kept{};
    CHOOSECOLORW cc{};
};

void typeInto(HWND dlg, int id, std::u16string_view text) {
    HWND edit = GetDlgItem(dlg, id);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    ASSERT_TRUE(ui::type(edit, text));
}

std::u16string channels(HWND d) {
    return ui::textOf(GetDlgItem(d, IDC_COLOR_RED)) + u"," + ui::textOf(GetDlgItem(d, IDC_COLOR_GREEN)) + u"," +
           ui::textOf(GetDlgItem(d, IDC_COLOR_BLUE));
}

}  // namespace

TEST_F(ColorDialogTest, ItStartsAtTheGivenColourAndOkGivesTheChosenOne) {
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    cc.rgbResult = RGB(12, 34, 56);
    std::u16string shown;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        shown = channels(d);
        typeInto(d, IDC_COLOR_RED, u"200");
        typeInto(d, IDC_COLOR_GREEN, u"100");
        typeInto(d, IDC_COLOR_BLUE, u"300");  // beyond 255: taken as 255
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(shown, u"12,34,56");
    EXPECT_EQ(cc.rgbResult, RGB(200, 100, 255));
    EXPECT_EQ(custom, kept);  // the custom colours are kept
}

TEST_F(ColorDialogTest, SwatchesAndTheCustomColours) {
    const struct {
        const char* name;
        DWORD flags;
        COLORREF start;
        std::function<void(HWND)> act;
        BOOL result;
        COLORREF chosen;
        int customChanged;  // the slot that changed, -1 none
        COLORREF customColour;
    } rows[] = {
        {"without CC_RGBINIT it starts black", CC_FULLOPEN, RGB(1, 2, 3),
         [](HWND d) {
             EXPECT_EQ(channels(d), u"0,0,0");
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
         },
         TRUE, RGB(0, 0, 0), -1, 0},
        {"a basic swatch clicked", CC_RGBINIT, RGB(1, 2, 3),
         [](HWND d) {
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_COLOR_BASIC_FIRST + 8)));
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
         },
         TRUE, RGB(255, 0, 0), -1, 0},
        {"a custom swatch clicked", 0, 0,
         [](HWND d) {
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_COLOR_CUSTOM_FIRST + 3)));
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
         },
         TRUE, RGB(30, 225, 100), -1, 0},
        {"a colour defined and added to the slot clicked", 0, 0,
         [](HWND d) {
             EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_COLOR_ADD)));  // not full open yet
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_COLOR_DEFINE)));
             EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_COLOR_ADD)));
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_COLOR_CUSTOM_FIRST + 5)));
             typeInto(d, IDC_COLOR_RED, u"1");
             typeInto(d, IDC_COLOR_GREEN, u"2");
             typeInto(d, IDC_COLOR_BLUE, u"3");
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_COLOR_ADD)));
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
         },
         TRUE, RGB(1, 2, 3), 5, RGB(1, 2, 3)},
        {"Cancel changes nothing", CC_FULLOPEN | CC_RGBINIT, RGB(9, 9, 9),
         [](HWND d) {
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_COLOR_CUSTOM_FIRST)));
             typeInto(d, IDC_COLOR_RED, u"77");
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_COLOR_ADD)));
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
         },
         FALSE, RGB(9, 9, 9), -1, 0},
        {"prevent full open keeps the define button off", CC_PREVENTFULLOPEN | CC_FULLOPEN, 0,
         [](HWND d) {
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_COLOR_DEFINE)));
             EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_COLOR_RED)));
             EXPECT_FALSE(ui::click(GetDlgItem(d, IDC_COLOR_DEFINE)));
             ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
         },
         TRUE, RGB(0, 0, 0), -1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        custom = kept;
        cc.Flags = r.flags;
        cc.rgbResult = r.start;
        plat::ui::ScriptedModalSteps steps({r.act});
        EXPECT_EQ(ChooseColorW(&cc), r.result);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(cc.rgbResult, r.chosen);
        std::array<COLORREF, 16> want = kept;
        if (r.customChanged >= 0) want[size_t(r.customChanged)] = r.customColour;
        EXPECT_EQ(custom, want);
    }
}

TEST_F(ColorDialogTest, ARecordItCannotUseGivesItsError) {
    const struct {
        const char* name;
        DWORD size;
        bool colours;
        DWORD error;
    } rows[] = {
        {"size 0", 0, true, CDERR_STRUCTSIZE},
        {"the file record's size", sizeof(OPENFILENAMEW), true, CDERR_STRUCTSIZE},
        {"no custom colours", sizeof(CHOOSECOLORW), false, CDERR_INITIALIZATION},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        plat::ui::ScriptedModalSteps steps({[](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK))); }});
        cc.lStructSize = r.size;
        cc.lpCustColors = r.colours ? custom.data() : nullptr;
        EXPECT_FALSE(ChooseColorW(&cc));
        EXPECT_EQ(CommDlgExtendedError(), r.error);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 1u);  // no dialog came up
    }
}

TEST_F(ColorDialogTest, ThePictureShowsEachSwatchInItsColour) {
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    cc.rgbResult = RGB(0, 128, 255);
    uitest::giveTheEngineItsFont();
    const std::string out = (plat::hostRoot() / "color.png").string();
    std::string said;
    int status = -1;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        ASSERT_TRUE(plat::ui::renderWindowPng(d, out));
        RECT dlg{};
        GetWindowRect(d, &dlg);
        std::string args = std::to_string(dlg.right - dlg.left) + " " + std::to_string(dlg.bottom - dlg.top);
        auto add = [&](int id, COLORREF c) {
            RECT r{};
            GetWindowRect(GetDlgItem(d, id), &r);
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
            args += " " + std::to_string(r.left - dlg.left) + " " + std::to_string(r.top - dlg.top) + " " +
                    std::to_string(r.right - dlg.left) + " " + std::to_string(r.bottom - dlg.top) + " " + hex;
        };
        add(IDC_COLOR_BASIC_FIRST + 8, RGB(255, 0, 0));
        add(IDC_COLOR_BASIC_FIRST + 47, RGB(255, 255, 255));
        add(IDC_COLOR_CUSTOM_FIRST + 2, custom[2]);
        add(IDC_COLOR_CURRENT, RGB(0, 128, 255));
        const auto c = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_COMDLG_CHECK + " color " + out +
                                            " " + args + " 2>&1");
        said = c.out;
        status = c.status;
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(said, "ok\n");
    EXPECT_EQ(status, 0);
}
