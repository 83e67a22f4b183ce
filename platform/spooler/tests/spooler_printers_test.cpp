// Printers: adding, opening by name, closing, deleting, what GetPrinterW answers, and a second
// process of the machine seeing the same printers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "spool_test_util.h"
#include <winddiui.h>

#include "spool_testing.h"
#include "test_child.h"
#include "test_config_module.h"

#include <thread>

using namespace spooltest;

namespace {

std::vector<BYTE> printerInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    EXPECT_TRUE(GetPrinterW(printer, level, buf.data(), needed, &needed)) << GetLastError();
    return buf;
}

}  // namespace

TEST_F(InstalledPrinter, OpensByNameWithoutRegardToCase) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"OFFICE printer"), &h, &defaults));
    std::vector<BYTE> buf = printerInfo(h, 2);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);  // the stored spelling
    EXPECT_EQ(std::u16string(info->pDriverName), kDriver);
    EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
    EXPECT_EQ(std::u16string(info->pComment), u"second floor");
    EXPECT_EQ(std::u16string(info->pPrintProcessor), u"winprint");
    EXPECT_EQ(std::u16string(info->pDatatype), u"RAW");
    EXPECT_EQ(info->pDevMode, nullptr);
    EXPECT_EQ(info->Priority, 1u);
    EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_LOCAL);
    std::vector<BYTE> one = printerInfo(h, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_1W*>(one.data())->pName), kPrinter);
    EXPECT_TRUE(ClosePrinter(h));
}

// Level 5: the name, the port the job goes to, the attributes and the port's time-outs.
TEST_F(InstalledPrinter, LevelFiveNamesThePort) {
    std::vector<BYTE> buf = printerInfo(added, 5);
    auto* info = reinterpret_cast<PRINTER_INFO_5W*>(buf.data());
    EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
    EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(info->DeviceNotSelectedTimeout, 15000u);
    EXPECT_EQ(info->TransmissionRetryTimeout, 45000u);
    // The texts lie inside the buffer asked for, behind the record.
    const BYTE* end = buf.data() + buf.size();
    for (const WCHAR* text : {info->pPrinterName, info->pPortName}) {
        const BYTE* at = reinterpret_cast<const BYTE*>(text);
        EXPECT_GE(at, buf.data() + sizeof(PRINTER_INFO_5W));
        EXPECT_LE(at + (std::u16string(text).size() + 1) * sizeof(WCHAR), end);
    }
    DWORD needed = 0;
    std::vector<BYTE> small(buf.size() - 1);
    EXPECT_FALSE(GetPrinterW(added, 5, small.data(), DWORD(small.size()), &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, buf.size());
    for (DWORD level : {3u, 6u, 10u}) {
        EXPECT_FALSE(GetPrinterW(added, level, buf.data(), DWORD(buf.size()), &needed)) << level;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL)) << level;
    }
}

TEST_F(InstalledPrinter, LevelFourNamesALocalPrinter) {
    std::vector<BYTE> buf = printerInfo(added, 4);
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(buf.data());
    EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);
    EXPECT_EQ(info->pServerName, nullptr);
    EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_FALSE(info->Attributes & PRINTER_ATTRIBUTE_NETWORK);
    EXPECT_EQ(buf.size(), sizeof(PRINTER_INFO_4W) + (std::u16string(kPrinter).size() + 1) * sizeof(WCHAR));
}

