// The printing preferences of the M714e as the main job installs it, used as a person uses them:
// what is typed, spun, clicked and chosen on the sheet reaches the device mode the sheet gives
// back and the job printed with it, as the strict PCL XL reader reads that job.
#include "shipped_printer.h"

#include <winddiui.h>
#include <winreg.h>

#include <chrono>
#include <cstring>
#include <filesystem>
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
#include "priv_blocks.h"
#include "spool_testing.h"
#include "status_monitor_record.h"
#include "test_files.h"

namespace {

namespace ui = plat::ui::testing;
constexpr int kCopiesEdit = 1011, kCopiesSpin = 1029, kLinkPicture = 3856;
constexpr LONG kMostCopies = 999;
constexpr WORD kFidLinkOn = 5199, kFidDeviceAddress = 8209, kFidDocPropFile = 374, kFidStoreKind = 439;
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
    // A setting as the device mode `dm` or else the printer's data holds it: a number at its
    // width, or its text; false when neither holds it. The device settings an application's
    // device mode does not carry are read from the private blocks it names, as the driver reads
    // them for the job: the file the sheet wrote, else the store the device mode says.
    bool stored(const std::vector<BYTE>* dm, WORD id, INT64* number, WString* text) {
        bool found = false;
        withDriverLibrary([&](DddHandle* description) {
            auto full = std::make_unique<DrvDevmode>();
            if (dm) std::memcpy(full.get(), dm->data(), std::min(dm->size(), sizeof(DrvDevmode)));
            auto block = std::make_unique<PrinterDataBlock>();
            if (PrinterData_GetUpgraded(printer, block.get(), description) != 1) return;
            if (dm) {
                WORD kind = 0;
                INT32 size = 0;
                UINT64 file = 0, perUser = 0;
                const bool named = DrvDmaGetValue(kFidDocPropFile, full.get(), block.get(), &kind, &size, &file) ==
                                       kDmaOk &&
                                   file && reinterpret_cast<const WCHAR*>(UINT_PTR(file))[0];
                (void)DrvDmaGetValue(kFidStoreKind, full.get(), block.get(), &kind, &size, &perUser);
                const WString path = named ? WString(reinterpret_cast<const WCHAR*>(UINT_PTR(file))) : WString();
                EXPECT_EQ(PrivBlocks_Load(printer, description, named ? path.c_str() : nullptr,
                                          (perUser & 0xFFFF) == 1 ? 3 : 2, nullptr, full->ndev, nullptr, nullptr),
                          1)
                    << "the device mode's private blocks";
            }
            WORD kind = 0;
            INT32 size = 0;
            UINT64 value = 0;
            found = (dm && DrvDmaGetValue(id, full.get(), nullptr, &kind, &size, &value) == kDmaOk) ||
                    DrvDmaGetValue(id, nullptr, block.get(), &kind, &size, &value) == kDmaOk;
            if (!found) return;
            if (kind == kDmaKindText) {
                const auto* chars = reinterpret_cast<const WCHAR*>(UINT_PTR(value));
                *text = chars ? WString(chars) : WString();
            } else {
                *number = INT64(size >= 8 ? value : value & ((UINT64(1) << (8 * size)) - 1));
            }
        });
        return found;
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
        plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK});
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
                      // Beyond the highest count, as a program sets the text past the typing limit:
                      // refused like 0, the value before it shown again.
                      ASSERT_TRUE(SetWindowTextW(edit, u"1000"));
                      EXPECT_EQ(ui::textOf(edit), u"1000");
                      EXPECT_TRUE(ok(sheet));
                      (void)ui::pump(sheet);
                      ASSERT_TRUE(IsWindow(sheet)) << "the sheet stays";
                      EXPECT_EQ(ui::textOf(edit), u"3");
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
        ASSERT_EQ(boxesShown.size(), 2u);
        for (const auto& box : boxesShown) EXPECT_EQ(box.text, u"Copies must lie between 1 and 999.");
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

// The sheet's frame speaks the user's language: its caption and buttons, as on a German Windows.
TEST_F(ShippedSheets, ThePrinterSheetsFrameSpeaksTheUsersLanguage) {
    struct Case {
        LANGID language;
        const char16_t* caption;
        const char16_t* cancel;
    };
    const Case cases[] = {
        {0x0409, u"M714e - Corvane M714e Properties", u"Cancel"},
        {0x0407, u"Eigenschaften von M714e - Corvane M714e", u"Abbrechen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        (void)SetThreadUILanguage(c.language);
        std::u16string caption, ok, cancel;
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
            caption = ui::textOf(sheet);
            ok = ui::textOf(ui::sheetButton(sheet, PSBTN_OK));
            cancel = ui::textOf(ui::sheetButton(sheet, PSBTN_CANCEL));
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        (void)PrinterProperties(nullptr, printer);
        (void)SetThreadUILanguage(0);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(ok, u"OK");
        EXPECT_EQ(cancel, c.cancel);
    }
}

}  // namespace

