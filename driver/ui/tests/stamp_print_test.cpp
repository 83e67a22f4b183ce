// A stamp from its making to the paper on the installed M714e: the text stamp stored as the text
// editor stores it, chosen on the stamp list page and confirmed with OK, and a two-page document
// an application prints through the engine with that device mode, its pages read back by the
// independent PCL XL reader: the stamp's text runs, turned and repeated, on every page. Made
// in the text editor itself and kept as the user's default, the stamp is printed so by the
// suite's main job as well.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>
#include <wingdi.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "devmode_convert.h"
#include "devmode_upgrade.h"
#include "drvdevmode.h"
#include "drvdma.h"
#include "drvmem.h"
#include "m714e_install.h"
#include "main_job_child.h"
#include "module_paths.h"
#include "page_items.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"
#include "stamp_editors.h"
#include "stamp_list_page.h"
#include "stamp_page_sheet.h"
#include "stamp_preview.h"
#include "stamp_settings.h"
#include "stamps.h"
#include "test_command.h"
#include "ui_session.h"
#include "win/plat.h"
#include "wtext.h"

using stamp_sheet::setNumber;
using stamp_sheet::setText;
namespace ui = plat::ui::testing;
namespace fs = std::filesystem;

namespace {

constexpr WORD kIdResolution = 20, kIdResolutionY = 21, kIdJobWrapper = 1333;
constexpr LONG kTurned = 450;  // tenths of a degree
// The text editor's angle field (in degrees) and its repeat check box.
constexpr int kStampAngleField = 1397, kStampRepeatCheck = 1405;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class StampPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // The machine's one TrueType face, for the stamp's text.
        const fs::path fonts = plat::hostPath(WTEXT("C:\\Windows\\Fonts"));
        fs::create_directories(fonts);
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(m714e::hosts::stageDescription());
        ASSERT_TRUE(m714e::hosts::stageDriverModules());
        ASSERT_TRUE(m714e::hosts::addDriver());
        printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, WTEXT("test"), true);
        ASSERT_NE(printer, nullptr);
        module = LoadLibraryW(WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvui.dll"));
        ASSERT_NE(module, nullptr);
        Module_InitPaths(module, nullptr);
        ASSERT_EQ(DmaLib_Load(module), 1);
        description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
    }
    void TearDown() override {
        (void)Stamp_Delete(printer, WTEXT("Turned"), description);
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        if (session) {
            EXPECT_EQ(UiSession_Free(&session), 1);
        }
        (void)SettingsSet_Free(&source);
        if (description) (void)Ddd_Close(description);
        DmaLib_Release();
        if (module) FreeLibrary(module);
        if (printer) ClosePrinter(printer);
    }
    // The printer's default device mode and settings.
    void defaults(DrvDevmode* devmode, PrinterDataBlock* settings) {
        int ok = 0;
        WORD sizeWord = 0;
        PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, devmode, &sizeWord, &ok);
        ASSERT_TRUE(info && ok);
        Mem_Free(info);
        ASSERT_EQ(PrinterData_GetUpgraded(printer, settings, description), 1);
    }
    // The text editor's work in one step: a text stamp made in the stamp settings and stored
    // under its name in the user's list.
    void makeTextStamp(LPCWSTR name, LPCWSTR stampText, LONG angle) {
        auto devmode = std::make_unique<DrvDevmode>();
        auto settings = std::make_unique<PrinterDataBlock>();
        ASSERT_NO_FATAL_FAILURE(defaults(devmode.get(), settings.get()));
        setText(devmode.get(), settings.get(), stamp_id::kName, name);
        setText(devmode.get(), settings.get(), stamp_id::kText, stampText);
        setText(devmode.get(), settings.get(), stamp_id::kImagePath, WTEXT(""));
        setNumber(devmode.get(), settings.get(), stamp_id::kAngle, angle);
        setNumber(devmode.get(), settings.get(), stamp_id::kRepeat, 1);
        setNumber(devmode.get(), settings.get(), stamp_id::kSize, 36);
        StampRecord record{};
        ASSERT_EQ(StampRecord_FromSettings(nullptr, description, devmode.get(), settings.get(), &record), 1);
        ASSERT_EQ(Stamp_Write(printer, &record, description), kStampOk);
    }
    // The stamp list page in a sheet over the printer's defaults: the stamp of that name chosen in
    // the list and the sheet closed with OK; the working device mode afterwards.
    // The session of the stamp list page's sheet over the printer's defaults, its pages over the
    // description given (the printer's own by default).
    void startSession(DddHandle* pages = nullptr) {
        if (!pages) pages = description;
        ASSERT_EQ(SettingsSet_Create(&source), 1);
        ASSERT_NO_FATAL_FAILURE(defaults(source.devmode, source.printerSettings));
        state.printer = printer;
        state.printerName = const_cast<WCHAR*>(m714e::hosts::kPrinterName);
        state.description = pages;
        state.permission = 1;
        ASSERT_EQ(SheetState_LoadCapabilities(&state, pages), 1);
        session = UiSession_Alloc(nullptr, &state, &source, nullptr);
        ASSERT_NE(session, nullptr);
    }
    void chooseOnThePage(LPCWSTR name, DrvDevmode* chosen) {
        ASSERT_NO_FATAL_FAILURE(startSession());
        bool chose = false;
        plat::ui::ScriptedMessageBoxes boxes({});
        EXPECT_TRUE(stamp_sheet::runPageSheet(&state, session, [&](HWND sheet) {
            HWND list = GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), kStampList);
            const LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name));
            ASSERT_GE(at, 0) << "the stored stamp is listed";
            chose = ui::choose(list, int(at));
            (void)ui::pump(sheet);
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
        }));
        EXPECT_TRUE(chose);
        EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
        std::memcpy(chosen, session->working.devmode, sizeof(DrvDevmode));
    }
    // The device mode as the printer's default at 600 dpi with its jobs wrapped, then a two-page
    // document printed by an application with the device mode DocumentPropertiesW gives it; the
    // spool file.
    fs::path printTwoPages(const DrvDevmode* chosen) {
        int ok = 0;
        WORD sizeWord = 0;
        auto scratch = std::make_unique<DrvDevmode>();
        PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, scratch.get(), &sizeWord, &ok);
        EXPECT_TRUE(info && ok);
        if (!info) return {};
        auto* stored = reinterpret_cast<DrvDevmode*>(info->pDevMode);
        std::memcpy(stored, chosen, sizeof(DrvDevmode));
        for (auto [id, v] : {std::pair<WORD, LONG>{kIdResolution, 600}, {kIdResolutionY, 600}, {kIdJobWrapper, 1}})
            setNumber(stored, nullptr, id, v);
        EXPECT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), 0));
        Mem_Free(info);
        const LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(m714e::hosts::kPrinterName), nullptr,
                                              nullptr, 0);
        std::vector<BYTE> application(size_t(size > 0 ? size : 0), 0);
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(m714e::hosts::kPrinterName),
                                      reinterpret_cast<DEVMODEW*>(application.data()), nullptr, DM_OUT_BUFFER),
                  IDOK);
        HDC dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr,
                           reinterpret_cast<const DEVMODEW*>(application.data()));
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        DOCINFOW doc{sizeof(DOCINFOW), WTEXT("Stamped"), nullptr, nullptr, 0};
        const int job = StartDocW(dc, &doc);
        EXPECT_GT(job, 0);
        for (int page = 0; page < 2; ++page) {
            EXPECT_GT(StartPage(dc), 0);
            (void)Rectangle(dc, 600, 600 + 300 * page, 4060, 900 + 300 * page);
            EXPECT_GT(EndPage(dc), 0);
        }
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        char file[64];
        std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05d.SPL", job);
        return plat::hostPath(plat::fromUtf8(file));
    }

    // The job's pages read back by the independent reader: on each of its pages the stamp's text
    // runs more than once, turned by the stamp's 45 degrees. Each page's texts in `texts`.
    static void expectTurnedTilesOnEveryPage(const fs::path& spooled, const std::string& stampText, int pageCount,
                                             std::vector<std::vector<std::string>>* texts = nullptr) {
        // The pages' texts as the font file's own character map reads the downloaded characters.
        const auto read = m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PAGE_TEXTS + " " +
                                                   M714E_PCLXL_DECODE + " '" + spooled.string() +
                                                   "' /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        ASSERT_EQ(read.status, 0) << read.out << read.err;
        std::vector<std::vector<std::string>> pages;
        for (const std::string& line : lines(read.out)) {
            if (line.rfind("page ", 0) == 0) pages.emplace_back();
            else if (!pages.empty()) pages.back().push_back(line);
        }
        ASSERT_EQ(pages.size(), size_t(pageCount)) << read.out;
        for (const auto& page : pages)
            EXPECT_GT(std::count(page.begin(), page.end(), stampText), 1) << "the stamp repeated over the page\n" << read.out;
        if (texts) *texts = pages;

        // Each page's stamp text is drawn turned by the stamp's 45 degrees: its runs are set at that
        // character angle or under that page rotation (each state is written only when it changes).
        const auto decoded = m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " '" +
                                                     spooled.string() + "'");
        ASSERT_EQ(decoded.status, 0) << decoded.out << decoded.err;
        auto angleOf = [](const std::string& line) {
            const size_t at = line.find(":", line.find('='));
            return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 1);
        };
        int page = 0, charAngle = 0, pageAngle = 0;
        std::vector<int> turnedRuns(size_t(pageCount), 0);
        for (const std::string& line : lines(decoded.out)) {
            const std::string op = line.substr(0, line.find(' '));
            if (op == "BeginPage") ++page;
            if (op == "SetCharAngle") charAngle = angleOf(line);
            if (op == "SetPageRotation") pageAngle = angleOf(line);
            if (op == "Text" && (charAngle == kTurned / 10 || pageAngle == kTurned / 10) && page >= 1 && page <= pageCount) ++turnedRuns[size_t(page - 1)];
        }
        for (int n = 0; n < pageCount; ++n) EXPECT_GT(turnedRuns[size_t(n)], 1) << "page " << n + 1 << "\n" << decoded.out.substr(0, 20000);
    }

    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    DddHandle* description = nullptr;
    SettingsSet source{};
    SheetState state{};
    UiSession* session = nullptr;
};