TEST_F(InstalledPrinter, LevelSevenKeepsTheDirectoryActionAsked) {
    auto action = [&] {
        std::vector<BYTE> buf = printerInfo(added, 7);
        auto* info = reinterpret_cast<PRINTER_INFO_7W*>(buf.data());
        EXPECT_EQ(info->pszObjectGUID, nullptr);
        return info->dwAction;
    };
    EXPECT_EQ(action(), DWORD(DSPRINT_UNPUBLISH));
    struct Step {
        DWORD asked;
        BOOL accepted;
        DWORD answered;
    };
    const Step steps[] = {
        {DSPRINT_PUBLISH, TRUE, DSPRINT_PUBLISH},     {DSPRINT_UPDATE, TRUE, DSPRINT_PUBLISH},
        {DSPRINT_REPUBLISH, TRUE, DSPRINT_PUBLISH},   {DSPRINT_UNPUBLISH, TRUE, DSPRINT_UNPUBLISH},
        {0, FALSE, DSPRINT_UNPUBLISH},                {DSPRINT_PUBLISH | DSPRINT_UNPUBLISH, FALSE, DSPRINT_UNPUBLISH},
        {0x100, FALSE, DSPRINT_UNPUBLISH},
    };
    for (const Step& step : steps) {
        PRINTER_INFO_7W info{nullptr, step.asked};
        EXPECT_EQ(SetPrinterW(added, 7, reinterpret_cast<LPBYTE>(&info), 0), step.accepted) << step.asked;
        if (!step.accepted) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << step.asked;
        }
        EXPECT_EQ(action(), step.answered) << step.asked;
    }
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &use));
    PRINTER_INFO_7W publish{nullptr, DSPRINT_PUBLISH};
    EXPECT_FALSE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&publish), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ClosePrinter(h);
}

TEST(PublishedPrinter, AnswersThePublishActionUntilAskedOtherwise) {
    stageConfigModule();
    ASSERT_TRUE(addDriver());
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(kPrinter);
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pDriverName = const_cast<LPWSTR>(kDriver);
    info.Attributes = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_PUBLISHED;
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    std::vector<BYTE> buf = printerInfo(added, 7);
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_7W*>(buf.data())->dwAction, DWORD(DSPRINT_PUBLISH));
    DeletePrinter(added);
    ClosePrinter(added);
}