namespace {

// A person's step on a page: an entry of a combo box chosen by its text, an entry of a list by
// the text it begins with, a check box clicked, a field's text typed over, an up-down's upper
// arrow clicked, the focus moved on with Tab.
struct Step {
    enum Kind { kChoose, kPick, kTick, kType, kSpinUp, kLeave } kind;
    INT32 control = 0;
    const char16_t* text = nullptr;
};

// A setting of a page of the preferences (or of the printer's sheet), changed by a person's
// steps: the value its setting holds after OK (a number, or a text), the line the job printed
// with it holds (nullptr: the job does not carry it, the device mode or the printer data does),
// and the prompt its change shows (nullptr: none); or why the setting is left out.
struct SettingRow {
    const char* what;
    bool printerSheet;
    int page;
    std::vector<Step> steps;
    WORD setting;
    INT64 value;
    const char16_t* text;
    const char* job;
    const char16_t* prompt;
    const char* leftOut;
};

using S = Step;
constexpr bool kPrefs = false, kPrinter = true;
constexpr int kBasic = 0, kQuality = 1, kLayout = 2, kOutput = 3, kSetup = 0, kDevice = 1;
const char kDialogButton[] = "a button that opens a dialog of its own or acts on the page, no setting";

const SettingRow kRows[] = {
    // The first page: favourites, the job, the paper, the printing and the fax.
    {"favourite", kPrefs, kBasic, {{S::kChoose, 1013, u"Eco"}}, 16, 2, nullptr, "@PJL SET DUPLEX=ON", nullptr, nullptr},
    {"job type", kPrefs, kBasic, {}, 334, 0, nullptr, nullptr, nullptr,
     "a job type but Normal Print needs the entries of its job-settings dialog: "
     "ASecurePrintJobCarriesTheUserAndPinTypedInItsDialog"},
    {"copies typed", kPrefs, kBasic, {{S::kType, 1011, u"3"}}, 12, 3, nullptr, "@PJL SET JOBATTR=\"@CPYS=3\"", nullptr,
     nullptr},
    {"copies spun", kPrefs, kBasic, {{S::kSpinUp, 1029}}, 12, 2, nullptr, "@PJL SET JOBATTR=\"@CPYS=2\"", nullptr,
     nullptr},
    {"collate", kPrefs, kBasic, {{S::kType, 1011, u"2"}, {S::kTick, 1031}}, 18, 1, nullptr, nullptr, nullptr, nullptr},
    {"skip blank pages", kPrefs, kBasic, {{S::kTick, 1032}}, 1349, 1, nullptr, nullptr, nullptr, nullptr},
    {"paper size", kPrefs, kBasic, {{S::kChoose, 1006, u"A4"}}, 8, 9, nullptr,
     "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 MediaSize=ubyte:2", nullptr, nullptr},
    {"paper source", kPrefs, kBasic, {{S::kChoose, 1016, u"Multipurpose Tray"}}, 265, 4, nullptr,
     "BeginPage Orientation=ubyte:0 MediaSource=ubyte:4 ", nullptr, nullptr},
    {"media type", kPrefs, kBasic, {{S::kChoose, 3464, u"Thick Paper"}}, 388, 257, nullptr, nullptr, nullptr, nullptr},
    {"manual feed edge", kPrefs, kBasic, {{S::kChoose, 3462, u"Short Edge"}}, 438, 2, nullptr, nullptr, nullptr,
     nullptr},
    {"manual feed media", kPrefs, kBasic, {{S::kChoose, 3492, u"Labels"}}, 453, 48, nullptr, nullptr, nullptr, nullptr},
    {"two-sided", kPrefs, kBasic, {{S::kChoose, 1012, u"Long Edge"}}, 16, 2, nullptr, "@PJL SET DUPLEX=ON", nullptr,
     nullptr},
    {"colour mode", kPrefs, kBasic, {{S::kChoose, 1615, u"Black and White"}}, 270, 1, nullptr,
     "@PJL SET RENDERMODE=GRAYSCALE", nullptr, nullptr},
    {"staple", kPrefs, kBasic, {}, 320, 0, nullptr, nullptr, nullptr,
     "offered with a finisher installed: InstalledOptionsOfferTheirTraysAndStapling staples"},
    {"fax header", kPrefs, kBasic, {{S::kChoose, 1699, u"Fax"}, {S::kChoose, 6014, u"Off"}}, 1860, 0, nullptr, nullptr,
     nullptr, nullptr},
    {"fax resolution", kPrefs, kBasic, {{S::kChoose, 1699, u"Fax"}, {S::kChoose, 6012, u"Fine"}}, 1803, 2, nullptr,
     nullptr, nullptr, nullptr},
    {"fax cover sheet", kPrefs, kBasic, {{S::kChoose, 1699, u"Fax"}, {S::kTick, 6016}}, 1859, 1, nullptr, nullptr,
     nullptr, nullptr},
    {"status, preview pictures", kPrefs, kBasic, {}, 0, 0, nullptr, nullptr, nullptr,
     "3831 and 3856 are hidden on the M714e; 3852 and 1187 show pictures"},
    {"first page's buttons", kPrefs, kBasic, {}, 0, 0, nullptr, nullptr, nullptr, kDialogButton},
    // The quality page.
    {"colour mode on the quality page", kPrefs, kQuality, {{S::kChoose, 1079, u"Color"}}, 270, 2, nullptr,
     "@PJL COMMENT TZJOBINFO PAGEINFO=SIZE[215.9X279.4]:MODE[COLOR]", nullptr, nullptr},
    {"print quality", kPrefs, kQuality, {{S::kChoose, 1080, u"Fine"}}, 271, 264, nullptr, nullptr, nullptr, nullptr},
    {"colour matching", kPrefs, kQuality, {{S::kChoose, 1093, u"System"}}, 293, 3, nullptr, nullptr, nullptr, nullptr},
    {"colour as grey", kPrefs, kQuality, {{S::kTick, 1353}}, 1289, 1, nullptr, nullptr, nullptr, nullptr},
    {"colour enhancement", kPrefs, kQuality, {{S::kChoose, 1225, u"Vivid"}}, 291, 3, nullptr, nullptr, nullptr,
     nullptr},
    {"screen", kPrefs, kQuality, {}, 390, 0, nullptr, nullptr, nullptr, "1224 is hidden on the M714e's quality page"},
    {"quality page's buttons", kPrefs, kQuality, {}, 0, 0, nullptr, nullptr, nullptr, kDialogButton},
    // The layout page.
    {"orientation", kPrefs, kLayout, {{S::kChoose, 1355, u"Landscape"}}, 7, 2, nullptr,
     "SetPageRotation PageAngle=sint16:90", nullptr, nullptr},
    {"pages per sheet", kPrefs, kLayout, {{S::kChoose, 1351, u"2"}}, 295, 2, nullptr,
     "@PJL SET JOBATTR=\"@NLPP=N2\"", nullptr, nullptr},
    {"page order", kPrefs, kLayout, {{S::kChoose, 1351, u"4"}, {S::kChoose, 1107, u"Down, then Right"}}, 264, 1,
     nullptr, "@PJL SET JOBATTR=\"@NLPP=N4\"", nullptr, nullptr},
    {"page borders", kPrefs, kLayout, {{S::kChoose, 1351, u"2"}, {S::kTick, 3834}}, 1337, 1, nullptr,
     "SetPenWidth PenWidth=uint16:2", nullptr, nullptr},
    {"output size", kPrefs, kLayout, {{S::kChoose, 1008, u"A4"}}, 262, 9, nullptr,
     "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 MediaSize=ubyte:2", nullptr, nullptr},
    {"zoom", kPrefs, kLayout, {{S::kTick, 1184}}, 1281, 1, nullptr, nullptr, nullptr, nullptr},
    {"zoom percent", kPrefs, kLayout, {{S::kTick, 1184}, {S::kType, 1010, u"50"}, {S::kLeave}}, 263, 50, nullptr,
     "SetPageScale PageScale=real32_xy:0.5,0.5", nullptr, nullptr},
    {"layout page's buttons", kPrefs, kLayout, {}, 0, 0, nullptr, nullptr, nullptr, kDialogButton},
    // The output page (its list's settings: FurtherSettingsOfTheList).
    {"skip blank backs", kPrefs, kOutput, {{S::kTick, 3290}}, 1334, 1, nullptr, nullptr, nullptr, nullptr},
    {"toner save", kPrefs, kOutput, {{S::kTick, 1044}}, 1320, 1, nullptr, nullptr, nullptr, nullptr},
    {"separator page", kPrefs, kOutput, {{S::kChoose, 3295, u"Before Each Job"}}, 458, 1, nullptr, nullptr, nullptr,
     nullptr},
    {"job log", kPrefs, kOutput, {{S::kChoose, 3297, u"On"}}, 456, 1, nullptr, nullptr, nullptr, nullptr},
    {"hold with a password", kPrefs, kOutput, {{S::kTick, 3292}, {S::kType, 3294, u"4711"}, {S::kLeave}}, 5147, 0,
     u"4711", nullptr, nullptr, nullptr},
    {"hold without its password", kPrefs, kOutput, {}, 5146, 0, nullptr, nullptr, nullptr,
     "the page is not left without the password: the warning's own test"},
    {"scale", kPrefs, kOutput, {}, 11, 0, nullptr, nullptr, nullptr, "1010 and 1760 are hidden on the M714e's page"},
    {"output page's buttons", kPrefs, kOutput, {}, 0, 0, nullptr, nullptr, nullptr, kDialogButton},
    // The printer's setup page.
    {"ask for the owner", kPrinter, kSetup, {{S::kTick, 3484}}, 5203, 1, nullptr, "@PJL SET JOBATTR=\"@JOAU=User\"",
     nullptr, nullptr},
    {"owner identified by the user", kPrinter, kSetup, {{S::kChoose, 3474, u"User"}}, 5163, 1, nullptr, nullptr,
     nullptr, nullptr},
    {"owner name given", kPrinter, kSetup, {{S::kChoose, 1061, u"Name Given Here"}, {S::kType, 1343, u"Ana"},
                                            {S::kLeave}},
     5178, 7, nullptr, "@PJL SET JOBATTR=\"@JOAU=Ana\"", nullptr, nullptr},
    {"lock print items", kPrinter, kSetup, {{S::kChoose, 1063, u"On"}}, 5138, 1, nullptr, nullptr, nullptr, nullptr},
    {"count colour pages", kPrinter, kSetup, {{S::kTick, 3470}}, 5153, 1, nullptr, nullptr, nullptr, nullptr},
    {"colour escape", kPrinter, kSetup, {{S::kChoose, 3483, u"Withheld"}}, 5202, 1, nullptr,
     "@PJL SET RENDERMODE=GRAYSCALE", nullptr, nullptr},
    {"custom sizes for every user", kPrinter, kSetup, {{S::kTick, 3481}}, 5200, 1, nullptr, nullptr, nullptr, nullptr},
    {"owner PIN, user forms", kPrinter, kSetup, {}, 0, 0, nullptr, nullptr, nullptr,
     "1347 shows with a typed PIN's owner source, 3480 is hidden on the M714e"},
    {"setup page's buttons", kPrinter, kSetup, {}, 0, 0, nullptr, nullptr, nullptr, kDialogButton},
    // The device settings (its list of options: EveryInstallableOption).
    {"tray paper", kPrinter, kDevice, {{S::kChoose, 1743, u"A5"}}, 6145, 11, nullptr, nullptr, nullptr, nullptr},
    {"tray orientation", kPrinter, kDevice, {{S::kChoose, 1744, u"Landscape"}}, 6160, 2, nullptr, nullptr, nullptr,
     nullptr},
    {"tray media", kPrinter, kDevice, {{S::kChoose, 1741, u"Thick"}}, 6175, 12, nullptr, nullptr, nullptr, nullptr},
    {"user media name", kPrinter, kDevice, {{S::kChoose, 1741, u"User Media 1"}, {S::kType, 1752, u"Card"}, {S::kLeave}},
     6401, 0, u"Card", nullptr, nullptr, nullptr},
    {"printer address", kPrinter, kDevice, {{S::kType, 1750, u"192.0.2.7"}, {S::kLeave}}, 8209, 0, u"192.0.2.7",
     nullptr, nullptr, nullptr},
    {"status monitor link", kPrinter, kDevice, {}, 5199, 0, nullptr, nullptr, nullptr,
     "kept in the status monitor's registry values: ThePreferencesLinkTheStatusMonitorWhileTheyAreOpen"},
    {"get from printer", kPrinter, kDevice, {}, 0, 0, nullptr, nullptr, nullptr, "asks the device: its own test"},
};

class ShippedSettings : public ShippedSheets {
protected:
    static bool act(HWND sheet, HWND page, const Step& s) {
        if (s.kind == Step::kLeave) return ui::pressKey(page, VK_TAB);
        HWND c = GetDlgItem(page, s.control);
        if (!c || !IsWindowVisible(c) || !IsWindowEnabled(c)) return false;
        bool done = false;
        switch (s.kind) {
            case Step::kChoose: {
                const LRESULT at = SendMessageW(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(s.text));
                done = at >= 0 && ui::choose(c, int(at));
                break;
            }
            case Step::kPick: {
                const LRESULT at = SendMessageW(c, LB_FINDSTRING, WPARAM(-1), LPARAM(s.text));
                done = at >= 0 && ui::choose(c, int(at));
                break;
            }
            case Step::kTick: done = ui::click(c); break;
            case Step::kType:
                (void)SendMessageW(c, EM_SETSEL, 0, -1);
                done = ui::type(c, s.text);
                break;
            case Step::kSpinUp: {
                RECT r{};
                done = GetClientRect(c, &r) && ui::clickAt(c, r.right / 2, 2);
                break;
            }
            case Step::kLeave: break;
        }
        (void)ui::pump(sheet);
        return done;
    }
    // The person's steps on the sheet's page, then OK; the preferences' device mode in `out`.
    void change(bool printerSheet, int pageIndex, const std::vector<Step>& steps, const std::vector<BYTE>& in,
                std::vector<BYTE>* out) {
        auto onSheet = [&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, pageIndex));
            HWND p = page(sheet);
            for (const Step& s : steps) EXPECT_TRUE(act(sheet, p, s)) << "step on " << s.control;
            EXPECT_TRUE(ok(sheet));
        };
        if (printerSheet) {
            plat::ui::ScriptedModalSteps script({onSheet});
            (void)PrinterProperties(nullptr, printer);
            EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        } else {
            EXPECT_EQ(preferences(in, {onSheet}, out), IDOK);
        }
    }
};

