// The stamp editors' handlers over a sheet of the M714e, driven as the user types.
#include "devopts_fixture.h"

#include <prsht.h>

#include "ctl_event.h"
#include "ctl_items.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "plat_ui_testing.h"
#include "stamp_editors.h"
#include "stamp_preview.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

CtlEvent* gEvent = nullptr;
CtlItem gItem{};

// A dialog whose field commands go to the path handler, as the page procedure sends them.
LRESULT CALLBACK forwarding(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && gEvent) return StampImagePath_OnItem(gEvent, message, wParam, lParam, &gItem, nullptr);
    return DefWindowProcW(window, message, wParam, lParam);
}

class StampImagePath : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = forwarding;
        wc.lpszClassName = WTEXT("StampPathTest");
        (void)RegisterClassExW(&wc);
        owner = CreateWindowExW(0, WTEXT("StampPathTest"), WTEXT(""), WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        edit = CreateWindowExW(0, WTEXT("EDIT"), WTEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 280, 20, owner,
                               HMENU(INT_PTR(kImagePathEdit)), nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(Dlg_GetDevmodePair(dialog, &event.devmode, &event.printerSettings), 1);
        event.dialog = owner;
        gItem = CtlItem{};
        gItem.controlId = kImagePathEdit;
        gItem.kind = 4;
        gEvent = &event;
    }
    void TearDown() override {
        gEvent = nullptr;
        if (owner) { EXPECT_TRUE(DestroyWindow(owner)); }
        SheetOverPrinter::TearDown();
    }
    WString shown() {
        WCHAR text[300] = {};
        const int n = GetWindowTextW(edit, text, 300);
        return WString(text, size_t(n > 0 ? n : 0));
    }
    WString setting() {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(stamp_id::kImagePath, event.devmode, event.printerSettings, &kind, &size, &value), 0);
        return value ? WString(reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(value))) : WString();
    }
    CtlEvent event{};
    HWND owner = nullptr, edit = nullptr;
};

// A character the code page has no exact form of is taken back as it is typed; the rest stays.
TEST_F(StampImagePath, ACharacterWithoutAnAnsiFormIsUndoneAsTyped) {
    (void)SetFocus(edit);
    ASSERT_TRUE(plat::ui::testing::type(edit, WTEXT("C:\\a")));
    const WCHAR snowman[] = {0x2603, 0};
    ASSERT_TRUE(plat::ui::testing::type(edit, snowman));
    EXPECT_EQ(shown(), WString(WTEXT("C:\\a")));
    ASSERT_TRUE(plat::ui::testing::type(edit, WTEXT("b.bmp")));
    EXPECT_EQ(shown(), WString(WTEXT("C:\\ab.bmp"))) << "each accepted character its own step";
}

TEST_F(StampImagePath, AtMost260AnsiBytesAreTaken) {
    (void)SetFocus(edit);
    const WString long260(260, WCHAR('x'));
    (void)SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    ASSERT_TRUE(plat::ui::testing::type(edit, long260));
    ASSERT_TRUE(plat::ui::testing::type(edit, WTEXT("y")));
    EXPECT_EQ(shown(), long260);
}

// Validation stores the field as the setting; activation shows the setting in the field.
TEST_F(StampImagePath, TheFieldAndTheSettingMeet) {
    (void)SetWindowTextW(edit, WTEXT("C:\\logo.bmp"));
    EXPECT_EQ(StampImagePath_OnItem(&event, kMsgValidate, 0, 0, &gItem, nullptr), 0);
    EXPECT_EQ(setting(), WString(WTEXT("C:\\logo.bmp")));
    (void)SetWindowTextW(edit, WTEXT("other"));
    NMHDR active{owner, 0, UINT(PSN_SETACTIVE)};
    EXPECT_EQ(StampImagePath_OnItem(&event, WM_NOTIFY, 0, LPARAM(&active), &gItem, nullptr), 0);
    EXPECT_EQ(shown(), WString(WTEXT("C:\\logo.bmp")));
}

}  // namespace
