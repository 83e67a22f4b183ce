// The job-time identification dialog from the resource module's template, run modal over a
// printer's working pair and driven by the test API as a user would: the groups the settings and
// capabilities choose, the fields' checks as typed and as stored, the scrambled secrets, OK's
// reset of the other group, Cancel's warning, the help button and the pictures of both groups.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drvhelpers.h"
#include "job_auth_dialog.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "staged_driver.h"
#include "test_command.h"
#include "trace_dump.h"
#include "ui_units.h"

namespace {

constexpr WORD kFidUserName = 5174, kFidUserSecret = 5175, kFidUserThird = 5176, kFidGroup = 5183;
constexpr WORD kFidIdName = 5184, kFidIdSecret = 5185, kFidKeepA = 5168, kFidMaskA = 5170, kFidThirdMaskA = 5172;
constexpr int kUserName = 1343, kUserSecret = 1347, kThird = 3523, kIdName = 3531, kIdSecret = 3532;
constexpr int kThirdLabel = 3522, kIdSecretLabel = 3530, kChoiceLabel = 3551, kFirst = 3552, kSecond = 3553;
constexpr int kOk = 1092, kCancel = 1091, kHelp = 1341;

namespace t = plat::ui::testing;

WString loaded(UINT id) {
    WCHAR text[512] = {};
    (void)LoadStringW(ResModule_Get(), id, text, 512);
    return text;
}

bool visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
WString shown(HWND dialog, int id) { return t::textOf(GetDlgItem(dialog, id)); }

WString scrambled(const WCHAR* plain) {
    WCHAR* out = nullptr;
    EXPECT_EQ(Text_ScrambleCodec(1, plain, &out), 1);
    WString s = out ? out : WTEXT("");
    Mem_Free(out);
    return s;
}

class JobAuthDialog : public StagedDriver {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StagedDriver::SetUp());
        plat::shell::clearHelpCalls();
    }
    // The dialog as the job's start shows it, `user` acting in it; the dialog's answer (-1 when
    // the user left it open).
    INT_PTR run(const std::function<void(HWND)>& user, DWORD fixedMode = 0, DWORD settingSet = 1) {
        args = JobAuthArgs{printer, devmode.get(), settings.get(), description, fixedMode, settingSet, 0};
        bool ran = false;
        plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            ran = true;
            user(dialog);
        }});
        const INT_PTR answer = DialogBoxParamW(ResModule_Get(), MAKEINTRESOURCEW(3550), nullptr, JobAuthDlg_Proc,
                                               reinterpret_cast<LPARAM>(&args));
        EXPECT_TRUE(ran);
        return answer;
    }
    // Text typed into a field, which then loses the focus.
    static void enter(HWND dialog, int id, const WCHAR* text) {
        HWND edit = GetDlgItem(dialog, id);
        ASSERT_NE(edit, nullptr);
        (void)SetFocus(edit);
        (void)SendMessageW(edit, EM_SETSEL, 0, -1);
        (void)SendMessageW(edit, WM_CLEAR, 0, 0);
        if (text[0]) {
            ASSERT_TRUE(t::type(edit, text));
        }
        (void)SetFocus(GetDlgItem(dialog, kHelp));
    }
    void keepEntries(const std::vector<std::pair<WORD, const WCHAR*>>& texts) {
        ASSERT_TRUE(setNumber(kFidKeepA, 1));
        for (auto [id, text] : texts) {
            ASSERT_TRUE(setText(id, text)) << id;
        }
    }
    JobAuthArgs args{};
};

}  // namespace