// Every setting a person reaches on the pages of the M714e's printing preferences and printer
// properties, changed on its page, OK pressed and a page printed: its value is in the device mode
// or the printer's data, and what the job carries of it is in the job the strict reader reads.
TEST_F(ShippedSettings, EverySettingOfThePagesReachesTheJobOrThePrinter) {
    const std::vector<BYTE> plain = defaults();
    for (const SettingRow& row : kRows) {
        SCOPED_TRACE(row.what);
        if (row.leftOut) continue;
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        std::vector<BYTE> out = plain;
        change(row.printerSheet, row.page, row.steps, plain, &out);
        WString prompts;
        for (const auto& call : plat::ui::messageBoxCalls()) prompts += call.text + WTEXT("\n");
        if (row.prompt)
            EXPECT_NE(prompts.find(row.prompt), WString::npos) << plat::toUtf8(prompts);
        else
            EXPECT_EQ(prompts, WString()) << plat::toUtf8(prompts);
        INT64 number = -1;
        WString text;
        ASSERT_TRUE(stored(row.printerSheet ? nullptr : &out, row.setting, &number, &text)) << row.setting;
        if (row.text)
            EXPECT_EQ(text, WString(row.text)) << row.setting;
        else
            EXPECT_EQ(number, row.value) << row.setting;
        if (row.job) {
            const std::string job = read(print(row.printerSheet ? plain : out));
            EXPECT_NE(job.find(row.job), std::string::npos) << job.substr(0, 1500);
        }
    }
}

