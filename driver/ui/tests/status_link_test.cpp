// The status link over a printer as the install lays it out: the key name in the printer's data,
// the values under the user's key read back with the registry's own enumeration, the count of
// the open sheets, and the status monitor's stand-in started from the driver's folder, which
// records what it was started with and writes "BidiLink" when it finds the link.
#include <gtest/gtest.h>
#include <windows.h>
#include <winreg.h>
#include <winspool.h>
#include <winuser.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "drvmem.h"
#include "page_handlers.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "printer_store.h"
#include "sheet_session.h"
#include "sheet_state.h"
#include "staged_driver.h"
#include "ui_session.h"
#include "status_link.h"
#include "status_monitor_record.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

constexpr WORD kFidLinkOn = 5199, kFidDeviceAddress = 8209, kFidCommunity = 8212;

WString loaded(UINT id) {
    WCHAR text[512] = {};
    (void)LoadStringW(ResModule_Get(), id, text, 512);
    return text;
}

struct Value {
    WString name;
    DWORD type;
    std::vector<BYTE> data;
};

// The values of a key under the user's hive in the registry's order; empty when it is missing.
std::vector<Value> valuesOf(const WString& path) {
    std::vector<Value> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256] = {};
        DWORD chars = 256, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &chars, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        Value v{name, type, std::vector<BYTE>(size)};
        chars = 256;
        if (RegEnumValueW(key, i, name, &chars, nullptr, &type, v.data.data(), &size) != ERROR_SUCCESS) break;
        out.push_back(v);
    }
    RegCloseKey(key);
    return out;
}

WString text(const Value& v) { return WString(reinterpret_cast<const WCHAR*>(v.data.data())); }
DWORD number(const Value& v) {
    DWORD n = 0;
    if (v.data.size() == 4) std::memcpy(&n, v.data.data(), 4);
    return n;
}

class StatusLinkTest : public StagedDriver {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StagedDriver::SetUp());
        ASSERT_TRUE(setText(kFidDeviceAddress, WTEXT("192.0.2.41")));
        ASSERT_TRUE(setText(kFidCommunity, WTEXT("")));
        ASSERT_TRUE(setNumber(kFidLinkOn, 1));
    }
    // What the sheet does as it opens and closes (without the monitor's start).
    bool openSheet(HANDLE of) {
        if (!StatusLink_Applies(description, devmode.get(), settings.get())) return false;
        StatusLink* link = nullptr;
        EXPECT_EQ(StatusLink_Create(of, description, devmode.get(), settings.get(), &link), 1);
        if (!link) return false;
        ++link->referenceCounter;
        const int written = StatusLink_Write(of, description, link);
        StatusLink_Free(link);
        return written == 1;
    }
    // The key name the printer data holds.
    WString keyName(HANDLE of) {
        WCHAR data[300] = {};
        DWORD type = 0, needed = 0;
        const WString name = loaded(5323);
        if (GetPrinterDataW(of, const_cast<LPWSTR>(name.c_str()), &type, reinterpret_cast<LPBYTE>(data), sizeof data,
                            &needed) != ERROR_SUCCESS || type != REG_SZ)
            return {};
        return data;
    }
    WString linkKey(HANDLE of) { return keyName(of) + WTEXT("\\") + loaded(5324); }
    DWORD counter(HANDLE of) {
        for (const Value& v : valuesOf(linkKey(of)))
            if (v.name == WTEXT("ReferenceCounter")) return number(v);
        return 0xFFFFFFFF;
    }
    // The monitor stand-in's latest arguments once it has been started `starts` times in all;
    // it records as it ends, so once its count is there it has done all it does.
    static std::vector<WString> monitorArguments(DWORD starts) {
        for (int i = 0; i < 2000; ++i) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, kMonitorRecordKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
                DWORD count = 0, size = sizeof count;
                WCHAR list[1024] = {};
                DWORD bytes = sizeof list - 2 * sizeof(WCHAR);
                const bool done = RegQueryValueExW(key, kMonitorRecordStarts, nullptr, nullptr,
                                                   reinterpret_cast<BYTE*>(&count), &size) == ERROR_SUCCESS &&
                                  count >= starts &&
                                  RegQueryValueExW(key, kMonitorRecordArguments, nullptr, nullptr,
                                                   reinterpret_cast<BYTE*>(list), &bytes) == ERROR_SUCCESS;
                RegCloseKey(key);
                if (done) {
                    std::vector<WString> args;
                    for (const WCHAR* p = list; *p; p += std::char_traits<WCHAR>::length(p) + 1) args.push_back(p);
                    return args;
                }
            }
            // The monitor is another process: its record comes when it has run.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the monitor never recorded its start";
        return {};
    }
};

}  // namespace

