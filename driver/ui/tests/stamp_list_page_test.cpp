// The stamp list page in a property sheet over the M714e: the device mode's stamp and the user's
// list kept in step as the page opens, deleting a stamp, the buttons the job type and the stamp's
// kind leave usable, the double click that edits, the folder of the stored print file checked on
// leaving, and the stored print file sent as a new job.
#include "devopts_fixture.h"

#include <prsht.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ctl_event.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "solid_bmp.h"
#include "stamp_list_page.h"
#include "stamp_page_sheet.h"
#include "stamp_preview.h"
#include "stamp_settings.h"
#include "stamps.h"
#include "test_python.h"
#include "win/plat.h"
#include "wtext.h"

using namespace devopts_fixture;
using plat::ui::ScriptedMessageBoxes;
namespace ui = plat::ui::testing;

namespace {

namespace fs = std::filesystem;

constexpr WORD kIdJobType = 334, kIdStoredFolder = 1829, kIdStoredName = 338, kIdNoEditFlag = 1333, kIdStampFace = 305,
               kIdFontFace = 358;
constexpr UINT kStrCaption = 265, kStrDiffers = 429, kStrAdded = 430, kStrNameTaken = 431, kStrNoFile = 458,
               kStrFolderRefused = 9371, kStrExtension = 451,
               kStrNoStamp = 426, kStrNewTitle = 423, kStrEditTitle = 424;

WString loaded(UINT id) {
    WCHAR text[512] = {};
    EXPECT_GT(LoadStringW(ResModule_Get(), id, text, 512), 0) << id;
    return text;
}

class StampListPage : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Dlg_GetDevmodePair(dialog, &devmode, &settings), 1);
        state.permission = 1;
        // A text stamp of the user's own that the list does not hold yet.
        setText(stamp_id::kName, WTEXT("Mine"));
        setText(stamp_id::kText, WTEXT("MINE"));
        setText(stamp_id::kImagePath, WTEXT(""));
    }
    void TearDown() override {
        for (const WString& n : {WString(WTEXT("Mine")), WString(WTEXT("mine")), WString(WTEXT("Logo")),
                                 WString(WTEXT("Yours")), WString(WTEXT("Quarterly"))})
            (void)Stamp_Delete(printer, n.c_str(), description);
        dropTable();
        SheetOverPrinter::TearDown();
        if (editorsModel) (void)Ddd_Close(editorsModel);
    }
    // The sheet again over the M714e with the stamp editors' settings, whose edits the editors
    // write as the user types; the device mode's stamp as SetUp left it.
    void overEditorsModel() {
        namespace fs = std::filesystem;
        fs::copy_file(M714E_STAMP_EDITORS_MODEL, model_fixture::hostDriverDir() / "M714ESTAMPS.DDD",
                      fs::copy_options::overwrite_existing);
        editorsModel = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714ESTAMPS.DDD")).c_str());
        ASSERT_NE(editorsModel, nullptr);
        closeSheet();
        ASSERT_NO_FATAL_FAILURE(openSheet(editorsModel));
        ASSERT_EQ(Dlg_GetDevmodePair(dialog, &devmode, &settings), 1);
        state.permission = 1;
        setText(stamp_id::kName, WTEXT("Mine"));
        setText(stamp_id::kText, WTEXT("MINE"));
        setText(stamp_id::kImagePath, WTEXT(""));
    }
    // The page table of the last sheet, which the next one makes again.
    void dropTable() {
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
    }
    void setNumber(WORD id, LONG v) { stamp_sheet::setNumber(devmode, settings, id, v); }
    void setText(WORD id, LPCWSTR text) { stamp_sheet::setText(devmode, settings, id, text); }
    WString text(WORD id) { return stamp_sheet::textOf(devmode, settings, id); }
    // The record of the device mode's stamp as it stands, under another name or text when given.
    StampRecord record(LPCWSTR name = nullptr, LPCWSTR stampText = nullptr) {
        StampRecord r{};
        EXPECT_EQ(StampRecord_FromSettings(dialog, description, devmode, settings, &r), 1);
        if (name) (void)lstrcpynW(r.name, name, 33);
        if (stampText) (void)lstrcpynW(r.text, stampText, 65);
        return r;
    }
    void store(const StampRecord& r) { ASSERT_EQ(Stamp_Write(printer, &r, description), kStampOk); }
    WString storedText(LPCWSTR name) {
        StampRecord r{};
        if (Stamp_Get(printer, name, &r, 0, description) != kStampOk) return WTEXT("(none)");
        return r.text;
    }
    // The page in a sheet of its own, run with the step and closed by Cancel afterwards unless the
    // step closed it; the message boxes answer in turn.
    void runPage(std::vector<int> answers, const std::function<void(HWND sheet, HWND page)>& step) {
        boxes.reset();
        boxes.emplace(std::move(answers));
        EXPECT_TRUE(stamp_sheet::runPageSheet(&state, session,
                                              [&](HWND sheet) { step(sheet, PropSheet_GetCurrentPageHwnd(sheet)); }));
        EXPECT_EQ(state.stampFonts, nullptr) << "the page gives its font lists back";
    }
    // The texts of the boxes shown so far.
    static std::vector<WString> boxTexts() {
        std::vector<WString> texts;
        for (const auto& call : plat::ui::messageBoxCalls()) texts.push_back(WString(call.text.begin(), call.text.end()));
        return texts;
    }
    // The list's entries in order, and the chosen one's text.
    static std::vector<WString> listed(HWND page) {
        HWND list = GetDlgItem(page, kStampList);
        std::vector<WString> out;
        const int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) out.push_back(entry(list, i));
        return out;
    }
    static WString chosen(HWND page) {
        HWND list = GetDlgItem(page, kStampList);
        const int at = ui::selectionOf(list);
        return at < 0 ? WString(WTEXT("(no choice)")) : entry(list, at);
    }
    static WString entry(HWND list, int i) {
        WCHAR text[128] = {};
        if (SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) >= 128) return WTEXT("(too long)");
        (void)SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        return text;
    }
    static WString noStamp() { return loaded(kStrNoStamp); }
    static bool shown(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }
    static bool usable(HWND page, int id) { return shown(page, id) && IsWindowEnabled(GetDlgItem(page, id)); }

    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    std::optional<ScriptedMessageBoxes> boxes;
    DddHandle* editorsModel = nullptr;
};

