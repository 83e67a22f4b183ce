// The job owner's dialog and setup pages over the M714e printer with a description of the owner
// settings: which form of each setting the mode byte picks, what a user without permission may
// change, the login name as the owner name, a stored name cut in ANSI bytes once the user agrees,
// the user ID taking its password along, the empty owner name refused, the Defaults of a user
// without permission, the owner button's state, and the pictures.
#include "own_model_fixture.h"

#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ctl_steps.h"
#include "ctl_walk.h"
#include "ddd_access.h"
#include "dme_profile.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "owner_pages.h"
#include "page_items.h"
#include "page_one.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "ui_input.h"
#include "wtext.h"

using namespace own_model_fixture;
namespace ui = plat::ui::testing;

namespace {

constexpr WORD kIdMode = 5163, kIdIdentify = 5164, kIdSource = 5127, kIdUserSource = 5178, kIdName = 5121,
               kIdUserName = 5150, kIdUserPin = 5148, kIdUserScrambledPin = 5161, kIdUserId = 5179,
               kIdUserPassword = 5181, kIdOwnerOn = 5203, kIdAccountOff = 5186;
constexpr DWORD kCapLoginName = 0x1000000, kCapIdentifyMode = 0x2000000, kCapScrambled = 0x40000000;

// The pairs of the mode byte: each control's printer-wide and per-user setting.
TEST(OwnerPick, TheModeBytePicksEachPairsSetting) {
    const struct {
        INT32 control;
        WORD printer, user;
    } cases[] = {
        {3521, 5164, 5165}, {3524, 5164, 5165}, {1061, 5127, 5178}, {3523, 5166, 5167}, {3531, 5179, 5180},
        {3532, 5181, 5182}, {3525, 5168, 5169}, {3526, 5170, 5171}, {3527, 5172, 5173}, {1343, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OwnerMode_PickSetting(c.control, 0), c.printer) << c.control;
        EXPECT_EQ(OwnerMode_PickSetting(c.control, 1), c.user) << c.control;
        EXPECT_EQ(OwnerMode_PickSetting(c.control, 2), 0) << c.control;
    }
}

// The owner name and PIN edits by the list's choice, the mode and the capabilities.
TEST(OwnerPick, TheOwnerEditsFollowTheSourceModeAndCapabilities) {
    const struct {
        INT32 control;
        UINT64 choice;
        BYTE mode;
        DWORD capabilities;
        WORD id;
    } cases[] = {
        {kOwnerName, 0, 0, kCapLoginName, kOwnerLoginName},
        {kOwnerName, 0, 1, kCapLoginName, kOwnerLoginName},
        {kOwnerName, 0, 0, 0, kOwnerNoSetting},
        {kOwnerPin, 0, 0, kCapLoginName, 5152},
        {kOwnerPin, 0, 1, kCapLoginName, 5148},
        {kOwnerPin, 0, 1, 0, kOwnerNoSetting},
        {kOwnerName, 7, 0, 0, 5121},
        {kOwnerName, 7, 1, 0, 5150},
        {kOwnerPin, 7, 0, 0, 5152},
        {kOwnerPin, 7, 1, 0, 5148},
        {kOwnerPin, 7, 0, kCapScrambled, 5160},
        {kOwnerPin, 7, 1, kCapScrambled, 5161},
        {kOwnerPin, 0, 1, kCapLoginName | kCapScrambled, 5161},
        {kOwnerName, 4, 1, 0, 5150},
        {kOwnerName, 6, 0, 0, 5121},
        {kOwnerPin, 4, 0, 0, kOwnerNoSetting},
        {kOwnerName, 3, 0, kCapLoginName, kOwnerNoSetting},
        {kOwnerPin, 1, 1, kCapLoginName, kOwnerNoSetting},
    };
    for (const auto& c : cases) {
        const DWORD words[2] = {c.capabilities, 0};
        EXPECT_EQ(OwnerEdit_PickSetting(c.control, c.choice, c.mode, words), c.id)
            << c.control << " choice " << c.choice << " mode " << int(c.mode) << " caps " << c.capabilities;
    }
}

INT_PTR CALLBACK plainPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class OwnerDialog : public OverOwnModel {
protected:
    void SetUp() override {
        OverOwnModel::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(useModel(M714E_OWNER_PAGES_MODEL, "M714EOWNER.DDD"));
        for (WORD id : {kIdName, kIdUserName, kIdUserId, kIdUserPassword}) ASSERT_NO_FATAL_FAILURE(setText(id, WTEXT("")));
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdOwnerOn, 1));
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdSource, 7));
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdUserSource, 7));
    }
    void TearDown() override {
        unsetenv("M714E_USER");
        unsetenv("M714E_ACP");
        OverOwnModel::TearDown();
    }
    void open() { ASSERT_NO_FATAL_FAILURE(openOwn(kOwnerDialog, kOwnerPage, Page47Dlg_Proc)); }
    // A setup page as the sheet opens it: a child of the sheet, told it is active.
    void openPage(INT32 dialogId, INT32 pageIndex, DLGPROC procedure) {
        PROPSHEETPAGEW sheetPage{};
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.lParam = LPARAM(session);
        own = openOwnDialog(dialogId, pageIndex, procedure, LPARAM(&sheetPage), dialog);
        ASSERT_NE(own, nullptr);
        PSHNOTIFY header{};
        header.hdr.hwndFrom = own;
        header.hdr.code = UINT(PSN_SETACTIVE);
        (void)SendMessageW(own, WM_NOTIFY, 0, LPARAM(&header));
        showPainted(own);
    }
    bool enabled(int control) { return IsWindowEnabled(GetDlgItem(own, control)) != FALSE; }
};

