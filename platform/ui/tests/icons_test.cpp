// Icons: the bits are the icon's own copy, and a destroyed icon stays dead; LoadIconW's icons,
// system and the module's, are shared and of the system size; DrawIconEx's pictures read back by
// PIL show the mask leaving the background and the image where it is drawn.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "icon_testing.h"
#include "module_fixture.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "resource_fixture.h"
#include "test_python.h"
#include "ui_fixture.h"

TEST(Icons, CreateCopiesTheBitsAndDestroyEndsTheIcon) {
    // 20 x 2 at 24 bits: rows of 60 bytes; the mask rows are 16-bit padded, 4 bytes each.
    std::vector<BYTE> mask(4 * 2, 0xA5), colour(60 * 2, 0x3C);
    HICON icon = CreateIcon(nullptr, 20, 2, 1, 24, mask.data(), colour.data());
    ASSERT_NE(icon, nullptr);
    mask.assign(mask.size(), 0);
    auto facts = plat::ui::iconFacts(icon);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 20);
    EXPECT_EQ(facts->height, 2);
    EXPECT_EQ(facts->bitsPixel, 24);
    EXPECT_EQ(facts->andBits, std::vector<BYTE>(8, 0xA5));
    EXPECT_EQ(facts->xorBits.size(), size_t(120));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(plat::ui::iconFacts(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Icons, RefusesAnEmptyIcon) {
    BYTE bits[8] = {};
    EXPECT_EQ(CreateIcon(nullptr, 0, 2, 1, 1, bits, bits), nullptr);
    EXPECT_EQ(CreateIcon(nullptr, 2, 2, 1, 1, nullptr, bits), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// --- Icons loaded by name and drawn ---

namespace {

namespace fs = std::filesystem;

using IconModule = ResourceModuleCase;

TEST_F(IconModule, LoadCursorGivesTheModulesCursorWithItsHotspotAndWmSetCursorLeavesItCurrent) {
    HCURSOR arrow = LoadCursorW(module_, MAKEINTRESOURCEW(IDC_FIXTURE_ARROW));
    ASSERT_NE(arrow, nullptr) << GetLastError();
    const auto facts = plat::ui::iconFacts(static_cast<HICON>(arrow));
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->cursor);
    EXPECT_EQ(facts->width, GetSystemMetrics(SM_CXCURSOR));
    EXPECT_EQ(facts->height, GetSystemMetrics(SM_CYCURSOR));
    EXPECT_EQ(facts->xHotspot, 5);
    EXPECT_EQ(facts->yHotspot, 9);
    // The arrow's tip, black and opaque, at the top left; its outline's inside clear to white.
    const size_t maskRow = ((size_t(facts->width) + 15) / 16) * 2;
    EXPECT_EQ(facts->andBits[0] & 0x80, 0) << "the tip is opaque";
    EXPECT_NE(facts->andBits[0] & 0x01, 0) << "beside the tip is transparent";
    EXPECT_EQ(facts->andBits[3 * maskRow] & 0xF0, 0) << "the fourth row's outline and inside";
    EXPECT_EQ(LoadCursorW(module_, MAKEINTRESOURCEW(IDC_FIXTURE_ARROW)), arrow) << "the same handle, shared";
    EXPECT_TRUE(DestroyCursor(arrow));
    EXPECT_TRUE(plat::ui::iconFacts(static_cast<HICON>(arrow))) << "a shared cursor stays";
    // A name the module lacks, and a module's icon asked for as a cursor.
    SetLastError(0);
    EXPECT_EQ(LoadCursorW(module_, MAKEINTRESOURCEW(IDI_TWO)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));

    // The class's cursor, set by WM_SETCURSOR as the mouse comes into the client, stays current.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = module_;
    wc.hCursor = arrow;
    wc.lpszClassName = u"IconModuleCursor";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND h = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                             module_, nullptr);
    ASSERT_NE(h, nullptr);
    (void)SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ASSERT_TRUE(plat::ui::testing::moveMouse(h, 5, 5));
    EXPECT_EQ(GetCursor(), arrow);
    ASSERT_TRUE(plat::ui::testing::moveMouse(h, 20, 30));
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(SetCursor(arrow), arrow);
    EXPECT_EQ(GetCursor(), arrow);
    ASSERT_TRUE(DestroyWindow(h));
    ASSERT_TRUE(UnregisterClassW(wc.lpszClassName, module_));
    (void)SetCursor(nullptr);
}

TEST_F(IconModule, LoadIconGivesSharedIconsOfTheSystemIconSize) {
    const struct {
        const char* name;
        bool fromModule;
        LPCWSTR id;
    } cases[] = {
        {"application", false, IDI_APPLICATION}, {"error", false, IDI_ERROR},
        {"question", false, IDI_QUESTION},       {"warning", false, IDI_WARNING},
        {"information", false, IDI_INFORMATION}, {"logo", false, IDI_WINLOGO},
        {"shield", false, IDI_SHIELD},           {"the module's", true, MAKEINTRESOURCEW(IDI_TWO)},
        {"the module's by #number", true, u"#300"},
    };
    static_assert(IDI_TWO == 300, "the #number case names the fixture's icon");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HICON icon = LoadIconW(c.fromModule ? module_ : nullptr, c.id);
        ASSERT_NE(icon, nullptr) << GetLastError();
        const auto facts = plat::ui::iconFacts(icon);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->width, GetSystemMetrics(SM_CXICON));
        EXPECT_EQ(facts->width, 32);
        EXPECT_EQ(facts->height, 32);
        EXPECT_EQ(LoadIconW(c.fromModule ? module_ : nullptr, c.id), icon) << "shared";
        // A shared icon outlives DestroyIcon: the next caller still draws it.
        EXPECT_TRUE(DestroyIcon(icon));
        EXPECT_TRUE(plat::ui::iconFacts(icon));
    }
    EXPECT_EQ(LoadIconW(nullptr, IDI_WARNING), LoadIconW(nullptr, IDI_EXCLAMATION));
    EXPECT_NE(LoadIconW(nullptr, IDI_WARNING), LoadIconW(nullptr, IDI_ERROR));
    // What does not exist.
    const struct {
        HINSTANCE module;
        LPCWSTR id;
    } missing[] = {{nullptr, MAKEINTRESOURCEW(1)}, {nullptr, u"NOSUCH"}, {module_, MAKEINTRESOURCEW(999)}};
    for (const auto& m : missing) {
        SetLastError(0);
        EXPECT_EQ(LoadIconW(m.module, m.id), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    }
}

// A window whose WM_PAINT fills it green and draws g_draws.
struct IconDraw {
    HICON icon;
    int x, y, cx, cy;
    UINT flags;
    bool plain;  // DrawIcon rather than DrawIconEx
};
std::vector<IconDraw> g_draws;

LRESULT CALLBACK iconWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(h, &ps)) {
        RECT r{};
        (void)GetClientRect(h, &r);
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        (void)FillRect(dc, &r, green);
        (void)DeleteObject(green);
        for (const IconDraw& d : g_draws)
            EXPECT_TRUE(d.plain ? DrawIcon(dc, d.x, d.y, d.icon)
                                : DrawIconEx(dc, d.x, d.y, d.icon, d.cx, d.cy, 0, nullptr, d.flags));
        (void)EndPaint(h, &ps);
    }
    return 0;
}

