// The file-choosing buttons: the folder macros, the dialog's set-up, the chosen name checked in
// its order and written into its settings, and the export button run through the common save
// dialog as a user would, a refused name told and the dialog opened again.
#include <gtest/gtest.h>

#include <commdlg.h>
#include <comdlg_ids.h>

#include <string>
#include <vector>

#include "ctl_button.h"
#include "ctl_file.h"
#include "drvdma.h"
#include "kinds_page.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "ui_paths.h"
#include "ui_session.h"
#include "wtext.h"

using namespace constraint_fixture;
using namespace kinds_page;
namespace ui = plat::ui::testing;
using plat::ui::ScriptedMessageBoxes;
using plat::ui::ScriptedModalSteps;

namespace {

constexpr INT32 kButtonsDialog = 103, kExport = 1118;
constexpr WORD kIdFolder = 1829, kKindButton = 6;
constexpr INT32 kLengthMessage = 448, kNameDigitsMessage = 9405, kFolderDigitsMessage = 9406;

std::u16string systemDirectory() {
    WCHAR text[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(text, MAX_PATH);
    return std::u16string(text, n);
}

TEST(FolderMacros, AMacroExpandsToItsFolderAndKeepsWhatFollows) {
    const std::u16string system = systemDirectory();
    ASSERT_FALSE(system.empty());
    const struct {
        const char16_t* text;
        int result;
        std::u16string expanded;
    } cases[] = {
        {u"%DRIVER%", 1, system + u"\\Spool\\Drivers\\x64\\3"},
        {u"%ICM%\\x.icc", 1, system + u"\\Spool\\Drivers\\Color\\x.icc"},
        {u"%SYSTEM%", 1, system},
        {u"D:%SYSTEM%\\a", 1, u"D:" + system + u"\\a"},
        {u"C:\\Exports\\plain", 1, u"C:\\Exports\\plain"},
        {u"%%", 0, u""},
        {u"%FOO%", 0, u""},
        {u"%SYSTEM", 0, u""},
    };
    for (const auto& c : cases) {
        WCHAR out[kFileNameChars] = {};
        EXPECT_EQ(Path_ExpandMacro(c.text, out, kFileNameChars), c.result)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (c.result) { EXPECT_EQ(std::u16string(out), c.expanded); }
    }
    WCHAR small[8] = {};
    EXPECT_EQ(Path_ExpandMacro(u"%SYSTEM%", small, 8), 0) << "no room: no path cut short";
}

const UINT kDigits[] = {9235, 0};
const CharClassSet kNameDigits{kDigits, nullptr, nullptr, nullptr, kNameDigitsMessage};
const CharClassSet kFolderDigits{kDigits, nullptr, nullptr, nullptr, kFolderDigitsMessage};

int g_hookCalls = 0;
int g_hookAnswer = 1;
int acceptHook(CtlEvent*, const WCHAR*, int, int) {
    ++g_hookCalls;
    return g_hookAnswer;
}

FileDialogDesc exportDesc() {
    FileDialogDesc s{};
    s.filterTextId = 9400;
    s.filterPatternId = 9401;
    s.filterIndex = 1;
    s.nameLimit = 8;
    s.directoryLimit = 100;
    s.pathLimit = 120;  // the setting holds 127 characters
    s.lengthMessageId = kLengthMessage;
    s.hookMessageId = 0;
    s.directoryStringId = 9404;
    s.titleId = 9402;
    s.defaultExtensionId = 9403;
    s.flags = kFileFlagsDefault;
    s.fullPathSetting = kIdFolder;
    s.checks = kFileCheckNameLimit | kFileCheckDirectoryLimit | kFileCheckPathLimit;
    return s;
}

class FileButton : public KindsPage {
protected:
    void SetUp() override {
        KindsPage::SetUp();
        g_hookCalls = 0;
        g_hookAnswer = 1;
    }
    static INT_PTR CALLBACK buttonsProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
        return PageDialog_Dispatch(h, message, wParam, lParam, kTestPage, kHostOwnDialog, nullptr, 0);
    }
    void openWith(const FileDialogDesc& s) {
        desc = s;
        items[0] = CtlItem{kExport, 0, nullptr, kKindButton, nullptr, &action, kNoControl, 0, nullptr};
        ASSERT_NO_FATAL_FAILURE(open(items, 1, kButtonsDialog));
    }
    int check(const char16_t* path) {
        std::u16string p = path;
        const size_t name = p.rfind(u'\\') + 1, dot = p.rfind(u'.');
        return FileDlg_CheckChoice(dialog, &event, &desc, p.data(), int(name),
                                   dot == std::u16string::npos || dot < name ? 0 : int(dot + 1));
    }
    FileDialogDesc desc{};
    ButtonAction action{kActionSaveFile, &desc};
    CtlItem items[1]{};
};

TEST_F(FileButton, TheChecksRunInTheirOrderAndTellTheirMessage) {
    FileDialogDesc s = exportDesc();
    s.checks = kFileCheckNameLimit | kFileCheckDirectoryLimit | kFileCheckPathLimit | kFileCheckNameClasses |
               kFileCheckDirectoryClasses;
    s.nameClasses = &kNameDigits;
    s.hook = acceptHook;
    s.directoryLimit = 10;
    ASSERT_NO_FATAL_FAILURE(openWith(s));
    const std::u16string longFolder = u"C:\\" + std::u16string(20, u'1') + u"\\";
    const struct {
        const char* what;
        std::u16string path;
        bool folderDigits;  // the folder's class set: digits only, which no folder passes
        int hookCalls;
        std::u16string message;  // empty: none
    } cases[] = {
        {"a long name in a long folder, of other characters", longFolder + u"abcdefghij", true, 0, u"1 10 10 5 8"},
        {"a long folder", longFolder + u"123", true, 0, u"1 10 10 5 8"},
        {"a name of other characters before the folder's", u"C:\\ab\\ab", true, 0, u"Digits only in names"},
        {"the folder's characters", u"C:\\ab\\12", true, 0, u"Digits only in folders"},
        {"all passed, the hook refuses", u"C:\\ab\\12", false, 1, u""},
    };
    g_hookAnswer = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_hookCalls = 0;
        desc.directoryClasses = c.folderDigits ? &kFolderDigits : nullptr;
        ScriptedMessageBoxes boxes({IDOK}, IDOK);
        EXPECT_EQ(check(c.path.c_str()), 1) << "refused";
        EXPECT_EQ(g_hookCalls, c.hookCalls);
        const auto calls = plat::ui::messageBoxCalls();
        if (c.message.empty()) {
            EXPECT_TRUE(calls.empty()) << "a hook without a message of its own tells nothing";
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, c.message);
            EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONWARNING));
        }
    }
    g_hookAnswer = 1;
    desc.directoryClasses = nullptr;
    EXPECT_EQ(check(u"C:\\ab\\12"), 0) << "every check passed";
    EXPECT_EQ(workingText(kIdFolder), u"C:\\ab\\12");
}

