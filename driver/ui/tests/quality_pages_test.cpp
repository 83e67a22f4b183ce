// The quality page (both its tables), the colour settings dialog opened from it and the job
// dialog pages over a description with their settings: the mode list follows the print mode, the
// Defaults button runs its follow-up rules, the job-time explanation joins its two parts while
// they fit, and the page's note follows its combination of settings. The stretched pictures,
// read from the dialogs' pictures by PIL, fill their controls, and every picture passes the
// picture check.
#include "devopts_fixture.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ctl_walk.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "page_extras.h"
#include "page_items.h"
#include "page_one.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "quality_pages.h"
#include "status_pictures.h"
#include "test_python.h"
#include "win/plat.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr INT32 kQualityPage = 3, kQualityFirst = 2231, kQualitySecond = 2561, kColourPage = 11, kColourDialog = 506,
                kJobTimePage = 4, kJobTimeDialog = 567, kNotePage = 21, kNoteDialog = 534;
constexpr INT32 kModeList = 1224, kModePicture = 2235, kDefaultsButton = 1090, kJobTimeText = 1315, kNote = 1572,
                kNoteMark = 1573;
constexpr WORD kFidMode = 293, kFidJobType = 334, kFidQualityKind = 271, kFidQuality = 14, kFidFollower = 350,
               kFidFixed = 443, kFidOutput = 332, kFidSource = 333, kFidMedia = 388, kFidDuplex = 16;
constexpr DWORD kCapResolutionDefault = 0x80000, kCapDuplexNoteHigh = 1u << (37 - 32);

class QualityPages : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_QUALITY_MODEL, model_fixture::hostDriverDir() / "M714EQUALITY.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714EQUALITY.DDD")).c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        ASSERT_EQ(SheetState_LoadCapabilities(&state, model), 1);
        state.permission = 1;
    }
    void TearDown() override {
        close();
        SheetOverPrinter::TearDown();
        if (model) (void)Ddd_Close(model);
    }
    // The template over its page's table (the table of that template, or the page's only one),
    // activated and painted: a sheet's page inside a window of its own, a child dialog of a page
    // as one, a dialog of its own as the fixture opens it.
    void open(INT32 dialogId, INT32 pageIndex, INT32 tableDialog, DLGPROC procedure, WORD hostKind) {
        const PageItemInfo* info = PageItems_Find(pageIndex, tableDialog);
        ASSERT_NE(info, nullptr);
        const PageDesc pages[] = {{dialogId, nullptr, pageIndex, *info}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        sheetPage = PROPSHEETPAGEW{};
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.lParam = LPARAM(session);
        const LPARAM handed = hostKind == kHostOwnDialog ? LPARAM(session) : LPARAM(&sheetPage);
        if (hostKind == kHostPage) {
            host = CreateWindowExW(0, WC_DIALOG, WTEXT("Quality"), WS_POPUP | WS_CAPTION, 0, 0, 700, 300, nullptr,
                                   nullptr, nullptr, nullptr);
            ASSERT_NE(host, nullptr);
        }
        page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(dialogId), host, procedure, handed);
        ASSERT_NE(page, nullptr);
        notify(PSN_SETACTIVE);
        if (host) (void)ShowWindow(host, SW_SHOW);
        showPainted(page);
    }
    // The dialog, its host and its table gone, for a case that opens another.
    void close() {
        if (page) {
            EXPECT_TRUE(DestroyWindow(page));
        }
        page = nullptr;
        if (host) {
            EXPECT_TRUE(DestroyWindow(host));
        }
        host = nullptr;
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
    }
    void notify(int code) {
        NMHDR header{};
        header.hwndFrom = page;
        header.code = UINT(code);
        (void)SendMessageW(page, WM_NOTIFY, 0, LPARAM(&header));
        (void)plat::ui::testing::pump(page);
    }
    // The working setting at the kind and size it is read with.
    void set(WORD id, UINT64 value) { setWorking(id, value); }
    UINT64 get(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0)
            << id;
        if (size == 1) value &= 0xFF;
        if (size == 2) value &= 0xFFFF;
        if (size == 4) value &= 0xFFFFFFFFu;
        return value;
    }
    const CtlItem* item(INT32 pageIndex, INT32 control) { return PageTable_FindItem(page, pageIndex, control); }
    bool visible(INT32 control) { return (GetWindowLongW(GetDlgItem(page, control), GWL_STYLE) & WS_VISIBLE) != 0; }
    // The control's client rectangle in the picture of the dialog's window.
    RECT inPicture(INT32 control) {
        RECT window{}, client{};
        (void)GetWindowRect(page, &window);
        HWND c = GetDlgItem(page, control);
        (void)GetClientRect(c, &client);
        (void)MapWindowPoints(c, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return RECT{client.left - window.left, client.top - window.top, client.right - window.left,
                    client.bottom - window.top};
    }
    static std::string stringOf(UINT id) {
        WCHAR text[800] = {};
        EXPECT_GT(LoadStringW(ResModule_Get(), id, text, 800), 0) << id;
        return plat::toUtf8(text);
    }

    DddHandle* model = nullptr;
    HWND host = nullptr, page = nullptr;
    PROPSHEETPAGEW sheetPage{};
};