// Pictures of a window drawing icons, read back by PIL (check_paint_png.py).
class IconPicture : public ResourceModuleCase {
protected:
    void SetUp() override {
        ResourceModuleCase::SetUp();
        g_draws.clear();
        out = fs::path(std::getenv("M714E_HOST_ROOT")) / "pictures";
        fs::create_directories(out);
    }
    void TearDown() override {
        g_draws.clear();
        ResourceModuleCase::TearDown();
    }
    // What PIL says of the picture of a 120 x 60 window drawing `draws`.
    // `inside` fills the window before its picture is taken.
    std::string pilSays(const std::string& name, std::vector<IconDraw> draws, const std::vector<std::string>& claims,
                        const std::function<void(HWND)>& inside = {}) {
        g_draws = std::move(draws);
        uitest::TestClass cls(u"IconWindow", iconWindowProc);
        HWND h = CreateWindowExW(0, cls.name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 60, nullptr, nullptr,
                                 uitest::testModule(), nullptr);
        if (!h) return "no window";
        if (inside) inside(h);
        const std::string path = (out / name).string();
        std::string said = "no picture";
        if (plat::ui::renderWindowPng(h, path)) {
            std::string command = std::string("/usr/bin/python3 ") + M714E_PAINT_CHECK + " " + path + " 120 60";
            for (const std::string& c : claims) command += " " + c;
            said = m714e::test::capture(command + " 2>&1").out;
        }
        EXPECT_TRUE(DestroyWindow(h));
        return said;
    }
    fs::path out;
};

