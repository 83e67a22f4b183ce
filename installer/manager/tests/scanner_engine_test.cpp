// The scanner install engine on the shipped medium, with the Model and Files documents given a
// scanner section where a case needs one: the scan drivers chosen by the mask (bit 31 for every
// position from 31), their files (a language file put in place, a newer installed file kept)
// and registration through regsvr32, the registry records read back with type and size, the
// device names made unique, the 25-subkey limit, the scan utility's steps, a group that cannot
// be fetched, the generic shortcuts, the background task given up on, and the USB road.
#include <gtest/gtest.h>

#include <new>

#include <windows.h>
#include <setupapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "DeviceProgramHost.h"
#include "InstallerContext.h"
#include "SilentInstall.h"
#include "ResourceLoader.h"
#include "ScannerInstallEngine.h"
#include "ScannerWizard.h"
#include "plat_ui.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"
#include "win/plat_clock.h"
#include "win/plat_usbprint.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;
using m714e::test::slurp;

const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();
const char16_t kProgramFolder[] = u"C:\\Media\\M714e\\installer64\\";
constexpr const char16_t* kDestination = u"C:\\Windows\\twain_32\\CorvaneScan";
constexpr const char16_t* kMachineKey = u"SOFTWARE\\Corvane\\M714e";
constexpr const char* kShortcut = "Scan Guide.url";
constexpr const char* kDriverShortcut = "TWAIN Guide.url";

std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }
fs::path host(const std::u16string& p) { return plat::hostPath(p); }

// A shortcut of the common programs menu's Corvane folder.
fs::path host(const char* shortcut) {
    WCHAR programs[MAX_PATH] = {};
    if (!Installer().Misc || !Installer().Misc->GetSpecialFolder(programs, 0x17)) return {};
    return host(std::u16string(programs)) / "Corvane" / shortcut;
}

void renew(CFinish& finish) {
    finish.~CFinish();
    new (&finish) CFinish();
}

