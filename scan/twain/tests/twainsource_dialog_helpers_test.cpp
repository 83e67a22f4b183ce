// The dialogs' shared helpers: label tables, validated edit fields reporting to their page, a
// UnitValue's typed lengths and fields, and the bitmaps, images and shapes drawn on memory DCs.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_bitmaps.h"
#include "dialog_helpers.h"
#include "plat_ui_testing.h"
#include "wtext.h"

using namespace twainsource;
namespace ui = plat::ui::testing;

namespace {

constexpr int kPage = 100, kEdit = 101, kCombo = 102, kLabelWidth = 103, kLabelHeight = 104, kOtherEdit = 105;
constexpr int kKeyBitmap = 300;
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// ---- The page and its validated fields ----

struct Notice {
    int id;
    UINT code;
};
std::vector<Notice> g_notices;
LONG_PTR g_answer = 1;  // what the page answers SCN_EDIT_VALIDATE with

INT_PTR CALLBACK pageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_COMMAND) return msg == WM_INITDIALOG;
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE || code == CBN_EDITCHANGE) {
        SendMessageW(reinterpret_cast<HWND>(lParam), SCM_EDIT_CHANGED, 0, 0);
        return TRUE;
    }
    if (code == SCN_EDIT_ENTER || code == SCN_EDIT_LEFT || code == SCN_EDIT_VALIDATE || code == SCN_EDIT_PAINTED) {
        g_notices.push_back({LOWORD(wParam), code});
        if (code == SCN_EDIT_VALIDATE) SetWindowLongPtrW(page, DWLP_MSGRESULT, g_answer);
        return TRUE;
    }
    return FALSE;
}

struct PageTest : ::testing::Test {
    HWND page = nullptr, edit = nullptr;
    WNDPROC editProc = nullptr;
    void SetUp() override {
        g_notices.clear();
        g_answer = 1;
        page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPage), nullptr, pageProc, 0);
        ASSERT_NE(page, nullptr);
        edit = GetDlgItem(page, kEdit);
        editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
        ASSERT_TRUE(MakeValidated(page, edit, 4711));
        ui::pump(page);
        g_notices.clear();
    }
    void TearDown() override {
        if (page) DestroyWindow(page);
        g_notices.clear();
    }
    std::vector<UINT> codes() {
        std::vector<UINT> c;
        for (const Notice& n : g_notices) {
            EXPECT_EQ(n.id, 4711);
            if (n.code != SCN_EDIT_PAINTED) c.push_back(n.code);
        }
        return c;
    }
};

TEST_F(PageTest, AFieldNeverChangedValidatesWithoutAskingThePage) {
    g_answer = 0;
    EXPECT_EQ(ValidateField(edit), 1);
    EXPECT_TRUE(codes().empty());
}

TEST_F(PageTest, AChangedFieldAsksThePageOnceAndGivesItsAnswer) {
    for (LONG_PTR answer : {LONG_PTR(0), LONG_PTR(1)}) {
        SCOPED_TRACE(answer);
        g_notices.clear();
        g_answer = answer;
        ASSERT_TRUE(ui::type(edit, u"12"));
        EXPECT_EQ(ValidateField(edit), answer);
        EXPECT_EQ(codes(), std::vector<UINT>{SCN_EDIT_VALIDATE});
        // Validated, the field is unchanged again.
        EXPECT_EQ(ValidateField(edit), 1);
        EXPECT_EQ(codes().size(), 1u);
    }
}

TEST_F(PageTest, EnterAndLeavingReportOnlyAChange) {
    SetFocus(edit);
    ASSERT_TRUE(ui::pressKey(page, VK_RETURN));
    EXPECT_TRUE(codes().empty());
    ASSERT_TRUE(ui::type(edit, u"3"));
    ASSERT_TRUE(ui::pressKey(page, VK_RETURN));
    EXPECT_EQ(codes(), std::vector<UINT>{SCN_EDIT_ENTER});
    ASSERT_TRUE(ui::pressKey(page, VK_RETURN));
    EXPECT_EQ(codes().size(), 1u);
    // Losing the focus after a change reports it; after none it does not.
    ASSERT_TRUE(ui::type(edit, u"4"));
    SetFocus(GetDlgItem(page, kOtherEdit));
    EXPECT_EQ(codes(), (std::vector<UINT>{SCN_EDIT_ENTER, SCN_EDIT_LEFT}));
    SetFocus(edit);
    SetFocus(GetDlgItem(page, kOtherEdit));
    EXPECT_EQ(codes().size(), 2u);
}

TEST_F(PageTest, EachRepaintIsReported) {
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(edit);
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.back().code, SCN_EDIT_PAINTED);
}

