// drvui.so as the install stages it into the driver's version folder beside modeaccess: its
// exports (those of its Windows module-definition file), its strings naming modeaccess and the
// resource module, and GetUpgradedPrinterData answering through the modeaccess it bound.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "device_caps.h"
#include "job_check.h"
#include "devmode_upgrade.h"
#include "drvdma.h"
#include "m714e_install.h"
#include "module_paths.h"
#include "test_exports.h"
#include "test_files.h"
#include "test_python.h"
#include "win/plat.h"
#include "win/plat_actctx.h"
#include <winuser.h>
#include <prsht.h>
#include <commctrl.h>
#include "plat_ui.h"
#include <compstui.h>
#include <winddiui.h>
#include "plat_ui_testing.h"
#include "wtext.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kVersionFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

using GetUpgradedFn = BOOL(WINAPI*)(HANDLE, BYTE*, DWORD*);

// The names under EXPORTS of a module-definition file.
std::set<std::string> defExports(const fs::path& def) {
    std::set<std::string> names;
    std::istringstream in(m714e::test::slurp(def));
    bool exports = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == ';') continue;
        if (word == "LIBRARY") continue;
        if (word == "EXPORTS") {
            exports = true;
            continue;
        }
        if (exports) names.insert(word);
    }
    return names;
}

class DrvUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m714e::hosts::stageDescription());
        ASSERT_TRUE(m714e::hosts::stageDriverModules());
        ASSERT_TRUE(m714e::hosts::addDriver());
        printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, u"test", true);
        ASSERT_NE(printer, nullptr);
        module = LoadLibraryW((std::u16string(kVersionFolder) + u"drvui.dll").c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        getUpgraded = reinterpret_cast<GetUpgradedFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "GetUpgradedPrinterData")));
        ASSERT_NE(getUpgraded, nullptr);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
        if (printer) ClosePrinter(printer);
    }
    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    GetUpgradedFn getUpgraded = nullptr;
};

TEST_F(DrvUi, ExportsExactlyWhatItsDefinitionFileLists) {
    const std::string so = (fs::read_symlink("/proc/self/exe").parent_path() / "drvui.so").string();
    std::set<std::string> names = m714e::test::definedExports(so);
    // What names the module's entry routine and its resource directory are dynamic symbols only
    // because this platform's loader finds them by name.
    EXPECT_EQ(names.erase("m714e_entry_point"), 1u);
    EXPECT_EQ(names.erase("m714e_resources"), 1u);
    EXPECT_EQ(names, (std::set<std::string>{"DevQueryPrintEx", "DllInitialize", "DrvAdvancedDocumentProperties",
                                            "DrvConvertDevMode", "DrvDeviceCapabilities", "DrvDevicePropertySheets",
                                            "DrvDocumentEvent", "DrvDocumentProperties", "DrvDocumentPropertySheets",
                                            "DrvPrinterEvent",
                                            "DrvQueryColorProfile", "DrvUpgradePrinter", "GetUpgradedPrinterData",
                                            "PrinterProperties"}));
    EXPECT_EQ(defExports(M714E_DRVUI_DEF), names);
}

