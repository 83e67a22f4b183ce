// queuewizard through its exported classes, as an installer program drives it: the proxy and its
// lists on the simulated machine's spooler (the M714e driver package in C:\Drivers), kind 1 with
// the maker's port monitor beside a kind-0 queue, and the step objects' rules as tables: share
// names, port names, the port description file, Plug and Play numbering and file versions.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileVersions.h"
#include "PclDriver.h"
#include "PnpRegistration.h"
#include "PrintQueues.h"
#include "PrinterInstallation.h"
#include "PrinterPorts.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"
#include "win/plat_usbprint.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;
using m714e::test::slurp;

const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();

std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }
std::u16string wide(const std::string& s) { return plat::fromUtf8(s); }
const WCHAR* w(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }
fs::path host(const std::u16string& p) { return plat::hostPath(p); }

struct Setting {
    Setting(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
    ~Setting() { unsetenv(name); }
    const char* name;
};

Printer networkPrinter(const char* queue, const char* model = "Corvane M714e", bool selectedFlag = true) {
    Printer p;
    CopyFieldA(p.IPAddress, "192.0.2.10");
    CopyFieldA(p.ConnectionType, "IP");
    CopyFieldA(p.Model, model);
    CopyFieldA(p.Name, queue);
    p.Reserved4 = selectedFlag ? 1 : 0;
    return p;
}

// The M714e's PCL XL driver as a record: its package in C:\Drivers for both OS keys (the
// spooler of this machine knows the one environment "Windows x64").
DriverInfo m714eDriver() {
    DriverInfo d;
    CopyFieldA(d.ModelName, "Corvane M714e");
    CopyFieldA(d.DriverName, "Corvane M714e PCL XL");
    for (const char* key : {"WINXP64", "WIN2K"}) {
        EnvironmentForInstall e;
        CopyFieldA(e.OsKey, key);
        CopyFieldA(e.Environment, "Windows x64");
        CopyFieldA(e.InfFile, "m714e.inf");
        CopyFieldA(e.DriverFolder, "C:\\Drivers\\");
        d.Environments.InsertItem(nullptr, &e);
    }
    return d;
}

std::string queues() { return runCommand(quoted((kBin / "m714e-printers").string()) + " list").out; }

class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        const Outcome staged = runCommand(quoted((kBin / "m714e-install").string()) + " rundll32");
        ASSERT_EQ(staged.status, 0) << staged.err;
        const fs::path drivers = host(u"C:\\Drivers");
        fs::create_directories(drivers);
        for (const char* file : {"m714e.inf", "m714e.cab"})
            fs::copy_file(kBin / "m714e-driver" / file, drivers / file, fs::copy_options::overwrite_existing);
    }
};

TEST_F(Wizard, TheProxyAnswersNothingWithoutAKnownKind) {
    CPrinterList printers;
    Printer p = networkPrinter("Office");
    printers.AddItem(&p);
    CDriverList* drivers = new CDriverList();
    DriverInfo d = m714eDriver();
    drivers->InsertItem(&d);
    CPrinterInstallationProxy* proxy = new CPrinterInstallationProxy();
    EXPECT_EQ(proxy->QWZAddDriver(drivers), 0) << "not initialised";
    EXPECT_EQ(proxy->Initialize(&printers, 2), 0);
    EXPECT_EQ(proxy->QWZAddMonitor(WTEXT("")), 0);
    EXPECT_EQ(proxy->QWZAddDriver(drivers), 0);
    EXPECT_EQ(proxy->QWZAddPrinterPort(drivers), 0);
    EXPECT_EQ(proxy->QWZAddPrinter(drivers), 0);
    EXPECT_EQ(proxy->Initialize(&printers, 0), 1);
    EXPECT_EQ(proxy->Initialize(&printers, 1), 1) << "the first installation object stays";
    delete proxy;
    delete drivers;
}

