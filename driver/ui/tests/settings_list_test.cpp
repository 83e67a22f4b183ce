// The printer's output page over the M714e with its settings: the list offers its further
// settings in order, the setting picked decides which of the combo box, its label, the notes and
// the scale's field show and whether they may be changed, the page is not left while the text its
// check box asks for is empty (unless the skip button was pressed just before) or while a scale
// outside its limits is stored, a double click changes nothing without permission, and Defaults
// puts the held text back and picks the resolution the resolution mode asks for. Its picture
// passes the picture check.
#include "devopts_fixture.h"

#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "ctl_walk.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_items.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "settings_list.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr WORD kFidScale = 11, kFidResolutionMode = 271, kFidScaleSetting = 1324, kFidHoldCheck = 5146;
constexpr DWORD kCapResolutionMode = 0x80000;
constexpr WORD kDmQualityId = 20, kDmYResolutionId = 21;

class SettingsListPage : public PageOverModel {
protected:
    void SetUp() override {
        PageOverModel::SetUp();
        if (HasFatalFailure()) return;
        useModel(M714E_SETTINGS_LIST_MODEL, WTEXT("M714ESETTINGS.DDD"));
        if (HasFatalFailure()) return;
        setWorking(kFidScale, 100);
    }
    void open() { openPage(kSettingsListDialogId, kSettingsListPageIndex, SettingsListDlg_Proc); }
    void close() { closePage(); }
    // The entry of the setting's name picked in the list, as a click picks it.
    void pick(WORD id) {
        HWND list = GetDlgItem(page, kSettingsList);
        const WString name = WString(WTEXT("Setting ")) + number(id);
        const LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str()));
        ASSERT_GE(at, 0) << id;
        (void)SendMessageW(list, LB_SETCURSEL, WPARAM(at), 0);
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSettingsList, LBN_SELCHANGE), LPARAM(list));
        (void)plat::ui::testing::pump(page);
        WORD picked = 0;
        CtlEvent event{};
        ASSERT_EQ(CtlEvent_Init(&event, page, nullptr, kSettingsListPageIndex, kMsgRefresh, kHostPage), 1);
        ASSERT_TRUE(SettingsList_GetSelectedId(&event, &picked));
        ASSERT_EQ(picked, id);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), at) << "the list shows the setting picked";
    }
    static WString number(WORD id) {
        WString digits;
        for (const char c : std::to_string(id)) digits += WCHAR(c);
        return digits;
    }
    const CtlItem* item(int control) {
        const PageItemInfo* info = PageItems_Find(kSettingsListPageIndex, kSettingsListDialogId);
        for (WORD i = 0; info && i < info->count; ++i)
            if (info->items[i].controlId == control) return &info->items[i];
        ADD_FAILURE() << control;
        return nullptr;
    }
    // Shown by its own style: the page sits in a hidden stand-in of the sheet.
    bool visible(int control) { return (GetWindowLongW(GetDlgItem(page, control), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool enabled(int control) { return IsWindowEnabled(GetDlgItem(page, control)) != FALSE; }
    void type(int control, const WCHAR* text) { ASSERT_TRUE(SetDlgItemTextW(page, control, text)); }
    void click(int control) {
        (void)SetFocus(GetDlgItem(page, control));
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(page, control)));
    }
    WString text(int control) {
        WCHAR t[256] = {};
        const int n = GetDlgItemTextW(page, control, t, 256);
        return WString(t, size_t(n > 0 ? n : 0));
    }
    WString resourceText(UINT id) {
        WCHAR t[256] = {};
        const int n = LoadStringW(ResModule_Get(), id, t, 256);
        return WString(t, size_t(n > 0 ? n : 0));
    }

};