// drvui's entry routine as the loader calls it: a reference on modeaccess for the module's life,
// the trace lines of attach and detach, and thread notifications that change nothing.
TEST(DrvUiEntry, AttachAndDetachHoldModeaccessOnce) {
    ASSERT_TRUE(m714e::hosts::stageDescription());
    ASSERT_TRUE(m714e::hosts::stageDriverModules());
    const std::u16string folder = kVersionFolder;
    m714e::test::put(plat::hostPath(folder + u"pelmor.cfg"), "[LOG]\nLog=0x3\n");
    const fs::path log = plat::hostPath(u"C:\\DEBUG_LOG\\WIN2000\\DDI_FAXUI_TRACE_LOG.txt");
    fs::remove(log);
    ASSERT_EQ(GetModuleHandleW(u"modeaccess.dll"), nullptr);
    HMODULE module = LoadLibraryW((folder + u"drvui.dll").c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_NE(GetModuleHandleW(u"modeaccess.dll"), nullptr);  // attach took its reference
    using EntryFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
    auto entry = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllInitialize")));
    ASSERT_NE(entry, nullptr);
    const std::string attached = m714e::test::slurp(log);
    for (DWORD reason : {DWORD(DLL_THREAD_ATTACH), DWORD(DLL_THREAD_DETACH), DWORD(DLL_THREAD_ATTACH)})
        EXPECT_TRUE(entry(reinterpret_cast<HINSTANCE>(module), reason, nullptr)) << reason;
    EXPECT_EQ(m714e::test::slurp(log), attached);  // no trace, no binding work
    EXPECT_TRUE(FreeLibrary(module));
    // Detach dropped the one reference: nothing else held modeaccess, so it is unmapped.
    EXPECT_EQ(GetModuleHandleW(u"modeaccess.dll"), nullptr);
    const std::string trace = m714e::test::slurp(log);
    for (const char* line : {"IN <<DllInitialize_ATTACH", "OUT>>DllInitialize_ATTACH", "IN <<DllInitialize_DETACH",
                             "OUT>>DllInitialize_DETACH"})
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
    EXPECT_LT(trace.find("OUT>>DllInitialize_ATTACH"), trace.find("IN <<DllInitialize_DETACH"));
    fs::remove(plat::hostPath(folder + u"pelmor.cfg"));
    fs::remove(log);
}

// The entries that need no sheet, as the spooler and applications call them by name.
TEST_F(DrvUi, ConversionCapabilitiesAndTheJobCheck) {
    // The module reads its trace configuration when it is loaded: load it again with one.
    const std::u16string folder = kVersionFolder;
    ASSERT_TRUE(FreeLibrary(module));
    m714e::test::put(plat::hostPath(folder + u"pelmor.cfg"), "[LOG]\nLog=0x3\n");
    const fs::path log = plat::hostPath(u"C:\\DEBUG_LOG\\WIN2000\\DDI_FAXUI_TRACE_LOG.txt");
    module = LoadLibraryW((folder + u"drvui.dll").c_str());
    ASSERT_NE(module, nullptr);
    using ConvertFn = BOOL(WINAPI*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
    using CapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
    using CheckFn = BOOL(WINAPI*)(JobCheckInfo*);
    auto convert = reinterpret_cast<ConvertFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvConvertDevMode")));
    auto caps = reinterpret_cast<CapsFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDeviceCapabilities")));
    auto check = reinterpret_cast<CheckFn>(reinterpret_cast<void*>(GetProcAddress(module, "DevQueryPrintEx")));
    ASSERT_TRUE(convert && caps && check);
    std::u16string name(m714e::hosts::kPrinterName);

    // Conversion: the size first, whatever the mode; then the driver's default.
    std::vector<BYTE> out(kDrvShortSize + 8, 0xEE);
    LONG size = 220;
    SetLastError(0);
    EXPECT_FALSE(convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, 4));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, LONG(kDrvShortSize));
    EXPECT_TRUE(convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, 4));
    const auto* converted = reinterpret_cast<const DrvPublicMode*>(out.data());
    EXPECT_EQ(converted->dmSize, 220);
    EXPECT_EQ(converted->dmDriverExtra, 1328);
    for (size_t i = kDrvShortSize; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << i;
    EXPECT_FALSE(convert(nullptr, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, 4));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // Capabilities: the papers and bins; an index the table lacks gives -1.
    const DWORD papers = caps(printer, name.data(), kCapPapers, nullptr, nullptr);
    EXPECT_GT(LONG(papers), 0);
    EXPECT_GT(LONG(caps(printer, name.data(), kCapBins, nullptr, nullptr)), 0);
    for (WORD index : {WORD(33), WORD(35)})  // DC_NUP, DC_MEDIATYPES
        EXPECT_EQ(caps(printer, name.data(), index, nullptr, nullptr), DWORD(-1)) << index;
    // A caller's device mode of the public part alone still gives its paper.
    EXPECT_EQ(caps(printer, name.data(), kCapPapers, nullptr, reinterpret_cast<DEVMODEW*>(out.data())), papers);

    // The job check: a device mode of another driver fails with its text cut to the buffer.
    std::vector<BYTE> foreign(220, 0);
    reinterpret_cast<DrvPublicMode*>(foreign.data())->dmSize = 220;
    WCHAR text[10];
    JobCheckInfo info{sizeof(JobCheckInfo), 1, printer, reinterpret_cast<DEVMODEW*>(foreign.data()), text, 10, 0};
    EXPECT_FALSE(check(&info));
    EXPECT_EQ(info.cchNeeded, 27u);
    EXPECT_EQ(std::u16string(text), u"Invalid D");
    info.pDevMode = nullptr;
    EXPECT_TRUE(check(&info));
    EXPECT_FALSE(check(nullptr));

    const std::string trace = m714e::test::slurp(log);
    for (const char* line : {"OUT>>DrvConvertDevMode RetValue = 0", "OUT>>DrvConvertDevMode RetValue = 1",
                             "OUT>>DrvDeviceCapabilities RetValue = 0xFFFFFFFF", "OUT>>DevQueryPrintEx RetValue = 0"})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    fs::remove(plat::hostPath(folder + u"pelmor.cfg"));
    fs::remove(log);
}