TEST_F(InstalledPrinter, ARefusedLevelAnswersNoSize) {
    plat::spooler::refuseInfoLevel(5);
    DWORD needed = 99;
    EXPECT_FALSE(GetPrinterW(added, 5, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    EXPECT_EQ(needed, 0u);
    plat::spooler::refuseInfoLevel(0);
    EXPECT_FALSE(GetPrinterW(added, 5, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(needed, 0u);
}

TEST(PrintProcessors, TheSpoolersOwnIsListed) {
    DWORD needed = 0, count = 7;
    EXPECT_FALSE(EnumPrintProcessorsW(nullptr, nullptr, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 0u);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumPrintProcessorsW(nullptr, const_cast<LPWSTR>(u"Windows x64"), 1, buf.data(), needed, &needed,
                                     &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::u16string(reinterpret_cast<PRINTPROCESSOR_INFO_1W*>(buf.data())->pName), u"winprint");
    struct Refusal {
        const char16_t* server;
        const char16_t* environment;
        DWORD level;
        DWORD error;
    };
    for (const Refusal& r : {Refusal{u"\\\\other", nullptr, 1, ERROR_INVALID_NAME},
                             Refusal{nullptr, u"Windows NT x86", 1, ERROR_INVALID_ENVIRONMENT},
                             Refusal{nullptr, nullptr, 2, ERROR_INVALID_LEVEL}}) {
        EXPECT_FALSE(EnumPrintProcessorsW(const_cast<LPWSTR>(r.server), const_cast<LPWSTR>(r.environment), r.level,
                                          buf.data(), needed, &needed, &count));
        EXPECT_EQ(GetLastError(), r.error);
    }
}

TEST_F(InstalledPrinter, OpenRefusesUnknownAndMalformedNames) {
    const std::u16string tooLong(221, u'p');
    const char16_t* names[] = {u"Nobody's Printer", u"", u"Office Printer\\..\\x", u"Office,Printer",
                               tooLong.c_str()};
    for (const char16_t* name : names) {
        HANDLE h = reinterpret_cast<HANDLE>(std::uintptr_t(1));
        SetLastError(0);
        EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
        EXPECT_EQ(h, nullptr);
    }
    EXPECT_FALSE(OpenPrinterW(nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(InstalledPrinter, AddRefusesDuplicatesAndBadRequests) {
    EXPECT_EQ(addPrinter(), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_ALREADY_EXISTS));
    EXPECT_EQ(addPrinter(u"office PRINTER"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_ALREADY_EXISTS));
    EXPECT_EQ(addPrinter(u"A\\B"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    PRINTER_INFO_2W noPort{};
    noPort.pPrinterName = const_cast<LPWSTR>(u"No Port");
    noPort.pDriverName = const_cast<LPWSTR>(kDriver);
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&noPort)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(AddPrinterW(nullptr, 1, reinterpret_cast<LPBYTE>(&noPort)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(InstalledPrinter, DeletedPrinterCannotBeOpenedOrAsked) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
    ASSERT_TRUE(DeletePrinter(added));
    BYTE buf[256];
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 2, buf, sizeof(buf), &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_FALSE(DeletePrinter(h));
    EXPECT_TRUE(ClosePrinter(h));
    HANDLE again = nullptr;
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &again, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    // The name is free again.
    HANDLE readded = addPrinter();
    EXPECT_NE(readded, nullptr);
    ClosePrinter(readded);
}

TEST_F(InstalledPrinter, ClosedHandleIsDead) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// Run by the test below in a second process on the same machine.
TEST(PrinterChild, SeesTheParentsPrinter) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by SecondProcessSeesThePrinter";
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
    BYTE buf[1024];
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 2, buf, sizeof(buf), &needed));
    EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_2W*>(buf)->pDataFile), inDir(u"M714E.DDD"));
    ClosePrinter(h);
}

TEST_F(InstalledPrinter, SecondProcessSeesThePrinter) {
    pid_t child = m714e::test::spawnChild("PrinterChild.SeesTheParentsPrinter");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child), 0);
}

// A process killed inside AddPrinterW leaves a key without the printer's name, written last,
// or one whose set-up had not finished: that is no printer to open, and adding the printer
// again makes it whole.
TEST(HalfMadePrinter, IsNotOpenedAndIsMadeAgain) {
    ASSERT_TRUE(addDriver());
    const std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + std::u16string(kPrinter);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named, set-up unfinished" : "without its name");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const char16_t port[] = u"LPT9:";
        ASSERT_EQ(RegSetValueExW(key, u"Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(port), sizeof(port)), ERROR_SUCCESS);
        const DWORD one = 1;
        if (named) {
            ASSERT_TRUE(RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(kPrinter),
                                       DWORD((std::char_traits<char16_t>::length(kPrinter) + 1) * 2)) == ERROR_SUCCESS &&
                        RegSetValueExW(key, u"Being Added", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4) ==
                            ERROR_SUCCESS);
        }
        RegCloseKey(key);
        HANDLE h = nullptr;
        EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
        HANDLE added = addPrinter();
        ASSERT_NE(added, nullptr) << GetLastError();
        DWORD needed = 0;
        GetPrinterW(added, 2, nullptr, 0, &needed);
        std::vector<BYTE> storage(needed);
        ASSERT_TRUE(GetPrinterW(added, 2, storage.data(), needed, &needed));
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(storage.data());
        EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
        EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);
        EXPECT_TRUE(DeletePrinter(added));
        ClosePrinter(added);
    }
}

namespace {

bool listed(const char16_t* name) {
    DWORD needed = 0, count = 0;
    (void)EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buf(needed ? needed : 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), needed, &needed, &count)) return false;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    return std::any_of(printers, printers + count,
                       [&](const PRINTER_INFO_2W& p) { return std::u16string(p.pPrinterName) == name; });
}

bool opens(const char16_t* name) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
}