// Opening the page: a stamp of a free name is added (430); one stored with other settings keeps
// the device mode's on OK and takes the stored one on Cancel (429); a name another stamp holds in
// other letters gives a blank stamp (431); a stamp stored as it is shows nothing.
TEST_F(StampListPage, OpeningKeepsTheDeviceModesStampAndTheListInStep) {
    const struct {
        const char* what;
        std::vector<StampRecord> before;
        std::vector<int> answers;
        UINT box;  // 0: none
        const WCHAR* name;         // the device mode's afterwards
        const WCHAR* text;
        const WCHAR* storedMine;   // what the list holds under "Mine" afterwards
    } cases[] = {
        {"a free name", {}, {IDOK}, kStrAdded, WTEXT("Mine"), WTEXT("MINE"), WTEXT("MINE")},
        {"stored differently, OK", {record(nullptr, WTEXT("OLD"))}, {IDOK}, kStrDiffers, WTEXT("Mine"), WTEXT("MINE"),
         WTEXT("MINE")},
        {"stored differently, Cancel", {record(nullptr, WTEXT("OLD"))}, {IDCANCEL}, kStrDiffers, WTEXT("Mine"),
         WTEXT("OLD"), WTEXT("OLD")},
        {"the name in other letters", {record(WTEXT("mine"))}, {IDOK}, kStrNameTaken, WTEXT(""), WTEXT(""),
         WTEXT("(none)")},
        {"stored as it is", {record()}, {}, 0, WTEXT("Mine"), WTEXT("MINE"), WTEXT("MINE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const StampRecord& r : c.before) ASSERT_NO_FATAL_FAILURE(store(r));
        setText(stamp_id::kName, WTEXT("Mine"));
        setText(stamp_id::kText, WTEXT("MINE"));
        ASSERT_NO_FATAL_FAILURE(runPage(c.answers, [&](HWND, HWND page) {
            ASSERT_NE(page, nullptr);
            const std::vector<WString> texts = boxTexts();
            if (c.box) {
                ASSERT_EQ(texts.size(), 1u);
                EXPECT_EQ(texts[0], loaded(c.box));
                EXPECT_EQ(plat::ui::messageBoxCalls()[0].caption, loaded(kStrCaption));
            } else {
                EXPECT_TRUE(texts.empty());
            }
            EXPECT_EQ(text(stamp_id::kName), c.name);
            EXPECT_EQ(text(stamp_id::kText), c.text);
            // The list holds what the store holds afterwards, the device mode's stamp chosen.
            const std::vector<WString> entries = listed(page);
            EXPECT_EQ(std::count(entries.begin(), entries.end(), WString(WTEXT("Mine"))),
                      WString(c.storedMine) == WTEXT("(none)") ? 0 : 1);
            EXPECT_EQ(chosen(page), WString(c.name).empty() ? noStamp() : WString(c.name));
        }));
        EXPECT_EQ(storedText(WTEXT("Mine")), c.storedMine);
        for (const WCHAR* n : {WTEXT("Mine"), WTEXT("mine")}) (void)Stamp_Delete(printer, n, description);
        dropTable();
    }
}

// Delete asks with the stamp's name; OK removes it from the list and leaves a blank stamp with
// the edit buttons disabled, Cancel keeps everything.
TEST_F(StampListPage, DeletingAsksAndLeavesABlankStampWithTheEditButtonsDisabled) {
    ASSERT_NO_FATAL_FAILURE(store(record()));
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        // The sheet's Cancel put the settings of its start back.
        setText(stamp_id::kName, WTEXT("Mine"));
        setText(stamp_id::kText, WTEXT("MINE"));
        ASSERT_NO_FATAL_FAILURE(runPage({answer}, [&](HWND, HWND page) {
            EXPECT_TRUE(usable(page, kStampEditText));
            EXPECT_TRUE(ui::click(GetDlgItem(page, kStampDelete)));
            (void)ui::pump(page);
            const std::vector<WString> texts = boxTexts();
            ASSERT_EQ(texts.size(), 1u);
            // The question names the stamp and speaks of nothing the stamp list does not hold.
            EXPECT_EQ(texts[0], WTEXT("Mine: delete the selected item from the list?"));
            EXPECT_EQ(plat::ui::messageBoxCalls()[0].type & (MB_TYPEMASK | MB_ICONMASK),
                      UINT(MB_OKCANCEL | MB_ICONWARNING));
            if (answer == IDOK) {
                EXPECT_FALSE(usable(page, kStampEditText));
                EXPECT_TRUE(shown(page, kStampEditText));
                EXPECT_FALSE(shown(page, kStampEditImage));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kStampEditImage)));
                EXPECT_TRUE(usable(page, kStampPreview));
                EXPECT_EQ(GetFocus(), GetDlgItem(page, kStampList));
                EXPECT_EQ(text(stamp_id::kName), WTEXT(""));
                EXPECT_EQ(text(stamp_id::kText), WTEXT(""));
            } else {
                EXPECT_TRUE(usable(page, kStampEditText));
                EXPECT_EQ(text(stamp_id::kName), WTEXT("Mine"));
            }
        }));
        dropTable();
        EXPECT_EQ(Stamp_Exists(printer, WTEXT("Mine"), description) == kStampOk, answer == IDCANCEL);
    }
}