// A document of the medium with one element's text replaced, or an element added before the
// document's end tag when it has none.
void setElement(const char* document, const std::string& name, const std::string& value) {
    const fs::path file = host(kProgramFolder) / document;
    std::string text = slurp(file);
    const std::regex element("<" + name + ">[\\s\\S]*?</" + name + ">");
    const std::string replacement = "<" + name + ">" + value + "</" + name + ">";
    if (std::regex_search(text, element)) text = std::regex_replace(text, element, replacement);
    else text.insert(text.rfind("</"), replacement + "\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(runCommand("xmllint --noout " + quoted(file.string())).status, 0) << document;
}

// One ScannerToInstall entry for the M714e's object id with a Driver per word given; the
// TWAIN driver carries the language-named file and a host program.
std::string scannerEntry(const std::vector<std::string>& words, const std::string& extra = "") {
    std::string drivers;
    for (const std::string& w : words) {
        drivers += "<Driver><DriverType>" + w + "</DriverType><ScannerDisplayString>M714e " + w + "</ScannerDisplayString>";
        if (w == "TWAIN")
            drivers += "<HostApp><AppPath>C:\\Windows\\twain_32\\CorvaneScan\\viewer.exe</AppPath><AppParam>/scan</AppParam></HostApp>"
                       "<DriverFile><Location>C:\\Windows\\twain_32\\CorvaneScan</Location><Name>drv%s.dll</Name>"
                       "<Register>1</Register></DriverFile>"
                       "<DriverFile><Location>C:\\Windows\\twain_32\\CorvaneScan</Location><Name>table.dat</Name>"
                       "<Register>0</Register></DriverFile>"
                       "<DriverFile><Location>C:\\Elsewhere</Location><Name>stray.dat</Name></DriverFile>" +
                       extra;
        drivers += "</Driver>";
    }
    return "<Scanner>Corvane M714e</Scanner><SysObjectID>9.9.9</SysObjectID><SysObjectID>1.3.6.1.4.1.32473.1.714</SysObjectID>"
           "<DriverInfo>" + drivers + "</DriverInfo>";
}

std::string scanDrivers(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += "<ScanDriver>" + w + "</ScanDriver>";
    return out;
}

std::u16string text(HKEY root, const std::u16string& key, const char16_t* name, DWORD* type = nullptr, DWORD* size = nullptr) {
    WCHAR buffer[256] = {};
    DWORD bytes = sizeof buffer - 2, t = 0;
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return u"<no key>";
    const LSTATUS rc = RegQueryValueExW(k, name, nullptr, &t, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return u"<none>";
    if (type) *type = t;
    if (size) *size = bytes;
    return buffer;
}

DWORD number(HKEY root, const std::u16string& key, const char16_t* name, DWORD* type = nullptr) {
    DWORD value = 0xFFFFFFFF, bytes = sizeof value, t = 0;
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return value;
    RegQueryValueExW(k, name, nullptr, &t, reinterpret_cast<BYTE*>(&value), &bytes);
    RegCloseKey(k);
    if (type) *type = t;
    return value;
}

std::u16string subkey(int n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "\\%04d", n);
    return kMachineKey + plat::fromUtf8(digits);
}

// How many USB functions have a driver, each checked to be the USB INF's.
int usbFunctionsWithDriver() {
    HDEVINFO set = SetupDiGetClassDevsW(nullptr, u"USB", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    int withDriver = 0;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
        HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
        if (reinterpret_cast<HANDLE>(key) == INVALID_HANDLE_VALUE) continue;
        ++withDriver;
        WCHAR section[64] = {};
        DWORD bytes = sizeof section - 2;
        EXPECT_EQ(RegGetValueW(key, nullptr, u"InfSection", RRF_RT_REG_SZ, nullptr, section, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(utf8(section), "Usb.Install");
        RegCloseKey(key);
    }
    SetupDiDestroyDeviceInfoList(set);
    return withDriver;
}

class ScannerEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        plat::usb::resetPrinters();
        const Outcome made = runCommand("scripts/make-install-media " + quoted(std::getenv("M714E_HOST_ROOT")) + " --build " +
                                        quoted(M714E_BUILD_DIR));
        ASSERT_EQ(made.status, 0) << made.err;
        for (const char* program : {"regsvr32", "rundll32"}) {
            const Outcome staged = runCommand(quoted((kBin / "m714e-install").string()) + " " + program);
            ASSERT_EQ(staged.status, 0) << staged.err;
        }
        ASSERT_TRUE(SetCurrentDirectoryW(kProgramFolder));
        setElement("ZantoInstallerModel.xml", "Company", "Corvane");
        setElement("ZantoInstallerModel.xml", "GenericModelName", "M714e");
        setElement("ZantoInstallerModel.xml", "ZScanProductName", "ZScan");
        setElement("ZantoInstallerModel.xml", "AvailableScanDrivers", scanDrivers({"TWAIN", "WIA", "Zanto Scan Utility"}));
        setElement("ZantoInstallerModel.xml", "ScannerToInstall", scannerEntry({"TWAIN", "WIA", "Zanto Scan Utility"}));
        setElement("ZantoInstallerModel.xml", "GenericShortcut",
                   "<CreateShortcut><Name>Corvane\\Scan Guide.url</Name><Link>http://192.0.2.10/scan</Link><Program>0</Program>"
                   "</CreateShortcut>");
        setElement("ZantoInstallerModel.xml", "TWAIN",
                   "<CreateShortcut><Name>Corvane\\TWAIN Guide.url</Name><Link>http://192.0.2.10/twain</Link><Program>0</Program>"
                   "</CreateShortcut>");
        for (const char* os : {"WINXP64", "VISTA64", "WIN2K", "VISTA"})
            for (const char* word : {"TWAIN", "WIA"})
                setElement("ZantoInstallerFiles.xml", std::string(os) + "_" + word,
                           std::string("<FileGroupPath_CD>Drivers\\ScanTest\\") + word + "</FileGroupPath_CD><FileGroupPath_TP>\\ZantoDrivers\\" +
                               os + "_" + word + "</FileGroupPath_TP><FileGroupIsFolder_CD>1</FileGroupIsFolder_CD>");
        load();
        // The driver files on the medium: the German and English server modules and a table.
        const fs::path probe = kBin / "scan_register_probe.so";
        for (const char* word : {"TWAIN", "WIA"}) {
            const std::u16string folder = Installer().RootFolder + u"\\Drivers\\ScanTest\\" + plat::fromUtf8(word);
            fs::create_directories(host(folder));
            fs::copy_file(probe, host(folder + u"\\drvDEU.dll"), fs::copy_options::overwrite_existing);
            fs::copy_file(probe, host(folder + u"\\drvENU.dll"), fs::copy_options::overwrite_existing);
            m714e::test::put(host(folder + u"\\table.dat"), "table from the medium");
            m714e::test::put(host(folder + u"\\stray.dat"), "stray");
        }
        Installer().LanguageCode = u"DEU";
        choose("192.0.2.10", "M714e-Office");
        record.ScanFinishScreen = &finish;
        record.FinishScreen = &printerFinish;
    }
    void TearDown() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        plat::usb::resetPrinters();
        record.ProgramsToRun.clear();
        list.RemoveAll();
    }
    void load() {
        ResetInstallerSettings();
        Installer().ProgramFolder = kProgramFolder;
        ASSERT_TRUE(LoadInstallerConfiguration(record, nullptr));
    }
    void choose(const char* address, const char* name) {
        CommunicationsLibrary::Printer p;
        CopyFieldA(p.IPAddress, address);
        CopyFieldA(p.Port, address);
        CopyFieldA(p.ConnectionType, "IP");
        CopyFieldA(p.Model, "Corvane M714e");
        CopyFieldA(p.SysObjectID, "1.3.6.1.4.1.32473.1.714");
        CopyFieldA(p.Name, name);
        list.AddItem(&p);
        record.SelectedScanner = list.GetItem(list.GetSize() - 1);
    }
    void install(DWORD mask, int mode = kScanInstallNetwork) {
        Installer().ScanDriverToUse = int(mask);
        ScannerInstallEngine engine(&list, record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(),
                                    record.Options.get(), &record);
        RunScannerInstall(&engine, mode);
    }
    // The M714e on USB and the medium's USB group with the fixed INF naming its scanner function.
    void usbMedium() {
        ASSERT_TRUE(plat::usb::attachM714e());
        // The medium's USB group with the fixed INF naming the scanner function.
        const plat::usb::Device d = plat::usb::m714eDevice();
        char id[64];
        std::snprintf(id, sizeof id, "USB\\VID_%04X&PID_%04X&MI_01", d.vendor, d.product);
        const std::u16string folder = Installer().RootFolder + u"\\Drivers\\ScanTest\\USB";
        m714e::test::put(host(folder + u"\\q47qusbs.inf"),
                         std::string("[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Image\r\n"
                                     "ClassGUID={6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\r\nProvider=Corvane\r\n"
                                     "[Manufacturer]\r\nCorvane=Models,NTamd64\r\n[Models.NTamd64]\r\n\"Corvane M714e USB\"=Usb.Install,") +
                             id + "\r\n[Usb.Install]\r\n");
        setElement("ZantoInstallerFiles.xml", "USBScanFiles",
                   "<FileGroupPath_CD>Drivers\\ScanTest\\USB</FileGroupPath_CD><FileGroupPath_TP>\\ZantoDrivers\\USB</FileGroupPath_TP>"
                   "<FileGroupIsFolder_CD>1</FileGroupIsFolder_CD>");
        setElement("ZantoInstallerModel.xml", "GenericModelName", "Corvane M714e");
    }
    int registrations() {
        const DWORD n = number(HKEY_CURRENT_USER, u"Software\\Corvane\\ScanRegisterProbe", u"Count");
        return n == 0xFFFFFFFF ? 0 : int(n);
    }

    InstallerContext record;
    CPrinterList list;
    CFinish finish, printerFinish;
};