// Without permission, in mode 0 every owner control is disabled; in mode 1 the per-user
// settings stay editable.
TEST_F(OwnerDialog, WithoutPermissionOnlyThePerUserSettingsEdit) {
    const INT32 controls[] = {1061, 1343, 1347, 3523, 3531, 3532, 3525, 3526, 3527, 3521, 3524, 3533, 3534};
    state.permission = 0;
    ASSERT_NO_FATAL_FAILURE(setText(5180, WTEXT("bob")));
    for (BYTE mode : {BYTE(0), BYTE(1)}) {
        SCOPED_TRACE(int(mode));
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdMode, mode));
        ASSERT_NO_FATAL_FAILURE(open());
        for (INT32 c : controls) EXPECT_EQ(enabled(c), mode == 1) << c;
    }
}

// Where the sheet says so, a user without permission in mode 1 edits the owner controls when
// the job is identified by the owner, else the texts the job carries.
TEST_F(OwnerDialog, TheIdentificationChoosesWhatAUserWithoutPermissionEdits) {
    state.permission = 0;
    state.capabilities[0] |= kCapIdentifyMode;
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdMode, 1));
    for (UINT64 byUser : {UINT64(0), UINT64(1)}) {
        SCOPED_TRACE(byUser);
        ASSERT_NO_FATAL_FAILURE(setNumber(5165, byUser));
        ASSERT_NO_FATAL_FAILURE(open());
        for (INT32 c : {1061, 1343, 3523, 3531}) EXPECT_EQ(enabled(c), byUser == 0) << c;
        for (INT32 c : {3525, 3526, 3527}) EXPECT_EQ(enabled(c), byUser != 0) << c;
    }
}

// Where the description has no user ID, its fields and their label are hidden.
TEST_F(OwnerDialog, WithoutUserIdsTheirFieldsAreHidden) {
    for (bool without : {false, true}) {
        SCOPED_TRACE(without);
        const DWORD saved = state.capabilities[1];
        if (without) state.capabilities[1] |= 1u << (44 - 32);
        ASSERT_NO_FATAL_FAILURE(open());
        for (INT32 c : {3528, kOwnerUserId, kOwnerPassword}) EXPECT_EQ(IsWindowVisible(GetDlgItem(own, c)) != FALSE, !without) << c;
        state.capabilities[1] = saved;
    }
}

