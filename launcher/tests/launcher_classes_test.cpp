// The launcher's pieces in this process: the settings record's registry layout and defaults,
// the work-area rule, the language table, the command-line rule, and the picture button's
// pictures as the pointer moves over it and presses it.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>
#include <winuser.h>

#include <cstdint>
#include <cstring>

#include "launcher_app.h"
#include "launcher_dialogs.h"
#include "launcher_language.h"
#include "launcher_resource.h"
#include "launcher_settings.h"
#include "picture_button.h"
#include "plat_ui_testing.h"
#include "win/plat.h"

namespace {

constexpr char16_t kKey[] = u"Software\\Corvane\\M714e\\Launcher";

void setValue(HKEY hive, const char16_t* name, const void* data, DWORD size, DWORD type = REG_BINARY) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    (void)RegCloseKey(key);
}

// Each flag's default, its value of the wrong size as the default, and whether the machine's
// value serves a user without the key.
TEST(LauncherSettings, FlagsReadTheirSizeAndFallBackAsTheTableSays) {
    CLauncherSettingData s;
    EXPECT_EQ(s.GetStartup(), 1u);
    EXPECT_EQ(s.GetLauncherState(), 0u);
    EXPECT_EQ(s.GetShowSysTray(), 1u);
    const uint32_t zero = 0, one = 1;
    setValue(HKEY_LOCAL_MACHINE, u"Startup", &zero, 4);
    setValue(HKEY_LOCAL_MACHINE, u"ShowSysTray", &zero, 4);
    setValue(HKEY_LOCAL_MACHINE, u"LauncherState", &one, 4);
    EXPECT_EQ(s.GetStartup(), 0u) << "no user key: the machine's";
    EXPECT_EQ(s.GetShowSysTray(), 0u);
    EXPECT_EQ(s.GetLauncherState(), 0u) << "the user's only";
    // A user key without the values keeps the defaults; the machine is not read.
    const uint64_t eight = 0;
    setValue(HKEY_CURRENT_USER, u"Other", &eight, 8);
    EXPECT_EQ(s.GetStartup(), 1u);
    EXPECT_EQ(s.GetShowSysTray(), 1u);
    // Another size than four bytes is the default; the type does not matter.
    setValue(HKEY_CURRENT_USER, u"Startup", &eight, 8);
    setValue(HKEY_CURRENT_USER, u"ShowSysTray", &zero, 2);
    EXPECT_EQ(s.GetStartup(), 1u);
    EXPECT_EQ(s.GetShowSysTray(), 1u);
    setValue(HKEY_CURRENT_USER, u"Startup", &zero, 4, REG_DWORD);
    EXPECT_EQ(s.GetStartup(), 0u);
    // Set writes the user's key as four binary bytes.
    s.SetLauncherState(1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 8;
    uint32_t v[2] = {};
    EXPECT_EQ(RegQueryValueExW(key, u"LauncherState", nullptr, &type, reinterpret_cast<BYTE*>(v), &size), ERROR_SUCCESS);
    (void)RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(v[0], 1u);
}

TEST(LauncherSettings, PositionsOnAndOffTheWorkArea) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const struct {
        RECT r;
        bool on;
    } cases[] = {
        {{10, 10, 200, 100}, true},
        {{work.right, work.bottom, work.right + 50, work.bottom + 50}, true},   // the corner touched
        {{work.left - 50, work.top - 50, work.left, work.top}, true},
        {{work.right + 1, 10, work.right + 60, 60}, false},
        {{10, work.bottom + 1, 60, work.bottom + 60}, false},
        {{100, 100, 99, 200}, false},  // right before left
        {{100, 100, 200, 99}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOnWorkArea(c.r.left, c.r.top, c.r.right, c.r.bottom), c.on)
            << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
        CLauncherSettingData s;
        s.SetPosition(c.r);
        RECT got{};
        EXPECT_EQ(s.GetPosition(&got), c.on);
        if (c.on) {
            EXPECT_EQ(std::memcmp(&got, &c.r, sizeof got), 0);
        }
    }
}