// The descriptors the page tables name: the stretched pictures' bitmaps on the colour settings
// dialog and the quality page's second table, and the two tables' Defaults handlers.
TEST_F(QualityPages, TheTablesNameTheStretchedPicturesAndEachTablesDefaults) {
    const struct {
        INT32 page, dialog, control;
        const void* extra;
        ItemKindHandler handler;
    } rows[] = {
        {kColourPage, -1, 1100, &kPictureStretch5138, nullptr},
        {kColourPage, -1, 1102, &kPictureStretch5139, nullptr},
        {kColourPage, -1, 1110, &kPictureStretch5140, nullptr},
        {kQualityPage, kQualitySecond, 1100, &kPictureStretch5138, nullptr},
        {kQualityPage, kQualitySecond, 1110, &kPictureStretch5140, nullptr},
        {kQualityPage, kQualityFirst, kDefaultsButton, &kPageDefaultsAction, QualityPage_DefaultsHandler},
        {kQualityPage, kQualitySecond, kDefaultsButton, &kPageDefaultsAction, QualityPage_DefaultsHandler2},
        {kQualityPage, kQualityFirst, kModeList, nullptr, QualityPage_ModeHandler},
        {kQualityPage, kQualityFirst, kModePicture, nullptr, QualityPage_ModePictureHandler},
        {kNotePage, -1, kNote, nullptr, Page21_NoteHandler},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.control);
        const PageItemInfo* info = PageItems_Find(r.page, r.dialog);
        ASSERT_NE(info, nullptr);
        const CtlItem* found = nullptr;
        for (WORD i = 0; i < info->count; ++i)
            if (info->items[i].controlId == r.control) found = &info->items[i];
        ASSERT_NE(found, nullptr);
        if (r.extra) {
            EXPECT_EQ(found->extra, r.extra);
        }
        EXPECT_EQ(found->handler, r.handler);
    }
    EXPECT_EQ(kPictureStretch5139.bitmapId, 5139u);
}