TEST_F(Wizard, OneModelsDriverIsInstalledOncePerPrinterAndTheRecordMarked) {
    CPrinterList printers;
    Printer a = networkPrinter("Front"), b = networkPrinter("Back"), off = networkPrinter("Off", "Corvane M714e", false);
    printers.AddItem(&a);
    printers.AddItem(&b);
    printers.AddItem(&off);
    CDriverList drivers;
    DriverInfo d = m714eDriver();
    drivers.InsertItem(&d);
    CPrinterInstallationProxy proxy;
    ASSERT_EQ(proxy.Initialize(&printers, 0), 1);
    EXPECT_EQ(proxy.QWZAddMonitor(WTEXT("C:\\Drivers")), 1) << "kind 0 adds no monitor";
    EXPECT_EQ(proxy.QWZAddDriver(&drivers), 2);
    EXPECT_EQ(drivers.GetItem(0)->Installed, 1);
    EXPECT_EQ(utf8(drivers.GetItem(0)->Environments.GetItem(WTEXT("WINXP64"))->DriverFolder), "C:\\Drivers\\")
        << "what the step changes stays with its copy";
    EXPECT_EQ(proxy.QWZAddPrinterPort(&drivers), 3) << "the port step counts every printer";
    // Two new queues of one name: the second fails and is not counted.
    Printer twin = networkPrinter("Front");
    printers.AddItem(&twin);
    printers.GetItem(1)->Reserved4 = 0;
    EXPECT_EQ(proxy.QWZAddPrinter(&drivers), 1);
    EXPECT_NE(queues().find("Front\tdriver Corvane M714e PCL XL\tport X_192.0.2.10"), std::string::npos) << queues();
}

TEST_F(Wizard, ARecordIsFoundByItsOwnNamesBeforeALaterOnesId) {
    CDriverList drivers;
    DriverInfo a, b;
    CopyFieldA(a.ModelName, "Corvane M714e");
    CopyFieldA(a.DriverName, "A");
    CopyFieldA(b.SysObjectID, "1.3.6.1.4.1.32473.1.714");
    CopyFieldA(b.DriverName, "B");
    drivers.InsertItem(&a);
    drivers.InsertItem(&b);
    Printer p = networkPrinter("Office");
    CopyFieldA(p.SysObjectID, "1.3.6.1.4.1.32473.1.714");
    EXPECT_EQ(utf8(drivers.GetItem(&p)->DriverName), "A");
    CopyFieldA(p.Model, "Other");
    EXPECT_EQ(utf8(drivers.GetItem(&p)->DriverName), "B");
    EXPECT_EQ(drivers.GetItem(5), nullptr);
    EXPECT_EQ(utf8(drivers.GetItem(WTEXT("1.3.6.1.4.1.32473.1.714"))->DriverName), "B");
}

TEST_F(Wizard, AQueueNameTakenGetsTheNextFreeNumber) {
    struct Case {
        std::vector<const char*> existing;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{{"Office"}, "Office", "Office-2"},
                          {{"Office", "Office-2"}, "Office", "Office-3"},
                          {{"office"}, "Office", "Office"},
                          {{}, "Office", "Office"}};
    for (const Case& c : cases) {
        CEnumListOfPrinters list;
        for (const char* name : c.existing) {
            Printer q;
            CopyFieldA(q.Name, name);
            list.InsertItem(KEY_NAME, &q);
        }
        Printer p = networkPrinter(c.name);
        CPrinterInstallation::ModifyPrinterNameIfNeeded(&list, &p);
        EXPECT_EQ(utf8(p.Name), c.expected) << c.name << " with " << c.existing.size();
    }
}

TEST_F(Wizard, AnEnvironmentKeyIsKeptOnce) {
    CEnvironmentList list;
    EnvironmentForInstall first, second;
    CopyFieldA(first.OsKey, "WIN2K");
    CopyFieldA(first.InfFile, "first.inf");
    CopyFieldA(second.OsKey, "WIN2K");
    CopyFieldA(second.InfFile, "second.inf");
    EXPECT_EQ(list.InsertItem(nullptr, &first), 1);
    EXPECT_EQ(list.InsertItem(nullptr, &second), 0);
    EXPECT_EQ(utf8(list.GetItem(WTEXT("WIN2K"))->InfFile), "first.inf");
    CEnvironmentList copy(list);
    EXPECT_EQ(copy.GetSize(), 1);
    EXPECT_EQ(list.RemoveItem(3), -1);
}

TEST_F(Wizard, FivePrintersNoneSelectedAndWindowsNt4) {
    CPrinterList printers;
    std::vector<Printer> five(5, networkPrinter("P", "Corvane M714e", false));
    for (Printer& p : five) printers.AddItem(&p);
    CDriverList drivers;
    DriverInfo d = m714eDriver();
    drivers.InsertItem(&d);
    CPrinterInstallationProxy proxy;
    ASSERT_EQ(proxy.Initialize(&printers, 0), 1);
    EXPECT_EQ(proxy.QWZAddPrinterPort(&drivers), 5);
    // On NT 4.0 the factories make nothing: the monitor step still answers 1.
    const Setting nt4("M714E_WINVER", "4.0");
    printers.GetItem(0)->Reserved4 = 1;
    EXPECT_EQ(proxy.QWZAddMonitor(WTEXT("")), 1);
    EXPECT_EQ(proxy.QWZAddDriver(&drivers), 0);
    EXPECT_EQ(proxy.QWZAddPrinter(&drivers), 0);
    EXPECT_EQ(proxy.QWZAddPrinterPort(&drivers), 5);
}

