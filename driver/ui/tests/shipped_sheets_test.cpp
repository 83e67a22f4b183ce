// The printing preferences of the M714e as the main job installs it, used as a person uses them:
// what is typed, spun, clicked and chosen on the sheet reaches the device mode the sheet gives
// back and the job printed with it, as the strict PCL XL reader reads that job.
#include "shipped_printer.h"

#include <winddiui.h>
#include <winreg.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ddd_access.h"
#include "devmode_upgrade.h"
#include "dmatable.h"
#include "drvdma.h"
#include "module_paths.h"
#include "printer_store.h"
#include "spool_testing.h"
#include "status_monitor_record.h"

namespace {

namespace ui = plat::ui::testing;
constexpr int kCopiesEdit = 1011, kCopiesSpin = 1029, kLinkPicture = 3856;
constexpr LONG kMostCopies = 999;
constexpr WORD kFidLinkOn = 5199, kFidDeviceAddress = 8209, kFidAuxBlockOn = 1339;
constexpr WCHAR kVersionFolder[] = WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");

class ShippedSheets : public shipped::Printer {
protected:
    static void retype(HWND edit, const char16_t* text) {
        (void)SendMessageW(edit, EM_SETSEL, 0, -1);
        ASSERT_TRUE(ui::type(edit, text));
    }
    // A click on the up-down's upper or lower arrow.
    static void spin(HWND upDown, bool up) {
        RECT r{};
        ASSERT_TRUE(GetClientRect(upDown, &r));
        ASSERT_TRUE(ui::clickAt(upDown, r.right / 2, up ? 2 : r.bottom - 3));
    }
    static short copiesOf(const std::vector<BYTE>& dm) { return reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies; }
    // A text of the driver's resource module, as the driver and the monitor read it.
    static WString resourceText(UINT id) {
        HMODULE texts = LoadLibraryExW((WString(kVersionFolder) + WTEXT("pelmorir.dll")).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE);
        WCHAR text[128] = {};
        const int n = texts ? LoadStringW(texts, id, text, 128) : 0;
        if (texts) FreeLibrary(texts);
        return WString(text, size_t(n > 0 ? n : 0));
    }
    // The printer's status-link key below the user's hive, as the printer data names it.
    WString linkKey(HANDLE of) {
        const WString name = resourceText(5323);
        WCHAR path[300] = {};
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(of, const_cast<LPWSTR>(name.c_str()), &type, reinterpret_cast<LPBYTE>(path), sizeof path,
                            &needed) != ERROR_SUCCESS || type != REG_SZ)
            return {};
        return WString(path) + WTEXT("\\") + resourceText(5324);
    }
    static bool readNumber(const WString& key, const WCHAR* value, DWORD* out) {
        DWORD size = sizeof *out;
        return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, out, &size) == ERROR_SUCCESS;
    }
    static WString readText(const WString& key, const WCHAR* value) {
        WCHAR text[300] = {};
        DWORD size = sizeof text;
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
            return {};
        return text;
    }
    // The driver's settings library as a program of the driver binds it, for the arrangements
    // a person's sheet or device would have made: `work` runs with it and the printer's
    // description.
    void withDriverLibrary(const std::function<void(DddHandle* description)>& work) {
        HMODULE module = LoadLibraryW((WString(kVersionFolder) + WTEXT("drvui.dll")).c_str());
        ASSERT_NE(module, nullptr);
        Module_InitPaths(module, nullptr);
        ASSERT_EQ(DmaLib_Load(module), 1);
        DddHandle* description = Ddd_Open(printer);
        EXPECT_NE(description, nullptr);
        if (description) work(description);
        (void)Ddd_Close(description);
        DmaLib_Release();
        FreeLibrary(module);
    }
    // The printer's own settings as asking the device leaves them: the link switched on and the
    // device's address known.
    void linkTo(const WCHAR* address) {
        withDriverLibrary([&](DddHandle* description) {
            auto block = std::make_unique<PrinterDataBlock>();
            EXPECT_EQ(PrinterData_GetUpgraded(printer, block.get(), description), 1);
            UINT64 on = 1;
            EXPECT_EQ(DrvDmaSetValue(kFidLinkOn, nullptr, block.get(), kDmaKindBit, 4, &on), kDmaOk);
            EXPECT_EQ(DrvDmaSetValue(kFidDeviceAddress, nullptr, block.get(), kDmaKindText,
                                     INT32((std::char_traits<WCHAR>::length(address) + 1) * 2), &address),
                      kDmaOk);
            EXPECT_EQ(Printer_UpdateSettings(printer, block.get(), description, 1), 1);
        });
    }
    // A setting of an application's short device mode, read and written as the driver does.
    UINT64 devmodeNumber(std::vector<BYTE>& dm, WORD id) {
        UINT64 value = 0;
        withDriverLibrary([&](DddHandle*) {
            auto full = std::make_unique<DrvDevmode>();
            std::memcpy(full.get(), dm.data(), std::min(dm.size(), sizeof(DrvDevmode)));
            value = DrvDmaGetNumber(full.get(), nullptr, id, 0);
        });
        return value;
    }
    void setDevmodeNumber(std::vector<BYTE>& dm, WORD id, UINT64 value) {
        withDriverLibrary([&](DddHandle*) {
            auto full = std::make_unique<DrvDevmode>();
            std::memcpy(full.get(), dm.data(), std::min(dm.size(), sizeof(DrvDevmode)));
            WORD kind = 0;
            INT32 size = 0;
            UINT64 old = 0;
            ASSERT_EQ(DrvDmaGetValue(id, full.get(), nullptr, &kind, &size, &old), kDmaOk);
            ASSERT_EQ(DrvDmaSetValue(id, full.get(), nullptr, kind, size, &value), kDmaOk);
            std::memcpy(dm.data(), full.get(), std::min(dm.size(), sizeof(DrvDevmode)));
        });
    }
    // The monitor's stand-in records its starts as it ends: another process, waited for.
    static DWORD monitorStarts(DWORD atLeast) {
        DWORD starts = 0;
        for (int i = 0; i < 2000 && starts < atLeast; ++i) {
            if (!readNumber(kMonitorRecordKey, kMonitorRecordStarts, &starts)) starts = 0;
            if (starts < atLeast) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return starts;
    }
};

