// The job-settings dialogs over the M714e printer with a description of the job types and their
// settings: the job type's description, the lengths the sheet's capabilities give the texts, the
// user ID's and password's checks on OK, Cancel putting the job type back, the box number's
// numbers, the stored job's text, the hour and minute wrapping with two digits, and the pictures
// with their secrets masked.
#include "own_model_fixture.h"
#include "test_files.h"

#include <commctrl.h>
#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cfg_profile.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "job_dialogs.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "page_items.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "profile_rules.h"
#include "prsht.h"
#include "test_python.h"
#include "win/plat.h"
#include "wtext.h"

using namespace own_model_fixture;
namespace ui = plat::ui::testing;

namespace {

constexpr WORD kIdJobType = 334, kIdUserId = 5129, kIdPassword = 5130, kIdScrambledPassword = 5159,
               kIdBoxNumber = 435, kIdPasscode = 436, kIdText = 1831, kIdHour = 451, kIdMinute = 452;
constexpr DWORD kCapLongTexts = 2, kCapScrambled = 0x40000000;
constexpr INT32 kOk = 1092, kCancel = 1091;

struct Dialog {
    INT32 id, page;
    DLGPROC procedure;
    UINT64 jobType;
};
constexpr Dialog kUser{kJobUserDialog, kJobUserPage, JobDlg22_Proc, 1};
constexpr Dialog kSecure{kJobSecureDialog, kJobSecurePage, JobDlg42_Proc, 2};
constexpr Dialog kBox{kJobBoxDialog, kJobBoxPage, JobDlg44_Proc, 3};
constexpr Dialog kTime{kJobTimeDialog, kJobTimePage, JobDlg43_Proc, 4};

WString itemText(HWND dialog, int control) { return ui::textOf(GetDlgItem(dialog, control)); }

class JobDialogs : public OverOwnModel {
protected:
    void SetUp() override {
        OverOwnModel::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(useModel(M714E_JOB_DIALOGS_MODEL, "M714EJOBS.DDD"));
        for (WORD id : {kIdUserId, kIdPassword, kIdScrambledPassword, kIdBoxNumber, kIdPasscode, kIdText})
            ASSERT_NO_FATAL_FAILURE(setText(id, WTEXT("")));
    }
    void useTable(INT32 page, INT32 dialogId) {
        dropTable();
        const PageItemInfo* info = PageItems_Find(page, -1);
        ASSERT_NE(info, nullptr);
        const PageDesc pages[] = {{dialogId, nullptr, page, *info}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
    }
    // The settings as the case set them are those the dialog starts from, as a dialog opened
    // from its page starts from the page's.
    void startHere() { ASSERT_EQ(SettingsSet_Copy(&session->initial, &session->working), 1); }
    // The dialog of its own, shown and painted, with the job type its own.
    void open(const Dialog& d) {
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdJobType, d.jobType));
        startHere();
        ASSERT_NO_FATAL_FAILURE(openOwn(d.id, d.page, d.procedure));
    }
    // The dialog run modally through the step; its result.
    INT_PTR run(const Dialog& d, const std::function<void(HWND)>& step) {
        setNumber(kIdJobType, d.jobType);
        startHere();
        useTable(d.page, d.id);
        plat::ui::ScriptedModalSteps steps({[&](HWND shown) {
            (void)ui::pump(shown);
            step(shown);
        }});
        const INT_PTR result =
            DialogBoxParamW(ResModule_Get(), MAKEINTRESOURCEW(d.id), nullptr, d.procedure, LPARAM(session));
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        return result;
    }
    static void click(HWND dialog, int control) {
        (void)SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(dialog, control)));
        (void)ui::pump(dialog);
    }
    // OK pressed, each box answered OK: true when the dialog stayed, which is then ended; *shown
    // the boxes' texts.
    static bool pressOk(HWND dialog, std::vector<WString>* shown) {
        plat::ui::clearMessageBoxCalls();
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        click(dialog, kOk);
        *shown = boxTexts();
        const bool stayed = IsWindowVisible(dialog) != FALSE;
        if (stayed) (void)EndDialog(dialog, IDCANCEL);
        return stayed;
    }
};

LONG limitOf(HWND dialog, int control) { return LONG(SendDlgItemMessageW(dialog, control, EM_GETLIMITTEXT, 0, 0)); }