TEST_F(ScannerEngine, MaskZeroInstallsNothingButTheGenericShortcuts) {
    install(0);
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, subkey(0), u"DeviceID"), u"<no key>");
    EXPECT_TRUE(finish.Entries.empty());
    EXPECT_EQ(finish.Succeeded, 1);
    EXPECT_TRUE(fs::exists(host(kShortcut)));
    EXPECT_FALSE(fs::exists(host(kDriverShortcut)));
}

TEST_F(ScannerEngine, TheTwainDriverIsCopiedRegisteredRecordedAndListed) {
    install(1);
    EXPECT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    // The German module became drv.dll, which regsvr32 registered from its place.
    EXPECT_TRUE(slurp(host(std::u16string(kDestination) + u"\\drv.dll")) == slurp(kBin / "scan_register_probe.so"));
    EXPECT_EQ(slurp(host(std::u16string(kDestination) + u"\\table.dat")), "table from the medium");
    EXPECT_FALSE(fs::exists(host(u"C:\\Elsewhere\\stray.dat")));
    EXPECT_EQ(registrations(), 1);
    EXPECT_NE(text(HKEY_CURRENT_USER, u"Software\\Corvane\\ScanRegisterProbe", u"Path").find(u"CorvaneScan"), std::u16string::npos);
    EXPECT_TRUE(fs::exists(host(kDriverShortcut)));
    EXPECT_TRUE(fs::exists(host(kShortcut)));

    // Every value of the registry table with its type and size.
    struct Value {
        HKEY root;
        std::u16string key;
        const char16_t* name;
        DWORD type, size;
        std::u16string text;
    };
    const Value values[] = {
        {HKEY_LOCAL_MACHINE, subkey(0), u"DeviceID", REG_SZ, 128, u"192.0.2.10"},
        {HKEY_LOCAL_MACHINE, subkey(0), u"DeviceName", REG_SZ, 128, u"M714e-Office"},
        {HKEY_CURRENT_USER, kMachineKey, u"LatestDevice", REG_SZ, 128, u"192.0.2.10"},
    };
    for (const Value& v : values) {
        DWORD type = 0, size = 0;
        EXPECT_EQ(text(v.root, v.key, v.name, &type, &size), v.text) << plat::toUtf8(v.name);
        EXPECT_EQ(type, v.type) << plat::toUtf8(v.name);
        EXPECT_EQ(size, v.size) << plat::toUtf8(v.name);
    }
    DWORD type = 0;
    EXPECT_EQ(number(HKEY_CURRENT_USER, kMachineKey, u"LatestUSB", &type), 0u);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(text(HKEY_CURRENT_USER, u"Software\\Zanto\\ZScan", u"RUN_ALWAYS"), u"<no key>");

    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(utf8(finish.Entries[0].Name.c_str()), "M714e-Office");
    EXPECT_EQ(utf8(finish.Entries[0].Detail.c_str()), "192.0.2.10");
    EXPECT_EQ(utf8(finish.Entries[0].Kind.c_str()), "TWAIN");
    ASSERT_EQ(record.ProgramsToRun.size(), 1u);
    EXPECT_EQ(utf8(record.ProgramsToRun[0].c_str()), "C:\\Windows\\twain_32\\CorvaneScan\\viewer.exe");
    EXPECT_EQ(utf8(record.ProgramArguments[0].c_str()), "/scan");
}

