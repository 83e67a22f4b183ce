// Printer drivers: the answer layouts with their strings in the caller's buffer, the size
// protocol, and the refusals.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include <winddiui.h>

#include "spool_test_util.h"
#include "spool_testing.h"

using namespace spooltest;

static_assert(sizeof(DRIVER_INFO_2W) == 48 && offsetof(DRIVER_INFO_2W, pDataFile) == 32);
static_assert(sizeof(DRIVER_INFO_3W) == 80 && offsetof(DRIVER_INFO_3W, pDependentFiles) == 56);
static_assert(sizeof(PRINTER_INFO_2W) == 136 && offsetof(PRINTER_INFO_2W, Attributes) == 104);
static_assert(sizeof(PRINTER_INFO_1W) == 32);

namespace {

// Asks for the size, then reads into a buffer of exactly that size.
std::vector<BYTE> driverInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    DWORD again = 0;
    EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, level, buf.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(again, needed);
    EXPECT_TRUE(GetPrinterDriverW(printer, nullptr, level, buf.data(), needed, &again)) << GetLastError();
    return buf;
}

// Every string of an answer lies after the fixed part and inside the buffer.
void expectInside(const std::vector<BYTE>& buf, size_t fixed, const WCHAR* s) {
    ASSERT_NE(s, nullptr);
    auto at = reinterpret_cast<const BYTE*>(s);
    EXPECT_GE(at, buf.data() + fixed);
    EXPECT_LE(at + (std::u16string_view(s).size() + 1) * 2, buf.data() + buf.size());
}

}  // namespace

TEST_F(InstalledPrinter, Level2NamesTheFilesInTheDriverDirectory) {
    std::vector<BYTE> buf = driverInfo(added, 2);
    auto* info = reinterpret_cast<DRIVER_INFO_2W*>(buf.data());
    EXPECT_EQ(info->cVersion, 3u);
    EXPECT_EQ(std::u16string(info->pName), kDriver);
    EXPECT_EQ(std::u16string(info->pEnvironment), u"Windows x64");
    EXPECT_EQ(std::u16string(info->pDriverPath), inDir(u"drvrender.dll"));
    EXPECT_EQ(std::u16string(info->pDataFile), inDir(u"M714E.DDD"));
    EXPECT_EQ(std::u16string(info->pConfigFile), inDir(u"drvui.dll"));
    for (const WCHAR* s : {info->pName, info->pEnvironment, info->pDriverPath, info->pDataFile, info->pConfigFile})
        expectInside(buf, sizeof(DRIVER_INFO_2W), s);
}

TEST_F(InstalledPrinter, Level3AddsHelpDependentsAndDatatype) {
    std::vector<BYTE> buf = driverInfo(added, 3);
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
    EXPECT_EQ(std::u16string(info->pDataFile), inDir(u"M714E.DDD"));
    EXPECT_EQ(std::u16string(info->pHelpFile), u"");
    EXPECT_EQ(std::u16string(info->pDefaultDataType), u"RAW");
    EXPECT_EQ(std::u16string(info->pMonitorName), u"");
    std::vector<std::u16string> deps;
    for (const WCHAR* p = info->pDependentFiles; *p; p += std::u16string_view(p).size() + 1) deps.emplace_back(p);
    EXPECT_EQ(deps, (std::vector<std::u16string>{inDir(u"M714ERES.DDD"), inDir(u"modeaccess.dll")}));
    expectInside(buf, sizeof(DRIVER_INFO_3W), info->pDefaultDataType);
}

TEST_F(InstalledPrinter, ReinstallingADriverReplacesIt) {
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(kDriver);
    info.pDriverPath = const_cast<LPWSTR>(u"other.dll");
    info.pDataFile = const_cast<LPWSTR>(u"OTHER.DDD");
    info.pConfigFile = const_cast<LPWSTR>(u"otherui.dll");
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES));
    std::vector<BYTE> buf = driverInfo(added, 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_2W*>(buf.data())->pDataFile), inDir(u"OTHER.DDD"));
}