// Each dialog shows its job type's description (the entry's text after its carriage return), its
// picture passes the check, and a secret typed into it is drawn as masking characters only: the
// picture is the very one of a plain field holding those characters.
TEST_F(JobDialogs, EachDialogShowsItsJobTypeAndMasksItsSecrets) {
    const std::filesystem::path root = installScreenFont();
    const struct {
        const char* name;
        Dialog dialog;
        const WCHAR* description;
        INT32 secret;  // 0 none
    } cases[] = {
        {"user", kUser, WTEXT("The job prints once its user and password are given."), kJobPassword},
        {"secure", kSecure, WTEXT("The job waits on the device for its user."), 0},
        {"box", kBox, WTEXT("The job goes into a box of the device."), kJobPasscode},
        {"time", kTime, WTEXT("The job prints at the time given."), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open(c.dialog));
        EXPECT_EQ(itemText(own, kJobTypeText), WString(c.description));
        EXPECT_EQ(pictureVerdict(own, std::string("job_") + c.name), "ok\n");
        if (!c.secret) continue;
        EXPECT_TRUE(drawnMasked(root, c.secret, c.name)) << "the secret drawn as its masks only";
    }
}

// The texts' lengths by the sheet: the user ID 24 with capability 2 (else 8), the password and
// passcode 12 and 20 where the scrambled forms are kept (else 4 each), the job's text 24 for a
// stored job or with capability 2 (else 12).
TEST_F(JobDialogs, TheTextLengthsFollowTheSheetsCapabilities) {
    const struct {
        const char* what;
        DWORD capabilities;
        Dialog dialog;
        INT32 control;
        LONG limit;
    } cases[] = {
        {"user ID, short", 0, kUser, kJobUserId, 8},
        {"user ID, long", kCapLongTexts, kUser, kJobUserId, 24},
        {"secure user ID, long", kCapLongTexts, kSecure, kJobUserId, 24},
        {"plain password", 0, kUser, kJobPassword, 4},
        {"scrambled password", kCapScrambled, kUser, kJobPassword, 12},
        {"plain passcode", 0, kBox, kJobPasscode, 4},
        {"scrambled passcode", kCapScrambled, kBox, kJobPasscode, 20},
        {"text of a held job", 0, kUser, kJobText, 12},
        {"text of a held job, long", kCapLongTexts, kUser, kJobText, 24},
        {"text of a stored job", 0, kBox, kJobText, 24},
        {"box number", 0, kBox, kJobBoxNumber, 3},
        {"minutes", 0, kTime, kJobMinute, 2},
    };
    const DWORD saved = state.capabilities[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.capabilities[0] = saved | c.capabilities;
        ASSERT_NO_FATAL_FAILURE(open(c.dialog));
        EXPECT_EQ(limitOf(own, c.control), c.limit);
    }
    state.capabilities[0] = saved;
}

// OK checks the user ID and, where the description requires one (the scrambled password of
// this description), the password: a missing one is named with the job type and the dialog
// stays; otherwise OK stores the texts. The skipped leave check skips these too.
TEST_F(JobDialogs, OkChecksTheUserIdAndTheRequiredPassword) {
    const WString noPassword = WTEXT("Job Type: Secure Print cannot be combined with:\nPassword: (not set)");
    const WString noUser = WTEXT("Job Type: Secure Print cannot be combined with:\nUser ID: (not set)");
    const struct {
        const char* what;
        DWORD capabilities[2];
        const WCHAR* userId;
        const WCHAR* password;
        std::vector<WString> warnings;
    } cases[] = {
        {"required password missing", {kCapScrambled, 0}, WTEXT("alice"), WTEXT(""), {noPassword}},
        {"required password given", {kCapScrambled, 0}, WTEXT("alice"), WTEXT("987654"), {}},
        {"plain password not required", {0, 0}, WTEXT("alice"), WTEXT(""), {}},
        {"user ID missing", {0, 0}, WTEXT(""), WTEXT(""), {noUser}},
        {"checks skipped", {kCapScrambled, 1u << (46 - 32)}, WTEXT(""), WTEXT(""), {}},
    };
    const DWORD saved[2] = {state.capabilities[0], state.capabilities[1]};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.capabilities[0] = saved[0] | c.capabilities[0];
        state.capabilities[1] = saved[1] | c.capabilities[1];
        ASSERT_NO_FATAL_FAILURE(setText(kIdUserId, WTEXT("")));
        bool stayed = false;
        std::vector<WString> shown;
        const INT_PTR result = run(kUser, [&](HWND dialog) {
            typeInto(dialog, kJobUserId, c.userId, kOk);
            typeInto(dialog, kJobPassword, c.password, kOk);
            stayed = pressOk(dialog, &shown);
        });
        EXPECT_EQ(shown, c.warnings);
        EXPECT_EQ(stayed, !c.warnings.empty());
        if (c.warnings.empty()) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(text(kIdUserId), WString(c.userId));
        }
    }
    state.capabilities[0] = saved[0];
    state.capabilities[1] = saved[1];
}