// Kind 1: the maker's monitor from the driver folder, a "_PCL_" port described in Zaddport.ini,
// the driver through SetupAPI and the queue through printui, beside a kind-0 queue.
TEST_F(Wizard, KindOneInstallsTheMakersMonitorPortAndAQueueBesideKindZero) {
    fs::copy_file(kBin / "ZantoLpr.so", host(u"C:\\Drivers\\ZantoLpr.dll"), fs::copy_options::overwrite_existing);
    std::ofstream(host(u"C:\\Drivers\\ZantoLpr.ini")) << "[Settings]\nVersion=1\n";
    CPrinterList printers;
    Printer first = networkPrinter("Corvane M714e PCL6");
    printers.AddItem(&first);
    CDriverList drivers;
    DriverInfo d = m714eDriver();
    drivers.InsertItem(&d);
    {
        CPrinterInstallationProxy zero;
        ASSERT_EQ(zero.Initialize(&printers, 0), 1);
        ASSERT_EQ(zero.QWZAddDriver(&drivers), 1);
        ASSERT_EQ(zero.QWZAddPrinter(&drivers), 1);
    }
    // A quote in the name is the queue's: printui's command line carries it quoted.
    CopyFieldA(printers.GetItem(0)->Name, "Corvane \"M714e\" PCL");
    printers.GetItem(0)->Reserved1 = 0;
    CPrinterInstallationProxy one;
    ASSERT_EQ(one.Initialize(&printers, 1), 1);
    ASSERT_EQ(one.QWZAddMonitor(WTEXT("C:\\Drivers\\")), 1);
    EXPECT_TRUE(fs::exists(host(u"C:\\Windows\\System32\\ZantoLpr.dll")));
    EXPECT_EQ(slurp(host(u"C:\\Windows\\ZantoLpr.ini")), "[Settings]\nVersion=1\n");
    // Installed twice: the update copies the INI files again and replaces no library of the
    // same version, so the spooler is not stopped.
    std::ofstream(host(u"C:\\Drivers\\ZantoLpr.ini"), std::ios::trunc) << "[Settings]\nVersion=2\n";
    ASSERT_EQ(one.QWZAddMonitor(WTEXT("C:\\Drivers")), 1);
    EXPECT_EQ(slurp(host(u"C:\\Windows\\System32\\ZantoLpr.ini")), "[Settings]\nVersion=2\n");
    ASSERT_EQ(one.QWZAddDriver(&drivers), 1);
    ASSERT_EQ(one.QWZAddPrinter(&drivers), 1);
    const std::string listed = queues();
    EXPECT_NE(listed.find("Corvane \"M714e\" PCL\tdriver Corvane M714e PCL XL\tport _PCL_192.0.2.10"), std::string::npos)
        << listed;
    EXPECT_NE(listed.find("Corvane M714e PCL6\tdriver Corvane M714e PCL XL\tport X_192.0.2.10"), std::string::npos) << listed;
    // The port's description, its keys in order, "Protocal" as the maker's monitor spells it.
    const std::string ini = slurp(host(u"C:\\Windows\\Zaddport.ini"));
    std::vector<size_t> at;
    for (const char* key : {"PortName=_PCL_192.0.2.10", "IpAddr=192.0.2.10", "Protocal=9100", "PortType=3",
                            "LprQueueName=raw", "EnableBidi=1"})
        at.push_back(ini.find(key));
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_NE(at[i], std::string::npos) << ini;
        if (i) {
            EXPECT_GT(at[i], at[i - 1]) << ini;
        }
    }
}

TEST_F(Wizard, PortNamesComeFromTheHostNameOrTheAddress) {
    const struct {
        const char* dns;
        const char* connection;
        const char* standard;
        const char* maker;
    } cases[] = {{"PRN 7", "IP", "X_PRN7", "_PCL_PRN7"}, {"", "IP", "X_10.1.2.3", "_PCL_10.1.2.3"}, {"", "USB", "USB001", "USB001"}};
    for (const auto& c : cases) {
        Printer p;
        CopyFieldA(p.DNSName, c.dns);
        CopyFieldA(p.IPAddress, "10.1.2.3");
        CopyFieldA(p.ConnectionType, c.connection);
        CopyFieldA(p.PortName, "USB001");
        Printer q = p;
        CPrinterPort_2000 standard;
        if (std::string(c.connection) == "IP") standard.BuildPortName(&p);
        else EXPECT_EQ(standard.CreatePort(&p), 1);
        EXPECT_EQ(utf8(p.PortName), c.standard);
        CPrinterPort_PCL2 maker;
        if (std::string(c.connection) == "IP") maker.BuildPortName(&q);
        else EXPECT_EQ(maker.CreatePort(&q), 1);
        EXPECT_EQ(utf8(q.PortName), c.maker);
    }
}

