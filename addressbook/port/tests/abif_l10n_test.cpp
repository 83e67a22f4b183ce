// The language rule and the helpers over it: strings, message boxes and dialogs in the thread's
// library language with its fallbacks, and the Help button that waits for a help file.
#include "abif_app.h"
#include "abif_l10n.h"
#include "bookport_resource.h"

#include "plat_ui.h"
#include "plat_ui_testing.h"

#include "test_files.h"
#include "win/plat.h"
#include "test_python.h"

#include <gtest/gtest.h>

#include <prsht.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace abif;
namespace ui = plat::ui::testing;

std::u16string u(const WString& s) { return std::u16string(s.begin(), s.end()); }

// Each case sets the thread's library language and the host's user-interface language itself
// and gives both back.
class L10N : public ::testing::Test {
protected:
    void TearDown() override {
        setThreadLanguage(0);
        ::unsetenv("M714E_UILANG");
        setHelpFile(WTEXT("DMY"));
    }
};

TEST_F(L10N, StringsFollowTheLanguageRule) {
    struct Case {
        WORD language;
        const char* uiLanguage;  // the host's, for step 3 and for 0
        std::u16string caption;
    };
    const Case cases[] = {
        {1033, nullptr, u"Warning"},
        {1031, nullptr, u"Warnung"},
        {2055, nullptr, u"Warnung"},          // German (Switzerland): the default sublanguage
        {3082, nullptr, u"Advertencia"},
        {1049, nullptr, u"Предупреждение"},
        {1041, "0x040c", u"Avertissement"},   // Japanese is not there: the platform's choice
        {1041, nullptr, u"Warning"},
        {0, "0x0413", u"Waarschuwing"},       // never set: the thread's own language
        {0, "0x0c07", u"Warnung"},            // German (Austria) through the platform's sublanguage rule
    };
    for (const Case& c : cases) {
        if (c.uiLanguage) ::setenv("M714E_UILANG", c.uiLanguage, 1);
        else ::unsetenv("M714E_UILANG");
        setThreadLanguage(c.language);
        EXPECT_EQ(u(L10NLoadString(IDS_CAPTION)), c.caption) << c.language << " " << (c.uiLanguage ? c.uiLanguage : "");
    }
}