TEST_F(FileButton, AcceptedChoicesAreWrittenWhereTheirLimitAllowsAndCutOfTheirExtension) {
    ASSERT_NO_FATAL_FAILURE(openWith(exportDesc()));
    const std::u16string before = workingText(kIdFolder);
    const struct {
        const char* what;
        INT32 pathLimit;
        WORD checks;
        const char16_t* path;
        std::u16string stored;
    } cases[] = {
        {"a limit of 0 writes nothing", 0, kFileCheckNameLimit, u"C:\\jobs\\rep.csv", before},
        {"written whole", 120, kFileCheckNameLimit, u"C:\\jobs\\rep.csv", u"C:\\jobs\\rep.csv"},
        {"the extension cut", 120, WORD(kFileCheckNameLimit | kFileCutExtension), u"C:\\jobs\\other.csv", u"C:\\jobs\\other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desc.pathLimit = c.pathLimit;
        desc.checks = c.checks;
        EXPECT_EQ(check(c.path), 0);
        EXPECT_EQ(workingText(kIdFolder), c.stored);
    }
}

TEST_F(FileButton, TheLengthMessageTakesItsInsertsByThePage) {
    ASSERT_NO_FATAL_FAILURE(openWith(exportDesc()));
    const struct {
        INT32 page;
        const char16_t* text;
    } cases[] = {{17, u"1 100 8 100 50"}, {kTestPage, u"1 100 100 50 8"}};
    for (const auto& c : cases) {
        ScriptedMessageBoxes boxes({IDOK});
        event.pageIndex = c.page;
        FileDlg_ShowMessage(&event, &desc, dialog, kLengthMessage, u"C:\\x");
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.text) << c.page;
    }
    ScriptedMessageBoxes boxes({IDOK});
    FileDlg_ShowMessage(&event, &desc, dialog, 4716, u"C:\\x");
    FileDlg_ShowMessage(&event, &desc, dialog, kNoControl, u"C:\\x");
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u) << "-3 shows nothing";
    EXPECT_EQ(calls[0].text.rfind(WTEXT("C:\\x cannot be used"), 0), 0u);
}