TEST(LauncherLanguage, CodesOfTheTable) {
    // Once a process: this process's table comes from the value set before its first use.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Corvane\\Contact Ledger", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const char16_t ger[] = u"GER";
    EXPECT_EQ(RegSetValueExW(key, u"CBKLANG", 0, REG_SZ, reinterpret_cast<const BYTE*>(ger), sizeof ger), ERROR_SUCCESS);
    (void)RegCloseKey(key);
    const LauncherLanguage& l = GetUiLanguage();
    EXPECT_EQ(std::u16string(l.code), u"ger");
    EXPECT_EQ(l.captionPoints, 7);
}

TEST(LauncherStart, OnlyTheWholeTailSlashSIsTheLogonStart) {
    const struct {
        const char16_t* tail;
        bool logon;
    } cases[] = {{u"/s", true}, {u"/S", true}, {u"", false}, {u"/s x", false}, {u"-s", false}, {u"/ss", false}};
    for (const auto& c : cases) EXPECT_EQ(IsStartupCommandLine(c.tail), c.logon) << plat::toUtf8(c.tail);
    EXPECT_FALSE(IsStartupCommandLine(nullptr));
}

// The button's own pictures as a person sees them: the idle one with the pointer away, the normal
// one once it is over the button, the pressed one while pressed, the idle one again after it left.
TEST(PictureButton, IdleNormalAndPressedPictures) {
    HWND parent = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    CWnd* owner = CWnd::FromHandle(parent);
    CPictureButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 11, 11}, owner, IDC_ADDRESS_BOOK));
    ASSERT_TRUE(button.LoadIdleBitmap(IDB_BOOK_IDLE));
    ASSERT_TRUE(button.LoadBitmaps(IDB_BOOK_NORMAL, IDB_BOOK_PRESSED, IDB_BOOK_NORMAL, IDB_BOOK_IDLE));
    button.SizeToContent();
    RECT r{};
    button.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 70);
    EXPECT_EQ(r.bottom - r.top, 48);
    EXPECT_FALSE(button.LoadIdleBitmap(9999)) << "a bitmap that does not load";
    ASSERT_TRUE(button.LoadIdleBitmap(IDB_BOOK_IDLE));

    // What the button draws for a state, into a bitmap of its own: one pixel of the ground.
    auto drawn = [&](UINT state) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 70;
        info.bmiHeader.biHeight = -48;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, target);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.itemState = state;
        item.hDC = dc;
        item.rcItem = RECT{0, 0, 70, 48};
        button.DrawItem(&item);
        const BYTE* p = static_cast<const BYTE*>(bits) + (30 * 70 + 5) * 4;  // blue, green, red
        const COLORREF ground = RGB(p[2], p[1], p[0]);
        (void)SelectObject(dc, old);
        (void)DeleteObject(target);
        (void)DeleteDC(dc);
        (void)ReleaseDC(nullptr, screen);
        return ground;
    };
    // The artwork's grounds: idle (40, 70, 120), normal (80, 120, 190), pressed (30, 50, 90).
    EXPECT_EQ(drawn(0), RGB(40, 70, 120));
    ASSERT_TRUE(plat::ui::testing::moveMouse(button.m_hWnd, 5, 5));
    EXPECT_EQ(button.IsHovering(), 1);
    EXPECT_EQ(drawn(0), RGB(80, 120, 190));
    EXPECT_EQ(drawn(ODS_SELECTED), RGB(30, 50, 90));
    ASSERT_TRUE(plat::ui::testing::moveMouse(parent, 200, 150));
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) (void)DispatchMessageW(&m);
    EXPECT_EQ(button.IsHovering(), 0);
    EXPECT_EQ(drawn(0), RGB(40, 70, 120));
    (void)button.DestroyWindow();
    (void)DestroyWindow(parent);
}

// The About box's version: the first translation with a product version, here the second.
TEST(AboutBox, TheNextTranslationsProductVersion) {
    WCHAR self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(LauncherProductVersion(self).GetString()), u"1.0.0.0");
    EXPECT_TRUE(LauncherProductVersion(u"C:\\no\\such\\file").IsEmpty());
}

}  // namespace