// The printer's initialisation event leaves the user-mode driver value, a printer ID and the
// forms of the description's papers; every event answers TRUE, a failed one too.
TEST_F(DrvUi, PrinterEventsAnswerTrueAndInitialiseThePrinter) {
    using EventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
    auto event = reinterpret_cast<EventFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvPrinterEvent")));
    ASSERT_NE(event, nullptr);
    std::u16string name(m714e::hosts::kPrinterName);
    auto value = [&](const char16_t* valueName) {
        DWORD type = 0, needed = 0;
        BYTE data[256] = {};
        return GetPrinterDataW(printer, const_cast<LPWSTR>(valueName), &type, data, sizeof data, &needed) == ERROR_SUCCESS;
    };
    EXPECT_TRUE(event(name.data(), 3, 0, 0));  // PRINTER_EVENT_INITIALIZE
    EXPECT_TRUE(value(u"PRNID"));
    EXPECT_TRUE(value(u"SPLUserModePrinterDriver"));
    DWORD needed = 0;
    (void)GetFormW(printer, const_cast<LPWSTR>(u"Custom1"), 1, nullptr, 0, &needed);
    std::vector<BYTE> form(needed ? needed : 1);
    ASSERT_TRUE(GetFormW(printer, const_cast<LPWSTR>(u"Custom1"), 1, form.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<const FORM_INFO_1W*>(form.data())->Flags, DWORD(FORM_PRINTER));
    std::u16string absent = u"No such printer";
    EXPECT_TRUE(event(absent.data(), 3, 0, 0));  // failures are traced, not answered
    EXPECT_TRUE(event(name.data(), 99, 0, 0));
}

// An application's DeviceCapabilitiesW reaches drvui through the spooler: the same answers as
// the export gives, and -1 for a printer the spooler lacks.
TEST_F(DrvUi, DeviceCapabilitiesThroughTheSpooler) {
    using CapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
    auto caps = reinterpret_cast<CapsFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDeviceCapabilities")));
    ASSERT_NE(caps, nullptr);
    std::u16string name(m714e::hosts::kPrinterName);
    for (WORD index : {kCapPapers, kCapBins}) {
        const int count = DeviceCapabilitiesW(name.c_str(), nullptr, index, nullptr, nullptr);
        ASSERT_GT(count, 0) << index;
        EXPECT_EQ(DWORD(count), caps(printer, name.data(), index, nullptr, nullptr)) << index;
        std::vector<WORD> values(size_t(count) + 1, 0xEEEE);
        EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, index, reinterpret_cast<LPWSTR>(values.data()), nullptr), count);
        EXPECT_EQ(values[size_t(count)], 0xEEEE) << "nothing past the answer";
    }
    EXPECT_EQ(DeviceCapabilitiesW(u"No such printer", nullptr, kCapPapers, nullptr, nullptr), -1);
}

