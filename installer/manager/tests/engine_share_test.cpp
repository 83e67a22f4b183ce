// The engine's roads beside the network queue: a printer share connected to (made the default
// through the "Windows" profile on NT 4.0) or, when the connection fails, installed locally on a
// local port named like it; the PDL a shared driver's name gives; the bidirectional setting in a
// new queue's stored settings; the shortcuts of "CreateShortcut" lists read back by lnkinfo.
#include <gtest/gtest.h>

#include <new>

#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "BidiSetting.h"
#include "InstallerContext.h"
#include "PersistentAttributes.h"
#include "PrinterInstallEngine.h"
#include "ResourceLoader.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

// A fresh finish record in the place the engine's slot points at.
void renew(CFinish& finish) {
    finish.~CFinish();
    new (&finish) CFinish();
}

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;
using m714e::test::slurp;

const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();
const char16_t kProgramFolder[] = u"C:\\Media\\M714e\\installer64\\";

std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }
const WCHAR* w(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }
fs::path host(const std::u16string& p) { return plat::hostPath(p); }
Outcome printers(const std::string& a) { return runCommand(quoted((kBin / "m714e-printers").string()) + " " + a); }

void setElement(const char* document, const std::string& name, const std::string& value) {
    const fs::path file = host(kProgramFolder) / document;
    std::string text = slurp(file);
    const std::regex element("<" + name + ">[\\s\\S]*?</" + name + ">");
    const std::string replacement = "<" + name + ">" + value + "</" + name + ">";
    if (std::regex_search(text, element)) text = std::regex_replace(text, element, replacement);
    else text.insert(text.rfind("</"), replacement + "\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A top-level window that notes the broadcast of a changed profile.
bool g_profileChanged = false;
LRESULT CALLBACK listener(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_WININICHANGE) g_profileChanged = true;
    return DefWindowProcW(window, message, w, l);
}

class Roads : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        ASSERT_EQ(runCommand("scripts/make-install-media " + quoted(std::getenv("M714E_HOST_ROOT")) + " --build " +
                             quoted(M714E_BUILD_DIR))
                      .status,
                  0);
        ASSERT_EQ(runCommand(quoted((kBin / "m714e-install").string()) + " rundll32").status, 0);
        ASSERT_TRUE(SetCurrentDirectoryW(w(kProgramFolder)));
    }
    void TearDown() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
    }
    void load() {
        ResetInstallerSettings();
        Installer().ProgramFolder = w(kProgramFolder);
        ASSERT_TRUE(LoadInstallerConfiguration(record, nullptr));
    }
    void install(CommunicationsLibrary::Printer& p) {
        list.AddItem(&p);
        CommunicationsLibrary::Printer* selected = list.GetItem(list.GetSize() - 1);
        PrinterInstallEngine engine(&list, record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(),
                                    record.CoreRoot.get(), record.Options.get(), &selected, &slot);
        PerformPrinterInstall(&engine, kInstallFull);
    }
    static std::u16string computer() {
        WCHAR name[64] = {};
        DWORD chars = 64;
        GetComputerNameW(name, &chars);
        return reinterpret_cast<const char16_t*>(name);
    }
    InstallerContext record;
    CPrinterList list;
    CFinish finish;
    CFinish* slot = &finish;
};

TEST(SharedDriverNames, GiveTheirPdl) {
    const struct {
        const char* driver;
        const char* pdl;
    } cases[] = {{"Zanto M714e PCL 5e", "PCL 5"}, {"Zanto PCL6 PS", "PostScript"}, {"Zanto M714e PCL6", "PCL6"},
                 {"Zanto PCL5c", "PCL5"}, {"Corvane M714e PCL XL", "Corvane M714e PCL XL"}};
    for (const auto& c : cases)
        EXPECT_EQ(plat::toUtf8(reinterpret_cast<const char16_t*>(PdlOfSharedDriver(w(plat::fromUtf8(c.driver))).c_str())), c.pdl);
}