TEST_F(Wizard, ShareNamesTakeTheSecondWord) {
    const struct {
        const char* queue;
        const char* share;
    } cases[] = {{"Zanto M714e PS", "M714e"}, {"Office", "Office"}, {"Zanto Abcdefghijkl PS", "Abcdefghij"},
                 {"Zanto Abcdefghijk", "Abcdefghijk"}, {"Office  ", "Office"}};
    for (const auto& c : cases) EXPECT_EQ(plat::toUtf8(reinterpret_cast<const char16_t*>(MakeShareName(w(wide(c.queue))).c_str())), c.share) << c.queue;
}

TEST_F(Wizard, TheDefaultIsMadeOnlyWhenThereIsNone) {
    CPrinterList printers;
    Printer a = networkPrinter("First"), b = networkPrinter("Second");
    printers.AddItem(&a);
    CDriverList drivers;
    DriverInfo d = m714eDriver();
    drivers.InsertItem(&d);
    CPrinterInstallationProxy proxy;
    ASSERT_EQ(proxy.Initialize(&printers, 0), 1);
    ASSERT_EQ(proxy.QWZAddDriver(&drivers), 1);
    ASSERT_EQ(proxy.QWZAddPrinter(&drivers), 1);
    printers.GetItem(0)->Reserved4 = 0;
    printers.AddItem(&b);
    ASSERT_EQ(proxy.QWZAddPrinter(&drivers), 1);
    WCHAR name[64] = {};
    DWORD chars = 64;
    ASSERT_TRUE(GetDefaultPrinterW(name, &chars));
    EXPECT_EQ(utf8(name), "First");
}

// --- the PCL driver's INF file ---

class PclInf : public Wizard {
protected:
    void SetUp() override {
        Wizard::SetUp();
        fs::create_directories(host(u"C:\\Drivers\\fix"));
        std::ofstream(host(u"C:\\Drivers\\fix\\fixrender.dll")) << "module";
    }
    // An INF of the fixture driver whose install section has these extra lines.
    static void write(const char* name, const std::string& installLines, const char* language = "PJL Monitor") {
        std::ofstream(host(u"C:\\Drivers\\fix\\") / name)
            << "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\nClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\n"
               "[Manufacturer]\n\"Zanto\"=Zanto,NT.5.1\n[Zanto]\n\"Fixture PCL\" = FIX.PCL, USBPRINT\\ZantoFix\n"
               "[Zanto.NT.5.1]\n\"Fixture PCL\" = FIX51.PCL, USBPRINT\\ZantoFix\n"
               "[FIX.PCL]\nCopyFiles=FIX.Files\nDataSection=FIX.Data\n" << installLines
            << "[FIX51.PCL]\nCopyFiles=FIX.Files\nDataSection=FIX.Data\n[FIX.Data]\nDriverFile=fixrender.dll\n"
               "LanguageMonitor=" << language << "\n[FIX.Files]\nfixrender.dll\n[DestinationDirs]\nDefaultDestDir=66000\n"
               "[SourceDisksNames]\n1=\"Fixture\",,,\n[SourceDisksFiles]\nfixrender.dll=1\n";
    }
    // The record's environment is the machine's: a 32-bit Windows keeps its drivers in the x86 one.
    static DriverInfo fixture(const char* inf, const char* environment = "Windows x64") {
        DriverInfo d;
        CopyFieldA(d.DriverName, "Fixture PCL");
        EnvironmentForInstall e;
        CopyFieldA(e.OsKey, "WIN2K");
        CopyFieldA(e.Environment, environment);
        CopyFieldA(e.InfFile, inf);
        CopyFieldA(e.DriverFolder, "C:\\Drivers\\fix");
        d.Environments.InsertItem(nullptr, &e);
        return d;
    }
    static size_t monitors() {
        DWORD needed = 0, count = 0;
        EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
        return count;
    }
};

