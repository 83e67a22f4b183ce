// The pages' bitmap primitives over the resource module's pictures (sheets and previews outlined
// in dark blue on magenta): which loads go through a palette, transparent and plain drawing read back
// by GetDIBits and by PIL from the window's picture, the background fills and the snapshots'
// invalidation on systems before and from 5.1.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat_ui.h"
#include "test_child.h"
#include "test_python.h"
#include "ui_bitmap.h"
#include "ui_session.h"

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kInk = RGB(0, 0, 128), kDark = RGB(64, 64, 64);
constexpr COLORREF kGround = RGB(0, 160, 0);
constexpr int kControl = 1212;
constexpr UINT kLayout = 5410, kPrintMode = 900, kLayer = 7603;

// The colour of a pixel of a bitmap, read as 24-bit rows.
COLORREF pixelOf(HDC dc, HBITMAP bitmap, int x, int y) {
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) != int(sizeof info)) return CLR_INVALID;
    BITMAPINFO read{};
    read.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const int stride = (info.bmWidth * 3 + 3) / 4 * 4;
    std::vector<BYTE> bits(size_t(stride) * size_t(info.bmHeight));
    if (GetDIBits(dc, bitmap, 0, UINT(info.bmHeight), bits.data(), &read, DIB_RGB_COLORS) != info.bmHeight)
        return CLR_INVALID;
    const BYTE* p = bits.data() + size_t(y) * size_t(stride) + size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

std::string rgbText(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// The set the picture window paints, and how.
BitmapSetEntry* g_paintSet = nullptr;
HINSTANCE g_paintModule = nullptr;
bool g_paintTransparent = false;

LRESULT CALLBACK pictureProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ERASEBKGND) return 1;
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    if (BeginPaint(h, &ps)) {
        if (g_paintSet) (void)BitmapSet_DrawToWindow(g_paintModule, h, g_paintSet, nullptr, g_paintTransparent, true, 0);
        (void)EndPaint(h, &ps);
    }
    return 0;
}

int g_controlErases = 0;
LRESULT CALLBACK countingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ERASEBKGND) {
        ++g_controlErases;
        return 1;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        if (BeginPaint(h, &ps)) (void)EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(u"pelmorir.dll");
        ASSERT_NE(module, nullptr);
        session.sheetState = &state;
        dialog = CreateWindowExW(0, WC_DIALOG, u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(dialog, nullptr);
        (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&session));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = pictureProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"M714ePictureProbe";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        wc.lpfnWndProc = countingProc;
        wc.lpszClassName = u"M714eEraseProbe";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        control = CreateWindowExW(0, u"M714eEraseProbe", u"", WS_CHILD | WS_VISIBLE, 20, 30, 64, 48, dialog,
                                  reinterpret_cast<HMENU>(INT_PTR(kControl)), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(control, nullptr);
        screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        g_controlErases = 0;
    }
    void TearDown() override {
        (void)CtlBitmap_FreeAll(&state);
        if (screen) (void)DeleteDC(screen);
        if (dialog) (void)DestroyWindow(dialog);
        (void)UnregisterClassW(u"M714ePictureProbe", GetModuleHandleW(nullptr));
        (void)UnregisterClassW(u"M714eEraseProbe", GetModuleHandleW(nullptr));
        g_paintSet = nullptr;
        if (module) (void)FreeLibrary(module);
    }
    // A memory DC over a 24-bit bitmap of `size` filled with kGround.
    struct Canvas {
        Canvas(HDC screen, int cx, int cy)
            : dc(CreateCompatibleDC(screen)), bitmap(CreateCompatibleBitmap(screen, cx, cy)), old(SelectObject(dc, bitmap)) {
            HBRUSH b = CreateSolidBrush(kGround);
            const RECT all{0, 0, cx, cy};
            (void)FillRect(dc, &all, b);
            (void)DeleteObject(b);
        }
        ~Canvas() {
            (void)SelectObject(dc, old);
            (void)DeleteObject(bitmap);
            (void)DeleteDC(dc);
        }
        COLORREF at(int x, int y) {
            (void)SelectObject(dc, old);
            const COLORREF c = pixelOf(dc, bitmap, x, y);
            (void)SelectObject(dc, bitmap);
            return c;
        }
        HDC dc;
        HBITMAP bitmap;
        HGDIOBJ old;
    };

    HMODULE module = nullptr;
    SheetState state{};
    UiSession session{};
    HWND dialog = nullptr, control = nullptr;
    HDC screen = nullptr;
};

