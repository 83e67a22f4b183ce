// PrintDriver: the driver kind from the version of the system core a queue's driver is built
// on, the driver's declarations in its printer data, its files, its installation state and its
// language, over queues installed through the spooler with copies of version-resource modules
// as driver files.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PrintDriver.h"
#include "RegistryKey.h"
#include "User.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"
#include "win/plat.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

// The module built beside this program copied to C:\setup under a driver file's name.
void stage(const char* module, const WCHAR* asName) {
    const std::filesystem::path built =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / (std::string("setupcore_core_") + module + ".so");
    const std::filesystem::path setup = plat::hostPath(u"C:\\setup");
    std::filesystem::create_directories(setup);
    std::filesystem::copy_file(built, setup / plat::toUtf8(reinterpret_cast<const char16_t*>(asName)),
                               std::filesystem::copy_options::overwrite_existing);
}

// A queue whose driver's file is driverFile (staged in C:\setup by the caller), with the
// dependent files given, deleted with the case.
class DriverQueue {
public:
    DriverQueue(const WCHAR* name, const WCHAR* driverFile, const std::vector<const WCHAR*>& dependents = {},
                DWORD attributes = 0)
        : m_name(name) {
        WString driverName = WString(name) + WTEXT(" Driver");
        WString path = WString(WTEXT("C:\\setup\\")) + driverFile;
        WString list;
        for (const WCHAR* d : dependents) list += WString(d) + WCHAR(0);
        list += WCHAR(0);
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = driverName.data();
        driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        driver.pDriverPath = path.data();
        driver.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\ZM714E_GPD.GPD"));
        driver.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
        driver.pDependentFiles = list.data();
        driver.pDefaultDataType = const_cast<LPWSTR>(WTEXT("RAW"));
        EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name);
        info.pPortName = const_cast<LPWSTR>(WTEXT("LPT1:"));
        info.pDriverName = driverName.data();
        info.Attributes = attributes;
        m_handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(m_handle, nullptr) << GetLastError();
    }
    ~DriverQueue() {
        if (!m_handle) return;
        DeletePrinter(m_handle);
        ClosePrinter(m_handle);
    }
    HANDLE handle() const { return m_handle; }
    const WCHAR* name() const { return m_name; }
    void set(const WCHAR* key, const WCHAR* value, DWORD type, const void* data, DWORD size) {
        EXPECT_EQ(SetPrinterDataExW(m_handle, key, value, type, static_cast<LPBYTE>(const_cast<void*>(data)), size),
                  DWORD(ERROR_SUCCESS));
    }
    void setString(const WCHAR* value, const WCHAR* data) {
        set(WTEXT("PrinterDriverData"), value, REG_SZ, data, DWORD((WString(data).size() + 1) * sizeof(WCHAR)));
    }

private:
    const WCHAR* m_name;
    HANDLE m_handle = nullptr;
};

TEST(PrintDriverKind, TheCoresVersionDecidesTheBaseType) {
    struct Case {
        const char* module;
        const WCHAR* file;
        unsigned long long type;
    } cases[] = {
        {"unidrv_5252", WTEXT("UNIDRV.DLL"), 0x62},
        {"unidrv_1296", WTEXT("UNIDRV.DLL"), 0x02},
        {"pscript5_5251", WTEXT("pscript5.dll"), 0x408},
        {"pscript5_5252", WTEXT("pscript5.dll"), 0x448},
    };
    for (const Case& c : cases) {
        stage(c.module, c.file);
        DriverQueue queue(WTEXT("Kind Queue"), c.file);
        PrintDriver driver;
        EXPECT_EQ(driver.GetBaseDriverTypeFromHandle(queue.handle()), c.type) << c.module;
        EXPECT_EQ(driver.GetBaseDriverTypeFromName(queue.name()), c.type & PrintDriver::kBaseDriverMask)
            << "answered from the word once known";
        PrintDriver byName;
        EXPECT_EQ(byName.GetBaseDriverTypeFromName(queue.name()), c.type) << c.module;
    }
    PrintDriver none;
    EXPECT_THROW(none.GetBaseDriverTypeFromName(WTEXT("No Such Queue")), ExceptionPrintDriverFailure);
    EXPECT_THROW(none.GetBaseDriverTypeFromName(WTEXT("")), ExceptionPrintDriverFailure);
}

