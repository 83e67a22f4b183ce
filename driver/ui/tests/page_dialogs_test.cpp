// The page dialogs of the resource module with tray lists over the M714e printer: the covers
// dialogs run by their own dialog procedures and the installable-options page in a property
// sheet. Their pictures pass the picture check (check_window_png.py), and an owner-drawn tray
// list's entry, drawn by the paint cycle, shows the tray's name, paper and media each inside its
// column (check_tray_entry.py, both with PIL).
#include "devopts_fixture.h"

#include <wingdi.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ctl_list.h"
#include "ctl_walk.h"
#include "module_paths.h"
#include "page_items.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "prsht.h"
#include "test_python.h"
#include "tray_list.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr INT32 kCoverTrayList = 1628, kNumbersList = 1632, kDeviceTrayList = 1739;
constexpr WORD kIdCoverSource = 407, kIdDeviceTrays = 8208;
constexpr INT32 kPageDevice = 6, kDialogDevice = 503;
constexpr WORD kTrayOnePaper = 6145, kTrayOneOrientation = 6160, kTrayOneMedia = 6175, kCustomTwoName = 6402;
constexpr WORD kPaperA4 = 9, kNoPaper = 273, kPortrait = 1, kMediaCustomTwo = 14;
constexpr LONG kColumnOne = 78, kColumnTwo = 135, kPaperOffset = 14;  // dialog units; pixels at 96 dots

std::filesystem::path pictureFolder() {
    namespace fs = std::filesystem;
    const fs::path root = std::getenv("M714E_HOST_ROOT"), fonts = root / "drive_c/Windows/Fonts",
                   out = root / "page_pictures";
    fs::create_directories(fonts);
    fs::create_directories(out);
    fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    return out;
}

// The first entry as the tray list drew it last, kept as the list's drawing hook hands it on.
DRAWITEMSTRUCT lastDraw{};
int recordingDraw(CtlEvent* event, const DRAWITEMSTRUCT* draw, const CtlItem* item, const ListDescriptor* d,
                  int combo) {
    const int drawn = TrayList_DrawHandler(event, draw, item, d, combo);
    if (drawn && draw->itemID == 0) lastDraw = *draw;
    return drawn;
}

