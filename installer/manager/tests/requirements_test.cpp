// The requirement checks over Core documents of one or two elements: the browser's version,
// the system's element for the path in its language form first, the medium without a driver,
// and the administrator question.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "InstallerContext.h"
#include "MicrosoftXmlParser.h"
#include "Requirements.h"
#include "ResourceLoader.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "win/plat.h"

namespace {

// The Core document of the elements given, the language library loaded, the machine's browser.
class Requirements : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        ASSERT_TRUE(TextResourceLoader::Initialize(CXString(WTEXT("uitext01.dll")), true));
        Installer().LanguageCode = WTEXT("ENU");
        Installer().OsKind = kOsKindXp;
        Installer().OsFlag = 0;
        plat::shell::clearExecuteCalls();
    }
    void TearDown() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
    }
    void core(const std::string& elements) {
        parser = std::make_unique<MicrosoftXmlParser>(CXString(WTEXT("core.xml")), false);
        std::string text = "<InstallerCore>" + elements + "</InstallerCore>";
        parser->parse(reinterpret_cast<unsigned char*>(text.data()), DWORD(text.size()));
        root = parser->getDocument()->getDocumentElement()->getAsDomNode();
    }
    void browser(const WCHAR* version) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SOFTWARE\\Microsoft\\Internet Explorer"), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, WTEXT("Version"), 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       DWORD((std::char_traits<WCHAR>::length(version) + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    int check() { return CheckSystemRequirements(root.get(), nullptr); }
    std::unique_ptr<MicrosoftXmlParser> parser;
    std::unique_ptr<XmlDomNode> root;
};

}  // namespace

TEST_F(Requirements, TheBrowserMustBeAsNewAsTheConfigurationAsks) {
    const struct {
        const char* required;  // null: no element
        const WCHAR* installed;
        int result;
    } cases[] = {{"6.0", WTEXT("6.0.2900.2180"), 1}, {"6.0", WTEXT("5.50.4807.2300"), 0}, {"7", WTEXT("6.0.2900.2180"), 0},
                 {nullptr, WTEXT("5.0"), 1},         {"-1", WTEXT("1.0"), 1},            {"6.1", WTEXT("6.0"), 0},
                 {"6", WTEXT("6.0"), 1}};
    for (const auto& c : cases) {
        const plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        browser(c.installed);
        core(c.required ? std::string("<IE_Version>") + c.required + "</IE_Version>" : "");
        EXPECT_EQ(check(), c.result) << (c.required ? c.required : "-") << " " << plat::toUtf8(c.installed);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), c.result ? 0u : 1u);
        if (!c.result) {
            EXPECT_EQ(plat::toUtf8(calls[0].caption), "Operating System Not Supported");
            EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONERROR));
        }
    }
    WCHAR major[3], minor[5];
    browser(WTEXT("11"));
    GetInstalledBrowserVersion(major, minor);
    EXPECT_EQ(WString(major), WString(WTEXT("11")));
    EXPECT_EQ(WString(minor), WString(WTEXT("0")));
}

TEST_F(Requirements, TheSystemsElementOfThePathDecidesInItsLanguageFormFirst) {
    const plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    core("<OSVerPrint_XP>0</OSVerPrint_XP><OSVerScan_XP>1</OSVerScan_XP>");
    EXPECT_EQ(check(), 0) << "the printer path is refused";
    Installer().ScannerPhase = 1;
    EXPECT_EQ(check(), 1) << "the scanner path reads its own element";
    Installer().ScannerPhase = 0;
    // French on 64-bit Windows XP: the language form first.
    Installer().LanguageCode = WTEXT("FRA");
    Installer().OsFlag = 1;
    core("<OSVerPrint_XP64>0</OSVerPrint_XP64><FRA_OSVerPrint_XP64>1</FRA_OSVerPrint_XP64>");
    EXPECT_EQ(check(), 1);
    core("<OSVerPrint_XP64>1</OSVerPrint_XP64><FRA_OSVerPrint_XP64>0</FRA_OSVerPrint_XP64>");
    EXPECT_EQ(check(), 0);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(plat::toUtf8(calls[0].text).find("The printer cannot be installed"), std::string::npos);
}

TEST_F(Requirements, AMediumWithoutTheDriverOffersTheProductsPage) {
    Installer().OsFlag = 1;
    core("<OSVerPrintNOCD_XP64>1</OSVerPrintNOCD_XP64>");
    {
        const plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(check(), 0);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(plat::toUtf8(calls[0].text).find("no printer driver for Windows XP 64bit"), std::string::npos)
            << plat::toUtf8(calls[0].text);
        EXPECT_EQ(calls[0].type, UINT(MB_OKCANCEL | MB_ICONWARNING));
        const auto opened = plat::shell::executeCalls();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(plat::toUtf8(opened[0].verb), "open");
        EXPECT_EQ(plat::toUtf8(opened[0].file), plat::toUtf8(kDefaultProductWebAddress));
    }
    plat::shell::clearExecuteCalls();
    {
        const plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
        EXPECT_EQ(check(), 0) << "Cancel stops too";
        EXPECT_TRUE(plat::shell::executeCalls().empty());
    }
    // The configuration's address for the default, and a page of the element's own.
    core("<DefaultProductWebAddress>http://intranet.example/m714e</DefaultProductWebAddress>"
         "<OSVerPrintNOCD_XP64>1</OSVerPrintNOCD_XP64>");
    {
        const plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(check(), 0);
        ASSERT_EQ(plat::shell::executeCalls().size(), 1u);
        EXPECT_EQ(plat::toUtf8(plat::shell::executeCalls()[0].file), "http://intranet.example/m714e");
    }
    plat::shell::clearExecuteCalls();
    core("<ENU_OSVerPrintNOCD_XP64>1</ENU_OSVerPrintNOCD_XP64>"
         "<ENU_OSVerPrintNOCDURL_XP64>http://www.corvane.example/en/drivers</ENU_OSVerPrintNOCDURL_XP64>");
    {
        const plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(check(), 0);
        ASSERT_EQ(plat::shell::executeCalls().size(), 1u);
        EXPECT_EQ(plat::toUtf8(plat::shell::executeCalls()[0].file), "http://www.corvane.example/en/drivers");
    }
}