TEST(PrintDriverFeatures, ColourAndPageDescriptionLanguageFromTheDriversData) {
    stage("unidrv_5252", WTEXT("UNIDRV.DLL"));
    DriverQueue queue(WTEXT("Feature Queue"), WTEXT("UNIDRV.DLL"));
    struct Case {
        const WCHAR* colour;
        unsigned long long mode;
    } colours[] = {{WTEXT("Color"), 0x1000}, {WTEXT("Monochrome"), 0x2000}, {WTEXT("Grey"), 0}};
    for (const Case& c : colours) {
        queue.setString(WTEXT("xColor"), c.colour);
        PrintDriver driver;
        EXPECT_EQ(driver.GetColorModeFromHandle(queue.handle()), c.mode) << text(CXString(c.colour)).size();
    }
    PrintDriver asksAgain;
    EXPECT_EQ(asksAgain.GetColorModeFromHandle(queue.handle()), 0u);
    queue.setString(WTEXT("xColor"), WTEXT("Color"));
    EXPECT_EQ(asksAgain.GetColorModeFromHandle(queue.handle()), 0x1000u) << "an unknown text is not kept";

    // Without "xPDL" the first of the directory service's languages decides.
    const WCHAR languages[] = WTEXT("PCLXL\0PostScript\0");
    queue.set(WTEXT("DsDriver"), WTEXT("printLanguage"), REG_MULTI_SZ, languages, sizeof languages);
    PrintDriver driver;
    EXPECT_EQ(driver.GetPDLTypeFromHandle(queue.handle()), 0x080u);
    std::vector<CXString> listed = driver.GetDeviceFeatureValueStringsEx(queue.handle(), WTEXT("DsDriver"),
                                                                         WTEXT("printLanguage"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(text(listed[1]), WString(WTEXT("PostScript")));
    queue.setString(WTEXT("xPDL"), WTEXT("PostScript"));
    PrintDriver declared;
    EXPECT_EQ(declared.GetPDLTypeFromName(queue.name()), 0x400u);
}

TEST(PrintDriverFeatures, BooleanFeaturesAreTrueForZeroAndMissing) {
    stage("unidrv_5252", WTEXT("UNIDRV.DLL"));
    DriverQueue queue(WTEXT("Bool Queue"), WTEXT("UNIDRV.DLL"));
    const DWORD zero = 0, one = 1;
    queue.set(WTEXT("PrinterDriverData"), WTEXT("Zero"), REG_DWORD, &zero, sizeof zero);
    queue.set(WTEXT("PrinterDriverData"), WTEXT("One"), REG_DWORD, &one, sizeof one);
    struct Case {
        const WCHAR* value;
        bool answer;
    } cases[] = {{WTEXT("Zero"), true}, {WTEXT("One"), false}, {WTEXT("Missing"), true}};
    PrintDriver driver;
    for (const Case& c : cases) {
        EXPECT_EQ(driver.GetDeviceFeatureValueBOOL(queue.handle(), c.value), c.answer);
        EXPECT_EQ(driver.GetDeviceFeatureValueBOOL(queue.name(), c.value), c.answer);
    }
    queue.setString(WTEXT("Text"), WTEXT("1"));
    EXPECT_EQ(driver.GetDeviceFeatureValueDWORD(queue.handle(), WTEXT("Text")), 0u) << "a string is no DWORD";
    EXPECT_TRUE(driver.GetDeviceFeatureValueString(WTEXT("No Such Queue"), WTEXT("Text")).IsEmpty());
}

TEST(PrintDriverInstallation, TheStateOfALocalQueue) {
    stage("unidrv_5252", WTEXT("UNIDRV.DLL"));
    DriverQueue local(WTEXT("Local Queue"), WTEXT("UNIDRV.DLL"));
    PrintDriver driver;
    EXPECT_EQ(driver.GetInstallationStateFromHandle(local.handle()), PrintDriver::kInstallUndetermined);
    local.setString(WTEXT("xInstallCompleted"), WTEXT("Yes"));
    EXPECT_EQ(driver.GetInstallationStateFromHandle(local.handle()), PrintDriver::kInstallCompleted);
    local.setString(WTEXT("xInstallCompleted"), WTEXT("No"));
    EXPECT_EQ(driver.GetInstallationStateFromHandle(local.handle()), PrintDriver::kInstallNotCompleted);
}

TEST(PrintDriverInstallation, AConnectionsStateIsTheMachinesRecordOfIt) {
    stage("unidrv_5252", WTEXT("UNIDRV.DLL"));
    DriverQueue shared(WTEXT("Shared Queue"), WTEXT("UNIDRV.DLL"));
    // The queue's own record does not count for a connection to it.
    shared.setString(WTEXT("xInstallCompleted"), WTEXT("Yes"));
    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(computer, &size));
    const WString remote = WString(WTEXT("\\\\")) + computer + WTEXT("\\Shared Queue");
    ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(remote.c_str()))) << GetLastError();
    HANDLE connection = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(remote.c_str()), &connection, nullptr)) << GetLastError();
    PrintDriver driver;
    EXPECT_EQ(driver.GetInstallationStateFromHandle(connection), PrintDriver::kInstallNotCompleted)
        << "nothing stored for the connection reads as \"No\"";
    const CXString key = ZantoUtilities::ConvertPrinterNameToRegistryKey(CXString(remote.c_str()));
    User user;
    user.StoreDataStringInHklmRegistry(key, CXString(WTEXT("xInstallCompleted")), false, CXString(WTEXT("yes")), true);
    EXPECT_EQ(driver.GetInstallationStateFromHandle(connection), PrintDriver::kInstallCompleted);
    user.StoreDataStringInHklmRegistry(key, CXString(WTEXT("xInstallCompleted")), false, CXString(), true);
    EXPECT_EQ(driver.GetInstallationStateFromHandle(connection), PrintDriver::kInstallUndetermined);
    EXPECT_EQ(driver.GetInstallationStateFromHandle(shared.handle()), PrintDriver::kInstallCompleted);
    ClosePrinter(connection);
    EXPECT_TRUE(DeletePrinterConnectionW(const_cast<LPWSTR>(remote.c_str())));
    RegistryKey machine(HKEY_LOCAL_MACHINE, false);
    (void)machine.DeleteKeyAndSubkeys(User::GetUserBasePathFromRegistry(true) + key);
}

