// The printer set-up of psdialogs on a spooler printer whose driver's description is the M714e's
// own PPD: the values the first initialise stores, the marker that makes a second one do
// nothing, the upgrade's refresh, the port's protocol, the user's entry going with the queue,
// and the status monitor's values and start.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "status_monitor_record.h"
#include "ps_core.h"
#include "ps_pdvalue.h"
#include "ps_setup.h"
#include "ps_uicntrl.h"
#include "plat_ui.h"
#include "win/plat.h"

namespace {

using WString = std::basic_string<WCHAR>;

const WCHAR kDriver[] = WTEXT("Corvane M714e PS");
const WCHAR kDriverDir[] = WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3");

DWORD recordedStarts() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMonitorRecordKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD starts = 0, type = 0, size = sizeof starts;
    (void)RegQueryValueExW(key, kMonitorRecordStarts, nullptr, &type, reinterpret_cast<BYTE*>(&starts), &size);
    RegCloseKey(key);
    return starts;
}

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
        namespace fs = std::filesystem;
        const fs::path folder = plat::hostPath(kDriverDir);
        fs::create_directories(folder);
        fs::copy_file(M714E_PS_PPD, folder / "CVM714E.PPD", fs::copy_options::overwrite_existing);
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(kDriver);
        info.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        info.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscript5.dll"));
        info.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\CVM714E.PPD"));
        info.pConfigFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscoreui.dll"));
        info.pDefaultDataType = const_cast<LPWSTR>(WTEXT("RAW"));
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    }
    void TearDown() override {
        for (HANDLE p : printers) {
            DeletePrinter(p);
            ClosePrinter(p);
        }
        CoreTerminate();
    }
    HANDLE addPrinter(const WCHAR* name, const WCHAR* port) {
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name);
        info.pPortName = const_cast<LPWSTR>(port);
        info.pDriverName = const_cast<LPWSTR>(kDriver);
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(h, nullptr) << GetLastError();
        if (h) printers.push_back(h);
        return h;
    }
    static DWORD dword(HANDLE p, const WCHAR* name, DWORD missing = 0xDEAD) {
        DWORD value = 0, type = 0, needed = 0;
        BYTE bytes[16] = {};
        if (GetPrinterDataW(p, const_cast<LPWSTR>(name), &type, bytes, sizeof bytes, &needed) != ERROR_SUCCESS) return missing;
        std::memcpy(&value, bytes, 4);
        return value;
    }
    static WString text(HANDLE p, const WCHAR* name) {
        WCHAR value[MAX_PATH] = {};
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(p, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(value), sizeof value, &needed) !=
            ERROR_SUCCESS)
            return WTEXT("<none>");
        return value;
    }
    std::vector<HANDLE> printers;
};

