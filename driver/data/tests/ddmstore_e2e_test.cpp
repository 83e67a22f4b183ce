// ddmstore from end to end: one program opens the printer, changes settings by public ID (a
// number of the device mode, a printer-wide number, a user's text, a new stamp), saves and
// ends; another process of the same machine finds each change through the driver's own readers,
// and the user's own text only in the user's store.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ddm_printer.h"
#include "devmode_upgrade.h"
#include "dma_public_ids.h"
#include "dmatable.h"
#include "drvdma.h"
#include "printer_store.h"
#include "stamps.h"
#include "test_child.h"
#include "win/plat.h"

namespace {

constexpr WORD kFidDevmodeWord = 0x106;  // a word of the device mode's private area
constexpr WORD kFidTray2 = 0x1001;      // printer-wide: Tray 2 installed
constexpr WORD kFidUserText = 0x1409;   // the user's own part of the printer data
constexpr const char* kStampName = "Draft M714e";

WORD publicOf(WORD functionId) {
    WORD id = 0;
    EXPECT_TRUE(Dma_FunctionToPublic(functionId, &id)) << functionId;
    return id;
}

UINT64 numberOf(WORD functionId, DrvDevmode* devmode, PrinterDataBlock* block) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    return DrvDmaGetValue(functionId, devmode, block, &kind, &size, &value) == kDmaOk ? value : ~UINT64(0);
}

std::u16string textOf(WORD functionId, PrinterDataBlock* block) {
    WORD kind = 0;
    INT32 size = 0;
    const WCHAR* text = nullptr;
    if (DrvDmaGetValue(functionId, nullptr, block, &kind, &size, &text) != kDmaOk || !text) return u"(unreadable)";
    return text;
}

// Played by a second process: the program that uses ddmstore.
TEST(DdmEndToEndChild, ChangesAndSaves) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by DdmEndToEnd.SecondProcessSeesEveryChange";
    ddmtest::DdmApi api;
    ASSERT_TRUE(api.load(u"ddmstore.dll"));
    DdmContext* c = api.Initialize(ddmtest::kPrinterA);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(api.SetValue(c, publicOf(kFidDevmodeWord), 3, 0), 1);
    EXPECT_EQ(api.SetValue(c, publicOf(kFidTray2), 1, 0), 1);
    EXPECT_EQ(api.SetStringData(c, publicOf(kFidUserText), "Accounts", 9), 1);
    EXPECT_EQ(api.ApplyData(c, 2, kStampName), 1);
    EXPECT_EQ(api.SaveData(c), 1);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST(DdmEndToEnd, SecondProcessSeesEveryChange) {
    // The driver's own code of this process, as the spooler's processes attach it.
    Module_Attach(GetModuleHandleW(nullptr));
    HANDLE printer = ddmtest::installPrinter(u"Corvane M714e");
    ASSERT_NE(printer, nullptr);
    ASSERT_EQ(m714e::test::waitChild(m714e::test::spawnChild("DdmEndToEndChild.ChangesAndSaves"), 60000), 0);

    // The configuration module as the spooler's processes load it.
    HMODULE drvui = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvui.dll");
    ASSERT_NE(drvui, nullptr);
    auto getUpgraded = reinterpret_cast<BOOL(WINAPI*)(HANDLE, BYTE*, DWORD*)>(
        reinterpret_cast<void*>(GetProcAddress(drvui, "GetUpgradedPrinterData")));
    ASSERT_NE(getUpgraded, nullptr);
    auto block = std::make_unique<PrinterDataBlock>();
    DWORD size = kPrinterDataSize;
    ASSERT_TRUE(getUpgraded(printer, reinterpret_cast<BYTE*>(block.get()), &size));
    EXPECT_EQ(numberOf(kFidTray2, nullptr, block.get()), 1u);
    EXPECT_EQ(textOf(kFidUserText, block.get()), u"Accounts");
    // The printer's own data, which every user of the printer reads, holds the printer-wide
    // change but not the user's own text: that is the user's alone.
    auto shared = std::make_unique<PrinterDataBlock>();
    DWORD sharedSize = kPrinterDataSize;
    ASSERT_EQ(PrinterData_GetSized(printer, kSizedPrinterData, shared.get(), &sharedSize), 1);
    EXPECT_EQ(numberOf(kFidTray2, nullptr, shared.get()), 1u);
    EXPECT_EQ(textOf(kFidUserText, shared.get()), u"");

    // The device mode an application gets, with the device settings the driver keeps beside it.
    const LONG bytes = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(bytes, LONG(kDrvShortSize));
    auto devmode = std::make_unique<DrvDevmode>();
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<PDEVMODEW>(devmode.get()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    ASSERT_EQ(NdevBlock_Load(printer, description, kStorePrinterData, nullptr, devmode->ndev), 1);
    EXPECT_EQ(numberOf(kFidDevmodeWord, devmode.get(), nullptr), 3u);

    // The stamps store has the new stamp beside the ones the driver starts a user with.
    StampRecord stamp{};
    EXPECT_EQ(Stamp_Get(printer, u"Draft M714e", &stamp, 0, description), kStampOk);
    DWORD count = 0;
    ASSERT_EQ(Stamps_Count(printer, &count, description), kStampOk);
    EXPECT_GT(count, 1u);

    // And the user's settings record holds the user's text.
    BYTE record[kUserSettingBytes];
    ASSERT_EQ(UserSetting_Load(printer, description, record, 0, 0), 1);
    auto fresh = std::make_unique<PrinterDataBlock>();
    std::memcpy(fresh.get(), block.get(), sizeof *fresh);
    const WCHAR* empty = u"";
    ASSERT_EQ(DrvDmaSetValue(kFidUserText, nullptr, fresh.get(), kDmaKindText, 2, &empty), kDmaOk);
    ASSERT_EQ(textOf(kFidUserText, fresh.get()), u"");
    ASSERT_EQ(UserSetting_ApplyTable(fresh.get(), record, 0), 1);
    EXPECT_EQ(textOf(kFidUserText, fresh.get()), u"Accounts");

    (void)Ddd_Close(description);  // read only
    FreeLibrary(drvui);
    Module_Detach();
    ClosePrinter(printer);
}

// Played by a second process: an installer adding the M714e's driver again and again, which
// upgrades the installed printer each time, until the first process signals the end. The number
// of re-adds goes to a file of the host root.
TEST(DdmUpgradeChild, ReAddsTheDriverUntilStopped) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by DdmEndToEnd.NoStoreIsLostToADriverAddedAgain";
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, u"M714eTestStopReAdding");
    ASSERT_NE(stop, nullptr);
    int readds = 0;
    while (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
        ASSERT_TRUE(m714e::hosts::addDriver()) << GetLastError();
        ++readds;
    }
    CloseHandle(stop);
    std::ofstream(plat::hostRoot() / "readds.txt") << readds;
}