// Every check box of the M714e's pages is ticked exactly when its setting is on: as the page opens
// with the setting off, once clicked, and when the sheet opens again with the setting stored on.
TEST_F(ShippedSettings, EveryCheckBoxIsTickedExactlyWhenItsSettingIsOn) {
    const std::vector<BYTE> plain = defaults();
    for (const SettingRow& row : kRows) {
        if (row.leftOut || row.steps.empty() || row.steps.back().kind != Step::kTick) continue;
        SCOPED_TRACE(row.what);
        const INT32 box = row.steps.back().control;
        INT64 before = -1, after = -1;
        WString unused;
        ASSERT_TRUE(stored(row.printerSheet ? nullptr : &plain, row.setting, &before, &unused));
        LRESULT shownBefore = -1, shownAfter = -1, shownAgain = -1;
        auto onSheet = [&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, row.page));
            HWND p = page(sheet);
            for (size_t i = 0; i + 1 < row.steps.size(); ++i) EXPECT_TRUE(act(sheet, p, row.steps[i]));
            shownBefore = SendMessageW(GetDlgItem(p, box), BM_GETCHECK, 0, 0);
            EXPECT_TRUE(act(sheet, p, row.steps.back()));
            shownAfter = SendMessageW(GetDlgItem(p, box), BM_GETCHECK, 0, 0);
            EXPECT_TRUE(ok(sheet));
        };
        auto again = [&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, row.page));
            shownAgain = SendMessageW(GetDlgItem(page(sheet), box), BM_GETCHECK, 0, 0);
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        };
        std::vector<BYTE> out = plain, unusedOut = plain;
        plat::ui::ScriptedMessageBoxes answers({}, IDOK);
        if (row.printerSheet) {
            {
                plat::ui::ScriptedModalSteps script({onSheet});
                (void)PrinterProperties(nullptr, printer);
            }
            plat::ui::ScriptedModalSteps script({again});
            (void)PrinterProperties(nullptr, printer);
        } else {
            EXPECT_EQ(preferences(plain, {onSheet}, &out), IDOK);
            (void)preferences(out, {again}, &unusedOut);
        }
        ASSERT_TRUE(stored(row.printerSheet ? nullptr : &out, row.setting, &after, &unused));
        EXPECT_EQ(before, 0) << "off as the page opens";
        EXPECT_EQ(after, 1) << "on once clicked";
        EXPECT_EQ(shownBefore, LRESULT(BST_UNCHECKED));
        EXPECT_EQ(shownAfter, LRESULT(BST_CHECKED));
        EXPECT_EQ(shownAgain, LRESULT(BST_CHECKED)) << "ticked when the sheet opens with it on";
    }
}