// Choice 0 shows the login name read-only, "UnknownUser" for a name outside the owner name's
// characters.
TEST_F(OwnerDialog, TheLoginNameShowsReadOnly) {
    state.capabilities[0] |= kCapLoginName;
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdSource, 0));
    const struct {
        const char* login;
        WString shown;
    } cases[] = {{"alice", WTEXT("alice")}, {"j\xc3\xb6rg", WTEXT("UnknownUser")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        setenv("M714E_USER", c.login, 1);
        ASSERT_NO_FATAL_FAILURE(open());
        HWND name = GetDlgItem(own, kOwnerName);
        EXPECT_EQ(ui::textOf(name), c.shown);
        EXPECT_TRUE(GetWindowLongW(name, GWL_STYLE) & ES_READONLY);
        EXPECT_TRUE(IsWindowVisible(name));
    }
}

// A source that leaves the stored name too little room asks before cutting it: OK cuts it in
// ANSI bytes without splitting a double-byte character, Cancel puts the source back.
TEST_F(OwnerDialog, ALongStoredNameIsCutOnlyOnceTheUserAgrees) {
    setenv("M714E_ACP", "932", 1);
    // 14 x 2 = 28 bytes: more than the 23 of a host name's source, within the 32 of a fixed one;
    // cut to 23 bytes it keeps 11 characters (22 bytes), not half of a twelfth.
    const WString stored(14, WTEXT('\u65E5'));
    const struct {
        const char* what;
        UINT64 source;
        const WCHAR* sourceName;
        int answer;
        WString name;
        UINT64 after;
    } cases[] = {
        {"host name, OK", 4, WTEXT("Host Name"), IDOK, WString(11, WTEXT('\u65E5')), 4},
        {"department, OK", 6, WTEXT("Department Name"), IDOK, WString(11, WTEXT('\u65E5')), 6},
        {"host name, Cancel", 4, WTEXT("Host Name"), IDCANCEL, stored, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdSource, 7));
        ASSERT_NO_FATAL_FAILURE(setText(kIdName, stored.c_str()));
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_TRUE(boxTexts().empty()) << "the fixed name has room";
        plat::ui::clearMessageBoxCalls();
        plat::ui::ScriptedMessageBoxes boxes({c.answer}, c.answer);
        // The source becomes the host name, and the dialog applies the change.
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdSource, c.source));
        CtlEvent event{};
        (void)CtlEvent_Init(&event, own, nullptr, kOwnerPage, kMsgRefresh, kHostOwnDialog);
        const WORD changed[] = {kIdSource, 0};
        EXPECT_EQ(CtlEvent_ApplyPage(&event, changed), 1);
        (void)ui::pump(own);
        ASSERT_FALSE(boxTexts().empty());
        EXPECT_EQ(boxTexts().front(),
                  WTEXT("The owner name is longer than ") + WString(c.sourceName) + WTEXT(" allows. Shorten it?"));
        EXPECT_EQ(text(kIdName), c.name);
        EXPECT_EQ(number(kIdSource), c.after);
        EXPECT_EQ(Str_AnsiLength(text(kIdName).c_str()), c.answer == IDOK ? 22 : 28);
    }
}

