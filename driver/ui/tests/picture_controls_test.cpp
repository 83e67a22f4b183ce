// The picture controls on a dialog whose session holds a sheet state: kind 14's subclassing and
// property, the click and cursor of a picture with a command, palette messages, and what the
// procedure paints, read back by PIL from the dialog's picture.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <winuser.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ctl_items.h"
#include "ctl_walk.h"
#include "module_paths.h"
#include "picture_controls.h"
#include "plat_ui.h"
#include "test_python.h"
#include "ui_session.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPicture = 1500;
constexpr RECT kPlace{20, 30, 84, 78};  // 64 x 48

const PictureSpec kPlain{nullptr, 5410, nullptr, 0, 1, kPicBackFace, 0};
const PictureSpec kClickable{nullptr, 5410, nullptr, 1187, 1, kPicBackFace, 0};
const PictureSpec kNoBitmap{nullptr, 0, nullptr, 0, 1, kPicBackFace, 0};

std::string rgbText(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

class PictureControls : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource module is the one this program's string 32767 names.
        Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(ResModule_Get(), nullptr);
        session.sheetState = &state;
        dialog = CreateWindowExW(0, WC_DIALOG, u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 120, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(dialog, nullptr);
        (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&session));
        control = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, kPlace.left, kPlace.top,
                                  kPlace.right - kPlace.left, kPlace.bottom - kPlace.top, dialog,
                                  reinterpret_cast<HMENU>(INT_PTR(kPicture)), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(control, nullptr);
        event.dialog = dialog;
    }
    void TearDown() override {
        if (dialog) (void)DestroyWindow(dialog);
        (void)CtlBitmap_FreeAll(&state);
        Module_ReleaseAll();
    }
    void attach(const PictureSpec& picture) {
        item = CtlItem{kPicture, -1, nullptr, 14, nullptr, const_cast<PictureSpec*>(&picture), kNoControl, 0, nullptr};
        EXPECT_EQ(ItemKind_GetHandler(14), CtlKind14_Handler);
        EXPECT_EQ(CtlKind14_Handler(&event, WM_INITDIALOG, 0, 0, &item, item.extra), 0);
    }
    bool owed(HWND h) {
        RECT r{};
        return GetUpdateRect(h, &r, FALSE) != FALSE;
    }
    // What PIL says of the dialog's picture: "ok\n" when every claim holds.
    std::string pilSays(const std::string& name, const std::vector<std::string>& claims) {
        const fs::path out = fs::path(std::getenv("M714E_HOST_ROOT")) / "pictures";
        fs::create_directories(out);
        const std::string path = (out / name).string();
        if (!plat::ui::renderWindowPng(dialog, path)) return "no picture";
        RECT outer{};
        (void)GetWindowRect(dialog, &outer);
        std::string command = std::string("/usr/bin/python3 ") + M714E_PAINT_CHECK + " " + path + " " +
                              std::to_string(outer.right - outer.left) + " " + std::to_string(outer.bottom - outer.top);
        for (const auto& c : claims) command += " " + c;
        return m714e::test::capture(command + " 2>&1").out;
    }
    SheetState state{};
    UiSession session{};
    HWND dialog = nullptr, control = nullptr;
    CtlEvent event{};
    CtlItem item{};
};

TEST_F(PictureControls, KindFourteenSubclassesAndKeepsItsItemUntilDestroyed) {
    const auto before = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    attach(kPlain);
    EXPECT_EQ(GetPropW(control, kPictureProperty), &item);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)), PictureCtl_WndProc);
    EXPECT_EQ(state.picturePrevious, before);
    // A second subclassing keeps the first procedure.
    EXPECT_EQ(PictureCtl_Subclass(dialog, kPicture), 1);
    EXPECT_EQ(state.picturePrevious, before);
    (void)SendMessageW(control, WM_DESTROY, 0, 0);
    EXPECT_EQ(GetPropW(control, kPictureProperty), nullptr);
    EXPECT_EQ(PictureCtl_Subclass(dialog, 4321), 0);
}