TEST_F(SettingsListPage, TheListHoldsTheFurtherSettingsInOrderEndingWithNoSetting) {
    const CtlItem* list = item(kSettingsList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->choiceCount, 37);
    std::vector<WORD> ids;
    for (INT32 k = 0; k < list->choiceCount; ++k) ids.push_back(list->choices[k].id);
    EXPECT_EQ(ids, std::vector<WORD>(std::begin(kListedSettings), std::end(kListedSettings)));
    EXPECT_EQ(ids.back(), 36907);
    // The combo box and the description text change the setting the list picks.
    for (int control : {kSettingsValue, kSettingsDescription}) {
        const CtlItem* other = item(control);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(other->choiceCount, 37);
        for (INT32 k = 0; k < 37; ++k) EXPECT_EQ(other->choices[k].id, kListedSettings[k]) << control << " " << k;
    }
    open();
    // The list shows them in that order, but those the rules hide, the one the device keeps
    // itself among them.
    HWND box = GetDlgItem(page, kSettingsList);
    std::vector<WString> shown, wanted;
    for (LRESULT k = 0; k < SendMessageW(box, LB_GETCOUNT, 0, 0); ++k) {
        WCHAR entry[128] = {};
        (void)SendMessageW(box, LB_GETTEXT, WPARAM(k), LPARAM(entry));
        shown.push_back(entry);
    }
    WORD deviceKept = 0;
    ASSERT_EQ(ProfileItem_GetUiState(page, 1321, &deviceKept, nullptr), 1);
    EXPECT_EQ(deviceKept, kUiStateHidden);
    for (WORD id : kListedSettings) {
        WORD uiState = 0;
        if (id == 36907 || (ProfileItem_GetUiState(page, id, &uiState, nullptr) && uiState == kUiStateHidden)) continue;
        // 330 is the model's own, named there.
        wanted.push_back(id == 330 ? WString(WTEXT("Image Compression")) : WString(WTEXT("Setting ")) + number(id));
    }
    EXPECT_GE(wanted.size(), 34u);
    EXPECT_EQ(shown, wanted);
}

TEST_F(SettingsListPage, TheSettingPickedDecidesWhichFieldsShow) {
    const struct {
        WORD picked;
        bool value, deviceNote, jobNote;
    } cases[] = {
        {1854, false, false, false},
        {457, true, false, true},
        {1332, true, false, true},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        pick(c.picked);
        EXPECT_EQ(visible(kSettingsValue), c.value);
        EXPECT_EQ(visible(kSettingsValueLabel), c.value);
        EXPECT_EQ(visible(kSettingsDeviceNote), c.deviceNote);
        EXPECT_EQ(visible(kSettingsJobNote), c.jobNote);
        EXPECT_FALSE(visible(kSettingsScale)) << "the scale belongs to 1324 only";
    }
    // The device's own setting is not offered; picked as the stored choice, its note shows.
    const CtlItem* list = item(kSettingsList);
    ASSERT_EQ(CtlItem_SetSelection(page, list, 5), 1);
    CtlEvent event{};
    ASSERT_EQ(CtlEvent_Init(&event, page, nullptr, kSettingsListPageIndex, kMsgRefresh, kHostPage), 1);
    ASSERT_EQ(SettingsList_RefreshScale(&event), 1);
    EXPECT_TRUE(visible(kSettingsDeviceNote));
}