// The PIN edit follows the owner name's source the user picks in its list: a source without a
// PIN hides it, one with a PIN shows that PIN's stored value, and what is typed next goes there.
TEST_F(OwnerDialog, ThePinFollowsTheChosenSource) {
    state.capabilities[0] |= kCapLoginName;
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdMode, 1));
    const struct {
        const char* what;
        UINT64 from;
        const WCHAR* to;
        UINT64 after;
        bool before, shown;
    } cases[] = {{"host to fixed", 4, WTEXT("Fixed Name"), 7, false, true},
                 {"fixed to host", 7, WTEXT("Host Name"), 4, true, false},
                 {"department to fixed", 6, WTEXT("Fixed Name"), 7, false, true},
                 {"fixed to login", 7, WTEXT("Login Name"), 0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setText(kIdUserPin, WTEXT("4711")));
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdUserSource, c.from));
        ASSERT_NO_FATAL_FAILURE(open());
        HWND pin = GetDlgItem(own, kOwnerPin);
        EXPECT_EQ(IsWindowVisible(pin) != FALSE, c.before) << "before";
        HWND list = GetDlgItem(own, kOwnerNameList);
        const LRESULT at = SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(c.to));
        ASSERT_GE(at, 0);
        (void)SendMessageW(list, CB_SETCURSEL, WPARAM(at), 0);
        (void)SendMessageW(own, WM_COMMAND, MAKEWPARAM(kOwnerNameList, CBN_SELENDOK), LPARAM(list));
        (void)ui::pump(own);
        EXPECT_EQ(number(kIdUserSource), c.after);
        EXPECT_EQ(IsWindowVisible(pin) != FALSE, c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(ui::textOf(pin), WString(WTEXT("4711")));
        typeInto(own, kOwnerPin, WTEXT("1234"), kOwnerName);
        EXPECT_EQ(text(kIdUserPin), WString(WTEXT("1234")));
    }
}

// Emptying the user ID empties its password and disables the password's edit.
TEST_F(OwnerDialog, EmptyingTheUserIdClearsItsPassword) {
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdMode, 0));
    ASSERT_NO_FATAL_FAILURE(setText(kIdUserId, WTEXT("bob")));
    ASSERT_NO_FATAL_FAILURE(setText(kIdUserPassword, WTEXT("secret")));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(enabled(kOwnerPassword));
    typeInto(own, kOwnerUserId, WTEXT(""), 3534);
    EXPECT_EQ(text(kIdUserPassword), WString());
    EXPECT_FALSE(enabled(kOwnerPassword));
}

// Where the job is identified by the owner name, an empty one is refused on OK.
TEST_F(OwnerDialog, AnEmptyOwnerNameIsRefused) {
    state.capabilities[0] |= kCapIdentifyMode;
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdMode, 0));
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdIdentify, 0));
    ASSERT_NO_FATAL_FAILURE(open());
    CtlEvent event{};
    (void)CtlEvent_Init(&event, own, nullptr, kOwnerPage, kMsgValidate, kHostOwnDialog);
    const CtlItem* name = PageTable_FindItem(own, kOwnerPage, kOwnerName);
    ASSERT_NE(name, nullptr);
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_EQ(OwnerNameEdit_Handler(&event, kMsgValidate, 0, 0, const_cast<CtlItem*>(name), name->extra), 1);
    EXPECT_EQ(boxTexts(), std::vector<WString>{WTEXT("Enter the owner name.")});
    plat::ui::clearMessageBoxCalls();
    typeInto(own, kOwnerName, WTEXT("Carol"), 3534);
    EXPECT_EQ(OwnerNameEdit_Handler(&event, kMsgValidate, 0, 0, const_cast<CtlItem*>(name), name->extra), 0);
    EXPECT_TRUE(boxTexts().empty());
}