// Each of the library's eleven languages holds every dialog and string itself, none of them
// reached through a fallback.
TEST_F(L10N, EveryLanguageHoldsEveryDialogAndString) {
    const WORD languages[] = {1030, 1031, 1033, 1036, 1040, 1043, 1045, 1046, 1049, 1053, 3082};
    const UINT strings[] = {IDS_OVERWRITE_FILE,    IDS_PASSCODE_WRONG,  IDS_OVERWRITE_DEVICE, IDS_GETTING_STATUS,
                            IDS_CHECKING_PASSCODE, IDS_READING,         IDS_UPDATING,         IDS_CANCELLING,
                            IDS_PERCENT,           IDS_REMAINING_TIME,  IDS_PANEL_LOCK_SET,   IDS_SCAN_FAX_LOCK_SET,
                            IDS_IMPORT_FIELD,      IDS_IMPORT_CAPTION,  IDS_IMPORT_WELLS,     IDS_FOUR_DIGITS,
                            IDS_CAPTION,           IDS_ASSIGN,          IDS_UNASSIGN,         IDS_PCFAX_NAME,
                            IDS_PCFAX_NAME_LABEL,  IDS_PCFAX_NUMBER,    IDS_PCFAX_NUMBER_LABEL, IDS_PCFAX_COMPANY,
                            IDS_PCFAX_COMPANY_LABEL, IDS_PCFAX_NOTE,    IDS_PCFAX_NOTE_LABEL, IDS_FAX_NAME,
                            IDS_FAX_NAME_LABEL,    IDS_FAX_NUMBER,      IDS_FAX_NUMBER_LABEL, IDS_EMAIL_NAME,
                            IDS_EMAIL_NAME_LABEL,  IDS_EMAIL_ADDRESS,   IDS_EMAIL_ADDRESS_LABEL, IDS_PLAIN_FAX_NAME,
                            IDS_PLAIN_FAX_NAME_LABEL, IDS_PLAIN_FAX_NUMBER, IDS_PLAIN_FAX_NUMBER_LABEL, IDS_IMPORT_COUNT,
                            IDS_KIND_CSV,          IDS_KIND_WAB,        IDS_KIND_MAPI,        IDS_CSV_FILTER,
                            IDS_WAB_FILTER,        IDS_CSV_EXTENSION,   IDS_WAB_EXTENSION,    IDS_FILE_NOT_FOUND,
                            IDS_IMPORT_LIMIT,      IDS_IMPORT_LIMIT_CUT, IDS_CSV_UNREADABLE,  IDS_IMPORT_FAILED,
                            IDS_ASSIGN_PCFAX,      IDS_ASSIGN_FAX,      IDS_ASSIGN_EMAIL,     IDS_ASSIGN_FOR,
                            IDS_ASSIGN_MISSING,    IDS_EXPORTED_UTF8,   IDS_TEXTS_CUT,        IDS_DEVICE_FULL,
                            IDS_PCFAX_COMM_MODE,   IDS_PCFAX_COMM_MODE_LABEL, IDS_REMAINING_MINUTES, IDS_REMAINING_MOMENT};
    for (WORD language : languages) {
        SCOPED_TRACE(language);
        for (UINT dialog : {IDD_PROGRESS, IDD_PROGRESS_PLAIN, IDD_PASSCODE, IDD_IMPORT_FILE_TYPE,
                            IDD_IMPORT_DESTINATION, IDD_IMPORT_ASSIGN, IDD_IMPORT_RESULT, IDD_IMPORT_ROWS})
            EXPECT_NE(FindResourceExW(nullptr, RT_DIALOG, MAKEINTRESOURCEW(dialog), language), nullptr) << dialog;
        setThreadLanguage(language);
        for (UINT id : strings) {
            EXPECT_NE(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language), nullptr) << id;
            EXPECT_FALSE(L10NLoadString(id).empty()) << id;
        }
    }
    setThreadLanguage(1031);
    EXPECT_EQ(u(L10NLoadString(IDS_IMPORT_CAPTION)), u"In Adressbuch importieren");
}

TEST_F(L10N, ARegionalLanguageFindsItsOwnBeforeItsPrimary) {
    setThreadLanguage(2055);
    EXPECT_EQ(u(L10NLoadString(201)), u"Grüezi");
    // German has no block of string 201: the platform's choice decides, English's block has an
    // empty entry there, the host's Swiss German the string.
    setThreadLanguage(1031);
    EXPECT_EQ(u(L10NLoadString(201)), u"");
    ::setenv("M714E_UILANG", "0807", 1);
    EXPECT_EQ(u(L10NLoadString(201)), u"Grüezi");
}

TEST_F(L10N, StringsAreCutTo1023AndMissingOnesAreEmpty) {
    WCHAR buffer[kL10NStringCapacity];
    buffer[1023] = 'x';
    EXPECT_EQ(L10NLoadString(200, buffer), 1023);
    EXPECT_EQ(buffer[1023], 0);
    EXPECT_EQ(buffer[1022], WCHAR('a' + 1022 % 26));
    buffer[0] = 'x';
    EXPECT_EQ(L10NLoadString(199, buffer), 0);  // in a block that exists
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(L10NLoadString(4000, buffer), 0);  // in none
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(L10N, TheLanguageIsPerThread) {
    setThreadLanguage(1031);
    WString other;
    WORD otherLanguage = 1;
    std::thread([&] {
        otherLanguage = threadLanguage();
        other = L10NLoadString(IDS_CAPTION);
        setThreadLanguage(1036);
    }).join();
    EXPECT_EQ(otherLanguage, 0);
    EXPECT_EQ(u(other), u"Warning");
    EXPECT_EQ(threadLanguage(), 1031);
    EXPECT_EQ(u(L10NLoadString(IDS_CAPTION)), u"Warnung");
}

TEST_F(L10N, MessageBoxesTakeCaption70AndAnIconOfTheirKind) {
    setThreadLanguage(1031);
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDCANCEL, IDYES, IDOK, IDOK});
    EXPECT_EQ(L10NMessageBox(IDS_OVERWRITE_DEVICE, MB_OK), IDOK);
    EXPECT_EQ(L10NMessageBox(IDS_OVERWRITE_DEVICE, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(L10NMessageBox(IDS_OVERWRITE_DEVICE, MB_YESNO), IDYES);
    EXPECT_EQ(L10NMessageBox(IDS_PASSCODE_WRONG, MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(L10NFormatMessageBox(MB_OK, -1, IDS_REMAINING_TIME, 12), IDOK);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 5u);
    const UINT icons[] = {MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, MB_ICONQUESTION, MB_ICONSTOP, MB_ICONEXCLAMATION};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].caption, u"Warnung") << i;
        EXPECT_EQ(calls[i].type & MB_ICONMASK, icons[i]) << i;
    }
    EXPECT_EQ(calls[0].text, u"Die Daten im Gerät werden überschrieben. Möchten Sie fortfahren?");
    EXPECT_EQ(calls[4].text, u"Geschätzte Restzeit: 12 Sekunden");
}