// The stretched pictures fill their controls' client areas with their bitmaps' four quadrants,
// read by PIL from the pictures of the colour settings dialog and of the quality page's second
// table, which pass the picture check.
TEST_F(QualityPages, TheStretchedPicturesFillTheirControls) {
    namespace fs = std::filesystem;
    const fs::path root = installScreenFont();
    const std::vector<int> quadrants5138{0xC80000, 0x00A000, 0x0000C8, 0xE6C800},
        quadrants5139{0x00A0A0, 0x800080, 0xFF8000, 0x404040}, quadrants5140{0x000080, 0x808000, 0x0080FF, 0xA05028};
    const struct {
        const char* name;
        INT32 dialog, pageIndex, table;
        DLGPROC procedure;
        WORD host;
        std::vector<std::pair<INT32, std::vector<int>>> pictures;
    } shots[] = {
        {"colour-settings", kColourDialog, kColourPage, -1, Page11Dlg_Proc, kHostChild,
         {{1100, quadrants5138}, {1102, quadrants5139}, {1110, quadrants5140}}},
        {"quality-second", kQualitySecond, kQualityPage, kQualitySecond, QualityPageDlg_Proc, kHostPage,
         {{1100, quadrants5138}, {1110, quadrants5140}}},
    };
    std::string cells;
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        ASSERT_NO_FATAL_FAILURE(open(shot.dialog, shot.pageIndex, shot.table, shot.procedure, shot.host));
        EXPECT_EQ(pictureVerdict(page, shot.name), "ok\n");
        const std::string image = (root / (std::string(shot.name) + ".png")).string();
        for (const auto& [control, colours] : shot.pictures) {
            const RECT r = inPicture(control);
            EXPECT_GT(r.right - r.left, 8);
            EXPECT_GT(r.bottom - r.top, 8);
            cells += std::string(cells.empty() ? "" : ", ") + "[\"" + image + "\", " + std::to_string(r.left) + ", " +
                     std::to_string(r.top) + ", " + std::to_string(r.right) + ", " + std::to_string(r.bottom) + ", [" +
                     std::to_string(colours[0]) + ", " + std::to_string(colours[1]) + ", " +
                     std::to_string(colours[2]) + ", " + std::to_string(colours[3]) + "]]";
        }
        close();
    }
    const std::string list = (root / "stretched.json").string();
    std::ofstream(list) << "[" << cells << "]\n";
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_STRETCH_CHECK + " " + list).out, "ok\n");
}

// The mode list shows the choice the print mode picks, or hides on its empty choice; its picture
// takes the fine choice only for mode 2.
TEST_F(QualityPages, TheModeListFollowsThePrintMode) {
    const struct {
        UINT64 mode;
        WORD list, picture;
        bool shown;
    } cases[] = {
        {3, 23, 36907, true},
        {2, 390, 390, true},
        {1, 36907, 36907, false},
    };
    ASSERT_NO_FATAL_FAILURE(open(kQualityFirst, kQualityPage, kQualityFirst, QualityPageDlg_Proc, kHostPage));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        set(kFidMode, c.mode);
        notify(PSN_SETACTIVE);
        EXPECT_EQ(CtlItem_GetSelectedValue(page, item(kQualityPage, kModeList)), c.list);
        EXPECT_EQ(CtlItem_GetSelectedValue(page, item(kQualityPage, kModePicture)), c.picture);
        EXPECT_EQ(visible(kModeList), c.shown);
    }
}

