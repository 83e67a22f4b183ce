// The configuration load over the shipped documents of the M714e (each checked by xmllint as
// it is read) and over copies with one element changed: the settings they give, the default
// printer decision, the medium's root, the language library and the administrator question.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "InstallerContext.h"
#include "ResourceLoader.h"
#include "device_model.h"
#include "plat_ui.h"
#include "spool_test_util.h"
#include "test_command.h"
#include "test_files.h"
#include "usb_identity.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShipped = M714E_MANAGER_CONFIG;
const char16_t* const kProgramFolder = u"C:\\Media\\M714e\\installer64\\";

struct Setting {
    Setting(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
    ~Setting() { unsetenv(name); }
    const char* name;
};

fs::path host(const std::u16string& path) { return plat::hostPath(path); }

// A medium of the shipped documents, the program folder current, the English and German
// libraries in place; each case ends with the process's settings and texts as they started.
class Configuration : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        const fs::path folder = host(kProgramFolder);
        fs::create_directories(folder);
        for (const char* name : {"ZantoInstallerCore.xml", "ZantoInstallerAdmin.xml", "ZantoInstallerModel.xml",
                                 "ZantoInstallerFiles.xml"}) {
            const m714e::test::Outcome lint = m714e::test::runCommand("xmllint --noout '" + (kShipped / name).string() + "'");
            ASSERT_EQ(lint.status, 0) << name << lint.err;
            fs::copy_file(kShipped / name, folder / name, fs::copy_options::overwrite_existing);
        }
        const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
        for (const auto& [language, module] : {std::pair{"English", "uitext01.so"}, std::pair{"Deutsch", "uitext01_deu.so"}}) {
            const fs::path to = host(u"C:\\Media\\M714e\\Windows Utilities\\LanguageFiles\\") / language;
            fs::create_directories(to);
            fs::copy_file(bin / module, to / "uitext01.so", fs::copy_options::overwrite_existing);
        }
        ASSERT_TRUE(SetCurrentDirectoryW(reinterpret_cast<const WCHAR*>(kProgramFolder)));
        Installer().ProgramFolder = reinterpret_cast<const WCHAR*>(kProgramFolder);
    }
    void TearDown() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
    }
    // The document with one element's text replaced (or the element taken out when null),
    // still a document xmllint reads.
    void change(const char* document, const char* elementName, const char* value) {
        const fs::path file = host(kProgramFolder) / document;
        std::string text = m714e::test::slurp(file);
        const std::regex element(std::string("<") + elementName + ">[^<]*</" + elementName + ">");
        ASSERT_TRUE(std::regex_search(text, element)) << elementName;
        text = std::regex_replace(text, element,
                                  value ? std::string("<") + elementName + ">" + value + "</" + elementName + ">" : "");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        const m714e::test::Outcome lint = m714e::test::runCommand("xmllint --noout '" + file.string() + "'");
        ASSERT_EQ(lint.status, 0) << lint.err;
    }
    bool load() {
        record = std::make_unique<InstallerContext>();
        return LoadInstallerConfiguration(*record, nullptr);
    }
    std::unique_ptr<InstallerContext> record;
};

}  // namespace