// The placement button is disabled for job type 5 and by flag 1333, which also disables the new
// image stamp button; otherwise both are usable.
TEST_F(StampListPage, JobTypeFiveAndTheFlagDisableTheButtons) {
    ASSERT_NO_FATAL_FAILURE(store(record()));
    const struct {
        LONG type, flag;
        bool placement, newImage;
    } cases[] = {{0, 0, true, true}, {5, 0, false, true}, {0, 1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "job type " << c.type << ", flag " << c.flag);
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdJobType, c.type));
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdNoEditFlag, c.flag));
        ASSERT_NO_FATAL_FAILURE(runPage({}, [&](HWND, HWND page) {
            EXPECT_EQ(usable(page, kStampDialogButton), c.placement);
            EXPECT_EQ(usable(page, kStampNewImage), c.newImage);
            EXPECT_TRUE(shown(page, kStampNewImage));
        }));
        dropTable();
    }
}

// While the page is active the sheet holds the screen's TrueType faces and the two font face
// lists built from them; leaving the page gives them back.
TEST_F(StampListPage, TheActivePageHoldsTheFontFaceLists) {
    (void)installScreenFont();
    ASSERT_NO_FATAL_FAILURE(store(record()));
    ASSERT_NO_FATAL_FAILURE(runPage({}, [&](HWND, HWND page) {
        ASSERT_NE(state.stampFonts, nullptr);
        ASSERT_GT(state.stampFontCount, 0);
        for (INT32 i = 0; i < state.stampFontCount; ++i) EXPECT_NE(state.stampFonts[i].lfFaceName[0], WCHAR('@'));
        EXPECT_EQ(WString(state.stampFonts[0].lfFaceName), WTEXT("DejaVu Sans"));
        for (WORD id : {kIdStampFace, kIdFontFace}) EXPECT_GE(OptionListCache_References(page, id), 1) << id;
    }));
    EXPECT_EQ(state.stampFontCount, 0);
}