TEST_F(Setup, FirstInitialiseStoresTheModelValuesOnce) {
    HANDLE p = addPrinter(WTEXT("Corvane M714e PS"), WTEXT("USB001"));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(HandlePrinterEvent(WTEXT("Corvane M714e PS"), PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_EQ(text(p, WTEXT("SPLUserModePrinterDriver")), WTEXT("psquill.dll"));
    EXPECT_EQ(dword(p, WTEXT("OEMSupportCapability")), 0x02293E7Cu);
    EXPECT_EQ(dword(p, WTEXT("SupportJobOwnerTool")), 0u);
    EXPECT_EQ(dword(p, WTEXT("OEMSupportJCL")), 3u);
    EXPECT_EQ(dword(p, WTEXT("OEMSupportArchivon")), 0u);
    EXPECT_EQ(dword(p, WTEXT("OEMSupportSecurePrint")), 4u);
    EXPECT_EQ(text(p, kSetupDoneName), WTEXT("1"));
    const WString id = text(p, WTEXT("OEMPrinterID"));
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(text(p, WTEXT("UserEntrySubPath")),
              WString(WTEXT("Software\\Corvane\\Corvane PostScript Printer Driver\\PrinterDriverData\\")) + id);
    // A second initialise finds the marker and touches nothing.
    ASSERT_EQ(DeletePrinterDataW(p, const_cast<LPWSTR>(WTEXT("OEMSupportJCL"))), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(HandlePrinterEvent(WTEXT("Corvane M714e PS"), PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_EQ(dword(p, WTEXT("OEMSupportJCL")), 0xDEADu);
    EXPECT_EQ(text(p, WTEXT("OEMPrinterID")), id);
}

TEST_F(Setup, UpgradeRefreshesWithoutTheMarker) {
    HANDLE p = addPrinter(WTEXT("Upgraded"), WTEXT("USB001"));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(InitializePrinterData(p, FALSE));
    EXPECT_EQ(dword(p, WTEXT("OEMSupportJCL")), 3u);
    EXPECT_EQ(text(p, kSetupDoneName), WTEXT("<none>"));
    EXPECT_EQ(text(p, WTEXT("UserEntrySubPath")), WTEXT("<none>"));
}

TEST_F(Setup, PortProtocolByPortKind) {
    struct Case {
        const WCHAR* printer;
        const WCHAR* port;
        DWORD protocol;
    };
    for (const Case& c : {Case{WTEXT("On USB"), WTEXT("USB001"), 0}, Case{WTEXT("On the network"), WTEXT("IP_192.0.2.10"), 16}}) {
        HANDLE p = addPrinter(c.printer, c.port);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(HandlePrinterEvent(c.printer, PRINTER_EVENT_INITIALIZE, 0, 0));
        EXPECT_EQ(dword(p, WTEXT("Protocol")), c.protocol);
        EXPECT_NE(text(p, WTEXT("OEMLastCheckedPort")), WTEXT("<none>"));
    }
}

TEST_F(Setup, DeletedQueueTakesTheUsersEntry) {
    HANDLE p = addPrinter(WTEXT("Short lived"), WTEXT("USB001"));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(HandlePrinterEvent(WTEXT("Short lived"), PRINTER_EVENT_INITIALIZE, 0, 0));
    PrinterDataValue values(p);
    ASSERT_TRUE(values.SetDword(WTEXT("OEMSpecifyJobOwner"), 3, kPdUser));
    const WString key = text(p, WTEXT("UserEntrySubPath"));
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    EXPECT_TRUE(HandlePrinterEvent(WTEXT("Short lived"), PRINTER_EVENT_DELETE, 0, 0));
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
}

TEST_F(Setup, StatusMonitorValuesAndStartWithTheQuotedName) {
    DWORD startsBefore = 0;
    for (const WCHAR* name : {WTEXT("Corvane M714e PS"), WTEXT("Front \"desk\" printer")}) {
        HANDLE p = addPrinter(name, WTEXT("USB001"));
        ASSERT_NE(p, nullptr);
        PrinterDataValue values(p);
        ASSERT_TRUE(values.SetFunctionEnabled(kEnableStatusLink, 1, TRUE, kPdPrinter));
        ASSERT_TRUE(InitializePrinterData(p, TRUE));
        // The M714e's capability bits have no status monitor: its set-up leaves the monitor alone.
        WCHAR file[64] = {};
        EXPECT_TRUE(values.GetText(WTEXT("Printer Bidi\\DataFileName"), file, sizeof file, kPdUser));
        EXPECT_EQ(WString(file), WTEXT(""));
        HKEY key = nullptr;
        EXPECT_EQ(recordedStarts(), startsBefore);
        // A model with the status monitor: each start at set-up counts once.
        ASSERT_TRUE(values.SetCapabilityBits(0x02293E7C | kCapStatusMonitor));
        SetupStatusMonitorValues(9020, &values);
        ASSERT_TRUE(StartStatusMonitor(nullptr, &values, name, FALSE));
        ASSERT_TRUE(StartStatusMonitor(nullptr, &values, name, FALSE));
        DWORD counter = 0;
        ASSERT_TRUE(values.GetDword(WTEXT("Printer Bidi\\ReferenceCounter"), &counter, kPdUser));
        EXPECT_EQ(counter, 2u) << "each start at set-up raises the counter";
        ASSERT_TRUE(values.GetText(WTEXT("Printer Bidi\\DataFileName"), file, sizeof file, kPdUser));
        EXPECT_EQ(WString(file), WTEXT("bidimodel.dat"));
        ASSERT_TRUE(values.GetText(WTEXT("Printer Bidi\\HelpFileID"), file, sizeof file, kPdUser));
        EXPECT_EQ(WString(file), WTEXT("psextras.hlp,1000"));
        ASSERT_TRUE(values.GetText(WTEXT("Printer Bidi\\TidewellFileName"), file, sizeof file, kPdUser));
        EXPECT_EQ(WString(file), WTEXT("devoptions.dll"));
        // The stand-in, a process of its own, records the one argument it was given: the name as
        // it stands.
        startsBefore += 2;
        for (int i = 0; i < 500 && recordedStarts() < startsBefore; ++i) Sleep(10);
        ASSERT_EQ(recordedStarts(), startsBefore);
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMonitorRecordKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        WCHAR args[512] = {};
        DWORD type = 0, size = sizeof args;
        ASSERT_EQ(RegQueryValueExW(key, kMonitorRecordArguments, nullptr, &type, reinterpret_cast<BYTE*>(args), &size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(WString(args), WString(name));
        EXPECT_EQ(args[wcslen(args) + 1], 0) << "one argument";
    }
}

// The warning box takes its caption and numbered texts from the model module; a text it lacks
// shows nothing.
TEST_F(Setup, WarningBoxesTakeTheirTextsFromTheModelModule) {
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_EQ(UiMessageBox(nullptr, WTEXT("Toner is low."), MB_ICONWARNING), IDOK);
    EXPECT_EQ(UiMessageBox(nullptr, MAKEINTRESOURCEW(kPsStrIncompatibleDriver), MB_ICONWARNING | MB_OKCANCEL), IDOK);
    EXPECT_EQ(UiMessageBox(nullptr, MAKEINTRESOURCEW(23148), MB_ICONWARNING), 0) << "a text the module lacks";
    EXPECT_EQ(UiMessageBox(nullptr, nullptr, MB_ICONWARNING), 0);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, std::u16string(u"Toner is low."));
    EXPECT_EQ(shown[0].caption, std::u16string(u"Warning"));
    EXPECT_EQ(shown[1].text.substr(0, 31), std::u16string(u"The printer driver is not opera"));
    EXPECT_EQ(shown[1].type, UINT(MB_ICONWARNING | MB_OKCANCEL));
}

// The model's rows replace the plug-in's rows of the same control; rows of either side alone
// change nothing, and a printer type the model does not know leaves the table.
TEST_F(Setup, TheModelsFieldLimitsReplaceRowsOfTheSameControl) {
    auto row = [](SHORT id, DWORD flags, WORD minimum, WORD maximum) {
        FieldLimitRow r{};
        r.id = id, r.flags = flags, r.minimum = minimum, r.maximum = maximum;
        return r;
    };
    const FieldLimitRow own[] = {row(10206, 0x000C000F, 1, 32), row(10208, 0x1, 4, 12), row(555, 0x7, 2, 9), row(0, 0, 0, 0)};
    struct Case {
        WORD type;
        FieldLimitRow expected[4];
    };
    const Case cases[] = {
        {9020, {row(10206, 0xC0013, 1, 32), row(10208, 0x3, 4, 12), row(555, 0x7, 2, 9), row(0, 0, 0, 0)}},
        {1234, {own[0], own[1], own[2], own[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FieldLimitRow table[4];
        std::memcpy(table, own, sizeof table);
        ApplyModelFieldLimits(c.type, table);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(table[i].id, c.expected[i].id) << i;
            EXPECT_EQ(table[i].flags, c.expected[i].flags) << i;
            EXPECT_EQ(table[i].minimum, c.expected[i].minimum) << i;
            EXPECT_EQ(table[i].maximum, c.expected[i].maximum) << i;
        }
    }
    // A single control's row is a table of one.
    FieldLimitRow single[2] = {row(10208, 0, 0, 0), row(0, 0, 0, 0)};
    ApplyModelFieldLimits(9020, single);
    EXPECT_EQ(single[0].minimum, 4);
    ApplyModelFieldLimits(9020, nullptr);
}

TEST(QuoteArgument, StandardCommandLineQuoting) {
    struct Case {
        const WCHAR* in;
        const WCHAR* out;
    };
    for (const Case& c : {Case{WTEXT("A B"), WTEXT("\"A B\"")}, Case{WTEXT("say \"hi\""), WTEXT("\"say \\\"hi\\\"\"")},
                          Case{WTEXT("ends\\"), WTEXT("\"ends\\\\\"")}, Case{WTEXT("a\\b"), WTEXT("\"a\\b\"")}}) {
        WCHAR out[64] = {};
        QuoteArgument(c.in, out, 64);
        EXPECT_EQ(WString(out), WString(c.out));
    }
}

}  // namespace