TEST_F(ScannerEngine, ANewerInstalledFileStaysAndAnUnCopiedOneIsNotRegistered) {
    install(1);
    ASSERT_EQ(registrations(), 1);
    // Written later than the medium's copies, the installed files count as newer and stay.
    const std::u16string table = std::u16string(kDestination) + u"\\table.dat";
    m714e::test::put(host(table), "newer table");
    const fs::path drv = host(std::u16string(kDestination) + u"\\drv.dll");
    fs::last_write_time(drv, fs::file_time_type::clock::now() + std::chrono::hours(1));
    fs::last_write_time(host(table), fs::file_time_type::clock::now() + std::chrono::hours(1));
    install(1);
    EXPECT_EQ(slurp(host(table)), "newer table");
    EXPECT_EQ(registrations(), 1);
    // An older installed file is replaced.
    fs::last_write_time(host(table), fs::file_time_type::clock::now() - std::chrono::hours(100000));
    install(1);
    EXPECT_EQ(slurp(host(table)), "table from the medium");
}

TEST_F(ScannerEngine, DevicesAreRecordedOnceEachWithUniqueNamesUpToTwentyFive) {
    install(1);
    // The same device again: no new subkey, the user's values written again.
    HKEY user = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMachineKey, 0, KEY_WRITE, &user), ERROR_SUCCESS);
    RegSetValueExW(user, u"LatestDevice", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"x"), 4);
    RegCloseKey(user);
    install(1);
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, subkey(1), u"DeviceID"), u"<no key>");
    EXPECT_EQ(text(HKEY_CURRENT_USER, kMachineKey, u"LatestDevice"), u"192.0.2.10");
    // Two more devices of the same name.
    for (const char* address : {"192.0.2.11", "192.0.2.12"}) {
        choose(address, "M714e-Office");
        install(1);
    }
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, subkey(1), u"DeviceName"), u"M714e-Office-1");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, subkey(2), u"DeviceName"), u"M714e-Office-2");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, subkey(2), u"DeviceID"), u"192.0.2.12");

    // With 0000-0024 there, nothing more is written and the installation goes on.
    for (int n = 3; n <= 24; ++n) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey(n).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    renew(finish);
    choose("192.0.2.13", "Another");
    install(1);
    for (int n = 0; n <= 24; ++n) EXPECT_NE(text(HKEY_LOCAL_MACHINE, subkey(n), u"DeviceID"), u"192.0.2.13");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, subkey(25), u"DeviceID"), u"<no key>");
    EXPECT_EQ(text(HKEY_CURRENT_USER, kMachineKey, u"LatestDevice"), u"192.0.2.13");
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(utf8(finish.Entries[0].Name.c_str()), "Another");
}

