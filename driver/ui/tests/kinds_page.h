// The test page of the item kinds: a dialog of its own (ctl_kinds_test.rc) over the M714e
// printer's settings as the test's own description gives them, with its session and sheet
// state, opened with the items a test gives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "constraint_fixture.h"
#include "ctl_items.h"
#include "drvdma.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "sheet_messages.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "winuser.h"

namespace kinds_page {

// The folder the pictures go to, with the dialog's font where the machine's fonts are.
inline std::filesystem::path pictureFolder() {
    namespace fs = std::filesystem;
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    const fs::path fonts = root / "drive_c/Windows/Fonts", out = root / "kind_pictures";
    fs::create_directories(fonts);
    fs::create_directories(out);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    return out;
}

constexpr INT32 kTestPage = 5;
constexpr INT32 kDialogId = 100;
constexpr INT32 kPaperCombo = 1101, kSourceList = 1102, kCopiesEdit = 1103, kPortrait = 1104, kLandscape = 1105,
                kLabel = 1106;
constexpr WORD kIdOrientation = 7, kIdCopies = 12;
constexpr WORD kKindCombo = 1, kKindList = 2, kKindEdit = 4, kKindRadio = 5;

class KindsPage : public constraint_fixture::ModelSettings {
protected:
    SheetMessagesInPlace sheetMessages;  // the boxes speak as the module's sheets do
    void SetUp() override {
        ModelSettings::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(SettingsSet_Create(&source), 1);
        state.printer = printer;
        state.description = description;
        state.permission = 1;
    }
    void TearDown() override {
        // A change a case's direct call recorded goes with the case.
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
        if (dialog) DestroyWindow(dialog);
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        if (session) {
            EXPECT_EQ(UiSession_Free(&session), 1);
        }
        (void)SettingsSet_Free(&source);
        ModelSettings::TearDown();
    }
    static INT_PTR CALLBACK pageProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
        return PageDialog_Dispatch(h, message, wParam, lParam, kTestPage, kHostOwnDialog, nullptr, 0);
    }
    // The test page with these items over the settings as the case set them, initialised and
    // activated as a dialog of its own is.
    // The sheet's pages and its session over the settings as the case set them.
    void prepare(const PageDesc* pages, int count) {
        std::memcpy(source.devmode, dm.get(), sizeof(DrvDevmode));
        std::memcpy(source.printerSettings, pd.get(), sizeof(PrinterDataBlock));
        state.pageTable = PageTable_Create(pages, count);
        ASSERT_NE(state.pageTable, nullptr);
        session = UiSession_Alloc(nullptr, &state, &source, nullptr);
        ASSERT_NE(session, nullptr);
    }
    void open(const CtlItem* items, WORD count, INT32 dialogId = kDialogId) {
        const PageDesc pages[] = {{dialogId, nullptr, kTestPage, {items, count, 0, nullptr, nullptr, 0}}};
        ASSERT_NO_FATAL_FAILURE(prepare(pages, 1));
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialogId), nullptr, pageProc,
                                    LPARAM(session));
        ASSERT_NE(dialog, nullptr);
        (void)ShowWindow(dialog, SW_SHOW);
        (void)CtlEvent_Init(&event, dialog, nullptr, kTestPage, 0, kHostOwnDialog);
    }
    // The dialog, its pages and its session gone, for a case that opens the page again.
    void close() {
        if (dialog) DestroyWindow(dialog);
        dialog = nullptr;
        ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
        ASSERT_EQ(UiSession_Free(&session), 1);
    }
    INT64 working(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &v), 0);
        return kind == 2 ? INT64(SHORT(WORD(v))) : INT64(v);
    }
    std::u16string workingText(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &v), 0);
        const auto* text = reinterpret_cast<const char16_t*>(static_cast<UINT_PTR>(v));
        return text ? text : u"";
    }
    HWND control(INT32 id) const { return GetDlgItem(dialog, id); }
    SettingsSet source{};
    SheetState state{};
    UiSession* session = nullptr;
    HWND dialog = nullptr;
    CtlEvent event{};
};

}  // namespace kinds_page
