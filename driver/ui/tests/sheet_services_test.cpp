// What the sheet entries share, over the M714e printer: temporary file names, the printer's
// directory-service values, the printer-properties sheet's header and OK, and the OK of printing
// preferences opened by an application.
#include <gtest/gtest.h>
#include <winspool.h>
#include <winddiui.h>

#include <cstring>
#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "devmode_convert.h"
#include "drvdma.h"
#include "drvmem.h"
#include "module_attach.h"
#include "printer_store.h"
#include "setting_names.h"
#include "sheet_services.h"
#include "sheet_session.h"
#include "sheet_state.h"

using namespace constraint_fixture;

namespace {

std::u16string tempFolder() {
    WCHAR folder[MAX_PATH] = {};
    EXPECT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    return folder;
}

bool fileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(TempFileName, AUniqueFileOfTheTemporaryFolderOrNone) {
    WCHAR name[MAX_PATH] = {};
    ASSERT_TRUE(TempFile_MakeName(name, 2));
    const std::u16string made = name, folder = tempFolder();
    EXPECT_EQ(made.rfind(folder + u"TZF", 0), 0u) << std::string(made.begin(), made.end());
    EXPECT_TRUE(fileExists(made));
    WCHAR second[MAX_PATH] = {};
    ASSERT_TRUE(TempFile_MakeName(second, 4));
    EXPECT_NE(made, std::u16string(second));
    DeleteFileW(name);
    DeleteFileW(second);
    // A temporary folder that takes no file gives no name, not a fixed one elsewhere.
    WCHAR saved[MAX_PATH] = {};
    const DWORD had = GetEnvironmentVariableW(u"TMP", saved, MAX_PATH);
    ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", u"C:\\no such folder"));
    name[0] = u'x';
    EXPECT_FALSE(TempFile_MakeName(name, 2));
    EXPECT_EQ(name[0], 0);
    EXPECT_TRUE(SetEnvironmentVariableW(u"TMP", had ? saved : nullptr));
}

class SheetServices : public ModelSettings {
protected:
    void TearDown() override {
        UiSession_Destroy(session);
        ModelSettings::TearDown();
    }
    // A session as INIT leaves it, without the pages.
    void openSession(WORD flags) {
        session = UiSession_Create(printer, nullptr, 0);
        ASSERT_NE(session, nullptr);
        session->sheetState->description = Ddd_Open(printer);
        ASSERT_NE(session->sheetState->description, nullptr);
        session->sheetState->permission = 1;
        session->sheetState->sheetFlags = flags;
    }
    // The "DsDriver" value, or -1 when absent.
    int dsValue(const char16_t* name) {
        BYTE v = 0;
        DWORD type = 0, needed = 0;
        if (GetPrinterDataExW(printer, u"DsDriver", name, &type, &v, 1, &needed) != ERROR_SUCCESS) return -1;
        EXPECT_EQ(type, DWORD(REG_BINARY));
        return v;
    }
    UiSession* session = nullptr;
};

TEST_F(SheetServices, DirectoryServiceValuesPerBit) {
    struct Case {
        BYTE byte8;
        BYTE byte10;  // bits 16-23 of the word at 8
        WORD staple;  // at 1120
        INT64 finisher;
        int duplex, stapling;
    } cases[] = {
        {0x40, 0, 0, 0, 1, 0}, {0x00, 0, 1, 0, 0, 0},    {0x10, 0, 1, 0, 0, 1}, {0x00, 0x08, 1, 0, 0, 1},
        {0x00, 0, 1, 1, 0, 1}, {0x50, 0x08, 2, 1, 1, 0},
    };
    for (const Case& c : cases) {
        set(kFidOptionFinisher, c.finisher);
        pd->bytes[8] = c.byte8;
        pd->bytes[10] = c.byte10;
        std::memcpy(pd->bytes + 1120, &c.staple, 2);
        EXPECT_TRUE(DsDriver_Publish(printer, dm.get(), pd.get()));
        EXPECT_EQ(dsValue(u"printDuplexSupported"), c.duplex) << int(c.byte8);
        EXPECT_EQ(dsValue(u"printStaplingSupported"), c.stapling) << int(c.byte8) << " " << c.staple;
    }
}

TEST_F(SheetServices, UnreadableFinisherWritesOnlyTheDuplexValue) {
    pd->bytes[8] = 0x40;
    Module_Detach();  // no modeaccess: no setting can be read
    const BOOL published = DsDriver_Publish(printer, dm.get(), pd.get());
    Module_Attach(GetModuleHandleW(nullptr));
    EXPECT_FALSE(published);
    EXPECT_EQ(dsValue(u"printDuplexSupported"), 1);
    EXPECT_EQ(dsValue(u"printStaplingSupported"), -1);
}

TEST_F(SheetServices, DeviceSheetSavesUnlessTheStoredBlockIsNewer) {
    openSession(kFlagsDevice);
    EXPECT_TRUE(DeviceSheet_SaveResult(session));
    EXPECT_NE(dsValue(u"printDuplexSupported"), -1);
    // Another sheet stored a block of a newer revision: it stays as it is and the save fails.
    std::vector<BYTE> newer(session->working.printerSettings->bytes, session->working.printerSettings->bytes + kPrinterDataSize);
    auto* block = reinterpret_cast<PrinterDataBlock*>(newer.data());
    WORD kind = 0;
    INT32 size = 0;
    UINT64 revision = 0;
    ASSERT_EQ(DrvDmaGetValue(kFidBlockRevision, session->working.devmode, block, &kind, &size, &revision), 0);
    const UINT64 higher = revision + 1;
    ASSERT_EQ(DrvDmaSetValue(kFidBlockRevision, session->working.devmode, block, kind, size, &higher), 0);
    newer[100] ^= 0xFF;  // a mark of the other sheet's settings
    ASSERT_TRUE(PrinterData_WriteSized(printer, newer.data(), DWORD(newer.size()), kSizedPrinterData));
    EXPECT_FALSE(DeviceSheet_SaveResult(session));
    std::vector<BYTE> stored(kPrinterDataSize);
    DWORD bytes = DWORD(stored.size());
    ASSERT_TRUE(PrinterData_GetSized(printer, kSizedPrinterData, stored.data(), &bytes));
    stored.resize(bytes);
    EXPECT_EQ(stored, newer);
}

TEST_F(SheetServices, DeviceSheetIsReadOnlyForWhoMayNotChangeThePrinter) {
    struct Case {
        const char* admin;
        DWORD access;
        WORD flags;
    } cases[] = {{"1", PRINTER_ALL_ACCESS, 0}, {"0", PRINTER_ACCESS_USE, DPS_NOPERMISSION}};
    for (const Case& c : cases) {
        setenv("M714E_ADMIN", c.admin, 1);
        HANDLE h = printer_fixture::openPrinter(printer_fixture::kPrinter, c.access);
        ASSERT_NE(h, nullptr) << c.admin;
        DeviceSheetHeader header{};
        DeviceSheet_MakeHeader(h, &header);
        EXPECT_EQ(header.cbSize, 24);
        EXPECT_EQ(header.Flags, c.flags) << c.admin;
        EXPECT_EQ(header.hPrinter, h);
        EXPECT_EQ(header.pszPrinterName, nullptr);
        ClosePrinter(h);
    }
    unsetenv("M714E_ADMIN");
}

TEST_F(SheetServices, ApplicationsPreferencesOkNamesATemporaryFile) {
    openSession(kFlagsDocument);
    std::vector<BYTE> out(sizeof(DrvDevmode), 0);
    DocumentSheetHeader header{48, 0, printer, nullptr, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), 0, DM_OUT_BUFFER};
    ASSERT_EQ(DocumentSheet_SaveResult(session, &header), 1);
    auto* result = reinterpret_cast<DrvDevmode*>(out.data());
    const auto* name = reinterpret_cast<const WCHAR*>(UINT_PTR(DrvDmaGetNumber(result, pd.get(), kFidDocPropFile, 6)));
    ASSERT_NE(name, nullptr);
    const std::u16string file = name;
    EXPECT_EQ(file.rfind(tempFolder() + u"TZF", 0), 0u) << std::string(file.begin(), file.end());
    EXPECT_EQ(DrvDmaGetNumber(result, pd.get(), kFidPerUserMode, 8), 1u);
    // The private blocks are in that file.
    std::vector<BYTE> ndev(kDrvNdevSize);
    void* extra = nullptr;
    DWORD extraSize = 0;
    EXPECT_EQ(Devmode_LoadWithUi(printer, description, name, 0, nullptr, ndev.data(), &extra, &extraSize), 1);
    EXPECT_EQ(std::memcmp(ndev.data(), session->working.devmode->ndev, kDrvNdevSize), 0);
    GlobalFree(extra);
    DeleteFileW(file.c_str());
}

}  // namespace