// The fixed mode forces the first group whatever 5183 held and disables the choice; otherwise
// 5183 chooses, and a click on the other radio button shows the other group.
TEST_F(JobAuthDialog, TheGroupFollowsItsSettingUnlessTheModeIsFixed) {
    const struct {
        const char* what;
        DWORD fixed;
        UINT64 group;
        int checked;
        bool choice;
    } cases[] = {
        {"the first group", 0, 0, kFirst, true},
        {"the second group", 0, 1, kSecond, true},
        {"the fixed mode over the second group", 1, 1, kFirst, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(setNumber(kFidGroup, c.group));
        run(
            [&](HWND dialog) {
                EXPECT_EQ(t::checkOf(GetDlgItem(dialog, c.checked)), UINT(BST_CHECKED));
                EXPECT_EQ(enabled(dialog, kFirst), c.choice);
                EXPECT_EQ(enabled(dialog, kSecond), c.choice);
                const bool first = c.checked == kFirst;
                for (int id : {kUserName, kUserSecret, kThird, kThirdLabel}) EXPECT_EQ(visible(dialog, id), first) << id;
                for (int id : {kIdName, kIdSecret, kIdSecretLabel}) EXPECT_EQ(visible(dialog, id), !first) << id;
                if (!c.choice) return;
                EXPECT_TRUE(t::click(GetDlgItem(dialog, first ? kSecond : kFirst)));
                EXPECT_EQ(numberOf(kFidGroup), first ? 1u : 0u);
                EXPECT_EQ(visible(dialog, kIdName), first);
                EXPECT_EQ(visible(dialog, kUserName), !first);
            },
            c.fixed);
        if (c.fixed) {
            EXPECT_EQ(numberOf(kFidGroup), 0u) << "the fixed mode writes the first group";
        }
    }
}

// A description without the choice hides both radio buttons and their label; one without the
// third field hides it and its label.
TEST_F(JobAuthDialog, CapabilitiesHideTheChoiceAndTheThirdField) {
    ASSERT_NO_FATAL_FAILURE(useModel(M714E_LINK_CAPS_MODEL));
    run([&](HWND dialog) {
        for (int id : {kFirst, kSecond, kChoiceLabel, kThird, kThirdLabel}) EXPECT_FALSE(visible(dialog, id)) << id;
        EXPECT_TRUE(visible(dialog, kUserName));
        EXPECT_TRUE(visible(dialog, kUserSecret));
    });
}

// OK needs the current group's user field; in the second group the password needs the user ID.
// An empty password is stored all the same.
TEST_F(JobAuthDialog, OkAndTheSecondGroupsPasswordWaitForTheUserField) {
    ASSERT_TRUE(setNumber(kFidGroup, 1));
    keepEntries({{kFidIdSecret, scrambled(WTEXT("4711")).c_str()}});
    const INT_PTR answer = run([&](HWND dialog) {
        for (int id : {kOk, kIdSecret, kIdSecretLabel}) EXPECT_FALSE(enabled(dialog, id)) << id;
        enter(dialog, kIdName, WTEXT("ada"));
        for (int id : {kOk, kIdSecret, kIdSecretLabel}) EXPECT_TRUE(enabled(dialog, id)) << id;
        enter(dialog, kIdName, WTEXT(""));
        for (int id : {kOk, kIdSecret, kIdSecretLabel}) EXPECT_FALSE(enabled(dialog, id)) << id;
        EXPECT_FALSE(t::click(GetDlgItem(dialog, kOk)));
        enter(dialog, kIdName, WTEXT("ada"));
        enter(dialog, kIdSecret, WTEXT(""));
        EXPECT_TRUE(t::click(GetDlgItem(dialog, kOk)));
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(textOf(kFidIdName), WTEXT("ada"));
    EXPECT_EQ(textOf(kFidIdSecret), WTEXT(""));
}

// A user ID of blanks only is refused with warning 425 naming the setting and its limits, once,
// and the dialog stays with the stored text back in the field.
TEST_F(JobAuthDialog, BlanksOnlyAreRefusedWithOneWarning) {
    ASSERT_TRUE(setNumber(kFidGroup, 1));
    keepEntries({{kFidIdName, WTEXT("kept")}});
    plat::ui::ScriptedMessageBoxes boxes({IDOK}, IDOK);
    const INT_PTR answer = run([&](HWND dialog) {
        enter(dialog, kIdName, WTEXT("   "));
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_EQ(shown(dialog, kIdName), WTEXT("kept"));
        const auto warned = plat::ui::messageBoxCalls();
        ASSERT_EQ(warned.size(), 1u);
        WCHAR* expected = nullptr;
        ASSERT_EQ(Res_FormatString(nullptr, &expected, 0, 425, WTEXT("User ID"), WTEXT("0"), WTEXT("24"), WTEXT("24"),
                                   WTEXT("12")),
                  1);
        EXPECT_EQ(warned[0].text, WString(expected));
        GlobalFree(expected);
        EXPECT_EQ(warned[0].caption, loaded(265));
        EXPECT_TRUE(warned[0].type & MB_ICONWARNING);
    });
    EXPECT_EQ(answer, -1) << "the dialog stayed open";
    EXPECT_EQ(textOf(kFidIdName), WTEXT("kept"));
}

// While a field's warning is open, another refused field warns no more: its text is put back.
TEST_F(JobAuthDialog, OneWarningAtATime) {
    ASSERT_TRUE(setNumber(kFidGroup, 1));
    keepEntries({{kFidIdName, WTEXT("kept")}});
    plat::ui::clearMessageBoxCalls();
    int boxes = 0;
    HWND owner = nullptr;
    // The warning's own loop runs the second step: the user then leaves the field again and
    // closes the warning.
    plat::ui::ScriptedModalSteps steps(
        {[&](HWND dialog) {
             owner = dialog;
             enter(dialog, kIdName, WTEXT("   "));
             EXPECT_EQ(shown(dialog, kIdName), WTEXT("kept"));
         },
         [&](HWND box) {
             ++boxes;
             SetDlgItemTextW(owner, kIdName, WTEXT("  "));
             (void)SendMessageW(owner, WM_COMMAND, MAKEWPARAM(kIdName, EN_KILLFOCUS),
                                reinterpret_cast<LPARAM>(GetDlgItem(owner, kIdName)));
             EXPECT_EQ(shown(owner, kIdName), WTEXT("kept"));
             EXPECT_TRUE(t::click(t::findByText(box, WTEXT("OK"))));
         }});
    args = JobAuthArgs{printer, devmode.get(), settings.get(), description, 0, 1, 0};
    EXPECT_EQ(DialogBoxParamW(ResModule_Get(), MAKEINTRESOURCEW(3550), nullptr, JobAuthDlg_Proc,
                              reinterpret_cast<LPARAM>(&args)),
              -1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u) << "the second refusal opened no box of its own";
    plat::ui::clearMessageBoxCalls();
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    EXPECT_EQ(args.busy, 0u);
}

// A character without an ANSI form is undone as it is typed; the field never takes more than its
// room.
TEST_F(JobAuthDialog, WhatTheFieldCannotHoldIsUndoneAsTyped) {
    run([&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, kUserName);
        ASSERT_TRUE(t::type(edit, WTEXT("ab")));
        ASSERT_TRUE(t::type(edit, WTEXT("\x4E00")));
        EXPECT_EQ(shown(dialog, kUserName), WTEXT("ab"));
        ASSERT_TRUE(t::type(edit, WString(40, WCHAR('x'))));
        EXPECT_EQ(shown(dialog, kUserName).size(), 32u);
    });
}

// The secrets are held only scrambled and show plain in their fields; OK resets the group not
// chosen, each mode its other one.
TEST_F(JobAuthDialog, OkStoresTheSecretsScrambledAndResetsTheOtherGroup) {
    // The trace never shows them either.
    EXPECT_TRUE(Trace_IsSecretSetting(kFidUserSecret));
    EXPECT_TRUE(Trace_IsSecretSetting(kFidIdSecret));
    const struct {
        const char* what;
        UINT64 group;
    } cases[] = {{"the first group", 0}, {"the second group", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(setNumber(kFidGroup, c.group));
        keepEntries({{kFidUserName, WTEXT("ada")}, {kFidUserSecret, scrambled(WTEXT("1234")).c_str()},
                     {kFidUserThird, WTEXT("lab")}, {kFidIdName, WTEXT("u42")}, {kFidIdSecret, scrambled(WTEXT("9876")).c_str()}});
        const INT_PTR answer = run([&](HWND dialog) {
            EXPECT_EQ(shown(dialog, kUserSecret), WTEXT("1234"));
            EXPECT_EQ(shown(dialog, kIdSecret), WTEXT("9876"));
            if (c.group == 0) enter(dialog, kUserSecret, WTEXT("5555"));
            else enter(dialog, kIdSecret, WTEXT("5555"));
            EXPECT_TRUE(t::click(GetDlgItem(dialog, kOk)));
        });
        EXPECT_EQ(answer, IDOK);
        if (c.group == 0) {
            EXPECT_EQ(textOf(kFidUserName), WTEXT("ada"));
            EXPECT_EQ(textOf(kFidUserSecret), scrambled(WTEXT("5555")));
            EXPECT_NE(textOf(kFidUserSecret), WTEXT("5555"));
            EXPECT_EQ(textOf(kFidUserThird), WTEXT("lab"));
            EXPECT_EQ(textOf(kFidIdName), WTEXT(""));
            EXPECT_EQ(textOf(kFidIdSecret), WTEXT(""));
        } else {
            EXPECT_EQ(textOf(kFidIdName), WTEXT("u42"));
            EXPECT_EQ(textOf(kFidIdSecret), scrambled(WTEXT("5555")));
            for (WORD id : {kFidUserName, kFidUserSecret, kFidUserThird}) EXPECT_EQ(textOf(id), WTEXT("")) << id;
        }
    }
}

// Without the keep-entries setting the dialog starts empty.
TEST_F(JobAuthDialog, EarlierEntriesGoUnlessTheyAreKept) {
    ASSERT_TRUE(setText(kFidUserName, WTEXT("ada")));
    ASSERT_TRUE(setNumber(kFidKeepA, 0));
    run([&](HWND dialog) { EXPECT_EQ(shown(dialog, kUserName), WTEXT("")); });
    EXPECT_EQ(textOf(kFidUserName), WTEXT(""));
}

// Cancel warns with string 5192 and ends the dialog with 0.
TEST_F(JobAuthDialog, CancelWarnsAndEndsWithZero) {
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    const INT_PTR answer = run([&](HWND dialog) { EXPECT_TRUE(t::click(GetDlgItem(dialog, kCancel))); });
    EXPECT_EQ(answer, 0);
    const auto warned = plat::ui::messageBoxCalls();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].text, loaded(5192));
    EXPECT_EQ(warned[0].caption, loaded(265));
}

// The help button opens topic 17000 of the driver's help file by its exact ending.
TEST_F(JobAuthDialog, TheHelpButtonOpensTheTopicByTheHelpFilesEnding) {
    const struct {
        const char* what;
        const WCHAR* file;
        int calls;
        plat::shell::HelpViewer viewer;
        UINT command;
    } cases[] = {
        {"HTML Help", WTEXT("M714E.chm"), 1, plat::shell::HelpViewer::Html, 0x000F},
        {"WinHelp", WTEXT("M714E.hlp"), 1, plat::shell::HelpViewer::Win, HELP_CONTEXT},
        {"an ending in capitals", WTEXT("M714E.CHM"), 0, plat::shell::HelpViewer::Html, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(setHelpFile(c.file));
        plat::shell::clearHelpCalls();
        run([&](HWND dialog) { EXPECT_TRUE(t::click(GetDlgItem(dialog, kHelp))); });
        const auto calls = plat::shell::helpCalls();
        ASSERT_EQ(int(calls.size()), c.calls);
        if (!c.calls) continue;
        EXPECT_EQ(calls[0].viewer, c.viewer);
        EXPECT_EQ(calls[0].command, c.command);
        EXPECT_EQ(calls[0].data, kJobAuthHelpTopic);
        EXPECT_EQ(calls[0].file.substr(calls[0].file.size() - 9), c.file);
    }
}

// Context help on a control looks it up in the dialog's help table, whose ids are all 0: nothing
// opens.
TEST_F(JobAuthDialog, ContextHelpOnAControlOpensNothing) {
    ASSERT_TRUE(setHelpFile(WTEXT("M714E.chm")));
    plat::shell::clearHelpCalls();
    run([&](HWND dialog) {
        HWND field = GetDlgItem(dialog, kUserName);
        HELPINFO info{sizeof info, HELPINFO_WINDOW, kUserName, field, 0, {0, 0}};
        (void)SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        (void)SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(field), 0);
    });
    EXPECT_TRUE(plat::shell::helpCalls().empty());
}

// Both groups pass the picture check; the secrets mask always, the other fields by their masks.
TEST_F(JobAuthDialog, BothGroupsDrawAndMaskTheirSecrets) {
    const std::filesystem::path out = plat::hostPath(WTEXT("C:\\auth_pictures"));
    std::filesystem::create_directories(out);
    // The machine's one TrueType font, for the dialog's text.
    const std::filesystem::path fonts = plat::hostPath(WTEXT("C:\\Windows\\Fonts"));
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    const struct {
        const char* what;
        UINT64 group, masks;
    } cases[] = {{"the first group, masked", 0, 1}, {"the second group, plain", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(setNumber(kFidGroup, c.group));
        ASSERT_TRUE(setNumber(kFidMaskA, c.masks));
        ASSERT_TRUE(setNumber(kFidThirdMaskA, c.masks));
        keepEntries({{kFidUserName, WTEXT("ada")}, {kFidUserSecret, scrambled(WTEXT("1234")).c_str()},
                     {kFidIdName, WTEXT("u42")}, {kFidIdSecret, scrambled(WTEXT("9876")).c_str()}});
        run([&](HWND dialog) {
            for (int id : {kUserSecret, kIdSecret})
                EXPECT_EQ(SendDlgItemMessageW(dialog, id, EM_GETPASSWORDCHAR, 0, 0), LRESULT('*')) << id;
            for (int id : {kUserName, kIdName, kThird})
                EXPECT_EQ(SendDlgItemMessageW(dialog, id, EM_GETPASSWORDCHAR, 0, 0), c.masks ? LRESULT('*') : 0) << id;
            const std::string name = "auth_" + std::to_string(c.group);
            const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
            ASSERT_TRUE(t::writePictureManifest(dialog, image, manifest));
            EXPECT_EQ(m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out, "ok\n");
        });
    }
}