TEST_F(Roads, AShareIsConnectedToAndMadeTheDefaultThroughTheProfileOnNt4) {
    ASSERT_EQ(printers("add").status, 0);
    HANDLE queue = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string landed = u"Corvane M714e";
    ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(landed.data()), &queue, &all));
    DWORD needed = 0;
    GetPrinterW(queue, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(queue, 2, info.data(), needed, &needed));
    PRINTER_INFO_2W* two = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    std::u16string share = u"M714e";
    two->pShareName = reinterpret_cast<LPWSTR>(share.data());
    two->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    ASSERT_TRUE(SetPrinterW(queue, 2, info.data(), 0)) << GetLastError();
    ClosePrinter(queue);
    setElement("ZantoInstallerAdmin.xml", "SetPrinterAsDefault", "1");
    load();
    Installer().OsKind = 1;
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = listener;
    type.lpszClassName = WTEXT("ProfileListener");
    RegisterClassExW(&type);
    HWND window = CreateWindowExW(0, WTEXT("ProfileListener"), WTEXT("Listener"), WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_profileChanged = false;
    CommunicationsLibrary::Printer p;
    CopyFieldA(p.ConnectionType, "CSV");
    const std::u16string unc = u"\\\\" + computer() + u"\\M714e";
    CopyField(p.Port, w(unc));
    CopyFieldA(p.Name, "Shared");
    p.Reserved4 = 1;
    install(p);
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(finish.Entries[0].IsConnection, 1);
    EXPECT_EQ(utf8(finish.Entries[0].Kind.c_str()), "Corvane M714e PCL XL");
    WCHAR device[128] = {};
    GetProfileStringW(WTEXT("Windows"), WTEXT("Device"), WTEXT(""), device, 128);
    EXPECT_EQ(utf8(device), utf8(finish.Entries[0].Name.c_str()) + ",,");
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_TRUE(g_profileChanged) << "the change is broadcast to the top-level windows";
    DestroyWindow(window);
    EXPECT_EQ(printers("list").out.find("Shared"), std::string::npos) << "no queue is made for a connected share";
}

// A connection that fails with ERROR_INVALID_NAME counts as made; another failure installs the
// share's printer locally on a port of its name.
TEST_F(Roads, AConnectionsFailureDecidesBetweenConnectedAndLocal) {
    ASSERT_EQ(printers("add").status, 0);
    HANDLE queue = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string landed = u"Corvane M714e";
    ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(landed.data()), &queue, &all));
    DWORD needed = 0;
    GetPrinterW(queue, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(queue, 2, info.data(), needed, &needed));
    PRINTER_INFO_2W* two = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    std::u16string share = u"M714e";
    two->pShareName = reinterpret_cast<LPWSTR>(share.data());
    two->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    ASSERT_TRUE(SetPrinterW(queue, 2, info.data(), 0));
    ClosePrinter(queue);
    const struct {
        const char* error;
        int connected;
    } cases[] = {{"123", 1}, {"1722", 0}};
    for (const auto& c : cases) {
        load();
        list.RemoveAll();
        renew(finish);
        setenv("M714E_CONNECTION_ERROR", c.error, 1);
        CommunicationsLibrary::Printer p;
        CopyFieldA(p.ConnectionType, "CSV");
        const std::u16string unc = u"\\\\" + computer() + u"\\M714e";
        CopyField(p.Port, w(unc));
        CopyField(p.PortName, w(unc));
        CopyFieldA(p.Model, "Corvane M714e");
        CopyFieldA(p.Name, c.error);
        p.Reserved4 = 1;
        install(p);
        unsetenv("M714E_CONNECTION_ERROR");
        ASSERT_EQ(finish.Succeeded, 1) << c.error << ": " << utf8(finish.Message.c_str());
        ASSERT_EQ(finish.Entries.size(), 1u) << c.error;
        EXPECT_EQ(finish.Entries[0].IsConnection, c.connected) << c.error;
    }
    EXPECT_NE(printers("list").out.find("1722 PCL6\tdriver Corvane M714e PCL XL\tport \\\\"), std::string::npos)
        << printers("list").out;
}

TEST_F(Roads, AShareThatCannotBeReachedIsInstalledLocallyOnAPortOfItsName) {
    load();
    CommunicationsLibrary::Printer p;
    CopyFieldA(p.ConnectionType, "CSV");
    CopyFieldA(p.Port, "\\\\ELSEWHERE\\M714e");
    CopyFieldA(p.PortName, "\\\\ELSEWHERE\\M714e");
    CopyFieldA(p.Model, "Corvane M714e");
    CopyFieldA(p.Name, "Corvane M714e");
    p.Reserved4 = 1;
    install(p);
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(finish.Entries[0].IsConnection, 0);
    const std::string listed = printers("list").out;
    EXPECT_NE(listed.find("Corvane M714e PCL6\tdriver Corvane M714e PCL XL\tport \\\\ELSEWHERE\\M714e"), std::string::npos)
        << listed;
}