// Every store through ddmstore survives a driver added again in another process at the same
// time: the upgrade that this runs changes the printer's stored blocks only under their lock,
// reading them there, so no store falls between its read and its write.
TEST(DdmEndToEnd, NoStoreIsLostToADriverAddedAgain) {
    Module_Attach(GetModuleHandleW(nullptr));
    HANDLE printer = ddmtest::installPrinter(u"Corvane M714e");
    ASSERT_NE(printer, nullptr);
    ddmtest::DdmApi api;
    ASSERT_TRUE(api.load(u"ddmstore.dll"));
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"M714eTestStopReAdding");
    ASSERT_NE(stop, nullptr);
    const pid_t child = m714e::test::spawnChild("DdmUpgradeChild.ReAddsTheDriverUntilStopped");
    ASSERT_GT(child, 0);
    // A printer-wide number, a number of the device settings kept beside the device mode and
    // the user's own text: each of the three blocks the upgrade rewrites.
    const WORD tray2 = publicOf(kFidTray2), ndevWord = publicOf(0x704), userText = publicOf(kFidUserText);
    int lost = 0, stores = 0;
    for (int i = 0; i < 300; ++i) {
        DdmContext* c = api.Initialize(ddmtest::kPrinterA);
        ASSERT_NE(c, nullptr) << i;
        const std::string text = "Flip " + std::to_string(i);
        EXPECT_EQ(api.SetValue(c, tray2, i & 1, 0), 1);
        EXPECT_EQ(api.SetValue(c, ndevWord, i % 7, 0), 1);
        EXPECT_EQ(api.SetStringData(c, userText, text.c_str(), DWORD(text.size() + 1)), 1);
        stores += api.SaveData(c) == 1;
        EXPECT_EQ(api.Termination(c), 1);
        DdmContext* back = api.Initialize(ddmtest::kPrinterA);
        ASSERT_NE(back, nullptr) << i;
        INT32 tray = -1, word = -1;
        char read[64] = {};
        DWORD size = sizeof read;
        const bool readBack = api.GetValue(back, tray2, &tray, 0) == 1 && api.GetValue(back, ndevWord, &word, 0) == 1 &&
                              api.GetStringData(back, userText, read, &size) == 1;
        lost += !readBack || tray != (i & 1) || word != i % 7 || text != read;
        EXPECT_EQ(api.Termination(back), 1);
    }
    ASSERT_TRUE(SetEvent(stop));
    EXPECT_EQ(m714e::test::waitChild(child, 120000), 0);
    CloseHandle(stop);
    EXPECT_EQ(stores, 300);
    EXPECT_EQ(lost, 0) << "of 300 stores";
    int readds = 0;
    std::ifstream(plat::hostRoot() / "readds.txt") >> readds;
    EXPECT_GT(readds, 0) << "the driver was added again during the stores";
    Module_Detach();
    ClosePrinter(printer);
}