TEST_F(Configuration, TheShippedDocumentsDescribeTheM714e) {
    // The banners the Core document names, as the medium carries them.
    const fs::path banners = host(kProgramFolder) / "Banners";
    fs::create_directories(banners);
    const m714e::test::Outcome drawn = m714e::test::runCommand(
        "/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (50, 6), (31, 78, 140)).save('" +
        (banners / "banner_large.bmp").string() + "', 'BMP')\"");
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    ASSERT_TRUE(load());
    const InstallerSettings& s = Installer();
    auto text = [&](const WCHAR* name) {
        return plat::toUtf8(WString(record->ModelRoot->FindNamedChildElementNodeRecursive(CXString(name), 0)->GetTextValue()));
    };
    EXPECT_EQ(text(WTEXT("SysObjectID")), m714e::model::kSupportedModelOid);
    EXPECT_EQ(text(WTEXT("USB_Vendor")), plat::toUtf8(m714e::device::kUsbVendorText));
    EXPECT_EQ(text(WTEXT("USB_ProductID")), plat::toUtf8(m714e::device::kUsbProductText));
    EXPECT_EQ(plat::toUtf8(s.RootFolder), "C:\\Media\\M714e");
    EXPECT_EQ(plat::toUtf8(s.SourceFolder), "C:\\Media\\M714e\\installer64\\");
    EXPECT_EQ(plat::toUtf8(s.LanguageCode), "ENU");
    EXPECT_EQ(plat::toUtf8(s.LanguageFolder), "English");
    EXPECT_EQ(record->SingleInstance, 1u);
    EXPECT_EQ(s.InstallType, 1);
    EXPECT_EQ(s.ProductType, 1);
    EXPECT_EQ(s.SetPrinterAsDefault, 3) << "no default printer on a new machine";
    EXPECT_EQ(plat::toUtf8(s.FetchAgentRootPath), "http://www.corvane.example/support/m714e/");
    EXPECT_NE(s.Misc, nullptr);
    EXPECT_NE(s.Ui, nullptr);
    BITMAP banner{};
    ASSERT_TRUE(s.BannerLarge && GetObjectW(s.BannerLarge, sizeof banner, &banner)) << "the medium's banner file";
    EXPECT_EQ(banner.bmWidth, 50);
    EXPECT_EQ(s.BannerSmall, nullptr) << "neither its file nor the program's resource";
    EXPECT_EQ(plat::toUtf8(WString(TextResourceLoader::LoadStringW(40466))), "Administrator Rights Required");

    // A broken document fails xmllint as it fails the load.
    const fs::path broken = host(kProgramFolder) / "ZantoInstallerAdmin.xml";
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << "<InstallerAdmin><InstallType>1</InstallType>";
    EXPECT_NE(m714e::test::runCommand("xmllint --noout '" + broken.string() + "'").status, 0);
}

TEST_F(Configuration, TheViewAndForceIpSettingsMapAsTheyAreWritten) {
    const struct {
        const char* value;  // null: absent
        int forceIp[2], portView[2];
    } cases[] = {{"1", {1, 1}, {1, 1}}, {"2", {0, 0}, {0, 0}}, {"3", {1, 0}, {0, 1}},
                 {"0", {0, 1}, {1, 0}}, {"7", {0, 1}, {1, 0}}, {nullptr, {0, 1}, {1, 0}}};
    for (const auto& c : cases) {
        SetUp();
        change("ZantoInstallerAdmin.xml", "PrintForceIP", c.value);
        change("ZantoInstallerAdmin.xml", "PrintPortValueView", c.value);
        change("ZantoInstallerAdmin.xml", "ScanPortValueView", c.value);
        ASSERT_TRUE(load());
        const InstallerSettings& s = Installer();
        const std::string what = c.value ? c.value : "absent";
        EXPECT_EQ(s.ForceIPAddress, c.forceIp[0]) << what;
        EXPECT_EQ(s.ShowForceIPOption, c.forceIp[1]) << what;
        EXPECT_EQ(s.PrintPortViewSwitchable, c.portView[0]) << what;
        EXPECT_EQ(s.PrintPortViewShowsValue, c.portView[1]) << what;
        EXPECT_EQ(s.ScanPortViewSwitchable, c.portView[0]) << what;
        EXPECT_EQ(s.ScanPortViewShowsValue, c.portView[1]) << what;
        TearDown();
    }
}

TEST_F(Configuration, TheDefaultPrinterDecisionFollowsThePrinterThere) {
    spooltest::stageConfigModule();
    ASSERT_TRUE(spooltest::addDriver(u"CORVANE m714e PS"));
    ASSERT_TRUE(spooltest::addDriver(u"Other Maker Laser"));
    HANDLE ours = spooltest::addPrinter(u"Ours", u"CORVANE m714e PS");
    HANDLE theirs = spooltest::addPrinter(u"Theirs", u"Other Maker Laser");
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    const struct {
        const char16_t* printer;
        const char* configured;
        int decided;
    } cases[] = {{u"Ours", "0", 4}, {u"Theirs", "0", 1}, {u"Ours", "2", 2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetDefaultPrinterW(c.printer));
        SetUp();
        change("ZantoInstallerAdmin.xml", "SetPrinterAsDefault", c.configured);
        ASSERT_TRUE(load());
        EXPECT_EQ(Installer().SetPrinterAsDefault, c.decided) << plat::toUtf8(c.printer) << " " << c.configured;
        TearDown();
    }
    for (HANDLE h : {ours, theirs}) {
        DeletePrinter(h);
        ClosePrinter(h);
    }
}