TEST_F(PageTest, UnmakePutsTheOwnProcedureBackAndTheFieldNoLongerReports) {
    EXPECT_FALSE(MakeValidated(page, edit, 4711));  // once is enough
    UnmakeValidated(edit);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC)), editProc);
    ASSERT_TRUE(ui::type(edit, u"5"));
    SendMessageW(edit, SCM_EDIT_CHANGED, 0, 0);
    ASSERT_TRUE(ui::pressKey(page, VK_RETURN));
    EXPECT_TRUE(codes().empty());
}

TEST_F(PageTest, AComboBoxWithoutAnEditChildIsValid) {
    g_answer = 0;
    EXPECT_EQ(ValidateField(GetDlgItem(page, kCombo)), 1);
}

TEST_F(PageTest, LabelsComeFromTheStringTable) {
    const ControlText labels[] = {{kLabelWidth, 7001}, {kLabelHeight, 7002}};
    SetLabels(page, labels);
    EXPECT_EQ(ui::textOf(GetDlgItem(page, kLabelWidth)), u"Width:");
    EXPECT_EQ(ui::textOf(GetDlgItem(page, kLabelHeight)), u"Height:");
}

// ---- UnitValue ----

TEST_F(PageTest, TwoHundredPercentOfAnEightAndAHalfInchSideInEachUnit) {
    UnitValue v{};
    v.percent = 200;
    RecomputeUnitValue(v, 10200, 300);
    const struct {
        SHORT unit;
        const char16_t* shown;
        bool digitsOnly;
        LRESULT limit;
    } cases[] = {
        {kUnitInches, u"17.000", false, 6},       {kUnitCentimetres, u"43.180", false, 6},
        {kUnitMillimetres, u"431.800", false, 6}, {kUnitPixels, u"5100", true, 5},
        {kUnitPicas, u"102", false, 6},           {kUnitPoints, u"1224", false, 6},
        {kUnitPercent, u"200", true, 3},
    };
    HWND field = GetDlgItem(page, kOtherEdit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        v.unit = c.unit;
        ShowUnitValue(page, kOtherEdit, v);
        EXPECT_EQ(ui::textOf(field), c.shown);
        EXPECT_EQ((GetWindowLongPtrW(field, GWL_STYLE) & ES_NUMBER) != 0, c.digitsOnly);
        EXPECT_EQ(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), c.limit);
        // What is shown, typed back, gives the percentage again.
        EXPECT_NEAR(PercentFromLength(c.unit, narrow(c.shown).c_str(), 10200, 300), 200, 1e-9);
    }
    // A digits-only field takes digits only.
    v.unit = kUnitPixels;
    ShowUnitValue(page, kOtherEdit, v);
    SetWindowTextW(field, WTEXT(""));
    ASSERT_TRUE(ui::type(field, u"1a2"));
    EXPECT_EQ(ui::textOf(field), u"12");
}