TEST_F(Pictures, OnlyTwoHundredFiftySixColourAndEightBitPicturesGoThroughAPalette) {
    static constexpr struct {
        UINT id;
        bool palette;  // 4-bit through LoadBitmapW; 8-bit with count 0, and count 256, through one
        POINT drawn;   // a pixel of the picture's drawing, and its colour
        COLORREF colour;
    } kCases[] = {{kLayout, false, {2, 2}, kInk}, {kPrintMode, true, {2, 2}, kInk}, {kLayer, true, {16, 2}, kDark}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        HPALETTE palette = nullptr;
        HBITMAP bitmap = nullptr;
        ASSERT_EQ(Bitmap_LoadResource(module, control, c.id, &palette, &bitmap), kPicOk);
        EXPECT_EQ(palette != nullptr, c.palette);
        // The colours are the picture's: magenta ground, its drawing's own (the sheet's and the
        // print mode's ink frame at 2, 2, the layer's staple).
        EXPECT_EQ(pixelOf(screen, bitmap, 0, 0), kPicTransparent);
        EXPECT_EQ(pixelOf(screen, bitmap, c.drawn.x, c.drawn.y), c.colour);
        EXPECT_TRUE(DeleteObject(bitmap));
        if (palette) {
            EXPECT_TRUE(DeleteObject(palette));
        }
    }
    // A second 8-bit picture of the same paint keeps the palette the first made.
    HPALETTE palette = nullptr;
    HBITMAP first = nullptr, second = nullptr;
    ASSERT_EQ(Bitmap_LoadResource(module, control, kPrintMode, &palette, &first), kPicOk);
    const HPALETTE made = palette;
    ASSERT_EQ(Bitmap_LoadResource(module, control, kLayer, &palette, &second), kPicOk);
    EXPECT_EQ(palette, made);
    EXPECT_EQ(pixelOf(screen, second, 16, 2), kDark);
    for (HGDIOBJ o : {HGDIOBJ(first), HGDIOBJ(second), HGDIOBJ(palette)}) EXPECT_TRUE(DeleteObject(o));
}

TEST_F(Pictures, LoadsFailWithTheirCodes) {
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    HPALETTE palette = nullptr;
    EXPECT_EQ(Bitmap_LoadResource(module, control, 5515, &palette, &bitmap), kPicMissing);  // an id no layout uses
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(Bitmap_LoadResource(nullptr, control, kLayout, &palette, &bitmap), kPicFailed);
    EXPECT_EQ(Bitmap_LoadResource(module, nullptr, kLayout, &palette, &bitmap), kPicFailed);
    EXPECT_EQ(Bitmap_LoadResource(module, control, kLayout, &palette, nullptr), kPicFailed);
    BitmapSetEntry* set = reinterpret_cast<BitmapSetEntry*>(1);
    EXPECT_EQ(Bitmap_LoadForControl(module, dialog, 4321, kLayout, &set, &palette), kPicFailed);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(Bitmap_LoadForControl(module, dialog, kControl, 0, &set, &palette), kPicFailed);
    ASSERT_EQ(Bitmap_LoadForControl(module, dialog, kControl, kLayout, &set, &palette), kPicOk);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set[0].bitmap, nullptr);
    EXPECT_EQ(set[0].x, 0);
    EXPECT_EQ(set[1].bitmap, nullptr);
    EXPECT_EQ(BitmapSet_Free(set), 0);
    EXPECT_EQ(BitmapSet_Free(nullptr), 1);
    EXPECT_EQ(palette, nullptr);
}