// Choosing in the list loads the stamp of that name into the settings and shows the edit button
// of its kind: an image stamp's, a text stamp's, neither usable for no stamp.
TEST_F(StampListPage, ChoosingAStampLoadsItAndShowsTheButtonsOfItsKind) {
    ASSERT_NO_FATAL_FAILURE(store(record()));
    ASSERT_NO_FATAL_FAILURE(store(record(WTEXT("Logo"), WTEXT(""))));
    StampRecord image = record(WTEXT("Logo"), WTEXT(""));
    (void)lstrcpynW(reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(&image) + kStampPathOffset), WTEXT("C:\\logo.bmp"),
                    int(kStampPathChars));
    ASSERT_NO_FATAL_FAILURE(store(image));
    ASSERT_NO_FATAL_FAILURE(runPage({}, [&](HWND, HWND page) {
        HWND list = GetDlgItem(page, kStampList);
        const std::vector<WString> entries = listed(page);
        const struct {
            WString entry;
            const WCHAR *name, *text, *path;
            bool textButton, imageButton;
        } cases[] = {{WTEXT("Logo"), WTEXT("Logo"), WTEXT(""), WTEXT("C:\\logo.bmp"), false, true},
                     {WTEXT("Mine"), WTEXT("Mine"), WTEXT("MINE"), WTEXT(""), true, false},
                     {noStamp(), WTEXT(""), WTEXT(""), WTEXT(""), false, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(plat::toUtf8(c.entry));
            const auto at = std::find(entries.begin(), entries.end(), c.entry);
            ASSERT_NE(at, entries.end());
            ASSERT_TRUE(ui::choose(list, int(at - entries.begin())));
            (void)ui::pump(page);
            EXPECT_EQ(text(stamp_id::kName), c.name);
            EXPECT_EQ(text(stamp_id::kText), c.text);
            EXPECT_EQ(text(stamp_id::kImagePath), c.path);
            EXPECT_EQ(usable(page, kStampEditText), c.textButton);
            EXPECT_EQ(usable(page, kStampEditImage), c.imageButton);
            EXPECT_NE(shown(page, kStampEditText), shown(page, kStampEditImage)) << "one edit button at a time";
        }
    }));
}