TEST_F(FileButton, AMissingProposedFolderStartsInTheDirectoryString) {
    FileDialogDesc s = exportDesc();
    s.pathAndNameSetting = kIdFolder;
    s.proposedSetting = kIdFolder;
    ASSERT_NO_FATAL_FAILURE(openWith(s));
    ASSERT_EQ(Path_CreateDirectories(u"C:\\jobs"), 1);
    const struct {
        const char* what;
        const char16_t* kept;
        std::u16string folder;
    } cases[] = {
        {"a folder that is there", u"C:\\jobs\\rep.csv", u"C:\\jobs"},
        {"a folder that is not", u"C:\\missing\\rep.csv", systemDirectory() + u"\\Spool\\Drivers\\x64\\3\\Exports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char16_t* text = c.kept;
        ASSERT_EQ(DrvDmaSetValue(kIdFolder, session->working.devmode, session->working.printerSettings, 6, 256, &text), 0);
        OPENFILENAMEW open{};
        FileDialogTexts texts{};
        ASSERT_EQ(FileDlg_Prepare(dialog, &event, &desc, &open, &texts), 1);
        ASSERT_NE(open.lpstrInitialDir, nullptr);
        EXPECT_EQ(std::u16string(open.lpstrInitialDir), c.folder);
        EXPECT_EQ(std::u16string(open.lpstrFile), c.kept) << "the proposed name";
        EXPECT_EQ(open.nMaxFile, DWORD(kFileNameChars));
        EXPECT_EQ(open.Flags, kFileDefaultFlags);
        EXPECT_EQ(std::u16string(open.lpstrFilter), u"Export files");
        EXPECT_EQ(std::u16string(open.lpstrFilter + 13), u"*.csv");
        EXPECT_EQ(std::u16string(open.lpstrTitle), u"Export");
    }
}

TEST_F(FileButton, ANameBeyondItsLimitIsToldAndTheDialogOpensAgain) {
    ASSERT_EQ(Path_CreateDirectories(u"C:\\jobs"), 1);
    FileDialogDesc s = exportDesc();
    s.directoryStringId = kNoControl;
    s.pathAndNameSetting = 0;
    ASSERT_NO_FATAL_FAILURE(openWith(s));
    ScriptedMessageBoxes boxes({IDOK}, IDOK);
    int opened = 0;
    auto choose = [&](const char16_t* name) {
        return [&, name](HWND file) {
            ++opened;
            (void)SetDlgItemTextW(file, IDC_FILE_NAME, name);
            EXPECT_TRUE(ui::click(GetDlgItem(file, IDOK)));
        };
    };
    {
        ScriptedModalSteps steps({choose(u"C:\\jobs\\reportlong.csv"), choose(u"C:\\jobs\\rep.csv")});
        EXPECT_EQ(FileDlg_Run(dialog, &event, &items[0], &action), 1);
    }
    EXPECT_EQ(opened, 2);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, u"1 100 100 50 8");
    EXPECT_EQ(workingText(kIdFolder), u"C:\\jobs\\rep.csv");
    // Cancelled: 2, nothing written.
    {
        ScriptedModalSteps steps({[](HWND file) { EXPECT_TRUE(ui::click(GetDlgItem(file, IDCANCEL))); }});
        EXPECT_EQ(FileDlg_Run(dialog, &event, &items[0], &action), 2);
    }
    EXPECT_EQ(workingText(kIdFolder), u"C:\\jobs\\rep.csv");
}

TEST_F(FileButton, TheButtonRecordsTheChoiceAsAChangeOfItsSettings) {
    ASSERT_EQ(Path_CreateDirectories(u"C:\\jobs"), 1);
    FileDialogDesc s = exportDesc();
    s.directoryStringId = kNoControl;
    s.pathAndNameSetting = kIdFolder;
    s.directoryLimit = 120;
    s.fullPathSetting = 0;
    ASSERT_NO_FATAL_FAILURE(openWith(s));
    ScriptedModalSteps steps({[](HWND file) {
        (void)SetDlgItemTextW(file, IDC_FILE_NAME, u"C:\\jobs\\rep.csv");
        EXPECT_TRUE(ui::click(GetDlgItem(file, IDOK)));
    }});
    EXPECT_EQ(CtlButton_OnCommand(&event, WM_COMMAND, MAKEWPARAM(kExport, BN_CLICKED), 0, &items[0], &action), 0);
    EXPECT_EQ(event.status, 1u);
    EXPECT_EQ(event.changeCode, 1u);
    ASSERT_NE(event.idList, nullptr);
    EXPECT_EQ(std::vector<WORD>(event.idList, event.idList + 2), (std::vector<WORD>{kIdFolder, 0}));
    EXPECT_EQ(event.changedItem, &items[0]) << "the page's first item";
    EXPECT_EQ(workingText(kIdFolder), u"C:\\jobs\\rep.csv");
}

}  // namespace
