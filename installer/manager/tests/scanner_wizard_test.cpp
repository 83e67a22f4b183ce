// The scanner wizard's decisions: the scan drivers the configuration and the operating system
// settle on, the Windows 2000 network correction, the operating-system word, and the scanner
// presence asked of the simulated M714e over SNMP.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "DeviceProgramHost.h"
#include "DeviceSearch.h"
#include "InstallerContext.h"
#include "MicrosoftXmlParser.h"
#include "ScannerWizard.h"
#include "win/plat.h"

namespace {

struct Document {
    explicit Document(const std::string& text) : parser(CXString(WTEXT("")), false) {
        std::string copy = text;
        parser.parse(reinterpret_cast<unsigned char*>(copy.data()), DWORD(copy.size()));
        document = parser.getDocument();
        top = document->getDocumentElement();
        root = top->getAsDomNode();
    }
    MicrosoftComLibrary com;
    MicrosoftXmlParser parser;
    std::unique_ptr<XmlDomDocument> document;
    std::unique_ptr<XmlDomElement> top;
    std::unique_ptr<XmlDomNode> root;
};

std::string drivers(int n) {
    const char* words[] = {"ZSU", "TWAIN", "WIA"};
    std::string out = "<AvailableScanDrivers>";
    for (int i = 0; i < n; ++i) out += std::string("<ScanDriver>") + words[i] + "</ScanDriver>";
    return out + "</AvailableScanDrivers>";
}

class ScannerWizardDecisions : public ::testing::Test {
protected:
    void SetUp() override { ResetInstallerSettings(); }
    void TearDown() override { ResetInstallerSettings(); }
};

TEST_F(ScannerWizardDecisions, TheSelectionFollowsConfigurationAndSystem) {
    struct Case {
        const char* name;
        int osKind;
        int configured;
        std::string model, core;
        int expected;
    };
    const Case cases[] = {
        {"XpWithWia", 3, 0, drivers(3) + "<ScanDriverOSSupport><WIA_XP>1</WIA_XP><TWAIN_XP>0</TWAIN_XP></ScanDriverOSSupport>", "", 5},
        {"XpWithoutWia", 3, 0, drivers(3) + "<ScanDriverOSSupport><TWAIN_XP>0</TWAIN_XP></ScanDriverOSSupport>", "", 3},
        {"XpWithoutWiaWithTwain", 3, 0, drivers(3) + "<ScanDriverOSSupport><TWAIN_XP>1</TWAIN_XP></ScanDriverOSSupport>", "", 3},
        {"Win2kWithTwain", 2, 0, drivers(3) + "<ScanDriverOSSupport><TWAIN_2K>1</TWAIN_2K></ScanDriverOSSupport>", "", 3},
        {"Win2kWithoutTwain", 2, 0, drivers(3) + "<ScanDriverOSSupport><WIA_2K>1</WIA_2K></ScanDriverOSSupport>", "", 5},
        {"UtilityOnlyWithoutTwain", 3, 1, drivers(3), "", 5},
        {"TwoEntriesTurnFourIntoThree", 3, 4, drivers(2) + "<ScanDriverOSSupport><TWAIN_XP>1</TWAIN_XP></ScanDriverOSSupport>", "", 3},
        {"DefaultWiaAndUtility", 3, 0,
         drivers(3) + "<ScanDriverOSSupport><WIA_XP>1</WIA_XP></ScanDriverOSSupport>"
                      "<ScanDriverDefault><ZSU_XP>1</ZSU_XP><WIA_XP>1</WIA_XP></ScanDriverDefault>",
         "", 5},
        {"DefaultTwainOnly", 3, 0,
         drivers(3) + "<ScanDriverOSSupport><TWAIN_XP>1</TWAIN_XP></ScanDriverOSSupport>"
                      "<ScanDriverDefault><TWAIN_XP>1</TWAIN_XP></ScanDriverDefault>",
         "", 2},
        {"LanguageDefault", 3, 0, drivers(3) + "<ScanDriverOSSupport><TWAIN_XP>1</TWAIN_XP></ScanDriverOSSupport>",
         "<ENU_ScanDriverToUse>2</ENU_ScanDriverToUse>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInstallerSettings();
        InstallerSettings& s = Installer();
        s.OsKind = c.osKind;
        s.LanguageCode = WTEXT("ENU");
        s.ScanDriverToUse = c.configured;
        Document model("<InstallerModel>" + c.model + "</InstallerModel>"), core("<InstallerCore>" + c.core + "</InstallerCore>");
        InstallerContext record;
        record.ModelRoot = std::move(model.root);
        record.CoreRoot = std::move(core.root);
        SettleScanDriverSelection(record);
        EXPECT_EQ(s.ScanDriverToUse, c.expected);
        record.ModelRoot.reset();
        record.CoreRoot.reset();
    }
}

TEST_F(ScannerWizardDecisions, NetworkScanningOnWindows2000LosesTheWiaBit) {
    const struct {
        int selection, productType, expected;
    } cases[] = {{4, 1, 2}, {5, 1, 3}, {6, 1, 2}, {7, 1, 3}, {2, 0, 3}, {2, 1, 2}, {3, 0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(Windows2000NetworkSelection(c.selection, c.productType), c.expected) << c.selection << "/" << c.productType;
}

TEST_F(ScannerWizardDecisions, TheOperatingSystemWord) {
    const struct {
        int kind, flag;
        const char* word;
    } cases[] = {{2, 0, "2K"}, {3, 0, "XP"}, {3, 1, "XP64"}, {4, 0, "NET"}, {5, 1, "VISTA64"}, {1, 0, "UNKNOWN"}};
    for (const auto& c : cases) {
        Installer().OsKind = c.kind;
        Installer().OsFlag = c.flag;
        EXPECT_EQ(plat::toUtf8(reinterpret_cast<const char16_t*>(ScannerOsWord().c_str())), c.word);
    }
}

TEST_F(ScannerWizardDecisions, TheSimulatedDeviceSaysItHasAScanner) {
    netcomm::test::DeviceHost device;
    ASSERT_TRUE(device.start("192.0.2.10"));
    CommunicationsLibrary::Printer present, absent;
    CopyFieldA(present.Port, "192.0.2.10");
    CopyFieldA(absent.Port, "192.0.2.99");
    EXPECT_TRUE(ScannerIsPresent(present));
    EXPECT_FALSE(ScannerIsPresent(absent));
    EXPECT_FALSE(ScannerIsPresent(CommunicationsLibrary::Printer()));
}

// The scanner phase's network search offers a network device only when it answers the
// scanner-presence object: a listed address nothing answers at is taken out, the M714e stays.
TEST_F(ScannerWizardDecisions, TheScannerListHoldsOnlyDevicesThatSayTheyScan) {
    netcomm::test::DeviceHost device;
    ASSERT_TRUE(device.start("192.0.2.10"));
    Installer().ScannerPhase = 1;
    Installer().ProductType = 1;
    Document model("<InstallerModel><ScannerToInstall><Scanner>Corvane M714e</Scanner>"
                   "<SysObjectID>1.3.6.1.4.1.32473.1.714</SysObjectID></ScannerToInstall></InstallerModel>");
    CPrinterList found;
    CommunicationsLibrary::Printer silent;
    CopyFieldA(silent.IPAddress, "192.0.2.99");
    CopyFieldA(silent.ConnectionType, "IP");
    found.AddItem(&silent);
    DeviceSearch search(&found, nullptr, model.root.get());
    PrepareDeviceSearch(&search);
    (void)RunNetworkSearch(&search);
    bool m714e = false;
    for (size_t i = 0; i < found.GetSize(); ++i) {
        const std::string address = plat::toUtf8(reinterpret_cast<const char16_t*>(found.GetItem(i)->IPAddress));
        EXPECT_NE(address, "192.0.2.99");
        m714e = m714e || address == "192.0.2.10";
    }
    EXPECT_TRUE(m714e);
    found.RemoveAll();
}

}  // namespace