// A queue added as an installer adds it: the spooler tells the driver once, which names the
// status monitor's key and says whether the job-owner tool is supported; deleting it tells the
// driver too.
TEST_F(ShippedSheets, AddingAndDeletingAQueueTellsTheDriver) {
    plat::spooler::clearPrinterEventCalls();
    const WString second = WTEXT("Corvane M714e (second)");
    HANDLE queue = m714e::hosts::addPrinter(second, WTEXT("test"), false);
    ASSERT_NE(queue, nullptr);
    auto calls = plat::spooler::printerEventCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].printer, second);
    EXPECT_EQ(calls[0].event, PRINTER_EVENT_INITIALIZE);
    EXPECT_EQ(calls[0].answer, TRUE);
    DWORD type = 0, support = 99, needed = 0;
    EXPECT_EQ(GetPrinterDataW(queue, const_cast<LPWSTR>(WTEXT("SupportJobOwnerTool")), &type,
                              reinterpret_cast<LPBYTE>(&support), sizeof support, &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(support, 1u) << "the M714e's description offers the job-account server";
    EXPECT_FALSE(linkKey(queue).empty()) << "the status link's key named";

    plat::spooler::clearPrinterEventCalls();
    ASSERT_TRUE(DeletePrinter(queue));
    calls = plat::spooler::printerEventCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].printer, second);
    EXPECT_EQ(calls[0].event, PRINTER_EVENT_DELETE);
    ClosePrinter(queue);
}

// With the link on, the preferences write the status link's values as they open and start the
// monitor, which reports the link that the first page's status picture then shows; once the
// sheet closes, the link is released.
TEST_F(ShippedSheets, ThePreferencesLinkTheStatusMonitorWhileTheyAreOpen) {
    ASSERT_NO_FATAL_FAILURE(linkTo(WTEXT("192.0.2.41")));
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, kMonitorRecordKey);
    const WString key = linkKey(printer);
    ASSERT_FALSE(key.empty());
    std::vector<BYTE> out;
    ASSERT_EQ(preferences(defaults(), {[&](HWND sheet) {
                  HWND first = page(sheet);
                  DWORD counter = 0, interval = 0, linked = 0;
                  EXPECT_TRUE(readNumber(key, WTEXT("ReferenceCounter"), &counter));
                  EXPECT_EQ(counter, 1u) << "one sheet uses the link";
                  EXPECT_EQ(readText(key, WTEXT("DeviceAddress")), WTEXT("192.0.2.41"));
                  EXPECT_TRUE(readNumber(key, WTEXT("PollingInterval"), &interval));
                  ASSERT_GE(monitorStarts(1), 1u) << "the monitor started";
                  EXPECT_TRUE(readNumber(key, WTEXT("BidiLink"), &linked));
                  EXPECT_EQ(linked, 1u);
                  // The status picture reads the link at the page's activation.
                  ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
                  ASSERT_TRUE(ui::chooseSheetPage(sheet, 0));
                  (void)ui::pump(sheet);
                  EXPECT_TRUE(GetWindowLongW(GetDlgItem(first, kLinkPicture), GWL_STYLE) & WS_VISIBLE);
                  EXPECT_TRUE(ok(sheet));
              }},
                          &out),
              IDOK);
    DWORD counter = 99;
    EXPECT_TRUE(readNumber(key, WTEXT("ReferenceCounter"), &counter));
    EXPECT_EQ(counter, 0u) << "released as the sheet closed";
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, kMonitorRecordKey);
}