TEST_F(Configuration, SharingDownloadsAndTheMediumsRoot) {
    {
        const Setting server("M714E_WINVER", "6.0 server");
        change("ZantoInstallerAdmin.xml", "SharePrinter", "0");
        ASSERT_TRUE(load());
        EXPECT_EQ(Installer().IsServerOs, 1);
        EXPECT_EQ(Installer().SharePrinter, 1);
    }
    TearDown();
    SetUp();
    change("ZantoInstallerAdmin.xml", "SharePrinter", "0");
    ASSERT_TRUE(load());
    EXPECT_EQ(Installer().SharePrinter, 0) << "a workstation shares nothing of itself";
    TearDown();
    SetUp();
    change("ZantoInstallerAdmin.xml", "InstallAidhaven", "1");
    change("ZantoInstallerAdmin.xml", "ForceWebDownload", "0");
    std::ofstream(host(kProgramFolder) / "download.txt") << "";
    ASSERT_TRUE(load());
    EXPECT_EQ(Installer().ForceWebDownload, 1);
    EXPECT_EQ(Installer().InstallAidhaven, 0);
    fs::remove(host(kProgramFolder) / "download.txt");

    // Two levels up from C:\a\b\c\.
    TearDown();
    SetUp();
    change("ZantoInstallerModel.xml", "DirectoryLevel", "2");
    fs::create_directories(host(u"C:\\a\\b\\c"));
    for (const auto& e : fs::directory_iterator(host(kProgramFolder)))
        if (e.path().extension() == ".xml") fs::copy_file(e.path(), host(u"C:\\a\\b\\c") / e.path().filename());
    ASSERT_TRUE(SetCurrentDirectoryW(WTEXT("C:\\a\\b\\c")));
    Installer().ProgramFolder = WTEXT("C:\\a\\b\\c\\");
    ASSERT_TRUE(load());
    EXPECT_EQ(plat::toUtf8(Installer().RootFolder), "C:\\a");
}

TEST_F(Configuration, TheUsersLanguageChoosesItsLibrary) {
    const Setting german("M714E_LOCALE", "0407");
    ASSERT_TRUE(load());
    EXPECT_EQ(plat::toUtf8(Installer().LanguageCode), "DEU");
    EXPECT_EQ(plat::toUtf8(Installer().LanguageFolder), "Deutsch");
    EXPECT_EQ(plat::toUtf8(WString(TextResourceLoader::LoadStringW(40466))), "Administratorrechte erforderlich");
    const struct {
        const WCHAR* code;
        const char* folder;
    } folders[] = {{WTEXT("DEU"), "Deutsch"}, {WTEXT("PLK"), "Polish"}, {WTEXT("XYZ"), "English"}, {WTEXT("deu"), "English"}};
    for (const auto& f : folders) EXPECT_EQ(plat::toUtf8(LanguageFolderForCode(f.code)), f.folder);
}

TEST_F(Configuration, ABrokenDocumentIsNamedAndEndsTheProgram) {
    std::ofstream(host(kProgramFolder) / "ZantoInstallerAdmin.xml", std::ios::binary | std::ios::trunc)
        << "<InstallerAdmin><InstallType>";
    const plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_FALSE(load());
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(plat::toUtf8(calls[0].caption), "Installer Error");
    EXPECT_NE(plat::toUtf8(calls[0].text).find("ZantoInstallerAdmin.xml"), std::string::npos) << plat::toUtf8(calls[0].text);
    EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_EQ(calls[0].owner, nullptr);
}

TEST_F(Configuration, AUserWithoutAdministratorRightsIsAskedOnce) {
    const Setting user("M714E_ADMIN", "0");
    for (const int answer : {IDNO, IDYES}) {
        SetUp();
        const plat::ui::ScriptedMessageBoxes boxes({answer});
        EXPECT_EQ(load(), answer == IDYES);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u) << "no further message";
        EXPECT_EQ(plat::toUtf8(calls[0].caption), "Administrator Rights Required");
        EXPECT_NE(plat::toUtf8(calls[0].text).find("Installing a printer"), std::string::npos);
        EXPECT_EQ(calls[0].type, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
        TearDown();
    }
}