TEST_F(ScannerEngine, TheScanUtilityStepsNeedItsExactName) {
    struct Case {
        const char* name;
        const char* word;
        bool utility;
    };
    for (const Case& c : {Case{"Exact", "Zanto Scan Utility", true}, Case{"OtherCase", "zanto scan utility", false}}) {
        SCOPED_TRACE(c.name);
        setElement("ZantoInstallerModel.xml", "AvailableScanDrivers", scanDrivers({"TWAIN", "WIA", c.word}));
        setElement("ZantoInstallerModel.xml", "ScannerToInstall", scannerEntry({"TWAIN", "WIA", c.word}));
        load();
        Installer().LanguageCode = u"DEU";
        renew(finish);
        record.ScanFinishScreen = &finish;
        RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Zanto\\ZScan");
        install(4);
        ASSERT_EQ(finish.Entries.size(), 1u);
        EXPECT_EQ(finish.Entries[0].Name.empty(), c.utility);
        EXPECT_EQ(number(HKEY_CURRENT_USER, u"Software\\Zanto\\ZScan", u"RUN_ALWAYS"), c.utility ? 1u : 0xFFFFFFFFu);
        // Its name goes with the record.
        CopyFieldA(record.SelectedScanner->Name, "M714e-Office");
    }
}

TEST_F(ScannerEngine, EveryPositionFromThirtyOneTestsBitThirtyOne) {
    std::vector<std::string> words;
    for (int n = 0; n < 33; ++n) words.push_back(n == 32 ? "TWAIN" : "UNUSED" + std::to_string(n));
    setElement("ZantoInstallerModel.xml", "AvailableScanDrivers", scanDrivers(words));
    load();
    Installer().LanguageCode = u"DEU";
    record.ScanFinishScreen = &finish;
    install(0x80000000u);
    // Positions 31 and 32 are both chosen: the first has no entry that serves it, the second installs.
    ASSERT_EQ(finish.Entries.size(), 2u);
    EXPECT_EQ(utf8(finish.Entries[0].Kind.c_str()), "UNUSED31");
    EXPECT_EQ(utf8(finish.Entries[1].Kind.c_str()), "TWAIN");
    EXPECT_EQ(registrations(), 1);
}

TEST_F(ScannerEngine, AGroupThatCannotBeFetchedStopsTheLaterDrivers) {
    for (const char* os : {"WINXP64", "VISTA64", "WIN2K", "VISTA"})
        setElement("ZantoInstallerFiles.xml", std::string(os) + "_TWAIN",
                   "<FileGroupPath_CD>Drivers\\Nowhere</FileGroupPath_CD><FileGroupPath_TP>\\Z\\P</FileGroupPath_TP>");
    load();
    record.ScanFinishScreen = &finish;
    install(3);
    EXPECT_EQ(finish.Succeeded, 0);
    EXPECT_NE(utf8(finish.Message.c_str()).find("_TWAIN"), std::string::npos) << utf8(finish.Message.c_str());
    EXPECT_TRUE(finish.Entries.empty());
    EXPECT_EQ(registrations(), 0);
    EXPECT_TRUE(fs::exists(host(kShortcut)));
}

TEST_F(ScannerEngine, NoScanDriverListIsAFailureWithNothingInstalled) {
    setElement("ZantoInstallerModel.xml", "AvailableScanDrivers", "");
    load();
    record.ScanFinishScreen = &finish;
    install(1);
    EXPECT_EQ(finish.Succeeded, 0);
    EXPECT_FALSE(finish.Message.empty());
    EXPECT_FALSE(fs::exists(host(kShortcut)));
}