class CoverDialogs : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        lastDraw = DRAWITEMSTRUCT{};
        trays.mode = kListModeValues;
        trays.flags = kListCustomDraw;
        trays.draw = recordingDraw;
        items[0] = CtlItem{kCoverTrayList, 1, coverChoice, 1, nullptr, &trays, kNoControl, 0, nullptr};
    }
    void TearDown() override {
        if (page) { EXPECT_TRUE(DestroyWindow(page)); }
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        state.pageTable = nullptr;
        SheetOverPrinter::TearDown();
    }
    void setWord(WORD id, WORD v) {
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, 3, 2, &v), 0) << id;
    }
    void setText(WORD id, const char16_t* text) {
        const char16_t* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, 6,
                                 INT32((std::u16string(text).size() + 1) * 2), &p),
                  0);
    }
    // The dialog of the resource module, initialised as a dialog of its own is, over the settings.
    void open(INT32 dialogId, INT32 pageIndex, DLGPROC procedure) {
        const PageDesc pages[] = {{dialogId, nullptr, pageIndex, {items, 1, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(dialogId), nullptr, procedure, LPARAM(session));
        ASSERT_NE(page, nullptr);
        (void)ShowWindow(page, SW_SHOW);
        (void)UpdateWindow(page);
        (void)plat::ui::testing::pump(page);
    }
    // The dialog and its page table gone, for a case that opens one again.
    void close() {
        EXPECT_TRUE(DestroyWindow(page));
        page = nullptr;
        ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
    // The picture of the dialog with its manifest, and the picture check's verdict.
    std::string picture(const std::string& name) {
        image = (folder / (name + ".png")).string();
        const std::string manifest = (folder / (name + ".json")).string();
        EXPECT_TRUE(plat::ui::testing::writePictureManifest(pictured(), image, manifest));
        return m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out;
    }
    // A point of the tray list's client area in the dialog's picture.
    POINT inPicture(LONG x, LONG y) {
        RECT whole{};
        POINT p{x, y};
        EXPECT_TRUE(GetWindowRect(pictured(), &whole));
        EXPECT_TRUE(ClientToScreen(lastDraw.hwndItem, &p));
        return POINT{p.x - whole.left, p.y - whole.top};
    }
    LONG dialogUnits(LONG x) {
        RECT r{0, 0, x, 0};
        EXPECT_TRUE(MapDialogRect(GetParent(lastDraw.hwndItem), &r));
        return r.right;
    }
    HWND pictured() const { return sheet ? sheet : page; }
    // The command of check_tray_entry.py over the entry the list drew last, in the picture.
    std::string entryCheck(bool icon, bool paperShown) {
        const RECT& entry = lastDraw.rcItem;
        const POINT topLeft = inPicture(entry.left, entry.top), bottomRight = inPicture(entry.right, entry.bottom);
        const LONG one = inPicture(entry.left + dialogUnits(kColumnOne), 0).x;
        const LONG two = inPicture(entry.left + dialogUnits(kColumnTwo), 0).x;
        HDC dc = GetDC(nullptr);
        const LONG paper = one + MulDiv(kPaperOffset, GetDeviceCaps(dc, LOGPIXELSX), 96);
        ReleaseDC(nullptr, dc);
        std::string command = std::string("/usr/bin/python3 ") + M714E_TRAY_ENTRY_CHECK + " " + image;
        for (LONG v : {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, one, paper, two, LONG(icon), LONG(paperShown)})
            command += " " + std::to_string(v);
        return command;
    }
    const std::filesystem::path folder = pictureFolder();
    const CtlChoice coverChoice[1] = {{kIdCoverSource, 0}};
    ListDescriptor trays{};
    CtlItem items[1]{};
    HWND page = nullptr, sheet = nullptr;
    std::string image;
};

TEST_F(CoverDialogs, EachDialogRunsItsPagesItemsAndPassesThePictureCheck) {
    const struct {
        const char* name;
        INT32 dialogId, pageIndex;
        DLGPROC procedure;
        const char16_t* caption;
    } cases[] = {
        {"covers", kDialogCovers, kPageCovers, DlgProc_Page37, u"Covers and Inserts"},
        {"covers_short", kDialogCoversShort, kPageCoversShort, DlgProc_Page48, u"Covers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open(c.dialogId, c.pageIndex, c.procedure));
        EXPECT_EQ(plat::ui::testing::textOf(page), c.caption);
        EXPECT_NE(GetDlgItem(page, kNumbersList), nullptr);
        // The page's procedure found the page's items: the tray list holds the cover source's trays.
        HWND list = GetDlgItem(page, kCoverTrayList);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(picture(c.name), "ok\n");
        ASSERT_NO_FATAL_FAILURE(close());
    }
}

TEST_F(CoverDialogs, ATrayEntryShowsItsNamePaperAndMediaEachInsideItsColumn) {
    const struct {
        const char* what;
        WORD paper, orientation;
        bool icon, paperShown;
    } cases[] = {
        {"A4 portrait", kPaperA4, kPortrait, true, true},
        {"A4 landscape", kPaperA4, 2, true, true},
        {"no paper: neither icon nor orientation", kNoPaper, kPortrait, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setWord(kTrayOnePaper, c.paper);
        setWord(kTrayOneOrientation, c.orientation);
        setWord(kTrayOneMedia, kMediaCustomTwo);
        setText(kCustomTwoName, u"Card stock");
        lastDraw = DRAWITEMSTRUCT{};
        ASSERT_NO_FATAL_FAILURE(open(kDialogCovers, kPageCovers, DlgProc_Page37));
        HWND list = GetDlgItem(page, kCoverTrayList);
        ASSERT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << "the default source, tray 1";
        ASSERT_EQ(picture("covers_entry"), "ok\n");
        ASSERT_EQ(lastDraw.hwndItem, list) << "the paint cycle drew the list's entry";
        const std::string command = entryCheck(c.icon, c.paperShown);
        EXPECT_EQ(m714e::test::capture(command).out, "ok\n") << command;
        ASSERT_NO_FATAL_FAILURE(close());
    }
}

// The covers dialogs with the numbers-list row of their tables, over a model whose numbers list
// has limits: the list shows the stored places, and OK writes a typed list or keeps the dialog
// open with the stored numbers shown again.
class CoverTables : public CoverDialogs {
protected:
    void SetUp() override {
        CoverDialogs::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_NUMBERS_MODEL, model_fixture::hostDriverDir() / "M714ENUMBERS.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + u"M714ENUMBERS.DDD").c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        state.permission = 1;
        // Capability level 2: the numbers are sorted.
        state.capabilities[0] |= 1u << 27;
        state.capabilities[1] |= 1u << 6;
    }
    void TearDown() override {
        CoverDialogs::TearDown();
        if (model) Ddd_Close(model);
    }
    void openTable(INT32 dialogId, INT32 pageIndex, DLGPROC procedure) {
        const PageItemInfo* info = PageItems_Find(pageIndex, -1);
        ASSERT_NE(info, nullptr);
        const CtlItem* row = nullptr;
        for (WORD i = 0; i < info->count; ++i)
            if (info->items[i].controlId == kNumbersList) row = &info->items[i];
        ASSERT_NE(row, nullptr);
        const PageDesc pages[] = {{dialogId, procedure, pageIndex, {row, 1, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(dialogId), nullptr, procedure, LPARAM(session));
        ASSERT_NE(page, nullptr);
        (void)plat::ui::testing::pump(page);
    }
    void storePlaces(const std::vector<WORD>& values) {
        for (int i = 0; i < 20; ++i) setWord(WORD(kFirstPlace + i), i < int(values.size()) ? values[i] : 0);
    }
    std::vector<WORD> places() {
        std::vector<WORD> out;
        for (int i = 0; i < 20; ++i) {
            WORD kind = 0;
            INT32 size = 0;
            UINT64 v = 0;
            EXPECT_EQ(DrvDmaGetValue(WORD(kFirstPlace + i), session->working.devmode,
                                     session->working.printerSettings, &kind, &size, &v),
                      0);
            out.push_back(WORD(v));
        }
        return out;
    }
    static std::vector<WORD> padded(std::vector<WORD> v) {
        v.resize(20, 0);
        return v;
    }
    static constexpr WORD kFirstPlace = 1834;
    DddHandle* model = nullptr;
};

TEST_F(CoverTables, TheNumbersListShowsItsPlacesAndOkWritesOrRefusesTheTypedList) {
    const struct {
        INT32 dialogId, pageIndex;
        DLGPROC procedure;
    } dialogs[] = {{kDialogCovers, kPageCovers, DlgProc_Page37}, {kDialogCoversShort, kPageCoversShort, DlgProc_Page48}};
    const struct {
        const char16_t* typed;
        bool closes;
        std::vector<WORD> stored;
        UINT message;  // 0 none
    } cases[] = {
        {u"5,,2", true, padded({2, 5}), 0},
        {u"7,7", true, padded({7, 7}), 0},
        {u"", false, padded({3, 4, 0, 7}), 4730},
        {u"100", false, padded({3, 4, 0, 7}), 4730},
    };
    for (const auto& d : dialogs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(d.dialogId) + " " + std::to_string(std::u16string(c.typed).size()));
            storePlaces({3, 4, 0, 7});
            ASSERT_NO_FATAL_FAILURE(openTable(d.dialogId, d.pageIndex, d.procedure));
            HWND numbers = GetDlgItem(page, kNumbersList);
            ASSERT_NE(numbers, nullptr);
            EXPECT_EQ(plat::ui::testing::textOf(numbers), u"3,4");
            EXPECT_TRUE(SetWindowTextW(numbers, c.typed));
            plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
            ASSERT_TRUE(plat::ui::testing::click(GetDlgItem(page, kSharedOk)));
            (void)plat::ui::testing::pump(page);
            EXPECT_EQ(places(), c.stored);
            std::vector<std::u16string> shown;
            for (const auto& call : plat::ui::messageBoxCalls()) shown.push_back(call.text);
            if (c.message) {
                WCHAR text[256] = {};
                LoadStringW(ResModule_Get(), c.message, text, 256);
                EXPECT_EQ(shown, std::vector<std::u16string>{text}) << "once";
                EXPECT_TRUE(IsWindow(page)) << "the dialog stays";
                EXPECT_EQ(plat::ui::testing::textOf(numbers), u"3,4");
            } else {
                EXPECT_TRUE(shown.empty());
            }
            if (IsWindow(page)) {
                EXPECT_TRUE(DestroyWindow(page));
            }
            page = nullptr;
            ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
            state.pageTable = nullptr;
        }
    }
}

// The covers dialogs with the whole item tables of their pages over the M714e description, which
// has no settings 404-406 that three of the tables' rows name: the dialogs open, every row the
// description carries runs (the tray list is filled, the numbers list shows its places) and the
// rows without a setting are passed over.
TEST_F(CoverDialogs, TheWholeTablesOpenOverTheModelPassingOverRowsItLacks) {
    const struct {
        const char* name;
        INT32 dialogId, pageIndex;
        DLGPROC procedure;
    } cases[] = {
        {"covers_table", kDialogCovers, kPageCovers, DlgProc_Page37},
        {"covers_short_table", kDialogCoversShort, kPageCoversShort, DlgProc_Page48},
    };
    constexpr INT32 kRowsWithoutSetting[] = {1620, 1621, 1622};  // settings 404, 405, 406
    state.permission = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 20; ++i) setWord(WORD(1834 + i), i == 0 ? 3 : i == 1 ? 4 : 0);
        const PageItemInfo* info = PageItems_Find(c.pageIndex, -1);
        ASSERT_NE(info, nullptr);
        const PageDesc pages[] = {{c.dialogId, c.procedure, c.pageIndex, *info}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(c.dialogId), nullptr, c.procedure, LPARAM(session));
        ASSERT_NE(page, nullptr);
        (void)ShowWindow(page, SW_SHOW);
        (void)UpdateWindow(page);
        (void)plat::ui::testing::pump(page);
        ASSERT_TRUE(IsWindow(page));
        EXPECT_EQ(SendMessageW(GetDlgItem(page, kCoverTrayList), CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(plat::ui::testing::textOf(GetDlgItem(page, kNumbersList)), WTEXT("3,4"));
        // A row without its setting loads nothing and changes nothing when clicked.
        const std::vector<BYTE> before(reinterpret_cast<const BYTE*>(session->working.devmode),
                                       reinterpret_cast<const BYTE*>(session->working.devmode) + sizeof(DrvDevmode));
        for (INT32 id : kRowsWithoutSetting) {
            HWND control = GetDlgItem(page, id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_EQ(SendMessageW(control, BM_GETCHECK, 0, 0), BST_UNCHECKED) << id;
            ASSERT_TRUE(plat::ui::testing::click(control)) << id;
            (void)plat::ui::testing::pump(page);
            EXPECT_TRUE(IsWindow(page)) << id;
        }
        EXPECT_EQ(std::vector<BYTE>(reinterpret_cast<const BYTE*>(session->working.devmode),
                                    reinterpret_cast<const BYTE*>(session->working.devmode) + sizeof(DrvDevmode)),
                  before);
        EXPECT_EQ(picture(c.name), "ok\n");
        ASSERT_NO_FATAL_FAILURE(close());
    }
}

// The installable-options page as a sheet shows it, over a model with its list of the device's trays.
class DevicePage : public CoverDialogs {
protected:
    void SetUp() override {
        CoverDialogs::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_TRAYS_MODEL, model_fixture::hostDriverDir() / "M714ETRAYS.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + u"M714ETRAYS.DDD").c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        items[0] = CtlItem{kDeviceTrayList, 1, deviceChoice, 2, nullptr, &trays, kNoControl, 0, nullptr};
    }
    void TearDown() override {
        CoverDialogs::TearDown();
        if (model) Ddd_Close(model);
    }
    static INT_PTR CALLBACK pageProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
        return PageDialog_Dispatch(h, message, wParam, lParam, kPageDevice, kHostPage, nullptr, 0);
    }
    // The sheet of the page; `step` runs while it is shown, then the sheet is cancelled.
    void runSheet(const std::function<void(HWND list)>& step) {
        const PageDesc pages[] = {{kDialogDevice, nullptr, kPageDevice, {items, 1, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof p;
        p.hInstance = ResModule_Get();
        p.pszTemplate = MAKEINTRESOURCEW(kDialogDevice);
        p.pfnDlgProc = pageProc;
        p.lParam = LPARAM(session);
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"M714e Properties";
        h.nPages = 1;
        h.ppsp = &p;
        bool ran = false;
        plat::ui::ScriptedModalSteps scripted({[&](HWND shown) {
            ran = true;
            sheet = shown;
            HWND pageWindow = PropSheet_GetCurrentPageHwnd(shown);
            ASSERT_NE(pageWindow, nullptr);
            (void)plat::ui::testing::pump(shown);
            step(GetDlgItem(pageWindow, kDeviceTrayList));
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(shown, IDCANCEL)));
        }});
        (void)PropertySheetW(&h);
        sheet = nullptr;
        EXPECT_TRUE(ran);
    }
    const CtlChoice deviceChoice[1] = {{kIdDeviceTrays, 0}};
    DddHandle* model = nullptr;
};

TEST_F(DevicePage, ThePagePassesThePictureCheckAndItsTrayEntriesKeepToTheirColumns) {
    setWord(kTrayOnePaper, kPaperA4);
    setWord(kTrayOneOrientation, kPortrait);
    setWord(kTrayOneMedia, kMediaCustomTwo);
    setText(kCustomTwoName, u"Card stock");
    runSheet([&](HWND list) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3) << "the device's trays";
        lastDraw = DRAWITEMSTRUCT{};
        (void)InvalidateRect(list, nullptr, TRUE);
        (void)UpdateWindow(list);
        ASSERT_EQ(picture("device"), "ok\n");
        ASSERT_EQ(lastDraw.hwndItem, list) << "the paint cycle drew the list's entries";
        const std::string command = entryCheck(true, true);
        EXPECT_EQ(m714e::test::capture(command).out, "ok\n") << command;
    });
}

}  // namespace