TEST_F(Roads, TheBidiSettingChangesOnlyItsOwnOption) {
    ASSERT_EQ(printers("add").status, 0);
    AttributeBytesRawList attributes;
    attributes.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(255), AttributeBytesOptionValue(AttributeBytesValueId(11))));
    attributes.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(256), AttributeBytesOptionValue(AttributeBytesValueId(7750))));
    attributes.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(300), AttributeBytesOptionValue(AttributeBytesValueId(42))));
    AttributeBytesNameSpaces spaces;
    spaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, attributes);
    const ByteBuffer state = PersistentAttributes(spaces).GetPersistentAttributesState();
    HANDLE queue = nullptr;
    std::u16string landed = u"Corvane M714e";
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(landed.data()), &queue, &all));
    ASSERT_EQ(SetPrinterDataW(queue, const_cast<LPWSTR>(WTEXT("ZtoDeviceSettings")), REG_BINARY, const_cast<BYTE*>(state.data()),
                              DWORD(state.size())),
              DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(ApplyBidiSettingToQueue(w(landed), 1));
    DWORD type = 0, needed = 0;
    GetPrinterDataW(queue, const_cast<LPWSTR>(WTEXT("ZtoDeviceSettings")), &type, nullptr, 0, &needed);
    ByteBuffer after(needed, 0);
    ASSERT_EQ(GetPrinterDataW(queue, const_cast<LPWSTR>(WTEXT("ZtoDeviceSettings")), &type, after.data(), needed, &needed),
              DWORD(ERROR_SUCCESS));
    ClosePrinter(queue);
    const AttributeBytesRawList read =
        PersistentAttributes(after, true, nullptr).GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace);
    AttributeBytesIndexedList indexed;
    indexed.ImportFromOtherList(read);
    const struct {
        DWORD feature, value;
    } expected[] = {{255, 11}, {256, 7752}, {300, 42}};
    for (const auto& e : expected) {
        const AttributeBytes* a = indexed.GetAttributeBytesPtr(AttributeBytesFeatureId(e.feature));
        ASSERT_NE(a, nullptr) << e.feature;
        EXPECT_TRUE(a->GetAttributeBytesValue().IsEqual(AttributeBytesOptionValue(AttributeBytesValueId(e.value)))) << e.feature;
    }
    EXPECT_FALSE(ApplyBidiSettingToQueue(WTEXT("No Such Queue"), 1));
}

TEST_F(Roads, ShortcutListsCarryTheirKindAndLinkOver) {
    setElement("ZantoInstallerModel.xml", "GenericShortcut",
               "<CreateShortcut><Name>Corvane\\Tool</Name><Link>C:\\Windows\\System32\\rundll32.exe</Link></CreateShortcut>"
               "<CreateShortcut><Name>Corvane\\Tool again</Name></CreateShortcut>"
               "<CreateShortcut><Name>Corvane\\Web.url</Name><Link>http://192.0.2.10/</Link><Program>0</Program></CreateShortcut>"
               "<CreateShortcut><Name>Corvane\\Web again.url</Name></CreateShortcut>");
    load();
    CommunicationsLibrary::Printer p;
    CopyFieldA(p.IPAddress, "192.0.2.10");
    CopyFieldA(p.ConnectionType, "IP");
    CopyFieldA(p.Model, "Corvane M714e");
    CopyFieldA(p.Name, "Corvane M714e");
    p.Reserved4 = 1;
    install(p);
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    WCHAR programs[MAX_PATH] = {};
    ASSERT_TRUE(Installer().Misc->GetSpecialFolder(programs, 0x17));  // the common programs menu
    const fs::path menu = host(reinterpret_cast<const char16_t*>(programs)) / "Corvane";
    for (const char* link : {"Tool.lnk", "Tool again.lnk"}) {
        const Outcome read = runCommand("lnkinfo " + quoted((menu / link).string()));
        EXPECT_EQ(read.status, 0) << link << read.err;
        EXPECT_NE(read.out.find("rundll32.exe"), std::string::npos) << link << read.out;
    }
    for (const char* url : {"Web.url", "Web again.url"})
        EXPECT_NE(slurp(menu / url).find("URL=http://192.0.2.10/"), std::string::npos) << url;
}

}  // namespace