TEST_F(PclInf, WithoutDataFileTheInstallSectionNamesTheDataFileAndAMonitorWithoutCommaIsNotAdded) {
    write("plain.inf", "");
    DriverInfo d = fixture("plain.inf");
    CPrinterDriver_2000_PCL step(&d);
    const size_t before = monitors();
    ASSERT_EQ(step.OpenInf(), 1);
    ASSERT_EQ(step.CopyDriverFiles(), 1);
    ASSERT_EQ(step.ReadDriverFiles(), 1);
    EXPECT_EQ(utf8(d.DataFile), "FIX51.PCL") << "the install section of the decorated models section";
    EXPECT_EQ(utf8(d.LanguageMonitor), "PJL Monitor");
    EXPECT_EQ(monitors(), before);
    EXPECT_EQ(utf8(step.ModelsSection().c_str()), "Zanto.NT.5.1") << "the one decoration is taken";
}

// The spooler's installed drivers as DriverInfo records: the landed M714e's and the one the
// kind-0 step installs from the shipped package; an environment without drivers gives none.
TEST_F(PclInf, InstalledDriversAreListedWithTheirFilesAndAnotherEnvironmentHasNone) {
    CPrinterList printers;
    Printer p = networkPrinter("Corvane M714e PCL6");
    printers.AddItem(&p);
    CDriverList drivers;
    DriverInfo d = m714eDriver();
    drivers.InsertItem(&d);
    CPrinterInstallationProxy proxy;
    ASSERT_EQ(proxy.Initialize(&printers, 0), 1);
    ASSERT_EQ(proxy.QWZAddDriver(&drivers), 1);
    EnvironmentForInstall x64, x86;
    CopyFieldA(x64.Environment, "Windows x64");
    CopyFieldA(x86.Environment, "Windows NT x86");
    EXPECT_EQ(CPrinterDriver::ListInstalledDrivers(&x86), nullptr);
    CDriverList* installed = CPrinterDriver::ListInstalledDrivers(&x64);
    ASSERT_NE(installed, nullptr);
    const DriverInfo* pclxl = nullptr;
    for (int i = 0; i < installed->GetSize(); ++i)
        if (utf8(installed->GetItem(i)->DriverName) == "Corvane M714e PCL XL") pclxl = installed->GetItem(i);
    ASSERT_NE(pclxl, nullptr);
    EXPECT_NE(utf8(pclxl->DataFile).find("M714E.DDD"), std::string::npos);
    EXPECT_NE(utf8(pclxl->ConfigFile).find("drvui.dll"), std::string::npos);
    EXPECT_EQ(utf8(pclxl->DefaultDataType), "RAW");
    EXPECT_EQ(utf8(pclxl->LanguageMonitor), "");
    delete installed;
}