// A dialog of the library that records what it was shown with.
class Probe : public CL10NDialog {
public:
    using CL10NDialog::CL10NDialog;
    std::u16string caption;
    BOOL helpEnabled = -1;
    int listCount = -1;

protected:
    BOOL OnInitDialog() override {
        const BOOL r = CL10NDialog::OnInitDialog();
        if (!m_hWnd) return r;
        caption = ui::textOf(m_hWnd);
        if (HWND help = GetDlgItem(kIdcHelp)) helpEnabled = IsWindowEnabled(help);
        if (HWND list = GetDlgItem(10)) listCount = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        EndDialog(IDOK);
        return r;
    }
};

TEST_F(L10N, DialogsComeInTheLanguageWithHelpOnlyOnceAFileIsSet) {
    struct Case {
        WORD language;
        const WCHAR* help;
        std::u16string caption;
        BOOL helpEnabled;
    };
    const Case cases[] = {
        {1033, WTEXT("DMY"), u"Enter Password", FALSE},
        {1031, WTEXT("DMY"), u"Kennwort eingeben", FALSE},
        {2055, WTEXT("C:\\Help\\book.chm"), u"Kennwort eingeben", TRUE},
        {1049, WTEXT("C:\\Help\\book.hlp"), u"Ввод пароля", TRUE},
    };
    for (const Case& c : cases) {
        setThreadLanguage(c.language);
        setHelpFile(c.help);
        Probe d(IDD_PASSCODE);
        EXPECT_EQ(d.DoModal(), IDOK) << c.language;
        EXPECT_EQ(d.caption, c.caption) << c.language;
        EXPECT_EQ(d.helpEnabled, c.helpEnabled) << c.language;
    }
}

TEST_F(L10N, DialogInitialisationDataFillsTheListsAndAMissingTemplateGivesMinusOne) {
    Probe lists(300);
    EXPECT_EQ(lists.DoModal(), IDOK);
    EXPECT_EQ(lists.listCount, 2);
    Probe missing(999);
    EXPECT_EQ(missing.DoModal(), -1);
}