// Each setting of the output page's list, picked in the list and given another value in its value
// list: the device mode (or the printer's data) holds the value chosen.
TEST_F(ShippedSettings, FurtherSettingsOfTheList) {
    const std::vector<BYTE> plain = defaults();
    std::vector<std::u16string> entries;
    {
        plat::ui::ScriptedModalSteps script({[&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, kOutput));
            HWND list = GetDlgItem(page(sheet), 3300);
            for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
                WCHAR t[256] = {};
                (void)SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(t));
                entries.push_back(t);
            }
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        std::vector<BYTE> out(plain.size());
        (void)DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
                                  const_cast<DEVMODEW*>(reinterpret_cast<const DEVMODEW*>(plain.data())),
                                  DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
    }
    EXPECT_GE(entries.size(), 30u) << "the list's settings";
    for (const std::u16string& entry : entries) {
        SCOPED_TRACE(plat::toUtf8(entry));
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        std::vector<BYTE> out = plain;
        std::u16string chosen;
        plat::ui::ScriptedModalSteps script({[&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, kOutput));
            HWND p = page(sheet), list = GetDlgItem(p, 3300), values = GetDlgItem(p, 3303);
            const LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(entry.c_str()));
            ASSERT_GE(at, 0);
            ASSERT_TRUE(ui::choose(list, int(at)));
            (void)ui::pump(sheet);
            // The value the list does not show now.
            const int current = ui::selectionOf(values);
            const int other = current == 0 ? 1 : 0;
            WCHAR t[256] = {};
            (void)SendMessageW(values, CB_GETLBTEXT, WPARAM(other), LPARAM(t));
            chosen = t;
            if (IsWindowEnabled(values)) {
                ASSERT_TRUE(ui::choose(values, other));
                (void)ui::pump(sheet);
            }
            EXPECT_TRUE(ok(sheet));
        }});
        std::vector<BYTE> given(plain.size());
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(given.data()),
                                      const_cast<DEVMODEW*>(reinterpret_cast<const DEVMODEW*>(plain.data())),
                                      DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
                  IDOK);
        EXPECT_NE(given, plain) << "the value " << plat::toUtf8(chosen) << " is kept";
    }
}

// Each installable option of the device settings, picked and given another value: the printer's
// data holds it.
TEST_F(ShippedSettings, EveryInstallableOption) {
    std::vector<std::u16string> entries;
    {
        plat::ui::ScriptedModalSteps script({[&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, kDevice));
            HWND list = GetDlgItem(page(sheet), 1046);
            for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
                WCHAR t[256] = {};
                (void)SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(t));
                entries.push_back(t);
            }
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        (void)PrinterProperties(nullptr, printer);
    }
    EXPECT_EQ(entries.size(), 44u) << "the model's installable options";
    for (size_t n = 0; n < entries.size(); ++n) {
        SCOPED_TRACE(plat::toUtf8(entries[n]));
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        std::u16string before, after;
        plat::ui::ScriptedModalSteps script({[&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, kDevice));
            HWND p = page(sheet), list = GetDlgItem(p, 1046), values = GetDlgItem(p, 3742);
            ASSERT_TRUE(ui::choose(list, int(n)));
            (void)ui::pump(sheet);
            const int current = ui::selectionOf(values);
            ASSERT_GE(SendMessageW(values, CB_GETCOUNT, 0, 0), 2);
            ASSERT_TRUE(ui::choose(values, current == 0 ? 1 : 0));
            (void)ui::pump(sheet);
            WCHAR t[256] = {};
            (void)SendMessageW(list, LB_GETTEXT, WPARAM(n), LPARAM(t));
            after = t;
            EXPECT_TRUE(ok(sheet));
        }});
        (void)PrinterProperties(nullptr, printer);
        EXPECT_NE(after, entries[n]) << "the list shows the option's new value";
        // The option as the sheet reads the printer's data again.
        std::u16string again;
        plat::ui::ScriptedModalSteps reread({[&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, kDevice));
            WCHAR t[256] = {};
            (void)SendMessageW(GetDlgItem(page(sheet), 1046), LB_GETTEXT, WPARAM(n), LPARAM(t));
            again = t;
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        (void)PrinterProperties(nullptr, printer);
        EXPECT_EQ(again, after) << "kept in the printer's data";
    }
}