TEST_F(Pictures, APackedPictureItsBytesDoNotHoldIsRefused) {
    HGLOBAL resource = nullptr;
    const BITMAPINFOHEADER* dib = Res_FindBitmap(module, kPrintMode, &resource);
    ASSERT_NE(dib, nullptr);
    const SIZE_T whole = Dib_BitsOffset(dib) + SIZE_T((dib->biWidth + 3) / 4 * 4) * SIZE_T(dib->biHeight);
    for (SIZE_T size : {SIZE_T(0), SIZE_T(39), Dib_BitsOffset(dib), whole - 1}) {
        SCOPED_TRACE(size);
        HBITMAP bitmap = nullptr;
        EXPECT_EQ(Bitmap_CreateFromDib(module, control, dib, size, nullptr, &bitmap), kPicFailed);
        EXPECT_EQ(bitmap, nullptr);
    }
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(Bitmap_CreateFromDib(module, control, dib, whole, nullptr, &bitmap), kPicOk);
    EXPECT_EQ(pixelOf(screen, bitmap, 2, 2), kInk);
    EXPECT_TRUE(DeleteObject(bitmap));
    Res_FreeResource(resource);
}

TEST_F(Pictures, TransparentDrawingKeepsTheGroundAndThePicturesOtherPixels) {
    for (bool transparent : {true, false}) {
        for (UINT id : {kLayout, kPrintMode}) {
            SCOPED_TRACE(std::to_string(id) + (transparent ? " transparent" : " plain"));
            HPALETTE palette = nullptr;
            BitmapSetEntry entry{nullptr, 4, 6};
            ASSERT_EQ(Bitmap_LoadResource(module, control, id, &palette, &entry.bitmap), kPicOk);
            Canvas canvas(screen, 60, 50);
            ASSERT_TRUE(Bitmap_DrawEntry(canvas.dc, &entry, transparent));
            EXPECT_EQ(canvas.at(2, 2), kGround);  // outside the picture
            EXPECT_EQ(canvas.at(4 + 2, 6 + 2), kInk);
            EXPECT_EQ(canvas.at(4 + 47, 6 + 20), transparent ? kGround : kPicTransparent);  // the ground
            EXPECT_TRUE(DeleteObject(entry.bitmap));
            if (palette) {
            EXPECT_TRUE(DeleteObject(palette));
        }
        }
    }
}

TEST_F(Pictures, TheMaskIsBlackAndWhiteOnEveryDisplayDepth) {
    for (const char* depth : {"8", "16", "24", "32"}) {
        SCOPED_TRACE(depth);
        setenv("M714E_SCREEN_BITS", depth, 1);
        HBITMAP picture = nullptr;
        ASSERT_EQ(Bitmap_LoadResource(module, control, kLayout, nullptr, &picture), kPicOk);
        Canvas mask(screen, 48, 40);
        ASSERT_TRUE(Bitmap_MakeMask(mask.dc, picture, SIZE{48, 40}));
        EXPECT_EQ(mask.at(0, 0), RGB(255, 255, 255));
        EXPECT_EQ(mask.at(2, 2), RGB(0, 0, 0));
        EXPECT_EQ(mask.at(40, 20), RGB(255, 255, 255));  // beside the sheet, the ground
        EXPECT_TRUE(DeleteObject(picture));
    }
}

