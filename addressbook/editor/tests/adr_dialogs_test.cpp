// The e-mail message and export source dialogs driven as a user would, from the program's own
// English script and from its German resource library, and their pictures checked.
#include "adr_dlg_export.h"
#include "adr_dlg_subcomm.h"

#include "contactbook_resource.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <winuser.h>

#include <filesystem>
#include <string>

namespace {

namespace ui = plat::ui::testing;
std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

// The language's resources for one case: the program's own (1033) or the German library (1031).
class Language {
public:
    explicit Language(int id) : previous(AfxGetResourceHandle()) {
        if (id == 1031) {
            library = LoadLibraryW(WTEXT("contactbookRes_ger.dll"));
            EXPECT_NE(library, nullptr);
            if (library) AfxSetResourceHandle(library);
        }
    }
    ~Language() {
        AfxSetResourceHandle(previous);
        if (library) FreeLibrary(library);
    }

private:
    HINSTANCE previous;
    HMODULE library = nullptr;
};

// The dialog's picture and manifest, checked to be whole and labelled.
void checkPicture(HWND d, const std::string& name) {
    namespace fs = std::filesystem;
    // The dialogs' face, where the graphics engine finds the machine's fonts.
    const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 700, false), fonts / "DejaVuSans-Bold.ttf",
                  fs::copy_options::overwrite_existing);
    const auto out = plat::hostRoot() / "pictures";
    fs::create_directories(out);
    const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
    ASSERT_TRUE(ui::writePictureManifest(d, image, manifest));
    const auto checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + manifest);
    EXPECT_EQ(checked.out, "ok\n") << name << ": " << checked.err;
}

struct LanguageCase {
    int id;
    std::u16string exportCaption, subcommCaption, subjectMessage, bodyMessage;
};
const LanguageCase kLanguages[] = {
    {1033, u"Address Book to Export", u"E-Mail Message Settings",
     u"Invalid characters in Subject Line.\nYou can only use alphanumeric(a-z A-Z 0-9) characters and symbols.",
     u"Invalid characters in Message Body.\nYou can only use alphanumeric(a-z A-Z 0-9) characters and symbols."},
    {1031, u"Zu exportierendes Adressbuch", u"Einstellungen für E-Mail-Nachrichten",
     u"Ungültige Zeichen in Betreffzeile.\nSie können nur alphanumerische Zeichen (a-z A-Z 0-9) und Symbole verwenden.",
     u"Ungültige Zeichen in Nachrichtentext.\nSie können nur alphanumerische Zeichen (a-z A-Z 0-9) und Symbole "
     u"verwenden."},
};

TEST(AdrDialogs, TheExportSourceFollowsTheDeviceFlag) {
    for (const LanguageCase& lang : kLanguages) {
        for (BOOL device : {TRUE, FALSE}) {
            SCOPED_TRACE(std::to_string(lang.id) + (device ? " device" : " no device"));
            Language language(lang.id);
            CDlgExportFrom dialog(device);
            plat::ui::ScriptedModalSteps steps({[&](HWND d) {
                char16_t title[128] = {};
                GetWindowTextW(d, title, 128);
                EXPECT_EQ(std::u16string(title), lang.exportCaption);
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, IDC_EXPORT_FAX)) != 0, device != 0);
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, IDC_EXPORT_EMAIL)) != 0, device != 0);
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_EXPORT_PCFAX)));
                EXPECT_EQ(ui::checkOf(GetDlgItem(d, device ? IDC_EXPORT_FAX : IDC_EXPORT_PCFAX)), UINT(BST_CHECKED));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
                if (device) checkPicture(d, "export_" + std::to_string(lang.id));
                ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_EXPORT_PATH), u"C:\\out.csv"));
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
                SetWindowTextW(GetDlgItem(d, IDC_EXPORT_PATH), u"");
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
                ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_EXPORT_PATH), u"C:\\mail.csv"));
                if (device) {
                    ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_EXPORT_EMAIL)));
                }
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            }});
            ASSERT_EQ(dialog.DoModal(), IDOK);
            EXPECT_EQ(dialog.m_nResult, device ? 2 : 0);
            EXPECT_EQ(str(dialog.GetPath()), u"C:\\mail.csv");
        }
    }
}

TEST(AdrDialogs, TheEmailMessageKeepsItsLimitsAndRefusesForbiddenCharacters) {
    for (const LanguageCase& lang : kLanguages) {
        SCOPED_TRACE(lang.id);
        Language language(lang.id);
        CAdrSubComm texts;
        texts.m_strSubject = u"Scan";
        texts.m_strBody = u"Line one\nLine two";
        CDlgEmailSubComm dialog(&texts);
        plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK});
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            char16_t title[128] = {};
            GetWindowTextW(d, title, 128);
            EXPECT_EQ(std::u16string(title), lang.subcommCaption);
            const HWND subject = GetDlgItem(d, IDC_SUBCOMM_SUBJECT), body = GetDlgItem(d, IDC_SUBCOMM_BODY);
            EXPECT_EQ(SendMessageW(subject, EM_GETLIMITTEXT, 0, 0), 50);
            EXPECT_EQ(SendMessageW(body, EM_GETLIMITTEXT, 0, 0), 200);
            EXPECT_EQ(ui::textOf(body), u"Line one\r\nLine two");
            checkPicture(d, "subcomm_" + std::to_string(lang.id));
            // A subject with a letter outside printable ASCII: refused, the dialog stays.
            SetWindowTextW(subject, u"Scan für dich");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            EXPECT_TRUE(IsWindow(d));
            EXPECT_EQ(GetFocus(), subject);
            // A tab in the body: refused with the body's name.
            SetWindowTextW(subject, u"Scan for you");
            SetWindowTextW(body, u"Tab\there");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            EXPECT_EQ(GetFocus(), body);
            SetWindowTextW(body, u"First\r\nSecond");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
        }});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, lang.subjectMessage);
        EXPECT_EQ(shown[1].text, lang.bodyMessage);
        EXPECT_EQ(str(texts.m_strSubject), u"Scan for you");
        EXPECT_EQ(str(texts.m_strBody), u"First\nSecond");
    }
}

TEST(AdrDialogs, CancelLeavesTheTexts) {
    CAdrSubComm texts;
    texts.m_strSubject = u"Keep";
    CDlgEmailSubComm dialog(&texts);
    plat::ui::ScriptedModalSteps steps({[](HWND d) {
        SetWindowTextW(GetDlgItem(d, IDC_SUBCOMM_SUBJECT), u"Changed");
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(str(texts.m_strSubject), u"Keep");
}

}  // namespace