TEST_F(DrvUi, StagedBesideModeaccessWhichItsStringsName) {
    // Both are the built files, in the driver's version folder.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* name : {"drvui.so", "modeaccess.so"}) {
        const fs::path staged = plat::hostPath(std::u16string(kVersionFolder) + std::u16string(name, name + std::strlen(name)));
        ASSERT_TRUE(fs::exists(staged)) << name;
        EXPECT_EQ(m714e::test::slurp(staged), m714e::test::slurp(bin / name)) << name;
    }
    const struct {
        UINT id;
        const char16_t* text;
    } strings[] = {{kStrModeAccessName, u"modeaccess.dll"}, {kStrResourceModule, u"pelmorir.dll"}};
    for (const auto& s : strings) {
        WCHAR text[MAX_PATH] = {};
        EXPECT_GT(LoadStringW(module, s.id, text, MAX_PATH), 0) << s.id;
        EXPECT_EQ(std::u16string(text), s.text) << s.id;
    }
    // Its manifest makes the activation context its windows are created in.
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    request.lpResourceName = ISOLATIONAWARE_MANIFEST_RESOURCE_ID;
    request.hModule = module;
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    plat::ActCtxRecord record;
    ASSERT_TRUE(plat::actCtxRecord(context, record));
    EXPECT_EQ(record.identity.name, u"M714e.PrinterDriver.UserInterface");
    ASSERT_EQ(record.dependencies.size(), 1u);
    EXPECT_EQ(record.dependencies[0].name, u"Microsoft.Windows.Common-Controls");
    EXPECT_EQ(record.dependencies[0].version, u"6.0.0.0");
    ReleaseActCtx(context);
}

// The installer adding the driver again: the spooler runs the driver's upgrade of its printer,
// which sets the job-owner tool's support and makes a missing printer ID; a level the export
// does not know is refused.
TEST_F(DrvUi, AddingTheDriverAgainUpgradesItsPrinter) {
    DWORD seven = 7;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"SupportJobOwnerTool"), REG_DWORD,
                              reinterpret_cast<LPBYTE>(&seven), sizeof seven),
              DWORD(ERROR_SUCCESS));
    (void)DeletePrinterDataW(printer, const_cast<LPWSTR>(u"PRNID"));
    ASSERT_TRUE(m714e::hosts::addDriver());
    DWORD type = 0, value = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"SupportJobOwnerTool"), &type,
                              reinterpret_cast<LPBYTE>(&value), sizeof value, &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(value, 1u) << "the M714e's description has the job-owner tool";
    BYTE id[16] = {};
    EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"PRNID"), &type, id, sizeof id, &needed),
              DWORD(ERROR_SUCCESS));

    using UpgradeFn = BOOL(WINAPI*)(DWORD, LPBYTE);
    auto upgrade = reinterpret_cast<UpgradeFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvUpgradePrinter")));
    ASSERT_NE(upgrade, nullptr);
    DRIVER_UPGRADE_INFO_1 info{const_cast<LPWSTR>(m714e::hosts::kPrinterName), nullptr};
    SetLastError(0);
    EXPECT_FALSE(upgrade(2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
}

TEST_F(DrvUi, UpgradedPrinterDataBySizeThenBlock) {
    struct Case {
        bool buffer;
        DWORD size;
        BOOL result;
        DWORD sizeAfter;
    } const cases[] = {
        {false, 0, TRUE, DWORD(kPrinterDataSize)},  // the size query
        {false, 5, FALSE, 5},
        {true, DWORD(kPrinterDataSize) - 1, FALSE, DWORD(kPrinterDataSize) - 1},
        {true, DWORD(kPrinterDataSize), TRUE, DWORD(kPrinterDataSize)},
    };
    std::vector<BYTE> block(kPrinterDataSize + 16, 0xEE);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.buffer << " " << c.size);
        DWORD size = c.size;
        EXPECT_EQ(getUpgraded(printer, c.buffer ? block.data() : nullptr, &size), c.result);
        EXPECT_EQ(size, c.sizeAfter);
    }
    EXPECT_FALSE(getUpgraded(printer, block.data(), nullptr));
    for (size_t i = kPrinterDataSize; i < block.size(); ++i) ASSERT_EQ(block[i], 0xEE) << i;

    // The block is the printer's, as the common library gives it to a caller of its own that
    // binds the same modeaccess.
    Module_InitPaths(module, nullptr);
    ASSERT_EQ(DmaLib_Load(module), 1);
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    auto own = std::make_unique<PrinterDataBlock>();
    EXPECT_EQ(PrinterData_GetUpgraded(printer, own.get(), description), 1);
    Ddd_Close(description);
    DmaLib_Release();
    Module_ReleaseAll();
    EXPECT_EQ(std::memcmp(block.data(), own.get(), kPrinterDataSize), 0);
}

}  // namespace