TEST_F(InstalledPrinter, GetPrinterDriverRefusals) {
    BYTE buf[512];
    DWORD needed = 0;
    struct Case {
        HANDLE printer;
        const char16_t* environment;
        DWORD level;
        LPDWORD needed;
        DWORD error;
    };
    HANDLE bogus = reinterpret_cast<HANDLE>(std::uintptr_t(0x7777));
    const Case cases[] = {
        {added, nullptr, 5, &needed, ERROR_INVALID_LEVEL},
        {added, nullptr, 4, &needed, ERROR_INVALID_LEVEL},
        {added, u"Windows NT x86", 2, &needed, ERROR_INVALID_ENVIRONMENT},
        {bogus, nullptr, 2, &needed, ERROR_INVALID_HANDLE},
        {nullptr, nullptr, 2, &needed, ERROR_INVALID_HANDLE},
        {added, nullptr, 2, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(GetPrinterDriverW(c.printer, const_cast<LPWSTR>(c.environment), c.level, buf, sizeof(buf),
                                       c.needed));
        EXPECT_EQ(GetLastError(), c.error) << "level " << c.level;
    }
}

// Every installed driver in one answer: the structures one after another, then the strings,
// the size asked first as installers do; one driver's answer as large as GetPrinterDriverW's.
TEST_F(InstalledPrinter, EnumeratingDriversListsEachWithTheSizeProtocol) {
    DWORD enumerated = 0, listed = 0, single = 0;
    (void)EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &enumerated, &listed);
    (void)GetPrinterDriverW(added, nullptr, 3, nullptr, 0, &single);
    EXPECT_EQ(enumerated, single);
    ASSERT_TRUE(addDriver(u"Second Driver"));
    for (DWORD level : {1u, 2u, 3u, 6u}) {
        SCOPED_TRACE(level);
        DWORD needed = 0, count = 7;
        EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, level, nullptr, 0, &needed, &count));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(count, 0u);
        std::vector<BYTE> buf(needed);
        DWORD again = 0;
        EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, level, buf.data(), needed - 1, &again, &count));
        EXPECT_EQ(again, needed);
        ASSERT_TRUE(EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(u"all"), level, buf.data(), needed, &again, &count));
        ASSERT_EQ(count, 2u);
        const size_t fixed = level == 1 ? sizeof(DRIVER_INFO_1W) : level == 2 ? sizeof(DRIVER_INFO_2W)
                             : level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_6W);
        std::vector<std::u16string> names;
        for (DWORD i = 0; i < count; ++i) {
            // Every level begins with the name (level 1) or the version and then the name.
            const BYTE* at = buf.data() + i * fixed;
            const WCHAR* name = level == 1 ? reinterpret_cast<const DRIVER_INFO_1W*>(at)->pName
                                           : reinterpret_cast<const DRIVER_INFO_2W*>(at)->pName;
            expectInside(buf, count * fixed, name);
            names.emplace_back(name);
            if (level >= 3) {
                const auto* three = reinterpret_cast<const DRIVER_INFO_3W*>(at);
                EXPECT_EQ(std::u16string(three->pDataFile), inDir(u"M714E.DDD"));
                EXPECT_EQ(std::u16string(three->pDependentFiles), inDir(u"M714ERES.DDD"));
                expectInside(buf, count * fixed, three->pDefaultDataType);
            }
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::u16string>{u"Second Driver", kDriver}));
    }
}