// A double click on a text stamp opens its editor: the page is posted its edit button's click,
// which opens the text editor of the chosen stamp with that stamp's settings; what its OK stores
// is the page's stamp and shows in the list, a new name beside the old.
TEST_F(StampListPage, ADoubleClickOnATextStampEditsIt) {
    const struct {
        const char* what;
        const WCHAR *name, *text;
    } cases[] = {{"its text", WTEXT("Mine"), WTEXT("EDITED")}, {"its name", WTEXT("Yours"), WTEXT("MINE")}};
    ASSERT_NO_FATAL_FAILURE(overEditorsModel());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setText(stamp_id::kName, WTEXT("Mine"));
        setText(stamp_id::kText, WTEXT("MINE"));
        ASSERT_NO_FATAL_FAILURE(store(record()));
        ASSERT_NO_FATAL_FAILURE(runPage({}, [&](HWND, HWND page) {
            HWND list = GetDlgItem(page, kStampList);
            (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kStampList, LBN_DBLCLK), LPARAM(list));
            MSG posted{};
            ASSERT_TRUE(PeekMessageW(&posted, page, WM_COMMAND, WM_COMMAND, PM_REMOVE));
            EXPECT_EQ(LOWORD(posted.wParam), kStampEditText);
            EXPECT_EQ(HIWORD(posted.wParam), BN_CLICKED);
            EXPECT_EQ(HWND(posted.lParam), GetDlgItem(page, kStampEditText));
            WString title, shownName, shownText;
            plat::ui::addModalSteps({[&](HWND editor) {
                title = ui::textOf(editor);
                shownName = ui::textOf(GetDlgItem(editor, kStampTextName));
                shownText = ui::textOf(GetDlgItem(editor, kStampTextEdit));
                for (const auto& [field, typed] :
                     {std::pair{kStampTextName, c.name}, std::pair{kStampTextEdit, c.text}}) {
                    HWND edit = GetDlgItem(editor, field);
                    (void)SetFocus(edit);
                    (void)SendMessageW(edit, EM_SETSEL, 0, -1);
                    ASSERT_TRUE(ui::type(edit, typed));
                }
                (void)SetFocus(GetDlgItem(editor, kStampTextName));
                ASSERT_TRUE(ui::click(GetDlgItem(editor, kStampTextOk)));
            }});
            (void)DispatchMessageW(&posted);
            (void)ui::pump(page);
            EXPECT_EQ(plat::ui::pendingModalSteps(), 0u) << "the editor opened";
            EXPECT_EQ(title, loaded(kStrEditTitle));
            EXPECT_EQ(shownName, WTEXT("Mine"));
            EXPECT_EQ(shownText, WTEXT("MINE"));
            EXPECT_TRUE(boxTexts().empty());
            EXPECT_EQ(text(stamp_id::kName), c.name);
            EXPECT_EQ(text(stamp_id::kText), c.text);
            const std::vector<WString> entries = listed(page);
            for (const WCHAR* n : {WTEXT("Mine"), c.name})
                EXPECT_EQ(std::count(entries.begin(), entries.end(), WString(n)), 1) << plat::toUtf8(n);
            EXPECT_EQ(chosen(page), c.name);
        }));
        EXPECT_EQ(storedText(c.name), c.text);
        for (const WCHAR* n : {WTEXT("Mine"), WTEXT("Yours")}) (void)Stamp_Delete(printer, n, description);
        dropTable();
    }
}

// The new text stamp button opens the editor of a new stamp; the text typed names it, its OK
// stores it in the list and makes it the page's chosen stamp, and the sheet's OK confirms it.
TEST_F(StampListPage, ANewTextStampIsStoredChosenAndConfirmed) {
    ASSERT_NO_FATAL_FAILURE(overEditorsModel());
    ASSERT_NO_FATAL_FAILURE(store(record()));
    ASSERT_NO_FATAL_FAILURE(runPage({}, [&](HWND sheet, HWND page) {
        WString title;
        plat::ui::addModalSteps({[&](HWND editor) {
            title = ui::textOf(editor);
            HWND edit = GetDlgItem(editor, kStampTextEdit);
            (void)SetFocus(edit);
            (void)SendMessageW(edit, EM_SETSEL, 0, -1);
            ASSERT_TRUE(ui::type(edit, WTEXT("Quarterly")));
            (void)SetFocus(GetDlgItem(editor, kStampTextName));
            (void)ui::pump(editor);
            ASSERT_TRUE(ui::click(GetDlgItem(editor, kStampTextOk)));
        }});
        EXPECT_TRUE(ui::click(GetDlgItem(page, kStampNewText)));
        (void)ui::pump(page);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u) << "the editor opened";
        EXPECT_EQ(title, loaded(kStrNewTitle));
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_EQ(text(stamp_id::kName), WTEXT("Quarterly"));
        EXPECT_EQ(text(stamp_id::kText), WTEXT("Quarterly"));
        const std::vector<WString> entries = listed(page);
        for (const WCHAR* n : {WTEXT("Mine"), WTEXT("Quarterly")})
            EXPECT_EQ(std::count(entries.begin(), entries.end(), WString(n)), 1) << plat::toUtf8(n);
        EXPECT_EQ(chosen(page), WTEXT("Quarterly"));
        EXPECT_TRUE(usable(page, kStampEditText));
        EXPECT_FALSE(shown(page, kStampEditImage));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    }));
    EXPECT_TRUE(boxTexts().empty()) << "the page is left without a question";
    EXPECT_EQ(storedText(WTEXT("Quarterly")), WTEXT("Quarterly"));
    // The sheet's OK hands the new stamp on with the settings it confirms.
    EXPECT_EQ(text(stamp_id::kName), WTEXT("Quarterly"));
    EXPECT_EQ(text(stamp_id::kText), WTEXT("Quarterly"));
}