TEST_F(StampPrint, AStampChosenOnItsPageIsPrintedTurnedAndRepeatedOnEveryPage) {
    ASSERT_NO_FATAL_FAILURE(makeTextStamp(WTEXT("Turned"), WTEXT("TURNED"), kTurned));
    auto chosen = std::make_unique<DrvDevmode>();
    ASSERT_NO_FATAL_FAILURE(chooseOnThePage(WTEXT("Turned"), chosen.get()));
    EXPECT_EQ(stamp_sheet::textOf(chosen.get(), nullptr, stamp_id::kName), WTEXT("Turned"));
    EXPECT_EQ(stamp_sheet::textOf(chosen.get(), nullptr, stamp_id::kText), WTEXT("TURNED"));
    const fs::path spooled = printTwoPages(chosen.get());
    ASSERT_TRUE(fs::exists(spooled)) << spooled;

    expectTurnedTilesOnEveryPage(spooled, "TURNED", 2);
}

// The stamp as a person makes it for good and prints it: a new text stamp typed in the text
// editor the stamp list page opens and stored, chosen on the page and confirmed with OK, the
// device mode confirmed written back as the user's default of the printer (as the printers
// folder writes back its preferences), then the suite's main job run as a person runs it. Every
// page of the job it prints carries the stamp's text, turned and tiled, and not the main job's
// own stamp.
TEST_F(StampPrint, AStampMadeInItsEditorIsPrintedByTheMainJob) {
    const WString name = WTEXT("Slanted"), text = WTEXT("SLANTED");
    auto control = [](HWND dialog, int id) {
        HWND field = GetDlgItem(dialog, id);
        EXPECT_NE(field, nullptr) << id;
        return field;
    };
    // The user replaces a field's text and moves on to the next field.
    auto typeInto = [&](HWND dialog, int id, const WString& typed, int next) {
        HWND field = control(dialog, id);
        (void)SetFocus(field);
        (void)SendMessageW(field, EM_SETSEL, 0, -1);
        EXPECT_TRUE(ui::type(field, typed)) << id;
        (void)SetFocus(control(dialog, next));
        (void)ui::pump(dialog);
    };
    // The text editor of the new stamp: its text, its name, turned by 45 degrees, repeated.
    auto edit = [&](HWND editor) {
        (void)ui::pump(editor);
        typeInto(editor, kStampTextEdit, text, kStampTextName);
        typeInto(editor, kStampTextName, name, kStampTextEdit);
        typeInto(editor, kStampAngleField, WTEXT("45"), kStampTextName);
        if (ui::checkOf(control(editor, kStampRepeatCheck)) != BST_CHECKED) {
            EXPECT_TRUE(ui::click(control(editor, kStampRepeatCheck)));
        }
        (void)ui::pump(editor);
        EXPECT_TRUE(ui::click(control(editor, kStampTextOk)));
    };
    // The M714e's own description gives its stamp settings no editor fields: the editor works over
    // the description with them, as the editors' own tests do; the main job prints with the M714e's.
    const fs::path editorModel = plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\M714ESTAMPS.DDD"));
    fs::copy_file(M714E_STAMP_EDITORS_MODEL, editorModel, fs::copy_options::overwrite_existing);
    DddHandle* withEditors = Ddd_OpenPath(plat::windowsPath(editorModel).c_str());
    ASSERT_NE(withEditors, nullptr);
    struct Closed {
        DddHandle* d;
        ~Closed() { (void)Ddd_Close(d); }
    } closed{withEditors};
    ASSERT_NO_FATAL_FAILURE(startSession(withEditors));
    plat::ui::ScriptedMessageBoxes boxes({});
    bool chose = false;
    EXPECT_TRUE(stamp_sheet::runPageSheet(&state, session, [&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        plat::ui::addModalSteps({edit});
        EXPECT_TRUE(ui::click(control(page, kStampNewText)));
        (void)ui::pump(sheet);
        HWND list = control(page, kStampList);
        const LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str()));
        ASSERT_GE(at, 0) << "the stamp made in the editor is listed";
        chose = ui::choose(list, int(at));
        (void)ui::pump(sheet);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    }));
    EXPECT_TRUE(chose);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty()) << "nothing to ask or object to";
    StampRecord stored{};
    ASSERT_EQ(Stamp_Get(printer, name.c_str(), &stored, 0, withEditors), kStampOk) << "the stamp is stored";
    EXPECT_EQ(WString(stored.text), text);
    DrvDevmode* confirmed = session->working.devmode;
    EXPECT_EQ(stamp_sheet::textOf(confirmed, nullptr, stamp_id::kName), name) << "the stamp chosen for the jobs";
    EXPECT_EQ(stamp_sheet::textOf(confirmed, nullptr, stamp_id::kText), text);
    ASSERT_NO_FATAL_FAILURE(main_job_child::keepAsUserDefault(printer, confirmed, sizeof(DrvDevmode)));

    const main_job_child::Run job = main_job_child::runMainJob(WTEXT("Stamped by the main job"));
    ASSERT_EQ(job.code, 0u) << job.report;
    ASSERT_EQ(job.spooled.size(), 1u) << job.report;
    std::vector<std::vector<std::string>> pages;
    expectTurnedTilesOnEveryPage(job.spooled[0], plat::toUtf8(text), 2, &pages);
    for (const auto& page : pages) {
        EXPECT_EQ(std::count(page.begin(), page.end(), "DRAFT"), 0) << "the user's stamp, not the job's own";
        EXPECT_EQ(std::count(page.begin(), page.end(), "M714e sample page: TrueType outlines"), 1) << "the main job's page";
    }
}

}  // namespace
