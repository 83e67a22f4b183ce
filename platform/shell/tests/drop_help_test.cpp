// File drops from the test API reaching a window that accepts them, read with DragQueryFileW;
// and the help calls recorded with their command and data.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "htmlhelp.h"
#include "plat_shell.h"
#include "plat_ui_testing.h"
#include "shellapi.h"

namespace ui = plat::ui::testing;

namespace {

struct Dropped {
    HWND window = nullptr;
    UINT count = 0;
    std::vector<std::u16string> names;
    std::vector<UINT> lengths;
    POINT pt{};
    BOOL client = FALSE;
    std::u16string cut;
};
Dropped g_drop;

LRESULT CALLBACK dropProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_DROPFILES) return DefWindowProcW(h, m, w, l);
    auto drop = reinterpret_cast<HDROP>(w);
    g_drop.window = h;
    g_drop.count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < g_drop.count; ++i) {
        WCHAR name[MAX_PATH]{};
        g_drop.lengths.push_back(DragQueryFileW(drop, i, nullptr, 0));
        EXPECT_EQ(DragQueryFileW(drop, i, name, MAX_PATH), g_drop.lengths.back());
        g_drop.names.emplace_back(name);
    }
    WCHAR small[4]{};
    EXPECT_EQ(DragQueryFileW(drop, 0, small, 4), 3u);
    g_drop.cut = small;
    EXPECT_EQ(DragQueryFileW(drop, g_drop.count, small, 4), 0u);
    g_drop.client = DragQueryPoint(drop, &g_drop.pt);
    DragFinish(drop);
    return 0;
}

class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_drop = Dropped{};
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = dropProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"DropTarget";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        main = CreateWindowExW(0, u"DropTarget", u"Target", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               wc.hInstance, nullptr);
        ASSERT_NE(main, nullptr);
        child = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 50, 40, 100, 50, main, nullptr, wc.hInstance,
                                nullptr);
        ASSERT_NE(child, nullptr);
    }
    void TearDown() override {
        DestroyWindow(main);
        (void)ui::pump();
        UnregisterClassW(u"DropTarget", GetModuleHandleW(nullptr));
        g_drop = Dropped{};
    }
    HWND main = nullptr;
    HWND child = nullptr;
};

}  // namespace

TEST_F(DropTest, ADropOfTwoFilesGivesEachPath) {
    const std::vector<std::u16string> files{u"C:\\Docs\\first.txt", u"C:\\Docs\\Second one.bmp"};
    EXPECT_FALSE(ui::dropFiles(main, files));  // not accepted yet
    DragAcceptFiles(main, TRUE);
    EXPECT_NE(GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    // A drop on a child reaches the window that accepts files, at the place in its client area.
    ASSERT_TRUE(ui::dropFiles(child, files, 10, 5));
    EXPECT_EQ(g_drop.window, nullptr);  // posted: it comes through the loop
    EXPECT_GT(ui::pump(), 0);
    EXPECT_EQ(g_drop.window, main);
    EXPECT_EQ(g_drop.count, 2u);
    EXPECT_EQ(g_drop.names, files);
    EXPECT_EQ(g_drop.lengths, (std::vector<UINT>{17u, 22u}));
    EXPECT_EQ(g_drop.cut, u"C:\\");
    EXPECT_TRUE(g_drop.client);
    EXPECT_EQ(g_drop.pt.x, 60);
    EXPECT_EQ(g_drop.pt.y, 45);
    // Refused again once the window stops accepting.
    DragAcceptFiles(main, FALSE);
    EXPECT_FALSE(ui::dropFiles(main, files));
}

TEST(HelpRecorders, HtmlHelpAndWinHelpRecordCommandAndData) {
    plat::shell::clearHelpCalls();
    DWORD cookie = 0;
    EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&cookie)), nullptr);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(HtmlHelpW(nullptr, u"C:\\Help\\book.chm", HH_HELP_CONTEXT, 1300), nullptr);
    EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
    HWND owner = reinterpret_cast<HWND>(0x1234);  // recorded as given, never used
    EXPECT_TRUE(WinHelpW(owner, u"C:\\Help\\book.hlp", HELP_CONTEXT, 42));
    EXPECT_TRUE(WinHelpW(owner, u"C:\\Help\\book.hlp", HELP_QUIT, 0));
    const struct {
        plat::shell::HelpViewer viewer;
        HWND window;
        const char16_t* file;
        UINT command;
        ULONG_PTR data;
    } want[] = {
        {plat::shell::HelpViewer::Html, nullptr, u"", HH_INITIALIZE, reinterpret_cast<ULONG_PTR>(&cookie)},
        {plat::shell::HelpViewer::Html, nullptr, u"C:\\Help\\book.chm", HH_HELP_CONTEXT, 1300},
        {plat::shell::HelpViewer::Html, nullptr, u"", HH_CLOSE_ALL, 0},
        {plat::shell::HelpViewer::Win, owner, u"C:\\Help\\book.hlp", HELP_CONTEXT, 42},
        {plat::shell::HelpViewer::Win, owner, u"C:\\Help\\book.hlp", HELP_QUIT, 0},
    };
    const auto calls = plat::shell::helpCalls();
    ASSERT_EQ(calls.size(), std::size(want));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].viewer, want[i].viewer);
        EXPECT_EQ(calls[i].window, want[i].window);
        EXPECT_EQ(calls[i].file, want[i].file);
        EXPECT_EQ(calls[i].command, want[i].command);
        EXPECT_EQ(calls[i].data, want[i].data);
    }
    EXPECT_EQ(HH_HELP_CONTEXT, 15);
    plat::shell::clearHelpCalls();
    EXPECT_TRUE(plat::shell::helpCalls().empty());
}

TEST(HelpRecorders, TheHtmlHelpControlAnswersItsOrdinal15) {
    plat::shell::clearHelpCalls();
    HMODULE control = LoadLibraryA("hhctrl.ocx");
    ASSERT_NE(control, nullptr) << GetLastError();
    using HtmlHelpProc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    auto help = reinterpret_cast<HtmlHelpProc>(GetProcAddress(control, MAKEINTRESOURCEA(15)));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help(nullptr, u"C:\\Help\\sheet.chm", HH_HELP_CONTEXT, 1300), nullptr);
    const auto calls = plat::shell::helpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].viewer, plat::shell::HelpViewer::Html);
    EXPECT_EQ(calls[0].file, u"C:\\Help\\sheet.chm");
    EXPECT_EQ(calls[0].command, UINT(HH_HELP_CONTEXT));
    EXPECT_EQ(calls[0].data, 1300u);
    EXPECT_TRUE(FreeLibrary(control));
    plat::shell::clearHelpCalls();
}