// The folder's last part, after a backslash or the whole text without one, takes 1 to 8
// characters; another keeps the page with 9371 and the focus in the folder.
TEST_F(StampListPage, TheStoredFilesFolderIsCheckedOnLeaving) {
    EXPECT_TRUE(StoredFile_FolderAccepted(WTEXT("C:\\jobs\\abcd")));
    EXPECT_TRUE(StoredFile_FolderAccepted(WTEXT("abcd")));
    EXPECT_TRUE(StoredFile_FolderAccepted(WTEXT("C:\\jobs\\abcdefgh")));
    EXPECT_FALSE(StoredFile_FolderAccepted(WTEXT("C:\\jobs\\abcdefghi")));
    EXPECT_FALSE(StoredFile_FolderAccepted(WTEXT("abcdefghi")));
    EXPECT_FALSE(StoredFile_FolderAccepted(WTEXT("C:\\jobs\\")));
    ASSERT_NO_FATAL_FAILURE(store(record()));
    const struct {
        const WCHAR* folder;
        bool refused;
    } cases[] = {{WTEXT("C:\\jobs\\abcdefghi"), true}, {WTEXT("C:\\jobs\\abcd"), false}, {WTEXT("abcd"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refused);
        ASSERT_NO_FATAL_FAILURE(runPage({IDOK}, [&](HWND sheet, HWND page) {
            HWND folder = GetDlgItem(page, kStoredFolder);
            (void)EnableWindow(folder, TRUE);
            (void)ShowWindow(folder, SW_SHOW);
            ASSERT_TRUE(SetWindowTextW(folder, c.folder));
            PSHNOTIFY leave{};
            leave.hdr.hwndFrom = sheet;
            leave.hdr.code = UINT(PSN_KILLACTIVE);
            (void)SendMessageW(page, WM_NOTIFY, 0, LPARAM(&leave));
            const std::vector<WString> texts = boxTexts();
            if (c.refused) {
                ASSERT_EQ(texts.size(), 1u);
                EXPECT_EQ(texts[0], loaded(kStrFolderRefused));
                EXPECT_EQ(GetFocus(), folder);
            } else {
                EXPECT_TRUE(texts.empty());
            }
        }));
        dropTable();
    }
}

// A job the driver stored earlier: its own header of nine copies, two empty pages of PCL XL and
// the end of the job.
std::string storedJob() {
    std::string stream = ") HP-PCL XL;2;0;Stored\n";
    auto bytes = [&](std::initializer_list<int> b) {
        for (int c : b) stream.push_back(char(c));
    };
    bytes({0xd1, 0x58, 0x02, 0x58, 0x02, 0xf8, 0x89, 0xc0, 0x00, 0xf8, 0x86, 0xc0, 0x00, 0xf8, 0x8f, 0x41});  // BeginSession
    bytes({0xc0, 0x00, 0xf8, 0x88, 0xc0, 0x01, 0xf8, 0x82, 0x48});  // OpenDataSource
    for (int page = 0; page < 2; ++page) {
        bytes({0xc0, 0x00, 0xf8, 0x28, 0xc0, 0x02, 0xf8, 0x25, 0xc0, 0x01, 0xf8, 0x26, 0x43});  // BeginPage
        bytes({0x44});                                                                      // EndPage
    }
    bytes({0x49, 0x42});  // CloseDataSource, EndSession
    const std::string exit = "\x1b%-12345X";
    return exit + "@PJL JOB\n@PJL SET COPIES=9\n@PJL ENTER LANGUAGE=PCLXL\n" + stream + exit + "@PJL EOJ\n" + exit;
}

std::vector<fs::path> spooledJobs() {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/PRINTERS";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".SPL") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The stored print file's controls show only on a sheet with the stored-file capability.
TEST_F(StampListPage, TheStoredFilesControlsShowOnlyWithTheirCapability) {
    ASSERT_NO_FATAL_FAILURE(store(record()));
    constexpr DWORD kStoredFileCapability = 512;
    const DWORD loaded = state.capabilities[0];
    for (bool capable : {false, true}) {
        SCOPED_TRACE(capable);
        state.capabilities[0] = capable ? loaded | kStoredFileCapability : loaded & ~kStoredFileCapability;
        ASSERT_NO_FATAL_FAILURE(runPage({}, [&](HWND, HWND page) {
            for (int control : {1364, 1365, 1366, 1367, 1375, kStoredFolder, 1540}) {
                EXPECT_EQ(shown(page, control), capable) << control;
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, control)) != FALSE, capable) << control;
            }
            EXPECT_EQ(shown(page, kStoredSend), capable);
        }));
        dropTable();
    }
    state.capabilities[0] = loaded;
}