TEST_F(IconPicture, DrawIconExAtSizeZeroDrawsTheIconAtItsSizeWithItsMaskLeavingTheBackground) {
    // The fixture's 32 x 32 image is blue with its top left pixel transparent.
    HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(IDI_TWO));
    ASSERT_NE(icon, nullptr);
    const std::vector<std::string> claims = {
        "0,0,255@11,10,42,42=all",  "0,0,255@10,11,11,42=all",  // the icon, 32 x 32 at (10, 10)
        "0,255,0@10,10,11,11=all",                              // its masked pixel: the background
        "0,255,0@0,0,120,10=all",   "0,255,0@0,42,120,60=all",  // nothing drawn around it
        "0,255,0@0,0,10,60=all",    "0,255,0@42,0,120,60=all",
    };
    EXPECT_EQ(pilSays("loaded.png", {{icon, 10, 10, 0, 0, DI_NORMAL, false}}, claims), "ok\n");
    // DrawIcon draws it the same, at the system icon size.
    EXPECT_EQ(pilSays("plain.png", {{icon, 10, 10, 0, 0, 0, true}}, claims), "ok\n");
}

TEST_F(IconPicture, TheMaskIsAndedAndTheImageXoredEachAloneCopied) {
    // 8 x 8 at 24 bits: the left half masked over black (it lets the background through), the
    // right half red, and one masked white pixel at (1, 1), which inverts what is under it.
    constexpr int kSide = 8;
    const size_t maskRow = 2, colourRow = ((kSide * 24 + 15) / 16) * 2;
    std::vector<BYTE> mask(maskRow * kSide, 0), colour(colourRow * kSide, 0);
    for (int y = 0; y < kSide; ++y) {
        mask[size_t(y) * maskRow] = 0xF0;
        for (int x = 4; x < kSide; ++x) colour[size_t(y) * colourRow + size_t(x) * 3 + 2] = 0xFF;  // BGR
    }
    for (int i = 0; i < 3; ++i) colour[1 * colourRow + 1 * 3 + size_t(i)] = 0xFF;
    HICON icon = CreateIcon(nullptr, kSide, kSide, 1, 24, mask.data(), colour.data());
    ASSERT_NE(icon, nullptr);
    // Drawn at 16 x 16 (each pixel 2 x 2) at (10, 10): the left half 10..18, the right 18..26,
    // the inverting pixel 12..14.
    const struct {
        const char* name;
        UINT flags;
        std::vector<std::string> claims;
    } cases[] = {
        {"normal", DI_NORMAL,
         {"0,255,0@10,14,18,26=all", "255,0,0@18,10,26,26=all", "255,0,255@12,12,14,14=all", "0,255,0@26,0,120,60=all"}},
        {"mask", DI_MASK, {"255,255,255@10,10,18,26=all", "0,0,0@18,10,26,26=all", "0,255,0@26,0,120,60=all"}},
        {"image", DI_IMAGE,
         {"0,0,0@10,14,18,26=all", "255,0,0@18,10,26,26=all", "255,255,255@12,12,14,14=all", "0,255,0@26,0,120,60=all"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pilSays(std::string(c.name) + ".png", {{icon, 10, 10, 16, 16, c.flags, false}}, c.claims), "ok\n");
    }
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(IconPicture, SystemIconsDrawInsideTheirSquareOverTheBackground) {
    // Each system icon leaves its corners to the background and marks its middle.
    for (LPCWSTR id : {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION, IDI_WINLOGO, IDI_SHIELD}) {
        SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(id));
        HICON icon = LoadIconW(nullptr, id);
        ASSERT_NE(icon, nullptr);
        const std::string name = "system_" + std::to_string(reinterpret_cast<ULONG_PTR>(id)) + ".png";
        EXPECT_EQ(pilSays(name, {{icon, 10, 10, 0, 0, DI_NORMAL, false}},
                          {"0,255,0@10,10,11,11=all", "0,255,0@41,41,42,42=all", "0,255,0@42,0,120,60=all",
                           "0,255,0@21,21,25,25=none"}),
                  "ok\n");
    }
}

TEST_F(IconPicture, AnIconStaticDrawsTheIconItIsGivenAtItsSize) {
    // The fixture's 32 x 32 blue icon, its top left pixel transparent, in a 40 x 40 static at
    // (10, 10): at the static's top left, or in its middle with SS_CENTERIMAGE; no icon, or the
    // icon taken back, draws none.
    HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(IDI_TWO));
    ASSERT_NE(icon, nullptr);
    const std::vector<std::string> atTopLeft = {"0,0,255@11,10,42,42=all", "0,0,255@10,11,11,42=all",
                                                "0,0,255@10,10,11,11=none", "0,0,255@42,10,50,50=none",
                                                "0,0,255@10,42,50,50=none"};
    const std::vector<std::string> centred = {"0,0,255@15,14,46,46=all", "0,0,255@14,15,15,46=all",
                                              "0,0,255@14,14,15,15=none", "0,0,255@10,10,50,14=none",
                                              "0,0,255@10,10,14,50=none", "0,0,255@46,10,50,50=none"};
    const std::vector<std::string> blank = {"0,0,255@0,0,120,60=none", "0,255,0@0,0,10,60=all"};
    const struct {
        const char* name;
        DWORD style;
        UINT message;  // how the icon is given
        bool takenBack;
        const std::vector<std::string>* claims;
    } cases[] = {
        {"set", SS_ICON, STM_SETICON, false, &atTopLeft},
        {"as an image", SS_ICON, STM_SETIMAGE, false, &atTopLeft},
        {"centred", SS_ICON | SS_CENTERIMAGE, STM_SETICON, false, &centred},
        {"taken back", SS_ICON, STM_SETICON, true, &blank},
        {"none", SS_ICON, 0, false, &blank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto withStatic = [&](HWND window) {
            HWND control = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 40, 40, window,
                                           nullptr, uitest::testModule(), nullptr);
            ASSERT_NE(control, nullptr);
            if (c.message == STM_SETICON) (void)SendMessageW(control, STM_SETICON, WPARAM(icon), 0);
            if (c.message == STM_SETIMAGE)
                (void)SendMessageW(control, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
            if (c.takenBack) { EXPECT_EQ(SendMessageW(control, STM_SETICON, 0, 0), reinterpret_cast<LRESULT>(icon)); }
        };
        EXPECT_EQ(pilSays("static_" + std::to_string(&c - cases) + ".png", {}, *c.claims, withStatic), "ok\n");
    }
}

}  // namespace