TEST(PercentFromLength, ReadsTheTypedNumberAsADecimal) {
    const struct {
        int unit;
        const char* text;
        LONG dpi;
        double percent;
    } cases[] = {
        {kUnitInches, "17.000", 300, 200},  {kUnitInches, "4.25", 300, 50},  {kUnitPixels, "2550", 300, 100},
        {kUnitPixels, "2550", 600, 50},     {kUnitMillimetres, "215.9", 0, 100}, {kUnitPercent, "75", 300, 75},
        {kUnitInches, "abc", 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(PercentFromLength(c.unit, c.text, 10200, c.dpi), c.percent, 1e-9);
    }
}

// ---- Drawing on memory DCs ----

// A 24-bit top-down DIB section in a memory DC, filled with one colour.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    int w, h;
    Canvas(int width, int height, COLORREF fill) : w(width), h(height) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, fill);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    size_t stride() const { return (size_t(w) * 3 + 3) / 4 * 4; }
    void set(int x, int y, COLORREF c) {
        BYTE* p = bits + size_t(y) * stride() + size_t(x) * 3;
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
    COLORREF at(int x, int y) const {
        const BYTE* p = bits + size_t(y) * stride() + size_t(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
};

TEST(DialogDrawing, OnlyTheMagentaPixelsOfABitmapShowTheBackground) {
    constexpr COLORREF kGreen = RGB(0, 128, 0);
    Canvas canvas(8, 6, kGreen);
    ASSERT_TRUE(DrawBitmap(canvas.dc, 2, 3, GetModuleHandleW(nullptr), kKeyBitmap));
    // helpers_key.bmp, row by row: magenta, (10,20,30), magenta, (200,100,50) / blue, (255,0,254),
    // magenta, green.
    const COLORREF want[2][4] = {{kGreen, RGB(10, 20, 30), kGreen, RGB(200, 100, 50)},
                                 {RGB(0, 0, 255), RGB(255, 0, 254), kGreen, RGB(0, 255, 0)}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(canvas.at(x, y), inside ? want[y - 3][x - 2] : kGreen) << x << ", " << y;
        }
}

TEST(DialogDrawing, AStretchedBitmapKeepsItsMagenta) {
    Canvas canvas(8, 4, kWhite);
    ASSERT_TRUE(StretchBitmap(canvas.dc, RECT{0, 0, 8, 4}, GetModuleHandleW(nullptr), kKeyBitmap));
    EXPECT_EQ(canvas.at(0, 0), RGB(255, 0, 255));
    EXPECT_EQ(canvas.at(1, 1), RGB(255, 0, 255));
    EXPECT_EQ(canvas.at(2, 0), RGB(10, 20, 30));
    EXPECT_EQ(canvas.at(7, 3), RGB(0, 255, 0));
    EXPECT_FALSE(StretchBitmap(canvas.dc, RECT{0, 0, 8, 4}, GetModuleHandleW(nullptr), 999));
}

TEST(DialogDrawing, AnImageBlockIsStretchedTopDownIntoItsRectangle) {
    // A 2 x 2 top-down block: red, green / blue, black.
    const COLORREF pixels[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), kBlack}};
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + 2 * 8);
    ASSERT_NE(block, nullptr);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
    BYTE* rows = reinterpret_cast<BYTE*>(header + 1);
    std::memset(rows, 0, 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            BYTE* p = rows + y * 8 + x * 3;
            p[0] = GetBValue(pixels[y][x]), p[1] = GetGValue(pixels[y][x]), p[2] = GetRValue(pixels[y][x]);
        }
    GlobalUnlock(block);
    Canvas canvas(10, 10, kWhite);
    ASSERT_TRUE(DrawImage(canvas.dc, RECT{2, 4, 6, 8}, block));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 4 && y < 8;
            EXPECT_EQ(canvas.at(x, y), inside ? pixels[(y - 4) / 2][(x - 2) / 2] : kWhite) << x << ", " << y;
        }
    // The context's stretching mode and brush origin are as they were.
    EXPECT_EQ(SetStretchBltMode(canvas.dc, BLACKONWHITE), BLACKONWHITE);
    POINT origin{-1, -1};
    ASSERT_TRUE(GetBrushOrgEx(canvas.dc, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    GlobalFree(block);
}

// The pixels of the canvas in `colour`, as a picture of '#' and '.'.
std::string inked(const Canvas& c, COLORREF colour) {
    std::string s;
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) s += c.at(x, y) == colour ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(DialogDrawing, OutlinesFramesTrianglesAndTicks) {
    constexpr COLORREF kGrey = RGB(192, 192, 192), kRed = RGB(255, 0, 0);
    {
        Canvas c(6, 5, kWhite);
        OutlineRect(c.dc, RECT{1, 0, 6, 5}, 1, kRed);
        EXPECT_EQ(inked(c, kRed), ".#####\n.#...#\n.#...#\n.#...#\n.#####\n");
    }
    {
        Canvas c(6, 6, kWhite);
        OutlineRect(c.dc, RECT{0, 0, 6, 6}, 2, kRed);
        EXPECT_EQ(inked(c, kRed), "######\n######\n##..##\n##..##\n######\n######\n");
    }
    {
        Canvas c(5, 4, kGrey);
        Frame3D(c.dc, RECT{0, 0, 5, 4});
        EXPECT_EQ(inked(c, kBlack), "#####\n#...#\n#...#\n#####\n");
        EXPECT_EQ(inked(c, kWhite), ".....\n.###.\n.#...\n.....\n");
    }
    {
        Canvas c(7, 4, kWhite);
        const POINT corners[3] = {{0, 0}, {6, 0}, {3, 3}};
        FillTriangle(c.dc, corners, kRed);
        EXPECT_EQ(c.at(0, 0), kBlack);
        EXPECT_EQ(c.at(3, 3), kBlack);
        EXPECT_EQ(c.at(3, 1), kRed);
    }
    {
        Canvas c(4, 5, kGrey);
        DrawTick(c.dc, POINT{1, 4}, 3, TickDirection::Up);
        // Its length counts the starting pixel.
        EXPECT_EQ(inked(c, kBlack), "....\n....\n.#..\n.#..\n.#..\n");
        EXPECT_EQ(inked(c, kWhite), "....\n....\n..#.\n..#.\n..#.\n");
    }
    {
        Canvas c(5, 3, kGrey);
        DrawTick(c.dc, POINT{4, 0}, 3, TickDirection::Left);
        EXPECT_EQ(inked(c, kBlack), "..###\n.....\n.....\n");
        EXPECT_EQ(inked(c, kWhite), ".....\n..###\n.....\n");
    }
}

}  // namespace