// The language monitor of a driver not installed yet is added beside the machine's other
// drivers; an installed driver of the name that names a monitor keeps it, nothing is added.
TEST_F(PclInf, ALanguageMonitorIsAddedUnlessTheInstalledDriverNamesOne) {
    fs::copy_file(kBin / "ZantoLpr.so", host(u"C:\\Windows\\System32\\ZantoLpr.dll"), fs::copy_options::overwrite_existing);
    auto listed = [](const char* name) {
        DWORD needed = 0, count = 0;
        EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> answer(needed);
        if (!needed || !EnumMonitorsW(nullptr, 1, answer.data(), needed, &needed, &count)) return false;
        const auto* monitors = reinterpret_cast<const MONITOR_INFO_1W*>(answer.data());
        for (DWORD i = 0; i < count; ++i)
            if (utf8(monitors[i].pName) == name) return true;
        return false;
    };
    write("plain.inf", "");
    DriverInfo d = fixture("plain.inf");
    CPrinterDriver_2000_PCL step(&d);
    ASSERT_EQ(step.OpenInf(), 1);
    EXPECT_EQ(step.InstallLanguageMonitor(WTEXT("Zanto LM,ZantoLpr.dll")), 1);
    EXPECT_TRUE(listed("Zanto LM"));
    DRIVER_INFO_3W info{};
    WCHAR monitor[] = WTEXT("Zanto LM"), driverFile[] = WTEXT("fixrender.dll");
    info.cVersion = 3;
    info.pName = d.DriverName;
    info.pDriverPath = info.pDataFile = info.pConfigFile = driverFile;
    info.pMonitorName = monitor;
    fs::copy_file(host(u"C:\\Drivers\\fix\\fixrender.dll"), host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\fixrender.dll"),
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    EXPECT_EQ(step.InstallLanguageMonitor(WTEXT("Other LM,ZantoLpr.dll")), 0);
    EXPECT_FALSE(listed("Other LM"));
}

TEST_F(PclInf, AnIncludeWithoutNeedsFailsTheCopy) {
    // An included INF is one of the machine's store.
    write("other.inf", "");
    fs::create_directories(host(u"C:\\Windows\\inf"));
    fs::copy_file(host(u"C:\\Drivers\\fix\\other.inf"), host(u"C:\\Windows\\inf\\other.inf"));
    write("include.inf", "Include=other.inf\n");
    DriverInfo d = fixture("include.inf", "Windows NT x86");
    CPrinterDriver_2000_PCL step(&d);
    const Setting w2k("M714E_WINVER", "5.0 x86");
    ASSERT_EQ(step.OpenInf(), 1);
    EXPECT_EQ(step.CopyDriverFiles(), 0);
}

TEST_F(PclInf, WindowsXpTakesTheDecoratedSectionOfItsTable) {
    write("plain.inf", "");
    const Setting xp("M714E_WINVER", "5.1 x86");
    DriverInfo d = fixture("plain.inf", "Windows NT x86");
    CPrinterDriver_2000_PCL step(&d);
    ASSERT_EQ(step.OpenInf(), 1);
    EXPECT_EQ(utf8(step.ModelsSection().c_str()), "Zanto.NT.5.1");
    EXPECT_EQ(utf8(step.InstallSection().c_str()), "FIX51.PCL");
    // Windows 2000 looks at no decoration.
    const Setting w2k("M714E_WINVER", "5.0 x86");
    DriverInfo again = fixture("plain.inf", "Windows NT x86");
    CPrinterDriver_2000_PCL plain(&again);
    ASSERT_EQ(plain.OpenInf(), 1);
    EXPECT_EQ(utf8(plain.InstallSection().c_str()), "FIX.PCL");
}

// --- Plug and Play ---

class Pnp : public Wizard {
protected:
    void SetUp() override {
        Wizard::SetUp();
        std::ofstream(host(u"C:\\Drivers\\pnp.inf"))
            << "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\nClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\n"
               "DriverVer=06/15/2021,1.0.0.0\n[Manufacturer]\nZanto=Zanto,NTamd64\n[Zanto.NTamd64]\n"
               "\"USB Driver\" = U.PCL, USBPRINT\\ZantoM714e, USB\\VID_F714&PID_714E, USBPRINT\\ZantoM714e1234\n"
               "\"Parallel Driver\" = P.PCL, LPTENUM\\ZantoM714e, LPTENUM\\ZantoM714e, ZANTO_M714E, LPTENUM\\ZANTO_M714E\n";
    }
    static void key(const std::u16string& path, const char16_t* name = nullptr, const char16_t* value = nullptr) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, w(path), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
        if (name)
            RegSetValueExW(k, w(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           DWORD((std::u16string(value).size() + 1) * 2));
        RegCloseKey(k);
    }
    static std::string text(const std::u16string& path, const char16_t* name) {
        WCHAR value[256] = {};
        DWORD bytes = sizeof value;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, w(path), w(name), RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) return "";
        return utf8(value);
    }
    static DriverInfo driver(const char* name) {
        DriverInfo d;
        CopyFieldA(d.DriverName, name);
        return d;
    }
};

const std::u16string kClass = u"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}";

TEST_F(Pnp, TheNewDriverEntryTakesTheFirstFreeNumberFromTheCount) {
    const struct {
        std::vector<int> taken;
        int next;
    } cases[] = {{{0, 1, 3}, 4}, {{0, 2}, 3}, {{}, 0}, {{5, 6}, 2}};
    for (const auto& c : cases) EXPECT_EQ(CPnPRegistration::NextInstanceNumber(c.taken), c.next);
}