// The dialogs of the device calls filled with their longest texts, in English and German (the
// progress window without Cancel in each of the eleven languages), pictured and read back by the
// picture check: every text within its control, caption and frame drawn.
TEST_F(L10N, DeviceDialogsDrawTheirTextsUnclipped) {
    namespace fs = std::filesystem;
    // The dialogs' face, where the graphics engine finds the machine's fonts.
    const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    const fs::path out = plat::hostRoot() / "pictures";
    fs::create_directories(out);
    struct Fill {
        int control;
        UINT string;
    };
    struct Case {
        UINT dialog;
        std::vector<Fill> fills;
        std::vector<WORD> languages;
    };
    const std::vector<WORD> two = {1033, 1031};
    const std::vector<WORD> all = {1030, 1031, 1033, 1036, 1040, 1043, 1045, 1046, 1049, 1053, 3082};
    const Case dialogs[] = {
        {IDD_PROGRESS, {{IDC_PROGRESS_STATUS, IDS_UPDATING}, {IDC_PROGRESS_PERCENT, IDS_PERCENT},
                        {IDC_PROGRESS_REMAINING, IDS_REMAINING_TIME}},
         two},
        {IDD_PROGRESS_PLAIN,
         {{IDC_PROGRESS_STATUS, IDS_CHECKING_PASSCODE}, {IDC_PROGRESS_PERCENT, IDS_PERCENT},
          {IDC_PROGRESS_REMAINING, IDS_REMAINING_MINUTES}},
         all},
        {IDD_PASSCODE, {{IDC_PASSCODE_MESSAGE, IDS_SCAN_FAX_LOCK_SET}}, two},
    };
    int n = 0;
    for (const Case& c : dialogs) {
        for (WORD language : c.languages) {
            SCOPED_TRACE(std::to_string(language) + " dialog " + std::to_string(c.dialog));
            setThreadLanguage(language);
            const std::string image = (out / ("d" + std::to_string(n) + ".png")).string();
            const std::string manifest = (out / ("d" + std::to_string(n++) + ".json")).string();
            bool checked = false;
            plat::ui::ScriptedModalSteps steps({[&](HWND d) {
                for (const Fill& f : c.fills) {
                    WCHAR text[kL10NStringCapacity];
                    _snwprintf(text, kL10NStringCapacity, L10NLoadString(f.string).c_str(), 100, 100);
                    SetDlgItemTextW(d, f.control, text);
                }
                ASSERT_TRUE(ui::writePictureManifest(d, image, manifest));
                const m714e::test::Captured said = m714e::test::capture(
                    std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1");
                EXPECT_EQ(said.out, "ok\n");
                EXPECT_EQ(said.status, 0);
                checked = true;
                EndDialog(d, IDCANCEL);
            }});
            CL10NDialog d(c.dialog);
            EXPECT_EQ(d.DoModal(), IDCANCEL);
            EXPECT_TRUE(checked);
        }
    }
}

// The sheet's pages in the thread's language and in the sheet's font, whatever font their
// templates name, pictured and read back; Help only once a help file is set.
TEST_F(L10N, SheetPagesComeInTheLanguageAndInTheSheetsFont) {
    namespace fs = std::filesystem;
    const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    const fs::path out = plat::hostRoot() / "pictures";
    fs::create_directories(out);
    // Both labels are 180 x 10 dialog units: in one font they are as wide in pixels.
    auto width = [](HWND control) {
        RECT r{};
        return GetWindowRect(control, &r) ? r.right - r.left : 0;
    };
    struct Case {
        WORD language;
        const WCHAR* help;
        std::u16string firstText;
        bool helpButton;
    };
    const Case cases[] = {
        {1033, WTEXT("DMY"), u"Choose where the contacts come from.", false},
        {1031, WTEXT("C:\\Help\\book.chm"), u"Wählen Sie, woher die Kontakte kommen.", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        setThreadLanguage(c.language);
        setHelpFile(c.help);
        LONG first = 0, second = -1;
        std::u16string firstText;
        bool helpShown = false, checked = false;
        const std::string image = (out / ("sheet" + std::to_string(n) + ".png")).string();
        const std::string manifest = (out / ("sheet" + std::to_string(n++) + ".json")).string();
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
            HWND page = PropSheet_GetCurrentPageHwnd(sheet);
            firstText = ui::textOf(GetDlgItem(page, 11));
            first = width(GetDlgItem(page, 11));
            const HWND help = ui::sheetButton(sheet, PSBTN_HELP);
            helpShown = help && IsWindowVisible(help);
            ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
            page = PropSheet_GetCurrentPageHwnd(sheet);
            second = width(GetDlgItem(page, 12));
            ASSERT_TRUE(ui::writePictureManifest(sheet, image, manifest));
            const m714e::test::Captured said = m714e::test::capture(
                std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1");
            EXPECT_EQ(said.out, "ok\n");
            checked = true;
            ASSERT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        CL10NPropSheet sheet(WTEXT("Import"));
        CL10NPropPage source(400), fields(401);
        sheet.AddPage(&source);
        sheet.AddPage(&fields);
        sheet.DoModal();
        EXPECT_TRUE(checked);
        EXPECT_EQ(firstText, c.firstText);
        EXPECT_NE(first, 0);
        EXPECT_EQ(second, first);  // 14-point Times shown in the sheet's 8-point face
        EXPECT_EQ(helpShown, c.helpButton);
    }
}

}  // namespace