namespace {

// Document properties of an application: the size first, the merge's OK, and the sheet, which
// opens with its pages (after the start-up notices) and answers the user's OK or Cancel.
TEST_F(DrvUi, DocumentPropertiesAnswerSizeOkAndCancel) {
    using DocPropsFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
    using AdvancedFn = BOOL(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*);
    auto docProps = reinterpret_cast<DocPropsFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentProperties")));
    auto advanced =
        reinterpret_cast<AdvancedFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvAdvancedDocumentProperties")));
    ASSERT_NE(docProps, nullptr);
    ASSERT_NE(advanced, nullptr);
    std::u16string name(m714e::hosts::kPrinterName);
    std::vector<BYTE> out(1548, 0xA5);
    auto* pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
    EXPECT_EQ(docProps(nullptr, printer, name.data(), pdmOut, nullptr, 0), 1548);
    EXPECT_EQ(out[0], 0xA5) << "the size only";
    EXPECT_TRUE(advanced(nullptr, printer, name.data(), nullptr, nullptr));
    EXPECT_EQ(docProps(nullptr, printer, name.data(), pdmOut, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(pdmOut->dmSize + pdmOut->dmDriverExtra, 1548);
    for (int button : {PSBTN_CANCEL, PSBTN_OK}) {
        SCOPED_TRACE(button);
        std::fill(out.begin(), out.end(), BYTE(0xA5));
        plat::ui::ScriptedMessageBoxes notices({IDOK}, IDOK);  // the start-up notices
        plat::ui::ScriptedModalSteps steps(
            {[&](HWND sheet) { EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, button))); }});
        EXPECT_EQ(docProps(nullptr, printer, name.data(), pdmOut, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
                  button == PSBTN_OK ? IDOK : IDCANCEL);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        EXPECT_EQ(button == PSBTN_OK ? pdmOut->dmSize + pdmOut->dmDriverExtra : out[0], button == PSBTN_OK ? 1548 : 0xA5);
    }
}

// An application's DocumentPropertiesW reaches drvui through the spooler: the size and the device
// mode of 1548 bytes, its input merged, and the sheet of a prompt answering the user's button.
TEST_F(DrvUi, DocumentPropertiesThroughTheSpooler) {
    std::u16string name(m714e::hosts::kPrinterName);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0), 1548);
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), nullptr, nullptr, 0), 1548);
    std::vector<BYTE> out(1548, 0xA5);
    auto* pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, pdmOut, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(pdmOut->dmSize + pdmOut->dmDriverExtra, 1548);
    pdmOut->dmCopies = 3;
    pdmOut->dmFields |= 0x100;  // the copies field
    std::vector<BYTE> merged(1548, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(merged.data()), pdmOut,
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(merged.data())->dmCopies, 3);
    for (int button : {PSBTN_CANCEL, PSBTN_OK}) {
        SCOPED_TRACE(button);
        std::u16string caption;
        plat::ui::ScriptedMessageBoxes notices({IDOK}, IDOK);  // the start-up notices
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
            WCHAR text[128] = {};
            GetWindowTextW(sheet, text, 128);
            caption = text;
            EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, button)));
        }});
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, pdmOut, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
                  button == PSBTN_OK ? IDOK : IDCANCEL);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        EXPECT_NE(caption.find(name), std::u16string::npos);
    }
}

