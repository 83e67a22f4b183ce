// The saved subnets of the extended search on the machine's registry: counted, loaded (an
// unreadable subkey left out), saved once under the lowest free name, and the fields of the
// screen filled from the Admin document's defaults.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "ExtendedSearch.h"
#include "InstallerContext.h"
#include "MicrosoftXmlParser.h"
#include "ResourceLoader.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "win/plat.h"

namespace {

namespace ui = plat::ui::testing;
std::string utf8(const std::u16string& s) { return plat::toUtf8(s); }
std::string utf8(const WCHAR* s) { return plat::toUtf8(WString(s)); }

void forget() { (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSavedSubnetsKey); }

void saved(const WCHAR* name, const WCHAR* gateway, const WCHAR* mask) {
    HKEY key = nullptr;
    const WString path = WString(kSavedSubnetsKey) + WTEXT("\\") + name;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    if (gateway) RegSetValueExW(key, WTEXT("DefaultRoute"), 0, REG_SZ, reinterpret_cast<const BYTE*>(gateway), DWORD((WString(gateway).size() + 1) * 2));
    if (mask) RegSetValueExW(key, WTEXT("Netmask"), 0, REG_SZ, reinterpret_cast<const BYTE*>(mask), DWORD((WString(mask).size() + 1) * 2));
    RegCloseKey(key);
}

std::string value(const WCHAR* name, const WCHAR* item) {
    WCHAR data[260] = {};
    DWORD bytes = sizeof data;
    const WString path = WString(kSavedSubnetsKey) + WTEXT("\\") + name;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), item, RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) return "(none)";
    return utf8(data);
}

struct AdminDocument {
    explicit AdminDocument(const std::string& text) : parser(CXString(WTEXT("")), false) {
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

class ExtendedSearch : public ::testing::Test {
protected:
    void SetUp() override {
        forget();
        ResetInstallerSettings();
        Installer().Misc = new _MISCRoutines();
        Installer().Ui = new _UIRoutines();
        TextResourceLoader::m_apResourceLoader.reset();
        ASSERT_TRUE(TextResourceLoader::Initialize(CXString(WTEXT("uitext01.dll")), true));
    }
    void TearDown() override {
        forget();
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
    }
    // The screen over `admin`, `look` run on it, then cancelled.
    void show(const std::string& admin, const std::function<void(HWND, _CExtend&)>& look) {
        AdminDocument document(admin);
        CPrinterList found;
        _CExtend screen(&found, document.root.get(), nullptr);
        bool looked = false;
        const plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            look(dialog, screen);
            looked = true;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }});
        EXPECT_EQ(ShowWizardDialog(nullptr, kExtendTemplate, nullptr, WizardDialogProc, &screen), 0);
        EXPECT_TRUE(looked);
    }
};

}  // namespace

TEST_F(ExtendedSearch, SavedSubnetsAreCountedLoadedAndListed) {
    EXPECT_EQ(CountSavedSubnets(), -1) << "no key yet";
    saved(WTEXT("ZANTO_0"), WTEXT("192.0.2.1"), WTEXT("255.255.255.0"));
    saved(WTEXT("ZANTO_2"), WTEXT("10.1.0.1"), WTEXT("255.255.0.0"));
    EXPECT_EQ(CountSavedSubnets(), 2);
    show("<InstallerAdmin/>", [](HWND d, _CExtend& screen) {
        EXPECT_EQ(screen.SubnetCount, 2);
        EXPECT_EQ(screen.UsableSubnet, 1);
        HWND list = GetDlgItem(d, kExtendPrevious);
        ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
        WCHAR row[300] = {};
        SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(row));
        EXPECT_EQ(utf8(row), "ZANTO_2 - 10.1.0.1 / 255.255.0.0");
        // The first record fills the fields; automatic search keeps them and the list disabled.
        EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kExtendGateway))), "192.0.2.1");
        EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kExtendMask))), "255.255.255.0");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kExtendGateway)));
        EXPECT_FALSE(IsWindowEnabled(list));
        ASSERT_TRUE(ui::click(GetDlgItem(d, kExtendManual)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kExtendGateway)));
        EXPECT_TRUE(IsWindowEnabled(list));
        ASSERT_TRUE(ui::choose(list, 1));
        EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kExtendGateway))), "10.1.0.1");
        EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kExtendMask))), "255.255.0.0");
    });
}

// A new subnet takes the lowest free name; the same gateway and mask in other letters are saved
// already; a space typed is dropped with a beep.
TEST_F(ExtendedSearch, ASubnetIsSavedOnceUnderTheLowestFreeName) {
    saved(WTEXT("ZANTO_0"), WTEXT("printers.example"), WTEXT("255.255.255.0"));
    saved(WTEXT("ZANTO_2"), WTEXT("10.1.0.1"), WTEXT("255.255.0.0"));
    show("<InstallerAdmin/>", [](HWND d, _CExtend& screen) {
        ASSERT_TRUE(ui::click(GetDlgItem(d, kExtendManual)));
        SetWindowTextW(GetDlgItem(d, kExtendGateway), WTEXT("PRINTERS.EXAMPLE"));
        SaveSearchedSubnet(&screen);
        EXPECT_EQ(CountSavedSubnets(), 2) << "saved already";
        plat::ui::clearMessageBeeps();
        SetWindowTextW(GetDlgItem(d, kExtendGateway), WTEXT(""));
        ASSERT_TRUE(ui::type(GetDlgItem(d, kExtendGateway), u"192.0.2.1 "));
        EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kExtendGateway))), "192.0.2.1");
        EXPECT_EQ(plat::ui::messageBeeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
        SetWindowTextW(GetDlgItem(d, kExtendMask), WTEXT("255.255.255.0"));
        SaveSearchedSubnet(&screen);
    });
    EXPECT_EQ(CountSavedSubnets(), 3);
    EXPECT_EQ(value(WTEXT("ZANTO_1"), WTEXT("DefaultRoute")), "192.0.2.1");
    EXPECT_EQ(value(WTEXT("ZANTO_1"), WTEXT("NetMask")), "255.255.255.0");
    EXPECT_EQ(value(WTEXT("ZANTO_1"), WTEXT("Broadcast")), "192.0.2.255");
}

// The Admin document's defaults fill the fields over a saved subnet; an absent one empties its
// field.
TEST_F(ExtendedSearch, TheAdminDefaultsFillTheFields) {
    saved(WTEXT("ZANTO_0"), WTEXT("192.0.2.1"), WTEXT("255.255.255.0"));
    const struct {
        const char* admin;
        const char *gateway, *mask;
    } cases[] = {
        {"<InstallerAdmin><GatewayDefault>10.9.8.1</GatewayDefault></InstallerAdmin>", "10.9.8.1", ""},
        {"<InstallerAdmin><SubnetMaskDefault>255.0.0.0</SubnetMaskDefault></InstallerAdmin>", "", "255.0.0.0"},
        {"<InstallerAdmin/>", "192.0.2.1", "255.255.255.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.admin);
        show(c.admin, [&](HWND d, _CExtend&) {
            EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kExtendGateway))), c.gateway);
            EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kExtendMask))), c.mask);
        });
    }
}