// Cancel over a user ID left empty tells that the job type goes back to the first one and sets
// it so, unless the profile fixes the job type.
TEST_F(JobDialogs, CancelPutsTheJobTypeBackUnlessTheProfileFixesIt) {
    CfgItem fixed{kIdJobType, 1, kCfgEnforced};
    CfgProfile profile{1, 0, &fixed, nullptr};
    const struct {
        const char* what;
        CfgProfile* profile;
        UINT64 jobType;
    } cases[] = {
        {"no profile", nullptr, 0},
        {"fixed by the profile", &profile, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model->cfgProfile = c.profile;
        plat::ui::clearMessageBoxCalls();
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        const INT_PTR result = run(kUser, [&](HWND dialog) { click(dialog, kCancel); });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(boxTexts(), std::vector<WString>{WTEXT("These settings will change:\nJob Type: Normal Print")});
        EXPECT_EQ(number(kIdJobType), c.jobType);
        model->cfgProfile = nullptr;
    }
}

// An empty user ID empties the password: as the dialog opens, and when the user empties it.
TEST_F(JobDialogs, AnEmptyUserIdClearsThePassword) {
    const struct {
        const char* what;
        const WCHAR* storedUser;
        bool emptiedByUser;
    } cases[] = {
        {"empty at opening", WTEXT(""), false},
        {"emptied by the user", WTEXT("bob"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setText(kIdUserId, c.storedUser));
        ASSERT_NO_FATAL_FAILURE(setText(kIdPassword, WTEXT("1234")));
        ASSERT_NO_FATAL_FAILURE(open(kUser));
        if (c.emptiedByUser) {
            EXPECT_EQ(text(kIdPassword), WString(WTEXT("1234")));
            typeInto(own, kJobUserId, WTEXT(""), kOk);
        }
        EXPECT_EQ(text(kIdPassword), WString());
        EXPECT_EQ(itemText(own, kJobPassword), WTEXT(""));
    }
}

// The highest box: the number after the entry's last carriage return, else 500.
TEST(JobBoxLimit, TheEntryNamesTheHighestBox) {
    const struct {
        const WCHAR* entry;
        LONG limit;
    } cases[] = {
        {WTEXT("Box Number\r300"), 300}, {WTEXT("Box\rA\r42"), 42}, {WTEXT("Box Number"), 500},
        {WTEXT("Box\r"), 500},           {WTEXT("Box\rmany"), 500}, {WTEXT("Box\r0"), 500},
        {nullptr, 500},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(JobBox_UpperLimit(cases[i].entry), cases[i].limit) << i;
}

// The box number takes 1 to the highest box of its entry (300 here): others are refused with the
// range, the stored number put back; an empty one passes, and with the skipped leave check an
// accepted number lets the field be emptied later.
TEST_F(JobDialogs, TheBoxNumberTakesOneToTheHighestBox) {
    const WString range = WTEXT("Box Number takes a number from 1 to 300.");
    const struct {
        const char* what;
        const WCHAR* typed;
        bool refused;
    } cases[] = {
        {"zero", WTEXT("0"), true},       {"past the highest", WTEXT("301"), true},
        {"not a number", WTEXT("1a"), true}, {"the highest", WTEXT("300"), false},
        {"the first", WTEXT("1"), false}, {"empty", WTEXT(""), false},
    };
    ASSERT_NO_FATAL_FAILURE(setText(kIdText, WTEXT("Q3")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setText(kIdBoxNumber, WTEXT("7")));
        ASSERT_NO_FATAL_FAILURE(open(kBox));
        plat::ui::clearMessageBoxCalls();
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        typeInto(own, kJobBoxNumber, c.typed, kOk);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<WString>{range} : std::vector<WString>{});
        EXPECT_EQ(itemText(own, kJobBoxNumber), c.refused ? WTEXT("7") : WString(c.typed));
    }
    // Where the leave check may be skipped, an accepted number adds "empty accepted".
    const DWORD saved = state.capabilities[1];
    state.capabilities[1] |= 1u << (46 - 32);
    ASSERT_NO_FATAL_FAILURE(open(kBox));
    const CtlItem* box = PageTable_FindItem(own, kJobBoxPage, kJobBoxNumber);
    ASSERT_NE(box, nullptr);
    EditDescriptor* working = CtlEdit_WorkingDescriptor(own, box, kJobBoxEditExtra.edit);
    ASSERT_NE(working, nullptr);
    EXPECT_FALSE(working->flags & kEditEmptyAccepted);
    typeInto(own, kJobBoxNumber, WTEXT("12"), kOk);
    EXPECT_TRUE(working->flags & kEditEmptyAccepted);
    state.capabilities[1] = saved;
}

// OK of a stored job whose text is empty warns and keeps the dialog; with its text the box
// number, passcode and text are stored, the passcode plain where no scrambled form is kept.
TEST_F(JobDialogs, AStoredJobNeedsItsText) {
    const struct {
        const char* what;
        const WCHAR* jobText;
        bool stays;
    } cases[] = {{"without its text", WTEXT(""), true}, {"with its text", WTEXT("Q3"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool stayed = false;
        std::vector<WString> shown;
        const INT_PTR result = run(kBox, [&](HWND dialog) {
            typeInto(dialog, kJobBoxNumber, WTEXT("12"), kOk);
            typeInto(dialog, kJobPasscode, WTEXT("0042"), kOk);
            typeInto(dialog, kJobText, c.jobText, kOk);
            stayed = pressOk(dialog, &shown);
        });
        EXPECT_EQ(stayed, c.stays);
        EXPECT_EQ(shown, c.stays ? std::vector<WString>{WTEXT("Enter the text of the stored job.")}
                                 : std::vector<WString>{});
        if (c.stays) continue;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(text(kIdBoxNumber), WString(WTEXT("12")));
        EXPECT_EQ(text(kIdPasscode), WString(WTEXT("0042")));
        EXPECT_EQ(text(kIdText), WString(WTEXT("Q3")));
    }
}

// The up-downs wrap at the ends of their range (the minutes 0-59, the hours 0-23), and values
// below 10 show two digits.
TEST_F(JobDialogs, TheTimeWrapsAndShowsTwoDigits) {
    const struct {
        const char* what;
        WORD id;
        INT32 spin, edit;
        UINT64 stored;
        WORD position;  // what the up-down reports
        UINT64 after;
        WString shown;
    } cases[] = {
        {"minutes up from the highest", kIdMinute, kJobMinuteSpin, kJobMinute, 59, 59, 0, WTEXT("00")},
        {"minutes down from the lowest", kIdMinute, kJobMinuteSpin, kJobMinute, 0, 0, 59, WTEXT("59")},
        {"hours up from the highest", kIdHour, kJobHourSpin, kJobHour, 23, 23, 0, WTEXT("00")},
        {"hours up within the range", kIdHour, kJobHourSpin, kJobHour, 8, 9, 9, WTEXT("09")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdHour, 7));
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdMinute, 5));
        ASSERT_NO_FATAL_FAILURE(setNumber(c.id, c.stored));
        ASSERT_NO_FATAL_FAILURE(open(kTime));
        HWND spin = GetDlgItem(own, c.spin);
        (void)SendMessageW(own, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c.position), LPARAM(spin));
        (void)ui::pump(own);
        EXPECT_EQ(number(c.id), c.after);
        EXPECT_EQ(itemText(own, c.edit), c.shown);
        EXPECT_EQ(itemText(own, c.id == kIdHour ? kJobMinute : kJobHour), c.id == kIdHour ? WTEXT("05") : WTEXT("07"));
    }
}