TEST(PrintDriverFiles, RecordsFilesAndLanguage) {
    stage("unidrv_5252", WTEXT("UNIDRV.DLL"));
    stage("driverlanguage_de", WTEXT("pelmorir.dll"));
    DriverQueue queue(WTEXT("Files Queue"), WTEXT("UNIDRV.DLL"),
                      {WTEXT("C:\\setup\\pelmorir.dll"), WTEXT("ZTOTRACE.INI"), WTEXT("Help.CHM")});
    PrintDriver driver;
    EXPECT_EQ(text(driver.GetDriverName(queue.handle())), WString(WTEXT("Files Queue Driver")));
    const CXString folder = driver.GetDriverPathFromHandle(queue.handle());
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(text(driver.GetZantoDriverDataFilePathFromName(queue.name())), text(folder) + WTEXT("\\Zanto"));
    const std::vector<CXString> dependents = driver.GetDriverDependentFiles(queue.handle());
    ASSERT_EQ(dependents.size(), 3u);
    EXPECT_EQ(text(dependents[0]), WString(WTEXT("pelmorir.dll")));
    EXPECT_EQ(text(dependents[2]), WString(WTEXT("help.chm")));
    CXString lowerFolder = folder;
    lowerFolder.MakeLower();
    const WString lowered = text(lowerFolder);
    struct Case {
        PrintDriver::FileType type;
        WString answer;
    } cases[] = {
        {PrintDriver::IniFile, WTEXT("ztotrace.ini")},
        {PrintDriver::HelpFile, WTEXT("help.chm")},
        {PrintDriver::ConfigurationFile, WTEXT("")},
        {PrintDriver::LanguageResourceFile, text(folder) + WTEXT("\\pelmorir.dll")},
        {PrintDriver::BinaryDataFile, lowered + WTEXT("\\zm714e_gpd.bud")},
        {PrintDriver::ProductModuleFile, text(folder) + WTEXT("\\zto_M714E_.dll")},
        {PrintDriver::DtdCabinetFile, text(folder) + WTEXT("\\ztoDTDdrv.cab")},
        {PrintDriver::FileType(33), WTEXT("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(driver.GetDriverFiles(queue.handle(), c.type, CXString())), c.answer) << int(c.type);
    EXPECT_EQ(text(driver.GetDriverFiles(queue.handle(), PrintDriver::ProductModuleFile, WTEXT("X1"))),
              text(folder) + WTEXT("\\zto_X1.dll"));

    // The language module's first translation: German in code page 1252, then the language alone.
    EXPECT_EQ(driver.GetDriverLanguage(queue.handle()), DWORD(1252 << 16 | 0x0407));
    EXPECT_EQ(driver.GetDriverLanguage(queue.handle()), DWORD(0x0407));
    EXPECT_EQ(text(driver.GetDriverLanguageString(queue.handle())), WString(WTEXT("German")));
    EXPECT_NE(driver.GetCapabilities(queue.handle()) & PrintDriver::kLanguageKnown, 0u);
    EXPECT_THROW(driver.BackupDriverStore(queue.handle()), ExceptionPrintDriverFailure);
    EXPECT_EQ(text(driver.GetDisplayableDriverVersion()), WString(WTEXT("5.33.0.0N 2007.05.21")));
}

}  // namespace