// What the racing add saw, filled in inside the first add's set-up.
struct Race {
    bool driverOpened = false, otherThreadOpened = true, otherThreadListed = true;
    int otherProcess = -1;
    std::thread secondAdd;
    HANDLE secondAdded = nullptr;
    DWORD secondError = 0;
} g_race;

}  // namespace

TEST(PrinterChild, NeitherOpensNorListsAPrinterBeingAdded) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by TwoAddsAtOnceListThePrinterOnlyOnceSetUp";
    EXPECT_FALSE(opens(kPrinter));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_FALSE(listed(kPrinter));
}

// Two installers add one printer at once. While the first sets it up (its driver's initialise
// event), the driver opens it by name, but no other thread or process opens or lists it, and
// the second add waits its turn and finds the printer there; afterwards everyone sees it whole.
TEST(PrinterAdds, TwoAddsAtOnceListThePrinterOnlyOnceSetUp) {
    stageConfigModule();
    ASSERT_TRUE(addDriver());
    HMODULE module = LoadLibraryW(inDir(u"drvui.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto recordOf = reinterpret_cast<TestConfigRecordFn>(reinterpret_cast<void*>(GetProcAddress(module, "TestConfig_Record")));
    ASSERT_NE(recordOf, nullptr);
    g_race = Race{};
    recordOf(TRUE)->onInitialize = [](LPCWSTR printer) {
        g_race.driverOpened = opens(printer);
        std::thread([] {
            g_race.otherThreadOpened = opens(kPrinter);
            g_race.otherThreadListed = listed(kPrinter);
        }).join();
        g_race.otherProcess = m714e::test::waitChild(m714e::test::spawnChild("PrinterChild.NeitherOpensNorListsAPrinterBeingAdded"));
        g_race.secondAdd = std::thread([] {
            g_race.secondAdded = addPrinter();
            g_race.secondError = GetLastError();
        });
    };
    HANDLE first = addPrinter();
    recordOf(FALSE)->onInitialize = nullptr;
    ASSERT_NE(first, nullptr) << GetLastError();
    ASSERT_TRUE(g_race.secondAdd.joinable());
    g_race.secondAdd.join();
    EXPECT_TRUE(g_race.driverOpened);
    EXPECT_FALSE(g_race.otherThreadOpened);
    EXPECT_FALSE(g_race.otherThreadListed);
    EXPECT_EQ(g_race.otherProcess, 0);
    EXPECT_EQ(g_race.secondAdded, nullptr);
    EXPECT_EQ(g_race.secondError, DWORD(ERROR_PRINTER_ALREADY_EXISTS));
    EXPECT_TRUE(opens(kPrinter));
    EXPECT_TRUE(listed(kPrinter));
    EXPECT_TRUE(DeletePrinter(first));
    ClosePrinter(first);
    FreeLibrary(module);
}

namespace {

std::u16string thisComputer() {
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    EXPECT_TRUE(GetComputerNameW(name, &size));
    return std::u16string(name, size);
}

}  // namespace

TEST_F(InstalledPrinter, ThisComputersNameReachesAPrinterAsAConnection) {
    const std::u16string server = u"\\\\" + thisComputer();
    // Shared under a name of its own, it is reached by that name too.
    std::vector<BYTE> two = printerInfo(added, 2);
    auto* settings = reinterpret_cast<PRINTER_INFO_2W*>(two.data());
    settings->pShareName = const_cast<LPWSTR>(u"office");
    settings->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    ASSERT_TRUE(SetPrinterW(added, 2, two.data(), 0)) << GetLastError();
    for (const std::u16string& asked : {server + u"\\" + kPrinter, server + u"\\OFFICE"}) {
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(asked.c_str()), &h, nullptr)) << GetLastError();
        std::vector<BYTE> buf = printerInfo(h, 4);
        auto* four = reinterpret_cast<PRINTER_INFO_4W*>(buf.data());
        EXPECT_EQ(std::u16string(four->pPrinterName), server + u"\\" + kPrinter);
        ASSERT_NE(four->pServerName, nullptr);
        EXPECT_EQ(std::u16string(four->pServerName), server);
        EXPECT_TRUE(four->Attributes & PRINTER_ATTRIBUTE_NETWORK);
        EXPECT_FALSE(four->Attributes & PRINTER_ATTRIBUTE_LOCAL);
        EXPECT_TRUE(four->Attributes & PRINTER_ATTRIBUTE_SHARED);
        buf = printerInfo(h, 2);
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
        ASSERT_NE(info->pServerName, nullptr);
        EXPECT_EQ(std::u16string(info->pServerName), server);
        EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
        EXPECT_TRUE(ClosePrinter(h));
    }
    // The local handle still answers the local printer.
    std::vector<BYTE> buf = printerInfo(added, 4);
    EXPECT_TRUE(reinterpret_cast<PRINTER_INFO_4W*>(buf.data())->Attributes & PRINTER_ATTRIBUTE_LOCAL);
    // Another computer, a share name nothing is shared under, a server alone are not reached.
    for (const std::u16string& asked : {std::u16string(u"\\\\ELSEWHERE\\") + kPrinter, server + u"\\nothing",
                                        server + u"\\", server}) {
        HANDLE h = nullptr;
        EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(asked.c_str()), &h, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    }
}