// The first page of the preferences sheet with its own table over job type 1: the job-settings
// button opens the user ID dialog, whose OK leaves the user ID and the password in the page's
// device mode, the password plain as the job format takes it.
TEST_F(JobDialogs, TheFirstPagesJobButtonOpensTheUserIdDialog) {
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdJobType, 1));
    const PageItemInfo* first = PageItems_Find(1, 518);
    const PageItemInfo* user = PageItems_Find(kJobUserPage, -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(user, nullptr);
    const PageDesc pages[] = {{518, nullptr, 1, *first}, {kJobUserDialog, nullptr, kJobUserPage, *user}};
    state.pageTable = PageTable_Create(pages, 2);
    ASSERT_NE(state.pageTable, nullptr);
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = ResModule_Get();
    page.pszTemplate = MAKEINTRESOURCEW(518);
    page.pfnDlgProc = Page1Dlg_Proc;
    page.lParam = LPARAM(session);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.pszCaption = WTEXT("M714e Printing Preferences");
    header.nPages = 1;
    header.ppsp = &page;
    bool opened = false;
    WString userId, password;
    plat::ui::ScriptedModalSteps steps({
        [&](HWND sheet) {
            (void)ui::pump(sheet);
            HWND shown = PropSheet_GetCurrentPageHwnd(sheet);
            EXPECT_TRUE(ui::click(GetDlgItem(shown, 3833)));
            (void)ui::pump(sheet);
            userId = text(kIdUserId);
            password = text(kIdPassword);
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        },
        [&](HWND dialog) {
            opened = GetDlgItem(dialog, kJobUserId) != nullptr && GetDlgItem(dialog, kJobPassword) != nullptr;
            (void)ui::pump(dialog);
            typeInto(dialog, kJobUserId, WTEXT("alice"), kOk);
            typeInto(dialog, kJobPassword, WTEXT("1234"), kOk);
            EXPECT_TRUE(ui::click(GetDlgItem(dialog, kOk)));
        },
    });
    (void)PropertySheetW(&header);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    EXPECT_TRUE(opened) << "the user ID dialog opened";
    EXPECT_EQ(userId, WString(WTEXT("alice")));
    EXPECT_EQ(password, WString(WTEXT("1234")));
}