TEST_F(Pictures, AWindowsPictureShowsTheGroundThroughMagentaOnlyWhenTransparent) {
    HWND window = CreateWindowExW(0, u"M714ePictureProbe", u"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    g_paintModule = module;
    const fs::path out = fs::path(std::getenv("M714E_HOST_ROOT")) / "pictures";
    fs::create_directories(out);
    const std::string face = rgbText(GetSysColor(COLOR_BTNFACE)), ink = rgbText(kInk), magenta = rgbText(kPicTransparent);
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "plain");
        g_paintTransparent = transparent;
        // Drawn transparently a picture's magenta is blackened in it: each picture is new.
        BitmapSetEntry* set = nullptr;
        ASSERT_EQ(Bitmap_LoadForControl(module, dialog, kControl, kLayout, &set, nullptr), kPicOk);
        g_paintSet = set;
        const std::string path = (out / (transparent ? "transparent.png" : "plain.png")).string();
        ASSERT_TRUE(plat::ui::renderWindowPng(window, path));
        // The sheet of 5410 at 2, 2: its top edge ink; the ground of the picture beside the sheet
        // and the control's rest beyond the picture's 48 x 40.
        std::vector<std::string> claims = {ink + "@2,2,5,3=all", face + "@48,0,64,48=all",
                                           (transparent ? face : magenta) + "@30,0,48,40=all"};
        if (transparent) claims.push_back(magenta + "@0,0,64,48=none");
        std::string command = std::string("/usr/bin/python3 ") + M714E_PAINT_CHECK + " " + path + " 64 48";
        for (const auto& c : claims) command += " " + c;
        EXPECT_EQ(m714e::test::capture(command + " 2>&1").out, "ok\n");
        g_paintSet = nullptr;
        EXPECT_EQ(BitmapSet_Free(set), 0);
    }
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(Pictures, BackgroundFills) {
    Canvas canvas(screen, 16, 16);
    const RECT all{0, 0, 16, 16};
    // No snapshot: colour 0 and any other plain value fill with the button face.
    for (COLORREF colour : {COLORREF(0), RGB(1, 2, 3)}) {
        ASSERT_TRUE(Ctl_FillBackground(module, control, canvas.dc, &all, colour, nullptr));
        EXPECT_EQ(canvas.at(5, 5), GetSysColor(COLOR_BTNFACE));
    }
    // The pattern of bitmap 374: its two greys; without the bitmap the fill fails.
    ASSERT_TRUE(Ctl_FillBackground(module, control, canvas.dc, &all, kPicPatternFill, nullptr));
    EXPECT_EQ(canvas.at(0, 0), RGB(128, 128, 128));
    EXPECT_EQ(canvas.at(1, 0), RGB(192, 192, 192));
    EXPECT_FALSE(Ctl_FillBackground(GetModuleHandleW(nullptr), control, canvas.dc, &all, kPicPatternFill, nullptr));
    EXPECT_FALSE(Ctl_FillBackground(nullptr, control, canvas.dc, &all, kPicPatternFill, nullptr));
    // With a snapshot colour 0 copies it.
    Canvas themed(screen, 64, 48);
    ASSERT_EQ(CtlBitmap_Snapshot(control, themed.dc, 0, 0), kPicOk);
    ASSERT_NE(CtlBitmap_Find(control), nullptr);
    ASSERT_TRUE(Ctl_FillBackground(module, control, canvas.dc, &all, 0, nullptr));
    EXPECT_EQ(canvas.at(5, 5), kGround);
}

