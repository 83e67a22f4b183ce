// A page's context help by the sheet's help file, seen through the platform's help recorders, and
// a tooltip of the sheets' dialogs showing its text on the platform clock.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>
#include <htmlhelp.h>

#include <cstring>
#include <memory>
#include <string>

#include "ctl_items.h"
#include "plat_shell.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"
#include "ui_help.h"
#include "ui_session.h"
#include "win/plat_clock.h"

namespace {

constexpr INT32 kPage = 3;

class PageHelp : public ::testing::Test {
protected:
    void SetUp() override {
        plat::shell::clearHelpCalls();
        dialog = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        session.sheetState = &state;
        (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&session));
    }
    void TearDown() override {
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        if (dialog) { EXPECT_TRUE(DestroyWindow(dialog)); }
        plat::shell::clearHelpCalls();
    }
    void page(DWORD context, const char16_t* file) {
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        const PageDesc pages[] = {{100, nullptr, kPage, {nullptr, 0, context, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        std::memset(state.helpFile, 0, sizeof state.helpFile);
        std::u16string(file).copy(state.helpFile, kHelpFileChars - 1);
    }
    SheetState state{};
    UiSession session{};
    HWND dialog = nullptr;
};

TEST_F(PageHelp, PsnHelpOpensThePagesTopicByTheHelpFilesEnding) {
    const struct {
        const char* what;
        DWORD context;
        const char16_t* file;
        bool called;
        plat::shell::HelpViewer viewer;
        UINT command;
    } cases[] = {
        {"HTML Help", 1200, u"C:\\Drivers\\M714E.chm", true, plat::shell::HelpViewer::Html, HH_HELP_CONTEXT},
        {"WinHelp", 1200, u"C:\\Drivers\\M714E.hlp", true, plat::shell::HelpViewer::Win, HELP_CONTEXT},
        {"an ending in capitals", 1200, u"C:\\Drivers\\M714E.CHM", false, {}, 0},
        {"another ending", 1200, u"C:\\Drivers\\M714E.txt", false, {}, 0},
        {"a dot in the folder only", 1200, u"C:\\Drivers.chm\\M714E", false, {}, 0},
        {"a page without context", 0, u"C:\\Drivers\\M714E.chm", false, {}, 0},
        {"no help file", 1200, u"", false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::shell::clearHelpCalls();
        page(c.context, c.file);
        EXPECT_EQ(Help_ShowForControl(dialog, kHelpNotify, 0, 0, kPage), 1);
        const auto calls = plat::shell::helpCalls();
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
        if (!c.called) continue;
        EXPECT_EQ(calls[0].viewer, c.viewer);
        EXPECT_EQ(calls[0].file, std::u16string(c.file));
        EXPECT_EQ(calls[0].command, c.command);
        EXPECT_EQ(calls[0].data, ULONG_PTR(1200));
        EXPECT_EQ(calls[0].window, c.viewer == plat::shell::HelpViewer::Html ? nullptr : dialog);
    }
    // Another page index, or the help a control asks for, opens nothing.
    plat::shell::clearHelpCalls();
    page(1200, u"C:\\Drivers\\M714E.chm");
    EXPECT_EQ(Help_ShowForControl(dialog, kHelpNotify, 0, 0, kPage + 1), 1);
    EXPECT_EQ(Help_ShowForControl(dialog, kHelpNotify, 0, 0, kNoPage), 1);
    EXPECT_EQ(Help_ShowForControl(dialog, kHelpContextMenu, 0, MAKELPARAM(5, 5), kPage), 1);
    EXPECT_EQ(Help_ShowForControl(nullptr, kHelpNotify, 0, 0, kPage), 1);
    EXPECT_TRUE(plat::shell::helpCalls().empty());
}

TEST_F(PageHelp, TheWinHelpViewerIsToldToQuitAsThePageGoes) {
    for (const char16_t* file : {u"C:\\Drivers\\M714E.hlp", u"C:\\Drivers\\M714E.chm"}) {
        plat::shell::clearHelpCalls();
        page(1200, file);
        Help_QuitForPage(dialog);
        const auto calls = plat::shell::helpCalls();
        const bool hlp = std::u16string(file).ends_with(u".hlp");
        ASSERT_EQ(calls.size(), hlp ? 1u : 0u);
        if (hlp) {
            EXPECT_EQ(calls[0].command, UINT(HELP_QUIT));
            EXPECT_EQ(calls[0].window, dialog);
        }
    }
}

TEST(SheetTooltip, ItsTipsAreAtMost256WideAndShowAfterTheDelay) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    HWND dialog = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    HWND button = CreateWindowExW(0, u"BUTTON", u"Go", WS_CHILD | WS_VISIBLE, 5, 5, 60, 20, dialog, HMENU(INT_PTR(501)),
                                  nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    HWND tip = Tooltip_Create(dialog, 256);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 256);
    EXPECT_EQ(GetWindowLongW(tip, GWL_STYLE) & TTS_ALWAYSTIP, TTS_ALWAYSTIP);
    ASSERT_TRUE(Tooltip_AddTool(dialog, tip, reinterpret_cast<UINT_PTR>(button), TTF_IDISHWND | TTF_SUBCLASS, u"Prints"));
    Tooltip_UpdateText(dialog, tip, reinterpret_cast<UINT_PTR>(button), TTF_IDISHWND | TTF_SUBCLASS, u"Prints the job");
    const int delay = int(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
    ASSERT_TRUE(plat::ui::testing::moveMouse(button, 10, 5));
    clock->advance(delay - 1);
    (void)plat::ui::testing::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    clock->advance(1);
    (void)plat::ui::testing::pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(plat::ui::testing::textOf(tip), u"Prints the job");
    EXPECT_TRUE(DestroyWindow(dialog));
    (void)plat::ui::testing::pump();
    plat::setClock(nullptr);
    // A second tooltip of no set width keeps the control's own.
    HWND other = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND plain = Tooltip_Create(other, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(SendMessageW(plain, TTM_GETMAXTIPWIDTH, 0, 0), 256);
    EXPECT_TRUE(DestroyWindow(other));
}

}  // namespace