LRESULT CALLBACK stubborn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;  // a task that will not close
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ScannerEngine, ABackgroundTaskThatNeverLetsGoIsGivenUpAfterThirtySeconds) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = stubborn;
    wc.lpszClassName = u"Background Task";
    RegisterClassExW(&wc);
    HWND task = CreateWindowExW(0, u"Background Task", u"BgndTask", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(task, nullptr);
    HANDLE held = CreateMutexW(nullptr, TRUE, u"Activity1");
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(StopBackgroundTask());
    const ULONGLONG spent = GetTickCount64() - start;
    EXPECT_GE(spent, 30000u);
    EXPECT_LT(spent, 31000u);
    ReleaseMutex(held);
    CloseHandle(held);
    // Once it lets go, the stop ends at once.
    const ULONGLONG again = GetTickCount64();
    EXPECT_TRUE(StopBackgroundTask());
    EXPECT_LT(GetTickCount64() - again, 1000u);
    DestroyWindow(task);
    plat::setClock(nullptr);
}

TEST_F(ScannerEngine, TheUsbRoadStoresItsInfAndGivesTheDeviceItsDriver) {
    usbMedium();
    load();
    record.ScanFinishScreen = &finish;
    const size_t before = list.GetSize();
    install(0, kScanInstallUsb);
    EXPECT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    ASSERT_EQ(list.GetSize(), before + 1);
    EXPECT_EQ(record.SelectedScanner, list.GetItem(before));
    EXPECT_EQ(utf8(record.SelectedScanner->ConnectionType), "USB");
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(utf8(finish.Entries[0].Name.c_str()), "Corvane M714e");
    EXPECT_EQ(utf8(finish.Entries[0].Kind.c_str()), "TWAIN");
    // The scanner function's node has its driver, read back from its driver key.
    EXPECT_EQ(usbFunctionsWithDriver(), 1);
}

// The unattended road of the scanner phase: the device named on the command line is identified
// over SNMP as a scanner model and its scan drivers installed, no screen shown on success.
TEST_F(ScannerEngine, TheCommandLineTargetInstallsTheScanDriversWithoutAScreen) {
    netcomm::test::DeviceHost device;
    ASSERT_TRUE(device.start("192.0.2.10"));
    list.RemoveAll();
    record.SelectedScanner = nullptr;
    Installer().ScannerPhase = 1;
    Installer().ForceScannerDetection = 1;
    Installer().InstallType = 2;
    Installer().ScanDriverToUse = 1;
    EXPECT_EQ(RunSilentInstall(record, WString(u"/INSTALLTYPE:SCANNER_ONLY /PRINTER:192.0.2.10")), 1);
    EXPECT_EQ(Installer().ScannerInstallResult, 1) << utf8(finish.Message.c_str());
    ASSERT_NE(record.SelectedScanner, nullptr);
    EXPECT_EQ(record.SelectedScanner->Reserved4, 1u);
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(utf8(finish.Entries[0].Kind.c_str()), "TWAIN");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, subkey(0), u"DeviceID"), u"192.0.2.10");
    EXPECT_EQ(registrations(), 1);
    // An address nothing answers at is no scanner: back to the wizard, nothing installed.
    renew(finish);
    record.ScanFinishScreen = &finish;
    EXPECT_EQ(RunSilentInstall(record, WString(u"/INSTALLTYPE:SCANNER_ONLY /PRINTER:192.0.2.99")), 0);
    EXPECT_EQ(utf8(Installer().CommandLine.c_str()), "/INSTALLTYPE:SCANNER_ONLY");
    EXPECT_TRUE(finish.Entries.empty());
}

// A USB device handed over by the device's web page goes to the USB road without any device
// screen: the finish screen is the one window the wizard shows.
TEST_F(ScannerEngine, AHandedOverUsbDeviceIsInstalledWithoutADeviceScreen) {
    usbMedium();
    setElement("ZantoInstallerModel.xml", "TempDeviceIDKey", "Software\\Zanto\\DeviceHandOver");
    load();
    record.ScanFinishScreen = &finish;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zanto\\DeviceHandOver", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"DeviceID", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"USB"), 8);
    RegCloseKey(key);
    Installer().InstallType = 2;
    Installer().CommandLine.clear();
    std::vector<std::string> shown;
    plat::ui::addModalSteps({[&](HWND dialog) {
        WCHAR title[256] = {};
        GetWindowTextW(dialog, title, 256);
        shown.push_back(utf8(title));
        EndDialog(dialog, 0);
    }});
    RunScannerWizard(record);
    plat::ui::clearModalSteps();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(Installer().ScannerInstallResult, 1) << utf8(finish.Message.c_str());
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(usbFunctionsWithDriver(), 1);
    EXPECT_FALSE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zanto\\DeviceHandOver", 0, KEY_READ, &key) == ERROR_SUCCESS);
}

}  // namespace