// The printer's initialisation stored the key name (registry path 1 and the PRNID's hexadecimal
// digits); the first sheet writes the values in their order, an empty one left out; each sheet
// counts once, each close takes one away, never below 0.
TEST_F(StatusLinkTest, TheFirstSheetWritesTheLinkAndTheSheetsAreCounted) {
    EXPECT_FALSE(keyName(printer).empty()) << "named when the printer was added";
    EXPECT_TRUE(valuesOf(linkKey(printer)).empty());
    ASSERT_TRUE(openSheet(printer));
    BYTE id[kPrnIdBytes] = {};
    ASSERT_EQ(PrnId_Read(printer, id), 1);
    WString expected = WTEXT("SOFTWARE\\Corvane\\M714e\\Printers\\");
    for (BYTE b : id) {
        const WCHAR hex[] = WTEXT("0123456789ABCDEF");
        expected.push_back(hex[b >> 4]);
        expected.push_back(hex[b & 15]);
    }
    EXPECT_EQ(keyName(printer), expected);

    const std::vector<Value> values = valuesOf(linkKey(printer));
    std::vector<WString> names;
    for (const Value& v : values) names.push_back(v.name);
    // The community is empty and the description names no data file: neither is written.
    EXPECT_EQ(names, (std::vector<WString>{WTEXT("DeviceAddress"), WTEXT("TidewellFileName"), WTEXT("HelpFileID"),
                                           WTEXT("PollingInterval"), WTEXT("ReferenceCounter")}));
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].type, DWORD(REG_SZ));
    EXPECT_EQ(text(values[0]), WTEXT("192.0.2.41"));
    EXPECT_EQ(values[0].data.size(), sizeof(WTEXT("192.0.2.41"))) << "written with the terminator";
    EXPECT_EQ(text(values[1]), WTEXT("devoptions.dll"));
    EXPECT_EQ(text(values[2]), WTEXT("M714E.CHM,0"));
    EXPECT_EQ(values[3].type, DWORD(REG_DWORD));
    EXPECT_EQ(number(values[3]), 10u);
    EXPECT_EQ(values[4].type, DWORD(REG_DWORD));
    EXPECT_EQ(number(values[4]), 1u);

    ASSERT_TRUE(openSheet(printer));
    EXPECT_EQ(counter(printer), 2u);
    const DWORD afterCloses[] = {1, 0, 0};
    for (DWORD left : afterCloses) {
        EXPECT_EQ(StatusLink_Release(printer, description), 1);
        EXPECT_EQ(counter(printer), left);
    }
}

// A community that is set is written in clear (the monitor asks the device with it).
TEST_F(StatusLinkTest, ACommunitySetIsWrittenAfterTheAddress) {
    ASSERT_TRUE(setText(kFidCommunity, WTEXT("watchers")));
    ASSERT_TRUE(openSheet(printer));
    const std::vector<Value> values = valuesOf(linkKey(printer));
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values[1].name, WTEXT("SNMPCNString"));
    EXPECT_EQ(text(values[1]), WTEXT("watchers"));
}

// The link applies only with setting 5199 set and without the description's capability that
// turns it off; where it does not, nothing is written and nothing started.
TEST_F(StatusLinkTest, TheLinkAppliesOnlyWithItsSettingAndWithoutTheCapability) {
    ASSERT_TRUE(setNumber(kFidLinkOn, 0));
    EXPECT_EQ(StatusLink_Applies(description, devmode.get(), settings.get()), 0);
    EXPECT_FALSE(openSheet(printer));
    EXPECT_TRUE(valuesOf(linkKey(printer)).empty());
    EXPECT_TRUE(valuesOf(WTEXT("SOFTWARE\\Corvane\\M714e\\Printers")).empty());

    // The description of a model whose status monitor is not linked.
    ASSERT_TRUE(setNumber(kFidLinkOn, 1));
    EXPECT_EQ(StatusLink_Applies(description, devmode.get(), settings.get()), 1);
    ASSERT_NO_FATAL_FAILURE(useModel(M714E_LINK_CAPS_MODEL));
    EXPECT_EQ(StatusLink_Applies(description, devmode.get(), settings.get()), 0);
    EXPECT_FALSE(openSheet(printer));
    EXPECT_TRUE(valuesOf(linkKey(printer)).empty());
}

// The monitor in the driver's folder gets the printer's name as one argument, and "-u" after it
// for a user's click; a name holding a quote arrives whole.
TEST_F(StatusLinkTest, TheMonitorReceivesThePrinterNameAndTheUserFlag) {
    const WString quoted = WTEXT("Front \"desk\" M714e");
    HANDLE second = m714e::hosts::addPrinter(quoted, WTEXT("test"), true);
    ASSERT_NE(second, nullptr);
    const struct {
        const char* what;
        HANDLE of;
        WString name;
        BOOL user;
    } cases[] = {
        {"at a sheet's start", printer, m714e::hosts::kPrinterName, FALSE},
        {"at a click", printer, m714e::hosts::kPrinterName, TRUE},
        {"a name holding quotes", second, quoted, FALSE},
        {"a name holding quotes, at a click", second, quoted, TRUE},
    };
    DWORD starts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ui::ScriptedMessageBoxes boxes({});
        EXPECT_EQ(StatusMonitor_Launch(c.of, nullptr, c.user), 1);
        std::vector<WString> expected{c.name};
        if (c.user) expected.push_back(WTEXT("-u"));
        EXPECT_EQ(monitorArguments(++starts), expected);
        EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    }
    ClosePrinter(second);
}

