// The screen machinery on the headless window layer: the runner and the shared procedure, the
// placement rules, banner files, owner-drawn buttons (their pictures read back with PIL) and a
// screen's tooltips.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UIRoutines.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

// A screen that records what reached it and ends on the first step.
class RecordingScreen : public _IBASEWindow {
public:
    INT_PTR HandleMessage(HWND window, UINT message, WPARAM, LPARAM) override {
        if (message == WM_INITDIALOG) {
            ++inits;
            tries = BeginScreen(window);
            return TRUE;
        }
        return 0;
    }
    void SetTexts() override { ++texts; }
    void SetToolTips() override {
        SetControlToolTip(1001, 40424);
        SetControlToolTip(1001, 40424);
    }
    _TOOLTIPS* Tips() const { return m_toolTips; }
    int inits = 0, texts = 0, tries = -1;
};

struct Setting {
    Setting(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
    ~Setting() { unsetenv(name); }
    const char* name;
};

HWND popup(int x, int y, int w, int h, HWND parent = nullptr, DWORD style = WS_POPUP | WS_VISIBLE) {
    return CreateWindowExW(0, WTEXT("STATIC"), WTEXT(""), style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

RECT rectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

// A bitmap file of w x h 24-bit pixels, all one colour, with its header fields as given.
std::string bitmapFile(int w, int h, long sizeDelta = 0, long offsetDelta = 0) {
    const unsigned stride = unsigned((w * 24 + 31) / 32 * 4);
    std::string pixels(stride * unsigned(h), '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[y * stride + x * 3 + 2] = char(0xFF);  // red
    const unsigned offset = 54, size = offset + unsigned(pixels.size());
    std::string out = "BM";
    auto le = [&out](unsigned long v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    le(size + sizeDelta, 4), le(0, 4), le(offset + offsetDelta, 4);
    le(40, 4), le(unsigned(w), 4), le(unsigned(h), 4), le(1, 2), le(24, 2), le(0, 4), le(pixels.size(), 4);
    le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    return out + pixels;
}

void put(const char16_t* path, const std::string& bytes) {
    fs::create_directories(plat::hostPath(path).parent_path());
    std::ofstream(plat::hostPath(path), std::ios::binary) << bytes;
}

}  // namespace

TEST(Screens, TheRunnerShowsATemplateUnderTheManifestOrNothing) {
    // No screen in the user data yet: nothing is handled.
    HWND plain = popup(0, 0, 50, 50);
    EXPECT_EQ(WizardDialogProc(plain, WM_COMMAND, IDOK, 0), 0);
    DestroyWindow(plain);

    RecordingScreen screen;
    {
        const plat::ui::ScriptedModalSteps steps({[](HWND dialog) { EndDialog(dialog, 7); }});
        EXPECT_EQ(ShowWizardDialog(nullptr, 100, nullptr, WizardDialogProc, &screen), 7);
    }
    EXPECT_EQ(screen.inits, 1);
    EXPECT_EQ(screen.texts, 1);
    EXPECT_LT(screen.tries, 10) << "a dialog of its own becomes the foreground";
    screen.EndScreen();

    // Without its activation context the runner shows nothing.
    const Setting fails("M714E_ACTIVATION_FAILS", "1");
    RecordingScreen unseen;
    const plat::ui::ScriptedModalSteps steps({[](HWND dialog) { EndDialog(dialog, 7); }});
    EXPECT_EQ(ShowWizardDialog(nullptr, 100, nullptr, WizardDialogProc, &unseen), -1);
    EXPECT_EQ(unseen.inits, 0);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 1u);
}

TEST(Screens, ATooltipRegisteredTwiceIsTwoToolsAndTwoRemovals) {
    RecordingScreen screen;
    HWND dialog = nullptr;
    int during = -1;
    {
        const plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            dialog = d;
            during = int(SendMessageW(screen.Tips()->Window(), TTM_GETTOOLCOUNT, 0, 0));
            HWND tips = screen.Tips()->Window();
            screen.EndScreen();
            during = during * 10 + int(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0));
            EndDialog(d, 0);
        }});
        EXPECT_EQ(ShowWizardDialog(nullptr, 100, nullptr, WizardDialogProc, &screen), 0);
    }
    EXPECT_EQ(during, 20) << "two tools while the screen runs, none after it ends";
    EXPECT_EQ(screen.Tips(), nullptr);
    (void)dialog;
}