TEST_F(Pictures, DrawingASetChecksItsArguments) {
    Canvas canvas(screen, 16, 16);
    const RECT all{0, 0, 16, 16};
    BitmapSetEntry empty[1] = {};
    EXPECT_EQ(BitmapSet_Draw(nullptr, control, canvas.dc, &all, empty, nullptr, false, true, 0), kPicNullArgument);
    EXPECT_EQ(BitmapSet_Draw(module, control, nullptr, &all, empty, nullptr, false, true, 0), kPicNullArgument);
    EXPECT_EQ(BitmapSet_Draw(module, control, canvas.dc, &all, nullptr, nullptr, false, true, 0), kPicNullArgument);
    EXPECT_EQ(BitmapSet_DrawToWindow(module, nullptr, empty, nullptr, false, true, 0), kPicNullArgument);
    // An empty set only fills; a fill that fails fails the draw.
    EXPECT_EQ(BitmapSet_Draw(module, control, canvas.dc, &all, empty, nullptr, true, true, 0), kPicOk);
    EXPECT_EQ(canvas.at(3, 3), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(BitmapSet_Draw(GetModuleHandleW(nullptr), control, canvas.dc, &all, empty, nullptr, true, true, kPicPatternFill),
              kPicFailed);
}

TEST_F(Pictures, SnapshotsAreRetakenWithAnErasePendingUntilTheDialogErases) {
    Canvas themed(screen, 64, 48);
    EXPECT_EQ(CtlBitmap_Refresh(nullptr, kControl, control, themed.dc, true), 0);
    ASSERT_EQ(CtlBitmap_Refresh(&state, kControl, control, themed.dc, false), 1);
    CtlSnapshot* shot = CtlBitmap_Find(control);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->erasePending, 0);
    // Retaken after an erase that did not come through the dialog: the next invalidation erases
    // through the dialog, and the erase that follows retakes it without the flag.
    ASSERT_EQ(CtlBitmap_Refresh(&state, kControl, control, themed.dc, true), 1);
    shot = CtlBitmap_Find(control);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->erasePending, 1);
    (void)ValidateRect(dialog, nullptr);
    (void)ValidateRect(control, nullptr);
    ASSERT_EQ(CtlBitmap_Invalidate(dialog, kControl), kPicOk);
    EXPECT_EQ(shot->erasePending, 0);
    EXPECT_EQ(shot->erased, 1);
    RECT owed{};
    EXPECT_TRUE(GetUpdateRect(dialog, &owed, FALSE));
    EXPECT_EQ(owed.left, 20);
    EXPECT_EQ(owed.top, 30);
    ASSERT_EQ(CtlBitmap_Refresh(&state, kControl, control, themed.dc, true), 1);
    shot = CtlBitmap_Find(control);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->erasePending, 0);
    // Without a pending erase only the control is invalidated, and not erased.
    (void)ValidateRect(dialog, nullptr);
    (void)ValidateRect(control, nullptr);
    ASSERT_EQ(CtlBitmap_Invalidate(dialog, kControl), kPicOk);
    EXPECT_FALSE(GetUpdateRect(dialog, &owed, FALSE));
    EXPECT_TRUE(GetUpdateRect(control, &owed, FALSE));
    g_controlErases = 0;
    ASSERT_TRUE(UpdateWindow(control));
    EXPECT_EQ(g_controlErases, 0);
    EXPECT_EQ(CtlBitmap_Invalidate(dialog, 4321), kPicFailed);
    EXPECT_EQ(CtlBitmap_Invalidate(nullptr, kControl), kPicFailed);
    EXPECT_EQ(CtlBitmap_Remove(&state, kControl), 1);
    EXPECT_EQ(CtlBitmap_Remove(&state, kControl), 0);
}

// Before 5.1 there are no snapshots: the control is invalidated without erasing.
TEST_F(Pictures, BeforeFivePointOneTheControlIsInvalidatedWithoutErasing) {
    const pid_t child = m714e::test::spawnChild("PicturesChild.BeforeFivePointOneTheControlIsInvalidatedWithoutErasing",
                                                {"M714E_WINVER=5.0"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child), 0);
}

class PicturesChild : public Pictures {};

TEST_F(PicturesChild, BeforeFivePointOneTheControlIsInvalidatedWithoutErasing) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by Pictures.BeforeFivePointOneTheControlIsInvalidatedWithoutErasing";
    Canvas themed(screen, 64, 48);
    ASSERT_EQ(CtlBitmap_Snapshot(control, themed.dc, 1, 0), kPicOk);
    EXPECT_EQ(CtlBitmap_Find(control), nullptr);
    (void)ValidateRect(dialog, nullptr);
    (void)ValidateRect(control, nullptr);
    ASSERT_EQ(CtlBitmap_Invalidate(dialog, kControl), kPicOk);
    RECT owed{};
    EXPECT_FALSE(GetUpdateRect(dialog, &owed, FALSE));
    EXPECT_TRUE(GetUpdateRect(control, &owed, FALSE));
    g_controlErases = 0;
    ASSERT_TRUE(UpdateWindow(control));
    EXPECT_EQ(g_controlErases, 0);
}

}  // namespace