// Without the monitor in the driver's folder the start warns, naming its program with ".exe".
TEST_F(StatusLinkTest, AMissingMonitorWarnsNamingItsProgram) {
    std::filesystem::remove(plat::hostPath(WString(kStagedVersionFolder) + loaded(5326)));
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(StatusMonitor_Launch(printer, nullptr, TRUE), 0);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    const WString program = loaded(5326) + WTEXT(".exe");
    EXPECT_NE(shown[0].text.find(program), WString::npos) << "the warning names " << plat::toUtf8(program);
    EXPECT_EQ(shown[0].caption, loaded(265));
    EXPECT_TRUE(shown[0].type & MB_ICONWARNING);
}

// "BidiLink" reads 2 before the printer has its key name, 3 while the key lacks it, and 1 once
// the started monitor has linked.
TEST_F(StatusLinkTest, TheLinkStateReadsAsTheMonitorLeftIt) {
    // A printer its driver has not initialised holds no key name yet.
    const WString name = loaded(5323);
    ASSERT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(name.c_str())), DWORD(ERROR_SUCCESS));
    BYTE* data = nullptr;
    EXPECT_EQ(StatusLink_ReadValue(printer, &data, WTEXT("BidiLink")), kLinkNoKeyName);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(StatusLink_ReadValue(nullptr, &data, WTEXT("BidiLink")), kLinkBad);
    ASSERT_TRUE(openSheet(printer));
    EXPECT_EQ(StatusLink_ReadValue(printer, &data, WTEXT("BidiLink")), kLinkNoValue);
    EXPECT_EQ(StatusMonitor_Launch(printer, nullptr, FALSE), 1);
    ASSERT_EQ(monitorArguments(1).size(), 1u);
    ASSERT_EQ(StatusLink_ReadValue(printer, &data, WTEXT("BidiLink")), kLinkRead);
    ASSERT_NE(data, nullptr);
    DWORD linked = 0;
    std::memcpy(&linked, data, sizeof linked);
    EXPECT_EQ(linked, 1u);
    Mem_Free(data);
}

// A page of a sheet asks its own session: the link is on with setting 5199 of the working pair and
// off over a description whose capability turns it off.
TEST_F(StatusLinkTest, APageSeesTheLinkByItsSessionsSettingAndCapability) {
    const struct {
        const char* what;
        bool offModel;
        UINT64 on;
        int enabled;
    } cases[] = {
        {"the setting on", false, 1, 1},
        {"the setting off", false, 0, 0},
        {"the capability set", true, 1, 0},
    };
    DWORD starts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.offModel)
            std::filesystem::copy_file(M714E_LINK_CAPS_MODEL, plat::hostPath(WString(kStagedVersionFolder) + WTEXT("M714E.DDD")),
                                       std::filesystem::copy_options::overwrite_existing);
        UiSession* session = UiSession_Create(printer, nullptr, 0);
        ASSERT_NE(session, nullptr);
        session->sheetState->description = Ddd_Open(printer);
        ASSERT_NE(session->sheetState->description, nullptr);
        ASSERT_EQ(SheetState_LoadCapabilities(session->sheetState, session->sheetState->description), 1);
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(kFidLinkOn, session->working.devmode, session->working.printerSettings, &kind, &size, &old),
                  kDmaOk);
        ASSERT_EQ(DrvDmaSetValue(kFidLinkOn, session->working.devmode, session->working.printerSettings, kind, size, &c.on),
                  kDmaOk);
        HWND page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(3550), nullptr,
                                       [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Dlg_IsStatusLinkEnabled(page), 0) << "no session yet";
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
        EXPECT_EQ(Dlg_IsStatusLinkEnabled(page), c.enabled);
        // The first page's status button starts the monitor at a click only while the link is on.
        CtlEvent event{};
        (void)CtlEvent_Init(&event, page, nullptr, 1, WM_COMMAND, 1);
        CtlItem button{3831, 0, nullptr, 6, nullptr, nullptr, kNoControl, kNoControl, nullptr};
        (void)StatusItem_Monitor(&event, WM_COMMAND, MAKEWPARAM(3831, BN_CLICKED), 0, &button, nullptr);
        if (c.enabled) {
            const std::vector<WString> expected{m714e::hosts::kPrinterName, WTEXT("-u")};
            EXPECT_EQ(monitorArguments(++starts), expected);
        }
        DestroyWindow(page);
        UiSession_Destroy(session);
    }
    // The clicks without the link started nothing: the one start is all the monitor recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMonitorRecordKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0, size = sizeof count;
    EXPECT_EQ(RegQueryValueExW(key, kMonitorRecordStarts, nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(count, starts);
}