TEST_F(PictureControls, AClickOnAPictureWithACommandStepsItsChoiceUnderTheHand) {
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), hand = LoadCursorW(nullptr, IDC_HAND);
    ASSERT_NE(arrow, hand);
    for (const PictureSpec* picture : {&kClickable, &kPlain}) {
        SCOPED_TRACE(picture->commandId ? "with a command" : "without");
        attach(*picture);
        (void)SetCursor(arrow);
        (void)SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), picture->commandId ? hand : arrow);
        (void)SendMessageW(control, WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));
        MSG posted{};
        const bool any = PeekMessageW(&posted, dialog, kMsgNextChoice, kMsgNextChoice, PM_REMOVE);
        EXPECT_EQ(any, picture->commandId != 0);
        if (any) {
            EXPECT_EQ(posted.message, 2532u);
            EXPECT_EQ(posted.wParam, WPARAM(1187));
            EXPECT_EQ(posted.lParam, 0);
        }
    }
}

TEST_F(PictureControls, PaletteChangesInvalidateUnlessTheControlCausedThem) {
    attach(kPlain);
    static constexpr struct {
        UINT message;
        bool fromControl, invalidates;
    } kCases[] = {{WM_PALETTECHANGED, true, false}, {WM_PALETTECHANGED, false, true}, {WM_QUERYNEWPALETTE, false, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.message) + (c.fromControl ? " from the control" : ""));
        ASSERT_TRUE(ValidateRect(control, nullptr));
        const WPARAM from = reinterpret_cast<WPARAM>(c.fromControl ? control : dialog);
        EXPECT_EQ(CtlKind14_Handler(&event, c.message, from, 0, &item, item.extra), 0);
        EXPECT_EQ(owed(control), c.invalidates);
    }
}

TEST_F(PictureControls, APicturePaintsOverTheButtonFaceWithItsMagentaLeftOut) {
    attach(kPlain);
    const std::string face = rgbText(GetSysColor(COLOR_BTNFACE)), ink = rgbText(RGB(0, 0, 128));
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(dialog, &outer));
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(dialog, &origin));
    const int x = origin.x - outer.left + kPlace.left, y = origin.y - outer.top + kPlace.top;
    auto at = [](int l, int t, int r, int b) {
        return "@" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b);
    };
    // The top edge of 5410's sheet in ink; the picture's ground beside the sheet and the control's
    // rest the face.
    EXPECT_EQ(pilSays("kind14.png", {ink + at(x + 2, y + 2, x + 5, y + 3) + "=all",
                                     face + at(x + 30, y, x + 64, y + 48) + "=all",
                                     "255,0,255" + at(x, y, x + 64, y + 48) + "=none"}),
              "ok\n");
}

TEST_F(PictureControls, PaintsLeaveTheGdiObjectsAsTheyWere) {
    attach(kClickable);
    // One paint first: the region the control was owed since it was made goes with its first
    // paint, so the count is taken between paints.
    ASSERT_TRUE(UpdateWindow(dialog));
    ASSERT_TRUE(InvalidateRect(control, nullptr, TRUE));
    ASSERT_TRUE(UpdateWindow(control));
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(InvalidateRect(control, nullptr, TRUE));
        ASSERT_TRUE(UpdateWindow(control));
    }
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

TEST_F(PictureControls, APictureWithoutABitmapPaintsOnlyItsBackground) {
    attach(kNoBitmap);
    PAINTSTRUCT ps;
    ASSERT_NE(BeginPaint(control, &ps), nullptr);
    EXPECT_EQ(PictureCtl_Paint(dialog, control, &kNoBitmap), 0);
    EXPECT_TRUE(EndPaint(control, &ps));
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(dialog, &outer));
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(dialog, &origin));
    const int x = origin.x - outer.left + kPlace.left, y = origin.y - outer.top + kPlace.top;
    EXPECT_EQ(pilSays("background.png", {rgbText(GetSysColor(COLOR_BTNFACE)) + "@" + std::to_string(x) + "," +
                                             std::to_string(y) + "," + std::to_string(x + 64) + "," +
                                             std::to_string(y + 48) + "=all"}),
              "ok\n");
}

}  // namespace