TEST(Screens, BeginScreenGivesUpOnTheForegroundAfterTenTries) {
    // A child window can never be the foreground window itself.
    HWND parent = popup(0, 0, 300, 200);
    HWND child = popup(10, 10, 100, 50, parent, WS_CHILD | WS_VISIBLE);
    RecordingScreen screen;
    EXPECT_EQ(screen.BeginScreen(child), 10);
    screen.EndScreen();
    DestroyWindow(parent);
}

TEST(Placement, TheRulesOfMovingResizingAndCentring) {
    _UIRoutines ui;
    HWND window = popup(10, 20, 100, 50);
    HWND reference = popup(300, 200, 60, 40);
    const POINT to{5, 6};
    EXPECT_EQ(ui.ResizeWindowTo(window, nullptr, nullptr, nullptr, FALSE, FALSE, FALSE), kUiDone) << "nothing to change";
    EXPECT_EQ(ui.MoveWindowTo(window, nullptr, nullptr, &to, FALSE, FALSE, FALSE, FALSE), kUiBadArguments);
    EXPECT_EQ(ui.MoveWindowTo(window, nullptr, nullptr, nullptr, TRUE, TRUE, FALSE, FALSE), kUiBadArguments);
    EXPECT_EQ(ui.ResizeWindowTo(nullptr, nullptr, reference, nullptr, TRUE, FALSE, FALSE), kUiBadArguments);
    EXPECT_EQ(ui.CenterWindow(window, reference, FALSE, FALSE, FALSE), kUiBadArguments);

    EXPECT_EQ(ui.MoveWindowTo(window, nullptr, nullptr, &to, FALSE, TRUE, FALSE, FALSE), kUiDone);
    EXPECT_EQ(rectOf(window).left, 10) << "x was not to move";
    EXPECT_EQ(rectOf(window).top, 6);
    EXPECT_EQ(ui.MoveWindowTo(window, nullptr, reference, nullptr, TRUE, TRUE, TRUE, FALSE), kUiDone);
    EXPECT_EQ(rectOf(window).left, 300);
    EXPECT_TRUE(IsWindowVisible(reference)) << "kept visible";
    EXPECT_EQ(ui.ResizeWindowTo(window, nullptr, reference, nullptr, FALSE, TRUE, FALSE), kUiDone);
    EXPECT_EQ(rectOf(window).right - rectOf(window).left, 100);
    EXPECT_EQ(rectOf(window).bottom - rectOf(window).top, 40);

    // Larger than its reference: the reference's corner; smaller: the middle.
    EXPECT_EQ(ui.CenterWindow(window, reference, TRUE, TRUE, FALSE), kUiDone);
    EXPECT_EQ(rectOf(window).left, 300);
    EXPECT_EQ(rectOf(window).top, 200);
    HWND small = popup(0, 0, 20, 11);
    EXPECT_EQ(ui.CenterWindow(small, reference, TRUE, FALSE, FALSE), kUiDone);
    EXPECT_EQ(rectOf(small).left, 320);
    EXPECT_EQ(rectOf(small).top, 0) << "the vertical axis stays";
    EXPECT_EQ(ui.MoveWindowTo(window, nullptr, reference, nullptr, TRUE, FALSE, FALSE, FALSE), kUiDone);
    EXPECT_FALSE(IsWindowVisible(reference)) << "the reference is hidden unless kept";

    // The gap below an anchor kept after the anchor moved.
    HWND anchor = popup(0, 0, 50, 30);
    HWND target = popup(0, 40, 50, 30);
    SpacingRecord record{};
    EXPECT_EQ(ui.RecordSpacing(&record, 1, target, anchor, nullptr, 0), 10);
    MoveWindow(anchor, 0, 100, 50, 30, FALSE);
    ui.RestoreSpacing(&record, FALSE, TRUE, FALSE);
    EXPECT_EQ(rectOf(target).top, 140);
    EXPECT_EQ(record.pending, 0u);
    for (HWND h : {window, reference, small, anchor, target}) DestroyWindow(h);
}