TEST_F(InstalledPrinter, ConnectionsAreTheUsersOwn) {
    const std::u16string computer = thisComputer();
    const std::u16string name = u"\\\\" + computer + u"\\" + kPrinter;
    const std::u16string key = u"Printers\\Connections\\,," + computer + u"," + kPrinter;
    ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(name.c_str()))) << GetLastError();
    HKEY connection = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &connection), ERROR_SUCCESS);
    WCHAR server[64] = {};
    DWORD bytes = sizeof server;
    EXPECT_EQ(RegQueryValueExW(connection, u"Server", nullptr, nullptr, reinterpret_cast<BYTE*>(server), &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(server), u"\\\\" + computer);
    RegCloseKey(connection);
    plat::spooler::clearPrinterEventCalls();
    EXPECT_TRUE(DeletePrinterConnectionW(const_cast<LPWSTR>(name.c_str())));
    // The driver was told while the connection still stood, by the connection's name.
    const auto told = plat::spooler::printerEventCalls();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].printer, name);
    EXPECT_EQ(told[0].event, PRINTER_EVENT_DELETE_CONNECTION);
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &connection), ERROR_SUCCESS);
    EXPECT_FALSE(DeletePrinterConnectionW(const_cast<LPWSTR>(name.c_str())));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(plat::spooler::printerEventCalls().size(), 1u) << "no connection, nothing told";
    plat::spooler::clearPrinterEventCalls();
    for (const std::u16string& asked : {std::u16string(kPrinter), std::u16string(u"\\\\ELSEWHERE\\") + kPrinter,
                                        u"\\\\" + computer + u"\\Nobody's Printer"}) {
        EXPECT_FALSE(AddPrinterConnectionW(const_cast<LPWSTR>(asked.c_str())));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    }
}

namespace {

struct Listed {
    std::vector<BYTE> bytes;
    DWORD count = 0;
    const PRINTER_INFO_2W& operator[](DWORD i) const { return reinterpret_cast<const PRINTER_INFO_2W*>(bytes.data())[i]; }
    // Every text and device mode of every record lies inside the answer.
    bool pointsInside() const {
        auto inside = [&](const void* p) {
            const BYTE* at = static_cast<const BYTE*>(p);
            return !p || (at >= bytes.data() + count * sizeof(PRINTER_INFO_2W) && at < bytes.data() + bytes.size());
        };
        for (DWORD i = 0; i < count; ++i) {
            const PRINTER_INFO_2W& p = (*this)[i];
            for (const void* field : {(const void*)p.pServerName, (const void*)p.pPrinterName, (const void*)p.pShareName,
                                      (const void*)p.pPortName, (const void*)p.pDriverName, (const void*)p.pParameters,
                                      (const void*)p.pDevMode})
                if (!inside(field)) return false;
        }
        return true;
    }
};

Listed enumPrinters(DWORD flags) {
    Listed listed;
    DWORD needed = 0;
    if (EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &listed.count)) {
        // Nothing to list needs no buffer.
        EXPECT_EQ(needed, 0u);
        EXPECT_EQ(listed.count, 0u);
        return listed;
    }
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    {
        // One byte short is refused too: the size asked is all the answer needs.
        std::vector<BYTE> shortBuffer(needed - 1);
        EXPECT_FALSE(EnumPrintersW(flags, nullptr, 2, shortBuffer.data(), needed - 1, &needed, &listed.count));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    }
    listed.bytes.resize(needed);
    EXPECT_TRUE(EnumPrintersW(flags, nullptr, 2, listed.bytes.data(), needed, &needed, &listed.count)) << GetLastError();
    return listed;
}

}  // namespace