// The Defaults of both tables: after the page's settings went back to the description's, the
// print quality goes back too with its notice, once, when the quality kind was 1032, and the
// setting that follows the quality kind goes back when the kind is now the description's; 300 dpi
// where the capability asks for it and setting 443 is 0. The first table's button is usable at
// activation unless the job type is 5; the second table's whatever the job type.
TEST_F(QualityPages, TheDefaultsOfBothTablesRunTheirFollowUpRules) {
    const struct {
        const char* what;
        INT32 table;
        UINT64 jobType, kindBefore, fixed;
        bool capability;
        bool enabled;
        size_t notices;
        bool resolution300;
    } cases[] = {
        {"kind 1032", kQualityFirst, 0, 1032, 1, false, true, 1, false},
        {"kind 1031", kQualityFirst, 0, 1031, 1, false, true, 0, false},
        {"capability, 443 at 0", kQualityFirst, 0, 1031, 0, true, true, 0, true},
        {"capability, 443 at 1", kQualityFirst, 0, 1031, 1, true, true, 0, false},
        {"job type 5", kQualityFirst, 5, 1031, 1, false, false, 0, false},
        {"second table, kind 1032", kQualitySecond, 0, 1032, 1, false, true, 1, false},
        {"second table, job type 5", kQualitySecond, 5, 1031, 0, true, true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.capabilities[0] = c.capability ? (state.capabilities[0] | kCapResolutionDefault)
                                             : (state.capabilities[0] & ~kCapResolutionDefault);
        ASSERT_NO_FATAL_FAILURE(open(c.table, kQualityPage, c.table, QualityPageDlg_Proc, kHostPage));
        set(kFidJobType, c.jobType);
        set(kFidQualityKind, c.kindBefore);
        set(kFidQuality, 78644400);  // 1200 dpi, not the description's
        set(kFidFollower, 1);
        set(kFidFixed, c.fixed);
        notify(PSN_SETACTIVE);
        HWND button = GetDlgItem(page, kDefaultsButton);
        EXPECT_EQ(IsWindowEnabled(button) != 0, c.enabled);
        if (c.enabled) {
            plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK}, IDOK);
            (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kDefaultsButton, BN_CLICKED), LPARAM(button));
            (void)plat::ui::testing::pump(page);
            const auto shown = plat::ui::messageBoxCalls();
            ASSERT_EQ(shown.size(), c.notices);
            if (c.notices) {
                EXPECT_EQ(plat::toUtf8(shown[0].caption), stringOf(265));
                EXPECT_NE(plat::toUtf8(shown[0].text).find("Resolution"), std::string::npos) << "names the setting";
            }
            EXPECT_EQ(get(kFidQualityKind), 1031u) << "the page's settings are the description's";
            EXPECT_EQ(get(kFidFollower), 0u) << "the follower went back with the kind";
            const DrvDevmode* dm = session->working.devmode;
            if (c.resolution300) {
                EXPECT_EQ(dm->pub.dmPrintQuality, 300);
                EXPECT_EQ(dm->pub.dmYResolution, 300);
            } else {
                EXPECT_EQ(get(kFidQuality), c.notices ? 39322200u : 78644400u)
                    << "the print quality goes back only after kind 1032";
            }
        }
        close();
    }
}

// A quality kind that cannot be read ends the Defaults with 1: before the Defaults action
// nothing runs, after it no follow-up rule guesses a kind. The action stands in for the page's,
// as the one that went back to the description's, or as one that left no settings to read.
TEST_F(QualityPages, AnUnreadableQualityKindEndsTheDefaultsWithOne) {
    static int actions;
    const struct {
        const char* what;
        bool settingsBefore;
        ItemKindHandler action;
    } cases[] = {
        {"unreadable before", false,
         [](CtlEvent* event, UINT, WPARAM, LPARAM, CtlItem*, void*) {
             ++actions;
             event->status = 1;
             return 0;
         }},
        {"unreadable after", true,
         [](CtlEvent* event, UINT, WPARAM, LPARAM, CtlItem*, void*) {
             ++actions;
             event->status = 1;
             event->devmode = nullptr;
             event->printerSettings = nullptr;
             return 0;
         }},
    };
    ASSERT_NO_FATAL_FAILURE(open(kQualityFirst, kQualityPage, kQualityFirst, QualityPageDlg_Proc, kHostPage));
    set(kFidQualityKind, 1031);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        actions = 0;
        CtlEvent event{};
        ASSERT_EQ(CtlEvent_Init(&event, page, host, kQualityPage, WM_COMMAND, kHostPage), 1);
        if (!c.settingsBefore) {
            event.devmode = nullptr;
            event.printerSettings = nullptr;
        }
        event.kindHandler = c.action;
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        EXPECT_EQ(QualityPage_DefaultsClick(&event, WM_COMMAND, MAKEWPARAM(kDefaultsButton, BN_CLICKED), 0,
                                            const_cast<CtlItem*>(item(kQualityPage, kDefaultsButton)), nullptr),
                  1);
        EXPECT_EQ(actions, c.settingsBefore ? 1 : 0);
        EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    }
}