// Played by a second process: a program storing a printer-wide number through ddmstore again
// and again until it is killed.
TEST(DdmUpgradeChild, StoresUntilKilled) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by DdmEndToEnd.AKilledStoreOrUpgradeLeavesTheBlocksWhole";
    ddmtest::DdmApi api;
    ASSERT_TRUE(api.load(u"ddmstore.dll"));
    for (int i = 0;; ++i) {
        DdmContext* c = api.Initialize(ddmtest::kPrinterA);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(api.SetValue(c, publicOf(kFidTray2), i & 1, 0), 1);
        EXPECT_EQ(api.SaveData(c), 1);
        EXPECT_EQ(api.Termination(c), 1);
    }
}

// A store or an upgrade killed at any moment leaves each of the printer's blocks whole and its
// lock to the next: afterwards every block reads and a store comes back as stored.
TEST(DdmEndToEnd, AKilledStoreOrUpgradeLeavesTheBlocksWhole) {
    Module_Attach(GetModuleHandleW(nullptr));
    HANDLE printer = ddmtest::installPrinter(u"Corvane M714e");
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(m714e::hosts::addDriver());  // an upgrade stores each of the three blocks
    ddmtest::DdmApi api;
    ASSERT_TRUE(api.load(u"ddmstore.dll"));
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, u"M714eTestStopReAdding");  // the re-adder runs until killed
    ASSERT_NE(never, nullptr);
    const WORD tray2 = publicOf(kFidTray2);
    for (const char* side : {"DdmUpgradeChild.StoresUntilKilled", "DdmUpgradeChild.ReAddsTheDriverUntilStopped"}) {
        for (int k = 0; k < 10; ++k) {
            const pid_t child = m714e::test::spawnChild(side);
            ASSERT_GT(child, 0);
            usleep(useconds_t(40000 + 9000 * k));  // moments spread over the child's first stores or upgrades
            ASSERT_EQ(kill(child, SIGKILL), 0);
            EXPECT_EQ(m714e::test::waitChild(child, 60000), 128 + SIGKILL);
            for (const auto& [name, sizeName] : {std::pair{u"PrinterData", u"PrinterDataSize"},
                                                 std::pair{u"N_Dev", u"N_DevSize"}, std::pair{u"TMBInfo", u"TMBInfoSize"}}) {
                void* data = nullptr;
                DWORD size = 0;
                EXPECT_EQ(PrinterData_ReadChunked(printer, &data, &size, name, sizeName), 1)
                    << plat::toUtf8(name) << " after " << side << " killed, " << k;
                Mem_Free(data);
            }
            DdmContext* c = api.Initialize(ddmtest::kPrinterA);
            ASSERT_NE(c, nullptr) << side << " " << k;
            EXPECT_EQ(api.SetValue(c, tray2, 1 - (k & 1), 0), 1);
            EXPECT_EQ(api.SaveData(c), 1) << side << " " << k;
            EXPECT_EQ(api.Termination(c), 1);
            DdmContext* back = api.Initialize(ddmtest::kPrinterA);
            ASSERT_NE(back, nullptr);
            INT32 tray = -1;
            EXPECT_EQ(api.GetValue(back, tray2, &tray, 0), 1);
            EXPECT_EQ(tray, 1 - (k & 1)) << side << " " << k;
            EXPECT_EQ(api.Termination(back), 1);
        }
    }
    CloseHandle(never);
    Module_Detach();
    ClosePrinter(printer);
}

}  // namespace