TEST_F(Pnp, AUsbDeviceIsPointedAtItsDriverAndTheQueueRecordsItsId) {
    for (const char16_t* n : {u"0000", u"0001", u"0003"}) key(kClass + u"\\" + n);
    key(u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\ZantoM714e\\7&1", u"HardwareID", u"USB\\VID_F714&PID_714E&REV_0100");
    Printer p;
    CopyFieldA(p.ConnectionType, "USB");
    CopyFieldA(p.Name, "USB Queue");
    CPnPRegistration registration(p, driver("USB Driver"));
    EXPECT_EQ(registration.Register(WTEXT("C:\\Drivers\\pnp.inf")), 1);
    EXPECT_EQ(utf8(registration.ClassInstance()), "0004");
    EXPECT_EQ(text(kClass + u"\\0004", u"MatchingDeviceId"), "USB\\VID_F714&PID_714E");
    EXPECT_EQ(text(kClass + u"\\0004", u"InfSection"), "U.PCL");
    const std::u16string device = u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\ZantoM714e\\7&1";
    EXPECT_EQ(text(device, u"Driver"), "{4D36E979-E325-11CE-BFC1-08002BE10318}\\0004");
    EXPECT_EQ(text(device, u"Class"), "Printer");
    EXPECT_EQ(text(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\USB Queue\\PnPData", u"HardwareID"),
              "USBPRINT\\ZantoM714e");
}

// The simulated M714e plugged in on USB: its USBPRINT node is found by the INF's second extra
// ID and the queue records the hardware ID; the node's instance is pointed at the new driver
// entry only when the first extra ID occurs in the first of the instance's hardware IDs, as the
// device installation wrote them ("USBPRINT\CorvaneM714e", "CorvaneM714e").
TEST_F(Pnp, TheSimulatedUsbM714eIsPointedAtTheDriverByItsHardwareId) {
    const struct {
        const char* extraIds;
        int registered;
    } cases[] = {{"CorvaneM714e, USBPRINT\\CorvaneM714e", 1},
                 {"usbprint\\corvanem714e, USBPRINT\\CorvaneM714e", 1},
                 // The composite device's own ID is not the node's.
                 {"USB\\VID_F714&PID_714E, USBPRINT\\CorvaneM714e", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extraIds);
        plat::usb::resetPrinters();
        for (const char16_t* n : {u"0000", u"0001", u"0003"}) key(kClass + u"\\" + n);
        std::u16string port;
        ASSERT_TRUE(plat::usb::attachM714e(nullptr, &port));
        std::ofstream(host(u"C:\\Drivers\\usb.inf"))
            << "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\nClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\n"
               "DriverVer=06/15/2021,1.0.0.0\n[Manufacturer]\nZanto=Zanto,NTamd64\n[Zanto.NTamd64]\n"
               "\"USB Driver\" = U.PCL, USBPRINT\\CorvaneM714e, "
            << c.extraIds << "\n";
        Printer p;
        CopyFieldA(p.ConnectionType, "USB");
        CopyFieldA(p.Name, "USB M714e");
        CPnPRegistration registration(p, driver("USB Driver"));
        EXPECT_EQ(registration.Register(WTEXT("C:\\Drivers\\usb.inf")), c.registered);
        EXPECT_EQ(utf8(registration.ClassInstance()), "0004");
        EXPECT_EQ(text(kClass + u"\\0004", u"DriverDesc"), "USB Driver");
        EXPECT_EQ(text(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\USB M714e\\PnPData", u"HardwareID"),
                  "USBPRINT\\CorvaneM714e");
        // The node's one instance, named by its function's prefix and spooler port.
        HKEY nodeKey = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\CorvaneM714e"), 0,
                                KEY_READ, &nodeKey),
                  ERROR_SUCCESS);
        WCHAR instance[128];
        DWORD chars = 128;
        ASSERT_EQ(RegEnumKeyExW(nodeKey, 0, instance, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        RegCloseKey(nodeKey);
        EXPECT_NE(utf8(instance).find(utf8(port.c_str())), std::string::npos);
        const std::u16string node = u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\CorvaneM714e\\" + std::u16string(reinterpret_cast<const char16_t*>(instance));
        EXPECT_EQ(text(node, u"Driver"), c.registered ? "{4D36E979-E325-11CE-BFC1-08002BE10318}\\0004" : "");
        EXPECT_EQ(text(node, u"Mfg"), c.registered ? "Zanto" : "");
        EXPECT_EQ(text(node, u"DeviceDesc"), "Corvane M714e");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Control\\Class"));
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Enum"));
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\USB M714e"));
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\USB Monitor"));
    }
    plat::usb::resetPrinters();
}

TEST_F(Pnp, AParallelLineWithLptenumUsesTheNextTwoIdsAndTheLocation) {
    key(u"SYSTEM\\CurrentControlSet\\Enum\\LPTENUM\\ZANTO_M714E\\1", u"LocationInformation", u"lpt1");
    Printer p;
    CopyFieldA(p.ConnectionType, "LPT1:");
    CopyFieldA(p.Port, "LPT1:");
    CopyFieldA(p.Name, "Parallel Queue");
    CPnPRegistration registration(p, driver("Parallel Driver"));
    EXPECT_EQ(registration.Register(WTEXT("C:\\Drivers\\pnp.inf")), 1);
    EXPECT_EQ(text(kClass + u"\\0000", u"MatchingDeviceId"), "LPTENUM\\ZantoM714e");
    EXPECT_EQ(text(u"SYSTEM\\CurrentControlSet\\Enum\\LPTENUM\\ZANTO_M714E\\1", u"Mfg"), "Zanto");
}

TEST_F(Pnp, ADeviceNotEnumeratedYetGetsTheDriverEntryOnly) {
    Printer p;
    CopyFieldA(p.ConnectionType, "USB");
    CopyFieldA(p.Name, "Later");
    CPnPRegistration registration(p, driver("USB Driver"));
    EXPECT_EQ(registration.Register(WTEXT("C:\\Drivers\\pnp.inf")), 0);
    EXPECT_EQ(text(kClass + u"\\0000", u"DriverDesc"), "USB Driver");
    EXPECT_EQ(text(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Later\\PnPData", u"HardwareID"), "");
}

// --- file versions ---

TEST(FileVersions, VersionsCompareFieldByFieldAndListsReportWhatTheyFound) {
    const struct {
        WORD a[4], b[4];
        int newer;
    } cases[] = {{{1, 2, 3, 4}, {1, 2, 3, 4}, 0}, {{1, 2, 3, 4}, {1, 2, 4, 0}, 1}, {{1, 2, 4, 0}, {1, 2, 3, 4}, 0},
                 {{1, 2, 3, 4}, {2, 0, 0, 0}, 1}};
    CFileVersion versions;
    for (const auto& c : cases) {
        VS_FIXEDFILEINFO a{}, b{};
        a.dwFileVersionMS = DWORD(c.a[0]) << 16 | c.a[1];
        a.dwFileVersionLS = DWORD(c.a[2]) << 16 | c.a[3];
        b.dwFileVersionMS = DWORD(c.b[0]) << 16 | c.b[1];
        b.dwFileVersionLS = DWORD(c.b[2]) << 16 | c.b[3];
        EXPECT_EQ(versions.CompareStuctures(&a, &b), c.newer);
    }
    fs::create_directories(host(u"C:\\Empty"));
    CFileNamesContainer names;
    names.AddItem(WTEXT("kept.dll"));
    CFileAdminister admin;
    EXPECT_EQ(admin.GetFileNamesFromDir(WTEXT("C:\\Empty"), WTEXT("*.dll"), &names), 0);
    EXPECT_EQ(names.GetSize(), 1);
    EXPECT_EQ(admin.RemoveFilesFromDir(WTEXT("C:\\Empty"), WTEXT("*.dll")), 0);
    EXPECT_EQ(names.RemoveItem(4), -1);
    // Without a readable version of the source nothing says it must replace the destination.
    std::ofstream(host(u"C:\\Empty\\plain.dll")) << "no version";
    EXPECT_EQ(versions.VerifyForUpdate(WTEXT("plain.dll"), WTEXT("C:\\Empty"), WTEXT("C:\\Windows")), 0);
}

// A file installed somewhere is installed from the source, forced, whichever version is newer;
// a file installed nowhere is not placed. No temporary file of the version library is left.
TEST(FileVersions, InstallingToTheSystemForcesTheSourceInWhereTheFileIsInstalled) {
    WCHAR system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const fs::path systemFolder = host(reinterpret_cast<const char16_t*>(system));
    fs::create_directories(systemFolder);
    fs::create_directories(host(u"C:\\Offered"));
    const struct {
        const char *installed, *offered;
    } cases[] = {{"setupcore_versioned_a.so", "setupcore_versioned_b.so"},
                 {"setupcore_versioned_b.so", "setupcore_versioned_a.so"}};
    CFileVersion versions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        fs::copy_file(kBin / c.installed, systemFolder / "lib.dll", fs::copy_options::overwrite_existing);
        fs::copy_file(kBin / c.offered, host(u"C:\\Offered\\lib.dll"), fs::copy_options::overwrite_existing);
        EXPECT_EQ(versions.InstallToSystem(WTEXT("lib.dll"), WTEXT("C:\\Offered"), nullptr), 1);
        EXPECT_EQ(slurp(systemFolder / "lib.dll"), slurp(kBin / c.offered));
        for (const auto& entry : fs::directory_iterator(systemFolder))
            EXPECT_EQ(entry.path().filename().string().rfind("VER", 0), std::string::npos) << entry.path();
    }
    std::ofstream(host(u"C:\\Offered\\new.dll")) << "new";
    EXPECT_EQ(versions.InstallToSystem(WTEXT("new.dll"), WTEXT("C:\\Offered"), nullptr), 0);
    EXPECT_FALSE(fs::exists(systemFolder / "new.dll"));
}

}  // namespace