// A conflict as a person meets it: Tray 1 chosen, then the custom size as the output size, which
// the tray does not feed. The prompt names the paper, the tray with its sizes and the tray the
// paper would come from instead, and asks: OK takes the custom size from the multipurpose tray,
// and the job is fed from there; Cancel keeps the output size the pages had, and the job is fed
// from Tray 1.
TEST_F(ShippedSettings, AConflictAsksAndItsAnswerDecidesTheJob) {
    const std::vector<BYTE> plain = defaults();
    std::vector<BYTE> tray1;
    change(kPrefs, kBasic, {{S::kChoose, 1016, u"Tray 1"}}, plain, &tray1);
    INT64 before = -1;
    WString unusedText;
    ASSERT_TRUE(stored(&tray1, 262, &before, &unusedText));
    const WString prompt = WTEXT("Paper: Custom Paper Size cannot be combined with:\nPaper Source: Tray 1 [148-215 x 210-355]\n"
                                 "These settings will change:\nPaper Source: Multipurpose Tray [76-215 x 127-355]");
    constexpr INT64 kCustom = 256, kTray1 = 1, kMultipurpose = 4;
    const struct {
        int answer;
        INT64 output, source;
        const char* page;
    } answers[] = {
        {IDOK, kCustom, kMultipurpose, "BeginPage Orientation=ubyte:0 MediaSource=ubyte:4 "},
        {IDCANCEL, before, kTray1, "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 MediaSize=ubyte:0"},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer == IDOK ? "OK" : "Cancel");
        plat::ui::ScriptedMessageBoxes boxes({a.answer});
        std::vector<BYTE> out;
        change(kPrefs, kLayout, {{S::kChoose, 1008, u"Custom Paper Size"}}, tray1, &out);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, prompt);
        EXPECT_EQ(calls[0].type & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_OKCANCEL | MB_ICONINFORMATION));
        INT64 output = -1, source = -1;
        ASSERT_TRUE(stored(&out, 262, &output, &unusedText));
        ASSERT_TRUE(stored(&out, 265, &source, &unusedText));
        EXPECT_EQ(output, a.output);
        EXPECT_EQ(source, a.source);
        const std::string job = read(print(out));
        EXPECT_NE(job.find(a.page), std::string::npos) << job.substr(0, 1500);
        EXPECT_NE(job.find("PAGEINFO=SIZE[215.9X279.4]"), std::string::npos) << "the document's Letter";
    }
}

// The fax settings of the first page live in the device settings the driver keeps beside an
// application's device mode: chosen and OK pressed, the preferences opened again over the device
// mode the application got show them as chosen.
TEST_F(ShippedSettings, TheFaxSettingsAreThereWhenThePreferencesOpenAgain) {
    const std::vector<BYTE> plain = defaults();
    std::vector<BYTE> out;
    change(kPrefs, kBasic,
           {{S::kChoose, 1699, u"Fax"}, {S::kChoose, 6012, u"Super Fine"}, {S::kChoose, 6014, u"Off"}, {S::kTick, 6016}},
           plain, &out);
    std::u16string resolution, header;
    LRESULT cover = -1;
    std::vector<BYTE> again;
    EXPECT_EQ(preferences(out, {[&](HWND sheet) {
                  HWND p = page(sheet);
                  resolution = ui::textOf(GetDlgItem(p, 6012));
                  header = ui::textOf(GetDlgItem(p, 6014));
                  cover = SendMessageW(GetDlgItem(p, 6016), BM_GETCHECK, 0, 0);
                  EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
              }},
                          &again),
              IDCANCEL);
    EXPECT_EQ(resolution, u"Super Fine");
    EXPECT_EQ(header, u"Off");
    EXPECT_EQ(cover, BST_CHECKED);
}