// Copies typed into the first page reach the job's copies item; a number outside the device's
// range (1 to the description's maximum, 999) is refused with the range message and the value
// before it stays, whether typed, spun past the end or handed in by an application.
TEST_F(ShippedSheets, CopiesTakeTheDevicesRangeTypedSpunAndGiven) {
    std::vector<BYTE> three;
    ASSERT_EQ(preferences(defaults(), {[&](HWND sheet) {
                  HWND edit = GetDlgItem(page(sheet), kCopiesEdit);
                  ASSERT_NE(edit, nullptr);
                  retype(edit, u"3");
                  EXPECT_TRUE(ok(sheet));
              }},
                          &three),
              IDOK);
    EXPECT_EQ(copiesOf(three), 3);
    const std::string job = read(print(three));
    EXPECT_EQ(count(job, "@PJL SET JOBATTR=\"@CPYS=3\""), 1) << job;
    EXPECT_EQ(count(job, "@PJL COMMENT TZJOBINFO PAGECOPIES=3"), 1) << job;

    std::vector<BYTE> spun;
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        ASSERT_EQ(preferences(three, {[&](HWND sheet) {
                      HWND p = page(sheet);
                      HWND edit = GetDlgItem(p, kCopiesEdit), upDown = GetDlgItem(p, kCopiesSpin);
                      // Below the range: refused when the page is left, the value before it shown.
                      retype(edit, u"0");
                      EXPECT_TRUE(ok(sheet));
                      (void)ui::pump(sheet);
                      ASSERT_TRUE(IsWindow(sheet)) << "the sheet stays";
                      EXPECT_EQ(ui::textOf(edit), u"3");
                      // The field holds as many digits as the highest count has: a fourth is not taken.
                      retype(edit, u"1000");
                      EXPECT_EQ(ui::textOf(edit), u"100");
                      // Spun: past the highest count the arrow stays at it.
                      retype(edit, u"999");
                      ASSERT_NO_FATAL_FAILURE(spin(upDown, true));
                      EXPECT_EQ(ui::textOf(edit), u"999");
                      ASSERT_NO_FATAL_FAILURE(spin(upDown, false));
                      ASSERT_NO_FATAL_FAILURE(spin(upDown, false));
                      EXPECT_EQ(ui::textOf(edit), u"997");
                      EXPECT_TRUE(ok(sheet));
                  }},
                              &spun),
                  IDOK);
        const auto boxesShown = plat::ui::messageBoxCalls();
        ASSERT_EQ(boxesShown.size(), 1u);
        EXPECT_EQ(boxesShown[0].text, u"Copies must lie between 1 and 999.");
    }
    EXPECT_EQ(copiesOf(spun), 997);

    // An application's device mode: beyond the highest count the copies are not taken.
    for (const auto& [given, kept] : {std::pair<short, short>{kMostCopies + 1, 1}, {kMostCopies, kMostCopies}}) {
        std::vector<BYTE> in = defaults(), out(in.size());
        auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
        dm->dmCopies = given;
        dm->dmFields |= DM_COPIES;
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), dm,
                                      DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        EXPECT_EQ(copiesOf(out), kept) << given;
    }
}

}  // namespace

namespace {

// A printer sheet opened outside an application names its printer in its caption and stores the
// printer's own settings as the printer-wide user settings before its pages show them.
TEST_F(ShippedSheets, ThePrinterSheetNamesItsPrinterAndStoresThePrinterWideUserSettings) {
    const WString sizeName = WTEXT("UserSettingInfoSize");
    (void)DeletePrinterDataW(printer, const_cast<LPWSTR>(sizeName.c_str()));
    bool stored = false;
    std::u16string caption;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        caption = ui::textOf(sheet);
        DWORD type = 0, needed = 0;
        stored = GetPrinterDataW(printer, const_cast<LPWSTR>(sizeName.c_str()), &type, nullptr, 0, &needed) ==
                 ERROR_MORE_DATA;
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    (void)PrinterProperties(nullptr, printer);
    EXPECT_TRUE(stored) << "the printer-wide user settings, stored as the sheet opened";
    EXPECT_EQ(caption, u"M714e - Corvane M714e Properties");
}

}  // namespace