// The printer's default device mode is made by drvui's default conversion when the printer is
// added, and its public paper size and form name name the same paper (the driver's own list of
// paper names says which), also when the printer has lost its default.
TEST_F(DrvUi, DefaultDeviceModeNamesItsOwnPaper) {
    std::u16string name(m714e::hosts::kPrinterName);
    const int count = DeviceCapabilitiesW(name.c_str(), nullptr, kCapPapers, nullptr, nullptr);
    ASSERT_GT(count, 0);
    std::vector<WORD> papers(static_cast<size_t>(count));
    std::vector<WCHAR> names(size_t(count) * 64);
    ASSERT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kCapPapers, reinterpret_cast<LPWSTR>(papers.data()), nullptr), count);
    ASSERT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kCapPaperNames, names.data(), nullptr), count);
    auto nameOf = [&](SHORT paper) {
        for (int i = 0; i < count; ++i)
            if (papers[size_t(i)] == WORD(paper)) return std::u16string(&names[size_t(i) * 64]);
        return std::u16string(u"(not a paper of the driver)");
    };
    for (const char* when : {"as added", "after the default is cleared"}) {
        SCOPED_TRACE(when);
        if (std::string(when) != "as added") {
            PRINTER_INFO_8W none{nullptr};
            ASSERT_TRUE(SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&none), 0));
        }
        DWORD needed = 0;
        GetPrinterW(printer, 8, nullptr, 0, &needed);
        std::vector<BYTE> global(needed);
        ASSERT_TRUE(GetPrinterW(printer, 8, global.data(), needed, &needed));
        const DEVMODEW* stored = reinterpret_cast<PRINTER_INFO_8W*>(global.data())->pDevMode;
        if (std::string(when) == "as added") {
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->dmSize + stored->dmDriverExtra, 1548);
            EXPECT_EQ(std::u16string(stored->dmFormName), nameOf(stored->dmPaperSize));
        }
        std::vector<BYTE> out(1548, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, dm, nullptr, DM_OUT_BUFFER), IDOK);
        EXPECT_EQ(std::u16string(dm->dmFormName), nameOf(dm->dmPaperSize)) << dm->dmPaperSize;
    }
}

// The preferences sheet's reasons as the common sheet gives them: the user's result comes back
// in the info record, and only OK writes the caller's device mode.
TEST_F(DrvUi, PreferencesResultReachesTheCaller) {
    using SheetFn = LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM);
    auto sheets = reinterpret_cast<SheetFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentPropertySheets")));
    ASSERT_NE(sheets, nullptr);
    std::u16string name(m714e::hosts::kPrinterName);
    for (LRESULT user : {LRESULT(2), LRESULT(1)}) {  // Cancel, OK
        std::vector<BYTE> out(1548, 0xA5);
        DOCUMENTPROPERTYHEADER header{48, 0, printer, name.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), 0,
                                      DM_OUT_BUFFER};
        PROPSHEETUI_INFO info{};
        info.cbSize = sizeof info;
        info.lParamInit = LPARAM(&header);
        info.Reason = PROPSHEETUI_REASON_INIT;
        ASSERT_EQ(sheets(&info, 0), 1);
        SETRESULT_INFO set{sizeof(SETRESULT_INFO), 0, nullptr, user};
        info.Reason = PROPSHEETUI_REASON_SET_RESULT;
        EXPECT_EQ(sheets(&info, LPARAM(&set)), 1);
        EXPECT_EQ(info.Result, user);
        const auto* written = reinterpret_cast<const DEVMODEW*>(out.data());
        EXPECT_EQ(user == 1 ? written->dmSize + written->dmDriverExtra : out[0], user == 1 ? 1548 : 0xA5) << user;
        info.Reason = PROPSHEETUI_REASON_DESTROY;
        EXPECT_EQ(sheets(&info, 1), 1);
    }
    EXPECT_EQ(sheets(nullptr, 0), -1);
}