// Send takes the file of the folder and name settings with the resource module's extension: a
// missing one says so (458) and sends nothing; one there goes to the printer as a new job whose
// pages the independent reader finds under a header of the current settings.
TEST_F(StampListPage, SendingTheStoredFileMakesANewJobOfItsPages) {
    const fs::path folder = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c" / "jobs";
    fs::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(store(record()));
    const std::string extension = plat::toUtf8(loaded(kStrExtension));
    const struct {
        const char* what;
        bool present;
    } cases[] = {{"missing", false}, {"present", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet's Cancel put the settings of its start back.
        setText(kIdStoredFolder, WTEXT("C:\\jobs"));
        setText(kIdStoredName, WTEXT("week"));
        const fs::path file = folder / ("week." + extension);
        if (c.present) {
            std::ofstream out(file, std::ios::binary);
            const std::string job = storedJob();
            out.write(job.data(), std::streamsize(job.size()));
        }
        const size_t before = spooledJobs().size();
        ASSERT_NO_FATAL_FAILURE(runPage({IDOK}, [&](HWND, HWND page) {
            (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kStoredSend, BN_CLICKED), LPARAM(GetDlgItem(page, kStoredSend)));
            const std::vector<WString> texts = boxTexts();
            if (c.present) {
                EXPECT_TRUE(texts.empty());
            } else {
                ASSERT_EQ(texts.size(), 1u);
                EXPECT_EQ(texts[0], loaded(kStrNoFile));
            }
        }));
        dropTable();
        const std::vector<fs::path> jobs = spooledJobs();
        ASSERT_EQ(jobs.size(), before + (c.present ? 1 : 0));
        if (!c.present) continue;
        const m714e::test::Captured decoded =
            m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " '" + jobs.back().string() + "' 2>&1");
        ASSERT_EQ(decoded.status, 0) << decoded.out;
        EXPECT_EQ(decoded.out.find("@PJL SET COPIES=9"), std::string::npos) << decoded.out;
        EXPECT_NE(decoded.out.find("@PJL JOB"), std::string::npos) << decoded.out;
        size_t pages = 0;
        for (size_t at = decoded.out.find("\nBeginPage "); at != std::string::npos; at = decoded.out.find("\nBeginPage ", at + 1))
            ++pages;
        EXPECT_EQ(pages, 2u) << decoded.out;
        fs::remove(file);
    }
    fs::remove_all(folder);
}