TEST_F(SettingsListPage, TheScaleFollowsItsSettingAndThePermission) {
    const struct {
        const char* name;
        UINT64 on;
        DWORD permission;
        bool enabled;
    } cases[] = {
        {"1324 off", 0, 1, false},
        {"1324 on", 1, 1, true},
        {"1324 on, no permission", 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.permission = 1;
        setWorking(kFidScaleSetting, c.on);
        open();
        pick(kFidScaleSetting);
        state.permission = c.permission;
        (void)notify(PSN_SETACTIVE);
        for (int control : {kSettingsScale, kSettingsScaleUpDown, kSettingsScaleLabel, kSettingsScaleUnit}) {
            EXPECT_TRUE(visible(control)) << control;
            EXPECT_EQ(enabled(control), c.enabled) << control;
        }
        close();
    }
}

TEST_F(SettingsListPage, AnEmptyHeldTextKeepsThePageUnlessTheSkipButtonWasPressed) {
    setWorking(kFidHoldCheck, 1);
    open();
    ASSERT_EQ(SendDlgItemMessageW(page, kSettingsTextCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    type(kSettingsText, WTEXT(""));
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1) << "the page stays";
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].caption, resourceText(265));
        EXPECT_EQ(calls[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
        EXPECT_NE(calls[0].text.find(resourceText(742)), WString::npos);
        EXPECT_NE(calls[0].text.find(resourceText(740)), WString::npos);
        EXPECT_NE(calls[0].text.find(WTEXT("Hold With Password")), WString::npos);
        EXPECT_NE(calls[0].text.find(WTEXT("Password")), WString::npos);
        EXPECT_EQ(GetFocus(), GetDlgItem(page, kSettingsText));
    }
    {
        plat::ui::ScriptedMessageBoxes boxes({});
        click(kSettingsSkipCheck);
        EXPECT_EQ(notify(PSN_KILLACTIVE), 0) << "let go once";
        EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    }
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1) << "only once";
        EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    }
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        click(kSettingsCheck);
        EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u) << "the check button asks too";
    }
    {
        plat::ui::ScriptedMessageBoxes boxes({});
        type(kSettingsText, WTEXT("1234"));
        EXPECT_EQ(notify(PSN_KILLACTIVE), 0);
        EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    }
}

TEST_F(SettingsListPage, AStoredScaleOutsideItsLimitsIsReportedAndKeepsThePage) {
    setWorking(kFidScaleSetting, 1);
    setWorking(kFidScale, 500);
    open();
    type(kSettingsText, WTEXT("1234"));
    pick(kFidScaleSetting);
    HWND edit = GetDlgItem(page, kSettingsScale);
    ASSERT_EQ(text(kSettingsScale), WString(WTEXT("500")));
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSettingsScale, EN_KILLFOCUS), LPARAM(edit));
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, WString(WTEXT("Scale must lie between 25 and 400.")));
        EXPECT_EQ(GetFocus(), edit);
    }
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        (void)SetFocus(edit);
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1) << "the page stays";
        EXPECT_TRUE(plat::ui::messageBoxCalls().empty()) << "reported once, until another is typed";

    }
}

TEST_F(SettingsListPage, ADoubleClickStepsThePickedSettingOnlyWithPermission) {
    const struct {
        DWORD permission;
        UINT64 after;
    } cases[] = {{0, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.permission);
        setWorking(457, 0);
        open();
        pick(457);
        state.permission = c.permission;
        HWND list = GetDlgItem(page, kSettingsList);
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSettingsList, LBN_DBLCLK), LPARAM(list));
        EXPECT_EQ(getWorking(457), c.after);
        close();
    }
}

TEST_F(SettingsListPage, DefaultsPutTheHeldTextBackAndPickTheModesResolution) {
    const struct {
        const char* name;
        DWORD capabilities;
        UINT64 mode;
        LONG dpi;
    } cases[] = {
        {"mode 264", kCapResolutionMode, 264, 300},
        {"mode 1288", kCapResolutionMode, 1288, 600},
        {"without the capability", 0, 264, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.capabilities[0] = c.capabilities;
        setWorking(kFidHoldCheck, 1);
        setWorking(kFidResolutionMode, c.mode);
        setWorking(kDmQualityId, 0);
        setWorking(kDmYResolutionId, 0);
        open();
        type(kSettingsText, WTEXT("1234"));
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSettingsText, EN_KILLFOCUS),
                           LPARAM(GetDlgItem(page, kSettingsText)));
        click(kSettingsDefaults);
        EXPECT_EQ(getWorking(kFidHoldCheck), 0u) << "the check box's default";
        EXPECT_EQ(text(kSettingsText), WString());
        EXPECT_EQ(LONG(INT16(getWorking(kDmQualityId))), c.dpi);
        EXPECT_EQ(LONG(INT16(getWorking(kDmYResolutionId))), c.dpi);
        close();
    }
}

TEST_F(SettingsListPage, ThePicturePassesTheCheck) {
    (void)installScreenFont();
    setWorking(kFidScaleSetting, 1);
    open();
    pick(kFidScaleSetting);
    EXPECT_EQ(pictureVerdict(page, "settings-list"), "ok\n");
}

}  // namespace
