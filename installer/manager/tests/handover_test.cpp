// The device hand-over through its per-user key, with the simulated M714e on the PC's subnet:
// taken once (the key goes whole in every case), "USB" turned into a chosen USB record, an
// address identified through the search and its record chosen, the data path made the download
// root; and the key's values read as texts of bounded size whatever they hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "DeviceProgramHost.h"
#include "DeviceSearch.h"
#include "HandOver.h"
#include "InstallerContext.h"
#include "MicrosoftXmlParser.h"
#include "win/plat.h"

namespace {

constexpr const char16_t* kKey = u"Software\\Zanto\\DeviceHandOver";

std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }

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

const std::string kModel =
    "<InstallerModel><GenericModelType>Corvane M714e</GenericModelType>"
    "<TempDeviceIDKey>Software\\Zanto\\DeviceHandOver</TempDeviceIDKey>"
    "<ScannerToInstall><Scanner>Corvane M714e</Scanner><SysObjectID>1.3.6.1.4.1.32473.1.714</SysObjectID></ScannerToInstall>"
    "</InstallerModel>";

bool keyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void handOver(const char16_t* id, const char16_t* dataPath) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    for (const auto& [name, text] : {std::pair{u"DeviceID", id}, std::pair{u"DeviceDataPath", dataPath}})
        if (text)
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           DWORD((std::char_traits<char16_t>::length(text) + 1) * 2));
    RegSetValueExW(key, u"Other", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"x"), 4);
    RegCloseKey(key);
}

class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        Installer().ScannerPhase = 1;
        Installer().ForceScannerDetection = 1;
        Installer().FetchAgentRootPath = WTEXT("C:\\Before");
        PrepareDeviceSearch(&search);
    }
    void TearDown() override { ResetInstallerSettings(); }
    Document model{kModel};
    CPrinterList found;
    DeviceSearch search{&found, nullptr, model.root.get()};
};

TEST_F(HandOver, NoKeyChangesNothing) {
    EXPECT_EQ(TakeOverHandedDevice(&found, model.root.get(), &search), 0);
    EXPECT_EQ(found.GetSize(), 0u);
    EXPECT_EQ(utf8(Installer().FetchAgentRootPath.c_str()), "C:\\Before");
    // A Model document that names no key has no hand-over either.
    handOver(u"USB", nullptr);
    Document bare("<InstallerModel/>");
    EXPECT_EQ(TakeOverHandedDevice(&found, bare.root.get(), &search), 0);
    EXPECT_TRUE(keyExists());
}

TEST_F(HandOver, AUsbDeviceIsAppendedChosenAndTheKeyGoes) {
    struct Case {
        const char* name;
        const char16_t* dataPath;
        const char* root;
    };
    for (const Case& c : {Case{"WithDataPath", u"D:\\DeviceData", "D:\\DeviceData"}, Case{"WithoutDataPath", nullptr, ""}}) {
        SCOPED_TRACE(c.name);
        found.RemoveAll();
        handOver(u"USB", c.dataPath);
        EXPECT_EQ(TakeOverHandedDevice(&found, model.root.get(), &search), 1);
        EXPECT_FALSE(keyExists());
        EXPECT_EQ(utf8(Installer().FetchAgentRootPath.c_str()), c.root);
        ASSERT_EQ(found.GetSize(), 1u);
        const Printer* p = found.GetItem(0);
        EXPECT_EQ(utf8(p->Model), "Corvane M714e");
        EXPECT_EQ(utf8(p->Name), "Corvane M714e");
        for (const WCHAR* field : {p->ConnectionType, p->IPAddress, p->Port}) EXPECT_EQ(utf8(field), "USB");
        EXPECT_EQ(p->Reserved4, 1u);
        // Used once.
        EXPECT_EQ(TakeOverHandedDevice(&found, model.root.get(), &search), 0);
    }
}

TEST_F(HandOver, AnAddressIsIdentifiedOrGivenUpAndTheKeyGoesEitherWay) {
    netcomm::test::DeviceHost device;
    ASSERT_TRUE(device.start("192.0.2.10"));
    Printer earlier;
    CopyFieldA(earlier.IPAddress, "192.0.2.50");
    found.AddItem(&earlier);

    handOver(u"192.0.2.99", u"D:\\DeviceData");
    EXPECT_EQ(TakeOverHandedDevice(&found, model.root.get(), &search), 0);
    EXPECT_FALSE(keyExists());
    EXPECT_EQ(found.GetSize(), 1u);

    handOver(u"192.0.2.10", u"D:\\DeviceData");
    EXPECT_EQ(TakeOverHandedDevice(&found, model.root.get(), &search), 2);
    EXPECT_FALSE(keyExists());
    ASSERT_EQ(found.GetSize(), 2u);
    // The record identified is the one chosen, not the one before it.
    EXPECT_EQ(found.GetItem(0)->Reserved4, 0u);
    EXPECT_EQ(found.GetItem(1)->Reserved4, 1u);
    EXPECT_EQ(utf8(found.GetItem(1)->IPAddress), "192.0.2.10");
}

TEST(HandOverValues, AreTextsOfBoundedSizeWhateverTheKeyHolds) {
    struct Case {
        const char* name;
        DWORD type;
        std::u16string data;
        std::string expected;
    };
    const Case cases[] = {
        {"Text", REG_SZ, std::u16string(u"USB\0", 4), "USB"},
        {"Unterminated", REG_SZ, u"192.0.2.10", "192.0.2.10"},
        {"CutAtItsFirstZero", REG_SZ, std::u16string(u"USB\0x\0", 6), "USB"},
        {"ANumber", REG_DWORD, std::u16string(u"\x0001\0", 2), ""},
        {"LongerThanRead", REG_SZ, std::u16string(400, u'a'), std::string(260, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::toUtf8(reinterpret_cast<const char16_t*>(
                      HandOverText(c.type, reinterpret_cast<const BYTE*>(c.data.data()), c.data.size() * 2).c_str())),
                  c.expected);
    }
    EXPECT_TRUE(HandOverText(REG_SZ, nullptr, 8).empty());
}

}  // namespace