// Tray 3 and the stapling finisher set on the device settings: the preferences then offer Tray 3
// as a source and the staples, and the job printed with both feeds its page from Tray 3 and
// carries the staple item.
TEST_F(ShippedSettings, InstalledOptionsOfferTheirTraysAndStapling) {
    const std::vector<BYTE> plain = defaults();
    auto offered = [&](INT32 control, const char16_t* entry) {
        bool found = false;
        plat::ui::ScriptedModalSteps script({[&](HWND sheet) {
            HWND c = GetDlgItem(page(sheet), control);
            found = c && IsWindowEnabled(c) && SendMessageW(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(entry)) >= 0;
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        std::vector<BYTE> out(plain.size());
        (void)DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
                                  const_cast<DEVMODEW*>(reinterpret_cast<const DEVMODEW*>(plain.data())),
                                  DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
        return found;
    };
    EXPECT_FALSE(offered(1016, u"Tray 3")) << "not installed";
    EXPECT_FALSE(offered(1018, u"1 Staple")) << "no finisher";
    std::vector<BYTE> unused;
    change(kPrinter, kDevice,
           {{S::kPick, 1046, u"Optional Trays"}, {S::kChoose, 3742, u"Trays 2 and 3"}, {S::kPick, 1046, u"Finisher"},
            {S::kChoose, 3742, u"Stapler Finisher"}},
           plain, &unused);
    EXPECT_TRUE(offered(1016, u"Tray 3"));
    EXPECT_TRUE(offered(1018, u"1 Staple"));
    std::vector<BYTE> out;
    change(kPrefs, kBasic, {{S::kChoose, 1016, u"Tray 3"}, {S::kChoose, 1018, u"1 Staple"}}, plain, &out);
    INT64 source = 0, staple = 0;
    WString unusedText;
    ASSERT_TRUE(stored(&out, 265, &source, &unusedText));
    ASSERT_TRUE(stored(&out, 320, &staple, &unusedText));
    EXPECT_EQ(source, 3);
    EXPECT_EQ(staple, 1);
    const std::string job = read(print(out));
    EXPECT_NE(job.find("BeginPage Orientation=ubyte:0 MediaSource=ubyte:3 "), std::string::npos) << job.substr(0, 1500);
    EXPECT_NE(job.find(":INTRAY[2]:"), std::string::npos) << "the job's information names Tray 3 too";
    EXPECT_NE(job.find("@PJL SET JOBATTR=\"@STPL=1\""), std::string::npos) << job.substr(0, 1500);
}


// The installable options speak the user's language too: on a German system the device settings
// list the options and their choices in German, the trays' media offer the user media in German,
// and the options set by their German names offer the tray and the stapling they stand for.
TEST_F(ShippedSettings, TheInstallableOptionsSpeakTheUsersLanguage) {
    const std::vector<BYTE> plain = defaults();
    (void)SetThreadUILanguage(0x0407);
    std::vector<std::u16string> missing;
    plat::ui::ScriptedModalSteps script({[&](HWND sheet) {
        EXPECT_TRUE(ui::chooseSheetPage(sheet, kDevice));
        HWND p = page(sheet);
        for (const char16_t* entry : {u"Einleger", u"Optionale F\u00E4cher", u"Duplexeinheit", u"Faxeinheit"})
            if (SendMessageW(GetDlgItem(p, 1046), LB_FINDSTRING, WPARAM(-1), LPARAM(entry)) < 0) missing.push_back(entry);
        HWND media = GetDlgItem(p, 1741);
        if (SendMessageW(media, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Benutzermedium 1")) < 0)
            missing.push_back(u"Benutzermedium 1");
        for (const char16_t* english : {u"Inserter", u"Optional Trays"})
            if (SendMessageW(GetDlgItem(p, 1046), LB_FINDSTRING, WPARAM(-1), LPARAM(english)) >= 0) missing.push_back(english);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    (void)PrinterProperties(nullptr, printer);
    std::u16string all;
    for (const auto& m : missing) all += m + u"; ";
    EXPECT_TRUE(missing.empty()) << plat::toUtf8(all);
    std::vector<BYTE> unused;
    change(kPrinter, kDevice,
           {{S::kPick, 1046, u"Optionale F\u00E4cher"}, {S::kChoose, 3742, u"F\u00E4cher 2 und 3"}, {S::kPick, 1046, u"Finisher"},
            {S::kChoose, 3742, u"Hefter-Finisher"}},
           plain, &unused);
    (void)SetThreadUILanguage(0);
    std::vector<BYTE> out;
    change(kPrefs, kBasic, {{S::kChoose, 1016, u"Tray 3"}, {S::kChoose, 1018, u"1 Staple"}}, plain, &out);
    INT64 source = 0, staple = 0;
    WString unusedText;
    ASSERT_TRUE(stored(&out, 265, &source, &unusedText));
    ASSERT_TRUE(stored(&out, 320, &staple, &unusedText));
    EXPECT_EQ(source, 3);
    EXPECT_EQ(staple, 1);
}

// The model's names speak the user's language: on a German system the first page lists the
// sides, the sources and the job types in German, and German entries chosen give the settings
// the English ones give.
TEST_F(ShippedSettings, TheModelsNamesSpeakTheUsersLanguage) {
    const std::vector<BYTE> plain = defaults();
    struct Case {
        LANGID language;
        std::vector<std::pair<INT32, const char16_t*>> entries;
    };
    const Case cases[] = {
        {0x0409, {{1012, u"Long Edge"}, {1016, u"Automatically Select"}, {1016, u"Multipurpose Tray"},
                  {1699, u"Normal Print"}}},
        {0x0407, {{1012, u"Lange Kante"}, {1016, u"Automatisch w\u00E4hlen"}, {1016, u"Mehrzweckfach"},
                  {1699, u"Normaler Druck"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        (void)SetThreadUILanguage(c.language);
        std::vector<std::u16string> missing;
        plat::ui::ScriptedModalSteps script({[&](HWND sheet) {
            for (const auto& [control, entry] : c.entries) {
                HWND box = GetDlgItem(page(sheet), control);
                if (!box || SendMessageW(box, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(entry)) < 0) {
                    std::u16string have = std::u16string(entry) + u" not in {";
                    const LRESULT n = box ? SendMessageW(box, CB_GETCOUNT, 0, 0) : 0;
                    for (LRESULT i = 0; i < n; ++i) {
                        WCHAR t[128] = {};
                        (void)SendMessageW(box, CB_GETLBTEXT, WPARAM(i), LPARAM(t));
                        have += std::u16string(t) + u"|";
                    }
                    missing.push_back(have + u"}");
                }
            }
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        std::vector<BYTE> out(plain.size());
        (void)DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
                                  const_cast<DEVMODEW*>(reinterpret_cast<const DEVMODEW*>(plain.data())),
                                  DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
        std::u16string all;
        for (const auto& m : missing) all += m + u"; ";
        EXPECT_TRUE(missing.empty()) << plat::toUtf8(all);
    }
    (void)SetThreadUILanguage(0);
    // The same choices by their English and their German names give the same settings and job.
    std::vector<BYTE> english, german;
    change(kPrefs, kBasic, {{S::kChoose, 1016, u"Multipurpose Tray"}, {S::kChoose, 1012, u"Short Edge"}}, plain, &english);
    (void)SetThreadUILanguage(0x0407);
    change(kPrefs, kBasic, {{S::kChoose, 1016, u"Mehrzweckfach"}, {S::kChoose, 1012, u"Kurze Kante"}}, plain, &german);
    (void)SetThreadUILanguage(0);
    for (WORD id : {WORD(265), WORD(16)}) {
        INT64 a = -1, b = -2;
        WString unused;
        ASSERT_TRUE(stored(&english, id, &a, &unused));
        ASSERT_TRUE(stored(&german, id, &b, &unused));
        EXPECT_EQ(a, b) << id;
    }
    const std::string job = read(print(german));
    EXPECT_NE(job.find("@PJL SET DUPLEX=ON"), std::string::npos) << job.substr(0, 1500);
    EXPECT_NE(job.find("MediaSource=ubyte:4 "), std::string::npos) << job.substr(0, 1500);
}
}  // namespace

namespace {

namespace fs = std::filesystem;

// Secure Print chosen on the first page: its job-settings button opens the dialog of the user ID
// and PIN, and what is typed there reaches the job's header, with which the device holds the job
// until both are entered on its panel.
TEST_F(ShippedSheets, ASecurePrintJobCarriesTheUserAndPinTypedInItsDialog) {
    const std::vector<BYTE> plain = defaults();
    // The driver's trace on, its settings dump naming the PIN's setting (read as the driver's
    // modules load).
    const std::u16string folder = kVersionFolder;
    const fs::path config = plat::hostPath(folder + u"pelmor.cfg"),
                   log = plat::hostPath(u"C:\\DEBUG_LOG\\WIN2000\\DDI_FAXUI_TRACE_LOG.txt");
    m714e::test::put(config, "[LOG]\nLog=0x7\nLOGOUT.DDMID=5130\nLOGOUT.DDMID=5129\n");
    fs::remove(log);
    std::vector<BYTE> out;
    bool opened = false;
    WString label;
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_EQ(preferences(plain,
                          {[&](HWND sheet) {
                               HWND p = page(sheet), type = GetDlgItem(p, 1699);
                               const LRESULT at =
                                   SendMessageW(type, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Secure Print"));
                               ASSERT_GE(at, 0);
                               ASSERT_TRUE(ui::choose(type, int(at)));
                               (void)ui::pump(sheet);
                               HWND button = GetDlgItem(p, 3833);
                               ASSERT_TRUE(button && IsWindowVisible(button) && IsWindowEnabled(button));
                               EXPECT_TRUE(ui::click(button));
                               (void)ui::pump(sheet);
                               EXPECT_TRUE(ok(sheet));
                           },
                           [&](HWND dialog) {
                               HWND user = GetDlgItem(dialog, 1549), pin = GetDlgItem(dialog, 1550);
                               opened = user && pin && IsWindowEnabled(user) && IsWindowEnabled(pin);
                               WCHAR t[128] = {};
                               (void)GetWindowTextW(GetDlgItem(dialog, 1555), t, 128);
                               label = t;
                               if (user) retype(user, u"alice");
                               // The PIN typed key by key, as a person types it.
                               if (pin) retype(pin, u"4711");
                               (void)ui::pump(dialog);
                               EXPECT_TRUE(ui::click(GetDlgItem(dialog, 1092)));
                           }},
                          &out),
              IDOK);
    EXPECT_TRUE(opened) << "the user ID and PIN dialog";
    EXPECT_EQ(label, WString(WTEXT("The device holds the job until its user ID and PIN are entered on its panel.")));
    WString prompts;
    for (const auto& call : plat::ui::messageBoxCalls()) prompts += call.text + WTEXT("\n");
    EXPECT_EQ(prompts, WString()) << plat::toUtf8(prompts);
    INT64 number = -1;
    WString text;
    ASSERT_TRUE(stored(&out, 334, &number, &text));
    EXPECT_EQ(number, 1);
    ASSERT_TRUE(stored(&out, 5129, &number, &text));
    EXPECT_EQ(text, WString(WTEXT("alice")));
    const std::string job = read(print(out));
    EXPECT_EQ(count(job, "@PJL SET JOBATTR=\"@USER=alice\""), 1) << job.substr(0, 1500);
    EXPECT_EQ(count(job, "@PJL SET JOBATTR=\"@SPIN=4711\""), 1) << job.substr(0, 1500);
    EXPECT_NE(job.find("STOREDJOBTYPE=SECURITY"), std::string::npos);
    // The trace names the PIN's setting as set, never its digits.
    const std::string trace = m714e::test::slurp(log);
    fs::remove(config);
    fs::remove(log);
    EXPECT_NE(trace.find("[0x140a] = [set]"), std::string::npos) << trace.substr(0, 2000);
    EXPECT_NE(trace.find("alice"), std::string::npos) << "the user ID is no secret";
    EXPECT_EQ(trace.find("4711"), std::string::npos);
}

}  // namespace