TEST_F(DrvUi, PrinterPropertiesRunsTheDeviceSheet) {
    using PropertiesFn = BOOL(WINAPI*)(HWND, HANDLE);
    auto properties = reinterpret_cast<PropertiesFn>(reinterpret_cast<void*>(GetProcAddress(module, "PrinterProperties")));
    ASSERT_NE(properties, nullptr);
    for (const char* admin : {"1", "0"}) {
        setenv("M714E_ADMIN", admin, 1);
        HANDLE h = nullptr;
        std::u16string name(m714e::hosts::kPrinterName);
        ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
        // The sheet's answer is not 0 even when it cannot be shown.
        EXPECT_TRUE(properties(nullptr, h)) << admin;
        ClosePrinter(h);
    }
    unsetenv("M714E_ADMIN");
}

// The caption of a page template of the resource module, read from the dialog made of it
// inside a window of its own.
std::u16string templateCaption(HMODULE resources, int id) {
    HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND made = CreateDialogParamW(resources, MAKEINTRESOURCEW(id), parent,
                                   [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    std::u16string caption = made ? plat::ui::testing::textOf(made) : u"(no template " + plat::fromUtf8(std::to_string(id)) + u")";
    if (parent) DestroyWindow(parent);
    return caption;
}

std::vector<std::u16string> tabTexts(HWND sheet) {
    std::vector<std::u16string> texts;
    HWND tab = plat::ui::testing::findByClass(sheet, u"SysTabControl32");
    const int n = tab ? int(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i) {
        WCHAR text[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        (void)SendMessageW(tab, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
        texts.push_back(text);
    }
    return texts;
}

// The sheets carry the pages of their lists, in list order: each tab shows the caption of its
// page's template (the M714e's description is of job language kind 3/4, so the device settings
// page has no title string of its own), and choosing it shows the page made of that template.
// Opening them on the freshly added printer shows no message box.
TEST_F(DrvUi, SheetsShowTheirPagesInListOrder) {
    HMODULE resources = LoadLibraryW((std::u16string(kVersionFolder) + u"pelmorir.dll").c_str());
    ASSERT_NE(resources, nullptr) << GetLastError();
    struct Page {
        int templateId;
        int controlId;  // a control only that page's template has
    };
    const struct {
        const char* what;
        std::vector<Page> pages;
        std::function<void()> open;
    } sheets[] = {
        {"preferences", {{580, 1016}, {2231, 1079}, {566, 1107}, {504, 3290}}, [&] {
             std::vector<BYTE> dm(1548, 0);
             EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                                           DM_IN_PROMPT | DM_OUT_BUFFER),
                       IDCANCEL);
         }},
        {"printer_properties", {{501, 1061}, {503, 1743}}, [&] { EXPECT_TRUE(PrinterProperties(nullptr, printer)); }},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.what);
        std::vector<std::u16string> expected;
        for (const Page& page : sheet.pages) expected.push_back(templateCaption(resources, page.templateId));
        std::vector<std::u16string> tabs;
        std::vector<int> shown;
        plat::ui::ScriptedMessageBoxes notices({}, IDOK);
        plat::ui::ScriptedModalSteps steps({[&](HWND window) {
            tabs = tabTexts(window);
            for (size_t i = 0; i < sheet.pages.size(); ++i) {
                if (!plat::ui::testing::chooseSheetPage(window, int(i))) continue;
                HWND control = plat::ui::testing::findById(window, sheet.pages[i].controlId);
                if (control && IsWindowVisible(control)) shown.push_back(sheet.pages[i].templateId);
            }
            EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(window, PSBTN_CANCEL)));
        }});
        sheet.open();
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        // The freshly added printer's defaults leave nothing to tell the user.
        std::vector<WString> told;
        for (const auto& call : plat::ui::messageBoxCalls()) told.push_back(call.text);
        EXPECT_EQ(told, std::vector<WString>{});
        EXPECT_EQ(tabs, expected);
        std::vector<int> all;
        for (const Page& page : sheet.pages) all.push_back(page.templateId);
        EXPECT_EQ(shown, all);
    }
    FreeLibrary(resources);
}

