// The quality page's buttons that open the colour settings, colour balance and overlay dialogs:
// each opens its own dialog modally over the page on a copy of the page's settings, which
// become the page's when the dialog ends with OK and are dropped when it is cancelled. The job
// dialogs end with their own OK and Cancel, and the one with the two-sided note shows the
// layout picture its settings pick, read by PIL.
#include "devopts_fixture.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ctl_walk.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "page_items.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "preview_pictures.h"
#include "quality_pages.h"
#include "test_python.h"
#include "win/plat.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr INT32 kQualityPage = 3, kQualityDialog = 2231;
constexpr WORD kFidMode = 293;

class QualityDialogs : public SheetOverPrinter {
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
        if (page) {
            EXPECT_TRUE(DestroyWindow(page));
        }
        if (host) {
            EXPECT_TRUE(DestroyWindow(host));
        }
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
        SheetOverPrinter::TearDown();
        if (model) (void)Ddd_Close(model);
    }
    // The quality page inside a window of its own, over a table that holds the dialogs its
    // buttons open as the sheet's page table holds them.
    void openQuality() {
        const PageItemInfo* quality = PageItems_Find(kQualityPage, kQualityDialog);
        const PageItemInfo* colour = PageItems_Find(11, -1);
        const PageItemInfo* balance = PageItems_Find(26, -1);
        const PageItemInfo* overlay = PageItems_Find(27, -1);
        ASSERT_TRUE(quality && colour && balance && overlay);
        const PageDesc pages[] = {{kQualityDialog, nullptr, kQualityPage, *quality},
                                  {506, nullptr, 11, *colour},
                                  {512, nullptr, 26, *balance},
                                  {507, nullptr, 27, *overlay}};
        state.pageTable = PageTable_Create(pages, 4);
        ASSERT_NE(state.pageTable, nullptr);
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.lParam = LPARAM(session);
        host = CreateWindowExW(0, WC_DIALOG, WTEXT("Quality"), WS_POPUP | WS_CAPTION, 0, 0, 700, 300, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kQualityDialog), host, QualityPageDlg_Proc,
                                  LPARAM(&sheetPage));
        ASSERT_NE(page, nullptr);
        NMHDR header{};
        header.hwndFrom = page;
        header.code = UINT(PSN_SETACTIVE);
        (void)SendMessageW(page, WM_NOTIFY, 0, LPARAM(&header));
        showPainted(host);
    }
    static UINT64 valueIn(const SettingsSet& pair, WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, pair.devmode, pair.printerSettings, &kind, &size, &value), 0) << id;
        return size == 1 ? value & 0xFF : size == 2 ? value & 0xFFFF : size == 4 ? value & 0xFFFFFFFFu : value;
    }
    static void setIn(SettingsSet& pair, WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, pair.devmode, pair.printerSettings, &kind, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, pair.devmode, pair.printerSettings, kind, size, &value), 0) << id;
    }

    DddHandle* model = nullptr;
    HWND host = nullptr, page = nullptr;
    PROPSHEETPAGEW sheetPage{};
};

TEST_F(QualityDialogs, EachButtonOpensItsDialogWhoseOkKeepsAndCancelDropsItsChanges) {
    ASSERT_NO_FATAL_FAILURE(openQuality());
    const struct {
        INT32 button;
        INT32 ownControl;  // a control only the dialog the button opens has
        const char* caption;
        bool ok;
    } cases[] = {
        {1087, 1311, "Colour Settings", true}, {1087, 1311, "Colour Settings", false},
        {1091, 1227, "Colour Balance", true},  {1091, 1227, "Colour Balance", false},
        {1088, 1190, "Overlay", true},         {1088, 1190, "Overlay", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + (c.ok ? " OK" : " Cancel"));
        ASSERT_NO_FATAL_FAILURE(setIn(session->working, kFidMode, 1));
        bool opened = false;
        std::string caption;
        {
            plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
                opened = GetDlgItem(dialog, c.ownControl) != nullptr && GetParent(dialog) != nullptr;
                WCHAR text[64] = {};
                (void)GetWindowTextW(dialog, text, 64);
                caption = plat::toUtf8(text);
                // The dialog works on a copy of its own: the page's settings stay as they were.
                UiSession* child = Dlg_GetUserData(dialog);
                ASSERT_NE(child, nullptr);
                ASSERT_NE(child, session);
                setIn(child->working, kFidMode, 3);
                EXPECT_EQ(valueIn(session->working, kFidMode), 1u);
                EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(dialog, c.ok ? kSharedOk : IDCANCEL)));
            }});
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(page, c.button)));
            EXPECT_EQ(plat::ui::pendingModalSteps(), 0u) << "no dialog opened";
        }
        EXPECT_TRUE(opened);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(valueIn(session->working, kFidMode), c.ok ? 3u : 1u);
    }
}

TEST_F(QualityDialogs, TheNoteDialogShowsTheLayoutPictureItsSettingsPick) {
    // One page a sheet: the first layout row.
    ASSERT_NO_FATAL_FAILURE(setIn(session->working, preview_id::kPagesPerSheet, 1));
    HWND dialog = openOwnDialog(534, 21, Page21Dlg_Proc);
    ASSERT_NE(dialog, nullptr);
    page = dialog;
    showPainted(dialog);
    PreviewSettings settings{};
    ASSERT_EQ(Preview_ReadSettings(session->working.devmode, dialog, &settings), 0);
    const UINT layout = Preview_LayoutId(&settings);
    ASSERT_NE(layout, 0u);
    // The picture the settings pick, found by PIL inside control 1556 (the place named is 2
    // pixels in and down of its corner).
    const std::string image =
        (std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "note-layout.png").string();
    ASSERT_TRUE(plat::ui::renderWindowPng(dialog, image));
    RECT outer{};
    (void)GetWindowRect(dialog, &outer);
    POINT at{2, 2};
    (void)ClientToScreen(GetDlgItem(dialog, 1556), &at);
    const std::string claim =
        std::to_string(at.x - outer.left) + "," + std::to_string(at.y - outer.top) + "=" + std::to_string(layout);
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_IDS_CHECK + " " + image + " " + claim + " 2>&1")
                  .out,
              "ok\n");
}

// The job-time dialog and the note dialog, each a dialog of its own: OK ends it with 1, Cancel
// with 2.
TEST_F(QualityDialogs, TheJobDialogsEndWithTheirOkAndCancel) {
    const PageItemInfo* jobTime = PageItems_Find(4, -1);
    const PageItemInfo* note = PageItems_Find(21, -1);
    ASSERT_TRUE(jobTime && note);
    const PageDesc pages[] = {{567, nullptr, 4, *jobTime}, {534, nullptr, 21, *note}};
    state.pageTable = PageTable_Create(pages, 2);
    ASSERT_NE(state.pageTable, nullptr);
    const struct {
        INT32 dialogId;
        DLGPROC procedure;
        INT32 button;
        INT_PTR ended;
    } cases[] = {
        {567, Page4Dlg_Proc, kSharedOk, 1}, {567, Page4Dlg_Proc, IDCANCEL, 2},
        {534, Page21Dlg_Proc, kSharedOk, 1}, {534, Page21Dlg_Proc, IDCANCEL, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialogId) + (c.button == IDCANCEL ? " Cancel" : " OK"));
        plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            HWND button = GetDlgItem(dialog, c.button);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(plat::ui::testing::click(button));
        }});
        EXPECT_EQ(DialogBoxParamW(ResModule_Get(), MAKEINTRESOURCEW(c.dialogId), nullptr, c.procedure, LPARAM(session)),
                  c.ended);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    }
}

}  // namespace