TEST(PrinterDrivers, EnumeratingDriversOfAnotherPlaceOrLevel) {
    const struct {
        const char16_t *server, *environment;
        DWORD level;
        BOOL answered;
        DWORD error;
    } cases[] = {
        {nullptr, u"Windows NT x86", 3, TRUE, ERROR_SUCCESS},  // known to Windows, none here
        {nullptr, u"Windows 95", 3, FALSE, ERROR_INVALID_ENVIRONMENT},
        {nullptr, nullptr, 4, FALSE, ERROR_INVALID_LEVEL},
        {u"\\\\elsewhere", nullptr, 3, FALSE, ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        BYTE buf[64];
        DWORD needed = 5, count = 5;
        SetLastError(0);
        EXPECT_EQ(EnumPrinterDriversW(const_cast<LPWSTR>(c.server), const_cast<LPWSTR>(c.environment), c.level, buf,
                                      sizeof buf, &needed, &count),
                  c.answered);
        EXPECT_EQ(GetLastError(), c.error) << c.level;
        EXPECT_EQ(count, 0u);
        if (c.answered) {
            EXPECT_EQ(needed, 0u);
        }
    }
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(PrinterDrivers, AddRefusesIncompleteOrForeignDrivers) {
    struct Case {
        const char16_t* server;
        DWORD level;
        DWORD version;
        const char16_t* name;
        const char16_t* environment;
        const char16_t* dataFile;
        DWORD error;
    };
    const Case cases[] = {
        {u"\\\\elsewhere", 3, 3, u"D", nullptr, u"D.DDD", ERROR_INVALID_NAME},
        {nullptr, 2, 3, u"D", nullptr, u"D.DDD", ERROR_INVALID_LEVEL},
        {nullptr, 3, 2, u"D", nullptr, u"D.DDD", ERROR_INVALID_PARAMETER},
        {nullptr, 3, 3, u"D", nullptr, nullptr, ERROR_INVALID_PARAMETER},
        {nullptr, 3, 3, u"", nullptr, u"D.DDD", ERROR_INVALID_PARAMETER},
        {nullptr, 3, 3, u"..\\..\\Printers\\X", nullptr, u"D.DDD", ERROR_INVALID_PARAMETER},
        {nullptr, 3, 3, u"D", u"Windows IA64", u"D.DDD", ERROR_INVALID_ENVIRONMENT},
    };
    for (const Case& c : cases) {
        DRIVER_INFO_3W info{};
        info.cVersion = c.version;
        info.pName = const_cast<LPWSTR>(c.name);
        info.pEnvironment = const_cast<LPWSTR>(c.environment);
        info.pDriverPath = const_cast<LPWSTR>(u"d.dll");
        info.pDataFile = const_cast<LPWSTR>(c.dataFile);
        info.pConfigFile = const_cast<LPWSTR>(u"dui.dll");
        SetLastError(0);
        EXPECT_FALSE(AddPrinterDriverW(const_cast<LPWSTR>(c.server), c.level, reinterpret_cast<LPBYTE>(&info)));
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.name, c.name + std::u16string_view(c.name).size());
    }
    EXPECT_EQ(addPrinter(u"P", u"D"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
}

// Drivers and printers are added by an elevated administrator only; nothing is left behind by
// a refused request.
TEST_F(InstalledPrinter, AddingNeedsAnElevatedAdministrator) {
    for (const char* setting : {"0", "filtered"}) {
        setenv("M714E_ADMIN", setting, 1);
        SetLastError(0);
        EXPECT_FALSE(addDriver(u"Other Driver")) << setting;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << setting;
        SetLastError(0);
        EXPECT_EQ(addPrinter(u"Other Printer"), nullptr) << setting;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << setting;
        unsetenv("M714E_ADMIN");
        EXPECT_EQ(addPrinter(u"Other Printer", u"Other Driver"), nullptr) << setting;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER)) << setting;
        HANDLE none = nullptr;
        EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Other Printer"), &none, nullptr)) << setting;
    }
}

TEST(PrinterDrivers, DriverDirectoryWithSizeProtocol) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, (std::u16string_view(kStagingDir).size() + 1) * 2);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(u"Windows x64"), 1, buf.data(), needed,
                                           &needed));
    EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR*>(buf.data())), kStagingDir);
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, buf.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(GetPrinterDriverDirectoryW(const_cast<LPWSTR>(u"\\\\far"), nullptr, 1, buf.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
}

// A 32-bit machine's spooler keeps its drivers in the x86 environment, its own folder and key;
// the x64 environment is then the one known to Windows that holds none here.
TEST(PrinterDrivers, A32BitMachineKeepsItsDriversInTheX86Environment) {
    setenv("M714E_WINVER", "6.0 x86", 1);
    struct Restore {
        ~Restore() { unsetenv("M714E_WINVER"); }
    } restore;
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(u"Windows NT x86"), 1,
                                           reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    EXPECT_EQ(std::u16string(folder), u"C:\\Windows\\System32\\spool\\drivers\\W32X86");
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(u"Windows x64"), 1,
                                            reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));
    EXPECT_FALSE(addDriver()) << "the x64 environment's driver";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));

    ASSERT_TRUE(addDriver(kDriver, nullptr)) << GetLastError();
    std::vector<BYTE> buf(4096);
    DWORD returned = 0;
    ASSERT_TRUE(EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(u"Windows NT x86"), 2, buf.data(), DWORD(buf.size()),
                                    &needed, &returned));
    ASSERT_EQ(returned, 1u);
    const auto* two = reinterpret_cast<const DRIVER_INFO_2W*>(buf.data());
    EXPECT_EQ(std::u16string(two->pEnvironment), u"Windows NT x86");
    EXPECT_EQ(std::u16string(two->pDataFile), u"C:\\Windows\\System32\\spool\\drivers\\W32X86\\3\\M714E.DDD");
    ASSERT_TRUE(EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(u"Windows x64"), 2, buf.data(), DWORD(buf.size()),
                                    &needed, &returned));
    EXPECT_EQ(returned, 0u);
}

TEST(PrinterDrivers, AddingCopiesStagedFilesIntoTheVersionFolder) {
    // A bare name comes from the staging folder, a path from where it points.
    auto put = [](const std::u16string& path, const char* bytes) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(h, bytes, DWORD(strlen(bytes)), &written, nullptr));
        CloseHandle(h);
    };
    ASSERT_TRUE(CreateDirectoryW(u"C:\\setup", nullptr));
    put(u"C:\\setup\\M714E.DDD", "DDD");
    put(std::u16string(kStagingDir) + u"\\drvui.dll", "UI module");
    ASSERT_TRUE(addDriver());
    for (auto [file, size] : {std::pair{u"M714E.DDD", 3u}, std::pair{u"drvui.dll", 9u}}) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(inDir(file).c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(data.nFileSizeLow, size);
    }
}

// Adding a driver tells its configuration module, with the driver's files where the spooler
// keeps them; a driver added again is told again.
TEST(PrinterDrivers, AddingADriverTellsItsConfigurationModule) {
    stageConfigModule();
    plat::spooler::clearDriverEventCalls();
    ASSERT_TRUE(addDriver());
    ASSERT_TRUE(addDriver());
    const auto calls = plat::spooler::driverEventCalls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.driver, kDriver);
        EXPECT_EQ(call.event, DWORD(DRIVER_EVENT_INITIALIZE));
        EXPECT_EQ(call.level, 3u);
        EXPECT_EQ(call.answer, TRUE) << "the module saw the driver's files in its folder";
    }
    plat::spooler::clearDriverEventCalls();
}