// Printing preferences opened by an application with a prompt and printer properties, drawn as
// PNG while they run: the picture check of check_window_png.py passes them (a caption with the
// session's title, each control's ink inside it, nothing clipped), the first page shown, and the
// main page's setting pictures are the bitmaps the description's default values pick.
TEST_F(DrvUi, SheetsDrawnAsPicturesPassThePictureCheck) {
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    const fs::path fonts = root / "drive_c/Windows/Fonts", out = root / "sheet_pictures";
    fs::create_directories(fonts);
    fs::create_directories(out);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    std::u16string name(m714e::hosts::kPrinterName);
    // The session's title: the resource module's sheet title, then the printer's name where the
    // sheet's header carries one (printer properties' header has none).
    HMODULE resources = LoadLibraryW((std::u16string(kVersionFolder) + u"pelmorir.dll").c_str());
    ASSERT_NE(resources, nullptr) << GetLastError();
    WCHAR prefix[128] = {};
    constexpr UINT kStrSheetTitle = 5098;
    ASSERT_GT(LoadStringW(resources, kStrSheetTitle, prefix, 128), 0);
    FreeLibrary(resources);
    const struct {
        const char* what;
        std::u16string title;
        std::function<void()> open;
        std::vector<std::pair<int, int>> pictures;  // control, the bitmap its setting's value shows
    } sheets[] = {
        {"preferences", std::u16string(prefix) + name, [&] {
             std::vector<BYTE> dm(1548, 0);
             EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                                           DM_IN_PROMPT | DM_OUT_BUFFER),
                       IDCANCEL);
         }, {{3838, 5358}, {3849, 5314}, {3850, 5363}, {3836, 5352}}},
        {"printer_properties", prefix, [&] { EXPECT_TRUE(PrinterProperties(nullptr, printer)); }, {}},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.what);
        std::u16string title;
        m714e::test::Captured said;
        const std::string image = (out / (std::string(sheet.what) + ".png")).string();
        const std::string manifest = (out / (std::string(sheet.what) + ".json")).string();
        plat::ui::ScriptedMessageBoxes notices({IDOK}, IDOK);  // the start-up notices
        std::string claims;
        plat::ui::ScriptedModalSteps steps({[&](HWND window) {
            title = plat::ui::testing::textOf(window);
            ASSERT_TRUE(plat::ui::testing::writePictureManifest(window, image, manifest));
            said = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled " + manifest + " 2>&1");
            // Where each of the page's setting pictures lies in the picture, and the picture it must be.
            RECT outer{};
            (void)GetWindowRect(window, &outer);
            for (const auto& [control, bitmap] : sheet.pictures) {
                HWND shown = plat::ui::testing::findById(window, control);
                if (!shown) {
                    claims += " (no control " + std::to_string(control) + ")";
                    continue;
                }
                POINT at{0, 0};
                (void)ClientToScreen(shown, &at);
                claims += " " + std::to_string(at.x - outer.left + 2) + "," + std::to_string(at.y - outer.top + 2) + "=" +
                          std::to_string(bitmap);
            }
            EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(window, PSBTN_CANCEL)));
        }});
        sheet.open();
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        EXPECT_EQ(title.rfind(sheet.title, 0), 0u) << plat::toUtf8(title);
        EXPECT_EQ(said.out, "ok\n");
        EXPECT_EQ(said.status, 0);
        if (!sheet.pictures.empty()) {
            EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_IDS_CHECK + " " + image + claims +
                                           " 2>&1")
                          .out,
                      "ok\n"); }
    }
}

// The spooler's entries of the advanced sheet and of printer properties reach drvui.
TEST_F(DrvUi, SheetEntriesThroughTheSpooler) {
    std::u16string name(m714e::hosts::kPrinterName);
    EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr), 1);
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
}

}  // namespace