// The local printers and the user's connections at level 2, each as GetPrinterW answers it.
TEST_F(InstalledPrinter, EnumeratesLocalPrintersAndConnections) {
    HANDLE second = addPrinter(u"Hall Printer");
    ASSERT_NE(second, nullptr) << GetLastError();
    // A device mode after one printer's texts moves with them.
    // A whole public part (220 bytes: dmSize at 68, dmFields at 72, no driver extra) with a
    // pattern after dmFields to find it by.
    std::vector<BYTE> devmode(220);
    const WORD size = 220;
    std::memcpy(devmode.data() + 68, &size, sizeof size);
    devmode[72] = 1;  // DM_ORIENTATION
    for (size_t i = 76; i < devmode.size(); ++i) devmode[i] = BYTE(i);
    PRINTER_INFO_8W eight{reinterpret_cast<LPDEVMODEW>(devmode.data())};
    ASSERT_TRUE(SetPrinterW(second, 8, reinterpret_cast<LPBYTE>(&eight), 0)) << GetLastError();
    const std::u16string computer = thisComputer();
    const std::u16string connection = u"\\\\" + computer + u"\\" + kPrinter;
    ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(connection.c_str()))) << GetLastError();

    const Listed local = enumPrinters(PRINTER_ENUM_LOCAL);
    ASSERT_EQ(local.count, 2u);
    EXPECT_TRUE(local.pointsInside());
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < local.count; ++i) {
        names.emplace_back(local[i].pPrinterName);
        EXPECT_EQ(std::u16string(local[i].pPortName), u"LPT1:");
        EXPECT_EQ(std::u16string(local[i].pDriverName), kDriver);
        EXPECT_EQ(local[i].pServerName, nullptr);
        if (names.back() == u"Hall Printer") {
            ASSERT_NE(local[i].pDevMode, nullptr);
            EXPECT_EQ(std::memcmp(local[i].pDevMode, devmode.data(), devmode.size()), 0);
            EXPECT_TRUE(reinterpret_cast<const BYTE*>(local[i].pDevMode) + devmode.size() <=
                        local.bytes.data() + local.bytes.size());
        } else {
            EXPECT_EQ(local[i].pDevMode, nullptr);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Hall Printer", kPrinter}));

    const Listed connections = enumPrinters(PRINTER_ENUM_CONNECTIONS);
    ASSERT_EQ(connections.count, 1u);
    EXPECT_TRUE(connections.pointsInside());
    EXPECT_EQ(std::u16string(connections[0].pPrinterName), connection);
    EXPECT_EQ(std::u16string(connections[0].pServerName), u"\\\\" + computer);
    EXPECT_TRUE(connections[0].Attributes & PRINTER_ATTRIBUTE_NETWORK);
    EXPECT_EQ(enumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS).count, 3u);

    // A connection whose printer is gone is not listed.
    DeletePrinter(added);
    ClosePrinter(added);
    added = second;
    EXPECT_EQ(enumPrinters(PRINTER_ENUM_CONNECTIONS).count, 0u);
    EXPECT_TRUE(DeletePrinterConnectionW(const_cast<LPWSTR>(connection.c_str())));
}