// The command a person runs draws the dialogs of these pages from the driver module that shows
// them: it finds their templates in the resource module the printer's driver names among its
// files, and each picture passes the check.
TEST_F(JobDialogs, TheCommandDrawsEachDialogOfTheDriverModule) {
    const std::filesystem::path root = installScreenFont();
    const INT32 dialogs[] = {536, 501, 3580, 3520, 503, 566, 506, 2590, 529, 532, 507, 2770,
                             kJobUserDialog, kJobSecureDialog, kJobBoxDialog, kJobTimeDialog};
    // Until the driver names the resource module, drvui holds no such dialog.
    EXPECT_NE(commandVerdict(root, "drvui.dll", 501).find("has no dialog 501"), std::string::npos);

    const std::filesystem::path staged =
        plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3")) / "pelmorir.so";
    std::filesystem::copy_file(std::filesystem::path(M714E_BIN_DIR) / "pelmorir.so", staged,
                               std::filesystem::copy_options::overwrite_existing);
    auto addDriver = [](const WCHAR* dependents) {
        DRIVER_INFO_3W d{};
        d.cVersion = 3;
        d.pName = const_cast<LPWSTR>(printer_fixture::kDriver);
        d.pDriverPath = const_cast<LPWSTR>(WTEXT("drvrender.dll"));
        d.pDataFile = const_cast<LPWSTR>(WTEXT("M714E.DDD"));
        d.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
        d.pDependentFiles = const_cast<LPWSTR>(dependents);
        return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d)) != FALSE;
    };
    ASSERT_TRUE(addDriver(WTEXT("M714ERES.DDD\0pelmorir.dll\0")));
    for (INT32 id : dialogs) EXPECT_EQ(commandVerdict(root, "drvui.dll", id), "ok\n") << id;
    // The job-settings dialogs in German, their caption and labels its own.
    for (INT32 id : {kJobUserDialog, kJobSecureDialog, kJobBoxDialog, kJobTimeDialog}) {
        EXPECT_EQ(commandVerdict(root, "drvui.dll", id, "0x0407"), "ok\n") << id;
        const std::string manifest = m714e::test::slurp(root / ("command_" + std::to_string(id) + "0x0407.json"));
        EXPECT_NE(manifest.find("Auftragseinstellungen"), std::string::npos) << id << manifest.substr(0, 400);
        EXPECT_EQ(manifest.find("Cancel"), std::string::npos) << id;
    }
    EXPECT_TRUE(addDriver(WTEXT("M714ERES.DDD\0")));
    EXPECT_TRUE(std::filesystem::remove(staged));
}

}  // namespace