TEST(Banners, OnlyAWholeBitmapFileWhosePixelsLieInsideItIsRead) {
    _UIRoutines ui;
    HWND window = popup(0, 0, 100, 100);
    const struct {
        const char16_t* path;
        std::string bytes;
        bool read;
    } files[] = {
        {u"C:\\Media\\good.bmp", bitmapFile(7, 3), true},
        {u"C:\\Media\\size_plus_one.bmp", bitmapFile(7, 3, 1), false},
        {u"C:\\Media\\size_minus_one.bmp", bitmapFile(7, 3, -1), false},
        {u"C:\\Media\\bits_past_end.bmp", bitmapFile(7, 3, 0, 1000), false},
        {u"C:\\Media\\bits_short.bmp", bitmapFile(7, 3, 0, 4), false},
        {u"C:\\Media\\not_bm.bmp", "XY" + bitmapFile(7, 3).substr(2), false},
        {u"C:\\Media\\empty.bmp", "", false},
        {u"C:\\Media\\header_only.bmp", bitmapFile(7, 3).substr(0, 20), false},
    };
    for (const auto& f : files) {
        put(f.path, f.bytes);
        HBITMAP bitmap = ui.LoadBitmapFile(window, reinterpret_cast<const WCHAR*>(f.path));
        EXPECT_EQ(bitmap != nullptr, f.read) << plat::toUtf8(f.path);
        if (!bitmap) continue;
        BITMAP info{};
        ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
        EXPECT_EQ(info.bmWidth, 7);
        EXPECT_EQ(info.bmHeight, 3);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(ui.LoadBitmapFile(window, WTEXT("C:\\Media\\missing.bmp")), nullptr);
    // Without a window: on the screen's context, as the configuration load reads its banners.
    HBITMAP screen = ui.LoadBitmapFile(nullptr, WTEXT("C:\\Media\\good.bmp"));
    EXPECT_NE(screen, nullptr) << GetLastError();
    DeleteObject(screen);
    DestroyWindow(window);
}

// A screen whose two owner-drawn buttons (both "Next") are drawn by the shared routine.
class ButtonScreen : public _IBASEWindow {
public:
    INT_PTR HandleMessage(HWND window, UINT message, WPARAM, LPARAM lParam) override {
        if (message == WM_INITDIALOG) {
            BeginScreen(window);
            return TRUE;
        }
        if (message == WM_DRAWITEM) {
            TheUiRoutines().DrawButtonItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return 0;
    }
};

TEST(Buttons, APressedCaptionMovesTwoPixelsRightAndDown) {
    const fs::path folder = plat::hostPath(u"C:\\Pictures");
    fs::create_directories(folder);
    const std::string picture = (folder / "buttons.png").string();
    // The engine draws captions in the fonts of the machine's font folder.
    const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    std::string places;
    ButtonScreen screen;
    {
        const plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            HWND pressed = GetDlgItem(dialog, 1001), plain = GetDlgItem(dialog, 1002), disabled = GetDlgItem(dialog, 1004);
            SetWindowTextW(pressed, WTEXT("Next"));
            SetWindowTextW(plain, WTEXT("Next"));
            SetWindowTextW(disabled, WTEXT("Next"));
            SendMessageW(pressed, BM_SETSTATE, TRUE, 0);
            EnableWindow(disabled, FALSE);
            for (HWND b : {plain, pressed, disabled}) {
                // Places in the picture: the whole window, its frame included.
                RECT r{}, whole{};
                GetWindowRect(b, &r);
                GetWindowRect(dialog, &whole);
                r = {r.left - whole.left, r.top - whole.top, r.right - whole.left, r.bottom - whole.top};
                places += " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                          std::to_string(r.bottom);
            }
            EXPECT_TRUE(plat::ui::renderWindowPng(dialog, picture));
            EndDialog(dialog, 0);
        }});
        ASSERT_EQ(ShowWizardDialog(nullptr, 100, nullptr, WizardDialogProc, &screen), 0);
    }
    const std::string script = std::string(m714e_source_root) + "/installer/manager/tests/caption_ink.py";
    const m714e::test::Captured ink = m714e::test::capture("/usr/bin/python3 " + script + " " + picture + places);
    ASSERT_EQ(ink.status, 0);
    EXPECT_EQ(ink.out, "offset 2 2\nplain black\npressed black\ndisabled grey\n");
}