TEST(EnumPrinters, RefusesOtherLevelsServersAndMissingCounts) {
    DWORD needed = 0, count = 7;
    struct Case {
        const char16_t* server;
        DWORD level;
        DWORD error;
    } cases[] = {{nullptr, 1, ERROR_INVALID_LEVEL}, {nullptr, 4, ERROR_INVALID_LEVEL},
                 {u"\\\\ELSEWHERE", 2, ERROR_INVALID_NAME}};
    for (const Case& c : cases) {
        EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, const_cast<LPWSTR>(c.server), c.level, nullptr, 0, &needed, &count));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(count, 0u);
    }
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, nullptr, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // No printers: an empty answer that needs no buffer.
    EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(InstalledPrinter, TheDefaultPrinterIsTheUsersChoiceOfAPrinterThere) {
    WCHAR name[64] = {};
    DWORD size = 64;
    EXPECT_FALSE(GetDefaultPrinterW(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND)) << "a new machine has none";
    EXPECT_FALSE(SetDefaultPrinterW(u"No such printer"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    ASSERT_TRUE(SetDefaultPrinterW(nullptr)) << "the first printer there is";
    size = 3;
    EXPECT_FALSE(GetDefaultPrinterW(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 15u);
    ASSERT_TRUE(GetDefaultPrinterW(name, &size));
    EXPECT_EQ(std::u16string(name), spooltest::kPrinter);
}

// Installers import the default printer's calls from winspool.drv by their ordinals.
TEST_F(InstalledPrinter, TheDefaultPrinterCallsAreReachedByTheirOrdinals) {
    HMODULE winspool = LoadLibraryW(u"winspool.drv");
    ASSERT_NE(winspool, nullptr);
    using Get = BOOL(WINAPI*)(LPWSTR, LPDWORD);
    using Set = BOOL(WINAPI*)(LPCWSTR);
    auto get = reinterpret_cast<Get>(GetProcAddress(winspool, MAKEINTRESOURCEA(203)));
    auto set = reinterpret_cast<Set>(GetProcAddress(winspool, MAKEINTRESOURCEA(204)));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(get), reinterpret_cast<void*>(GetProcAddress(winspool, "GetDefaultPrinterW")));
    WCHAR name[64] = {};
    DWORD size = 64;
    EXPECT_FALSE(get(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(set(spooltest::kPrinter));
    size = 64;
    ASSERT_TRUE(get(name, &size));
    EXPECT_EQ(std::u16string(name), spooltest::kPrinter);
    size = 64;
    ASSERT_TRUE(GetDefaultPrinterW(name, &size));
    EXPECT_EQ(std::u16string(name), spooltest::kPrinter);
    FreeLibrary(winspool);
}

// A connection a server would refuse fails as the host setting says, nothing recorded; the
// machine's connections are listed beside its printers.
TEST_F(InstalledPrinter, ConnectionFailuresAreTheHostsSettingAndConnectionsAreListed) {
    const std::u16string name = u"\\\\" + thisComputer() + u"\\" + kPrinter;
    for (DWORD code : {DWORD(ERROR_INVALID_NAME), DWORD(RPC_S_SERVER_UNAVAILABLE), DWORD(ERROR_ACCESS_DENIED)}) {
        setenv("M714E_CONNECTION_ERROR", std::to_string(code).c_str(), 1);
        EXPECT_FALSE(AddPrinterConnectionW(const_cast<LPWSTR>(name.c_str())));
        EXPECT_EQ(GetLastError(), code);
    }
    unsetenv("M714E_CONNECTION_ERROR");
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
    EXPECT_EQ(needed, 0u);
    ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(name.c_str())));
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed, &needed, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(DeletePrinterConnectionW(const_cast<LPWSTR>(name.c_str())));
}