// The Defaults of a user without permission put the per-user owner settings back.
TEST_F(OwnerDialog, DefaultsWithoutPermissionResetThePerUserOwner) {
    state.permission = 0;
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdUserSource, 4));
    for (WORD id : {kIdUserName, kIdUserPin, kIdUserScrambledPin}) ASSERT_NO_FATAL_FAILURE(setText(id, WTEXT("12")));
    ASSERT_NO_FATAL_FAILURE(open());
    CtlEvent event{};
    (void)CtlEvent_Init(&event, own, nullptr, kOwnerPage, WM_COMMAND, kHostOwnDialog);
    CtlItem defaults{1090, 0, nullptr, 6, OwnerDefaults_Handler, nullptr, kNoControl, kNoControl, nullptr};
    EXPECT_EQ(OwnerDefaults_Handler(&event, WM_COMMAND, MAKEWPARAM(1090, BN_CLICKED), 0, &defaults, nullptr), 0);
    EXPECT_EQ(number(kIdUserSource), 0u) << "the description's first source";
    for (WORD id : {kIdUserName, kIdUserPin, kIdUserScrambledPin}) EXPECT_EQ(text(id), WString()) << id;
    EXPECT_EQ(event.changeCode, 1u);
    (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
}

// The owner button is enabled with the owner identification on and, where the owner tool
// answered, the account off.
TEST_F(OwnerDialog, TheOwnerButtonFollowsTheIdentificationAndTheAccount) {
    const struct {
        UINT64 ownerOn, accountOff;
        DWORD extra;
        bool enabled;
    } cases[] = {{1, 0, 0, true}, {0, 0, 0, false}, {1, 1, 0, true}, {1, 1, 5, false}, {1, 0, 5, true}};
    HWND page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(3580), dialog, plainPage, 0);
    ASSERT_NE(page, nullptr);
    (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdOwnerOn, c.ownerOn));
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdAccountOff, c.accountOff));
        state.extraValue = c.extra;
        CtlEvent event{};
        (void)CtlEvent_Init(&event, page, nullptr, 46, kMsgRefresh, kHostPage);
        CtlItem button{kOwnerButton, 0, nullptr, 6, OwnerButton_Handler, nullptr, kNoControl, kNoControl, nullptr};
        (void)OwnerButton_Handler(&event, kMsgRefresh, 0, 0, &button, nullptr);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kOwnerButton)) != FALSE, c.enabled)
            << c.ownerOn << " " << c.accountOff << " " << c.extra;
    }
    state.extraValue = 0;
    EXPECT_TRUE(DestroyWindow(page));
}

// The owner button of page 46 opens the owner dialog on a copy of the page's settings: a box
// ticked there reaches the page on OK and is dropped on Cancel.
TEST_F(OwnerDialog, TheOwnerButtonOpensTheOwnerDialog) {
    constexpr WORD kIdCheck = 5168;  // box 3525 in mode 0
    const PageItemInfo* setup = PageItems_Find(46, 3580);
    const PageItemInfo* owner = PageItems_Find(kOwnerPage, -1);
    ASSERT_TRUE(setup && owner);
    const PageDesc pages[] = {{3580, nullptr, 46, *setup}, {kOwnerDialog, nullptr, kOwnerPage, *owner}};
    state.pageTable = PageTable_Create(pages, 2);
    ASSERT_NE(state.pageTable, nullptr);
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdMode, 0));
    PROPSHEETPAGEW sheetPage{};
    sheetPage.dwSize = sizeof sheetPage;
    sheetPage.lParam = LPARAM(session);
    own = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(3580), dialog, Page46Dlg_Proc, LPARAM(&sheetPage));
    ASSERT_NE(own, nullptr);
    PSHNOTIFY header{};
    header.hdr.hwndFrom = own;
    header.hdr.code = UINT(PSN_SETACTIVE);
    (void)SendMessageW(own, WM_NOTIFY, 0, LPARAM(&header));
    showPainted(own);
    ASSERT_TRUE(enabled(kOwnerButton));
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdCheck, 0));
        bool opened = false;
        {
            plat::ui::ScriptedModalSteps steps({[&](HWND box) {
                opened = GetDlgItem(box, kOwnerUserId) != nullptr && GetDlgItem(box, 3525) != nullptr;
                UiSession* child = Dlg_GetUserData(box);
                ASSERT_NE(child, nullptr);
                EXPECT_NE(child, session);
                EXPECT_TRUE(ui::click(GetDlgItem(box, 3525)));
                EXPECT_EQ(number(kIdCheck), 0u) << "the page's settings wait for OK";
                EXPECT_TRUE(ui::click(GetDlgItem(box, ok ? 3534 : 3533)));
            }});
            EXPECT_TRUE(ui::click(GetDlgItem(own, kOwnerButton)));
            EXPECT_EQ(plat::ui::pendingModalSteps(), 0u) << "no dialog opened";
        }
        EXPECT_TRUE(opened);
        EXPECT_EQ(number(kIdCheck), ok ? 1u : 0u);
    }
}