// The job-time explanation: the first part, a line feed and the second while the two stay below
// 770 characters, the first alone from 770 on; the dialog shows the module's two parts joined.
TEST_F(QualityPages, TheJobTimeTextJoinsItsPartsWhileTheyFit) {
    const struct {
        size_t first, second;
        bool joined;
    } cases[] = {{10, 20, true}, {500, 269, true}, {500, 270, false}, {769, 1, false}, {769, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.second));
        const WString first(c.first, WCHAR('a')), second(c.second, WCHAR('b'));
        WCHAR out[1100] = {};
        const int n = Page4_ComposeText(first.c_str(), second.c_str(), out, 1100);
        EXPECT_EQ(WString(out), c.joined ? first + WTEXT("\n") + second : first);
        EXPECT_EQ(size_t(n), WString(out).size());
    }
    ASSERT_NO_FATAL_FAILURE(open(kJobTimeDialog, kJobTimePage, -1, Page4Dlg_Proc, kHostOwnDialog));
    WCHAR shown[1100] = {};
    (void)GetDlgItemTextW(page, kJobTimeText, shown, 1100);
    EXPECT_EQ(plat::toUtf8(shown), stringOf(9257) + "\n" + stringOf(9258));
}

// The note of page 21 and its mark show for output 1 from source 4 printed on two sides on a
// media whose record's flag is not set, where the capability asks for the note; any other
// combination hides them, and without the capability they stay as they were. Their enabled
// state is never touched.
TEST_F(QualityPages, TheNoteShowsForItsOneCombination) {
    const struct {
        const char* what;
        UINT64 output, source, duplex, media;
        bool capability, shown;
    } cases[] = {
        {"the combination", 1, 4, 2, 2, true, true},
        {"short edge", 1, 4, 3, 2, true, true},
        {"one-sided", 1, 4, 1, 2, true, false},
        {"media with its flag", 1, 4, 2, 1, true, false},
        {"another output", 0, 4, 2, 2, true, false},
        {"another source", 1, 3, 2, 2, true, false},
        {"without the capability", 1, 4, 2, 2, false, false},
    };
    ASSERT_NO_FATAL_FAILURE(open(kNoteDialog, kNotePage, -1, Page21Dlg_Proc, kHostOwnDialog));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.capabilities[1] = c.capability ? (state.capabilities[1] | kCapDuplexNoteHigh)
                                             : (state.capabilities[1] & ~kCapDuplexNoteHigh);
        set(kFidOutput, c.output);
        set(kFidSource, c.source);
        set(kFidDuplex, c.duplex);
        set(kFidMedia, c.media);
        (void)ShowWindow(GetDlgItem(page, kNoteMark), SW_HIDE);
        (void)EnableWindow(GetDlgItem(page, kNoteMark), FALSE);
        notify(PSN_SETACTIVE);
        EXPECT_EQ(visible(kNoteMark), c.shown);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kNoteMark))) << "shown or hidden only";
        if (c.capability) {
            EXPECT_EQ(visible(kNote), c.shown);
        }
    }
}

// The pages' pictures pass the picture check: the quality page's two tables, the colour
// settings dialog, the job-time dialog and page 21 with its note shown.
TEST_F(QualityPages, ThePagesPassThePictureCheck) {
    (void)installScreenFont();
    state.capabilities[1] |= kCapDuplexNoteHigh;
    set(kFidOutput, 1);
    set(kFidSource, 4);
    set(kFidDuplex, 2);
    set(kFidMedia, 2);
    set(kFidMode, 3);
    const struct {
        const char* name;
        INT32 dialog, pageIndex, table;
        DLGPROC procedure;
        WORD host;
    } shots[] = {
        {"quality-first", kQualityFirst, kQualityPage, kQualityFirst, QualityPageDlg_Proc, kHostPage},
        {"quality-second-table", kQualitySecond, kQualityPage, kQualitySecond, QualityPageDlg_Proc, kHostPage},
        {"colour-settings-dialog", kColourDialog, kColourPage, -1, Page11Dlg_Proc, kHostChild},
        {"job-time", kJobTimeDialog, kJobTimePage, -1, Page4Dlg_Proc, kHostOwnDialog},
        {"page-note", kNoteDialog, kNotePage, -1, Page21Dlg_Proc, kHostOwnDialog},
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        ASSERT_NO_FATAL_FAILURE(open(shot.dialog, shot.pageIndex, shot.table, shot.procedure, shot.host));
        EXPECT_EQ(pictureVerdict(page, shot.name), "ok\n");
        close();
    }
}

}  // namespace