// The page with a tiled text stamp turned by 45 degrees and with an image stamp: the stamp's ink
// lies on the preview's miniature page, and the sheet passes the picture check.
TEST_F(StampListPage, ThePagesPicturesShowTheStampInsideThePreviewOnly) {
    (void)installScreenFont();
    const fs::path logo = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c" / "logo.bmp";
    writeBmp(logo, 400, 240, RGB(30, 90, 200), 3780);
    setNumber(stamp_id::kResolution, 600);
    setNumber(stamp_id::kOrientation, 1);
    const struct {
        const char* name;
        const WCHAR *stamp, *text, *path;
        LONG angle, repeat, size;
    } cases[] = {{"stamp_page_tiled_text", WTEXT("Mine"), WTEXT("DRAFT"), WTEXT(""), 450, 1, 72},
                 {"stamp_page_image", WTEXT("Logo"), WTEXT(""), WTEXT("C:\\logo.bmp"), 0, 0, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setText(stamp_id::kName, c.stamp);
        setText(stamp_id::kText, c.text);
        setText(stamp_id::kImagePath, c.path);
        setNumber(stamp_id::kAngle, c.angle);
        setNumber(stamp_id::kRepeat, c.repeat);
        setNumber(stamp_id::kSize, c.size);
        setNumber(stamp_id::kPosition, 0x202);
        setNumber(stamp_id::kScale, 1000);
        setNumber(stamp_id::kFrame, kFrameNone);
        ASSERT_NO_FATAL_FAILURE(store(record()));
        ASSERT_NO_FATAL_FAILURE(runPage({}, [&](HWND sheet, HWND page) {
            EXPECT_TRUE(boxTexts().empty());
            const std::vector<WString> entries = listed(page);
            EXPECT_EQ(std::count(entries.begin(), entries.end(), WString(c.stamp)), 1);
            EXPECT_EQ(chosen(page), c.stamp);
            HWND preview = GetDlgItem(page, kStampPreview);
            ASSERT_TRUE(usable(page, kStampPreview));
            const plat::ui::WindowPicture stamped = plat::ui::renderWindow(page);
            // The same page without the stamp: no text and no image.
            setText(stamp_id::kText, WTEXT(""));
            setText(stamp_id::kImagePath, WTEXT(""));
            const stamp_sheet::StampInk ink =
                stamp_sheet::stampInk(page, preview, stamped, plat::ui::renderWindow(page));
            EXPECT_GT(ink.onPage, 0) << "the stamp's ink";
            EXPECT_EQ(ink.offPage, 0) << "ink off the miniature page";
            setText(stamp_id::kText, c.text);
            setText(stamp_id::kImagePath, c.path);
            (void)InvalidateRect(preview, nullptr, TRUE);
            (void)ui::pump(sheet);
            EXPECT_EQ(pictureVerdict(sheet, c.name), "ok\n");
        }));
        dropTable();
        (void)Stamp_Delete(printer, c.stamp, description);
    }
    fs::remove(logo);
}

// The page's template as the person's command draws it passes the picture check too.
TEST(StampListTemplate, TheCommandsPicturePassesTheCheck) {
    const std::filesystem::path root = std::getenv("M714E_HOST_ROOT");
    const std::string image = (root / "command_538.png").string(), manifest = (root / "command_538.json").string();
    const m714e::test::Captured drawn = m714e::test::capture(std::string(M714E_DIALOG_PNG_EXE) + " pelmorir.dll " +
                                                             std::to_string(kStampPageDialog) + " " + image +
                                                             " --manifest " + manifest + " 2>&1");
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_EQ(m714e::test::capture("/usr/bin/python3 " M714E_PNG_CHECK " " + manifest + " 2>&1").out, "ok\n");
}

// The path of the stored print file: a backslash between folder and name once, the extension
// after a full stop; no name, no path.
TEST(StoredFilePath, JoinsFolderNameAndExtension) {
    const struct {
        const WCHAR *folder, *name, *path;
    } cases[] = {{WTEXT("C:\\jobs"), WTEXT("week"), WTEXT("C:\\jobs\\week.frm")},
                 {WTEXT("C:\\jobs\\"), WTEXT("week"), WTEXT("C:\\jobs\\week.frm")},
                 {WTEXT(""), WTEXT("week"), WTEXT("\\week.frm")}};
    for (const auto& c : cases) {
        WString path;
        ASSERT_TRUE(StoredFile_Path(c.folder, c.name, WTEXT("frm"), &path));
        EXPECT_EQ(path, c.path);
    }
    WString path = WTEXT("kept");
    EXPECT_FALSE(StoredFile_Path(WTEXT("C:\\jobs"), WTEXT(""), WTEXT("frm"), &path));
    EXPECT_EQ(path, WTEXT("kept"));
}

}  // namespace