// Check box 3480 of the setup pages shows only where the description has the device-mode
// profile's section; without the profile or with the built-in one it is hidden.
TEST_F(OwnerDialog, TheProfileCheckFollowsTheDeviceModeProfile) {
    const struct {
        INT32 dialogId, pageIndex;
        DLGPROC procedure;
    } pages[] = {{501, 5, Page5Dlg_Proc}, {3580, 46, Page46Dlg_Proc}};
    const struct {
        const char* what;
        bool profile;
        DWORD sectionFound;
        bool shown;
    } cases[] = {{"no profile", false, 0, false}, {"built-in profile", true, 0, false}, {"own section", true, 1, true}};
    DmeProfile* const kept = model->dmeProfile;
    for (const auto& p : pages) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(p.pageIndex) + " " + c.what);
            DmeProfile* profile = c.profile ? DmeProfile_Create() : nullptr;
            if (c.profile) {
                ASSERT_NE(profile, nullptr);
                profile->sectionFound = c.sectionFound;
            }
            model->dmeProfile = profile;
            ASSERT_NO_FATAL_FAILURE(openPage(p.dialogId, p.pageIndex, p.procedure));
            EXPECT_EQ((GetWindowLongW(GetDlgItem(own, 3480), GWL_STYLE) & WS_VISIBLE) != 0, c.shown);
            // A refresh judges the box again.
            CtlEvent event{};
            (void)CtlEvent_Init(&event, own, nullptr, p.pageIndex, kMsgRefresh, kHostPage);
            const WORD changed[] = {kIdOwnerOn, 0};
            (void)CtlEvent_ApplyPage(&event, changed);
            EXPECT_EQ((GetWindowLongW(GetDlgItem(own, 3480), GWL_STYLE) & WS_VISIBLE) != 0, c.shown) << "after a refresh";
            EXPECT_TRUE(DestroyWindow(own));
            own = nullptr;
            dropTable();
            model->dmeProfile = kept;
            (void)DmeProfile_Free(profile);
        }
    }
}

// The owner dialog's picture passes the check; its PIN and password and the PIN of page 5 are
// drawn as masks only.
TEST_F(OwnerDialog, ThePicturesPassTheCheck) {
    const std::filesystem::path root = installScreenFont();
    ASSERT_NO_FATAL_FAILURE(setText(5180, WTEXT("bob")));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(pictureVerdict(own, "owner_3520"), "ok\n");
    EXPECT_TRUE(drawnMasked(root, kOwnerPin, "owner_pin")) << "the PIN drawn as its masks only";
    EXPECT_TRUE(drawnMasked(root, kOwnerPassword, "owner_password")) << "the password drawn as its masks only";
    // Page 5 holds the owner PIN as well.
    EXPECT_TRUE(DestroyWindow(own));
    own = nullptr;
    dropTable();
    ASSERT_NO_FATAL_FAILURE(openPage(501, 5, Page5Dlg_Proc));
    ASSERT_TRUE(GetWindowLongW(GetDlgItem(own, kOwnerPin), GWL_STYLE) & WS_VISIBLE) << "the PIN shown";
    EXPECT_TRUE(drawnMasked(root, kOwnerPin, "page5_pin")) << "the page's PIN drawn as its masks only";
}

}  // namespace
