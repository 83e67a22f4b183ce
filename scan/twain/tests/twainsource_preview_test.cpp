// The preview control inside the scan dialog, in the test's own process beside the source's
// module: the selection dragged, clicked, moved against the bed's end and kept on the 1/100-inch
// grid, zoom keeping the bed point under the pointer, the raw preview cut to the selection, the
// cursor and the rulers' position lines under the pointer; and
// the selection frame's animation on a manual clock with its dashes against a model of the rule.
#include <mmsystem.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame_animation.h"
#include "in_process_source.h"
#include "plat_ui_testing.h"
#include "preview_control.h"
#include "scan_dialog.h"
#include "scan_settings.h"
#include "source_session.h"
#include "twainsource_ids.h"
#include "win/plat_clock.h"
#include "wtext.h"

namespace m714e::test {
namespace {

using namespace twainsource;
namespace ui = plat::ui::testing;

class PreviewTest : public InProcessSourceTest {
protected:
    void SetUp() override {
        InProcessSourceTest::SetUp();
        plat::setClock(clock);
        dialog = CreateScanDialog(Session(), nullptr);
        ASSERT_NE(dialog, nullptr);
        preview = DialogSettings().previewWindow;
        ASSERT_NE(preview, nullptr);
    }
    void TearDown() override {
        DestroyScanDialog(Session());
        plat::setClock(nullptr);
        InProcessSourceTest::TearDown();
    }
    ScanSettings& s() { return DialogSettings(); }
    POINT client(LONG bx, LONG by) {
        POINT p{bx, by};
        EXPECT_TRUE(MapBedPoint(preview, p, true));
        return p;
    }
    POINT bed(POINT c) {
        EXPECT_TRUE(MapBedPoint(preview, c, false));
        return c;
    }
    // Moves virtual time once the timer thread has taken its deadline.
    void advance(uint64_t ms) {
        ASSERT_TRUE(plat::waitForBlockedTimedWaits(1));
        clock->advance(ms);
    }
    // Waits in real time until the animation's counter reaches n.
    bool counterReaches(LONG n) {
        for (int i = 0; i < 2000; ++i) {
            if (FrameAnimationCounter() >= n) return true;
            ::usleep(1000);
        }
        return false;
    }
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    HWND dialog = nullptr, preview = nullptr;
};

bool gridded(const RECT& r) { return r.left % 12 == 0 && r.top % 12 == 0 && r.right % 12 == 0 && r.bottom % 12 == 0; }

TEST_F(PreviewTest, AClickOnTheBedWithoutMovingKeepsTheOldSelection) {
    s().scanArea = RECT{1200, 1200, 4800, 4800};
    const RECT before = s().scanArea;
    const POINT p = client(8000, 10000);
    ASSERT_TRUE(ui::clickAt(preview, p.x, p.y));
    EXPECT_EQ(std::memcmp(&s().scanArea, &before, sizeof before), 0);
}

TEST_F(PreviewTest, DraggingTheRightEdgePastTheLeftStopsAFrameWidthRightOfIt) {
    s().scanArea = RECT{1200, 1200, 4800, 4800};
    const POINT from = client(4800, 3000), to = client(200, 3000);
    ASSERT_TRUE(ui::drag(preview, from, to));
    EXPECT_EQ(s().scanArea.left, 1200);
    EXPECT_EQ(s().scanArea.right, 1200 + 480);
    EXPECT_TRUE(gridded(s().scanArea));
}

TEST_F(PreviewTest, MovingTheSelectionStopsAtTheBedsEndOnTheGlassAndInTheFeeder) {
    const struct {
        LONG source, bedHeight;
    } kBeds[] = {{0, 14030}, {2, 16799}};
    for (const auto& b : kBeds) {
        SCOPED_TRACE(b.source);
        s().scanSource = b.source;
        s().scanArea = RECT{1200, 1200, 4800, 4800};
        const POINT from = client(3000, 3000), to = client(3000, b.bedHeight + 20000);
        ASSERT_TRUE(ui::drag(preview, from, to));
        // At the end of the bed, cut down to the 1/100-inch grid, its height kept within it.
        EXPECT_EQ(s().scanArea.bottom, b.bedHeight / 12 * 12);
        EXPECT_LE(s().scanArea.bottom, b.bedHeight);
        EXPECT_EQ(s().scanArea.bottom - s().scanArea.top, 3600);
        EXPECT_TRUE(gridded(s().scanArea));
    }
}

TEST_F(PreviewTest, ANewSelectionIsDrawnOnTheGrid) {
    s().scanArea = RECT{7200, 9600, 8400, 10800};
    const POINT from = client(1000, 1000), to = client(6001, 7003);
    ASSERT_TRUE(ui::drag(preview, from, to));
    EXPECT_TRUE(gridded(s().scanArea));
    const POINT a = bed(from);
    EXPECT_EQ(s().scanArea.left, a.x / 12 * 12);
    EXPECT_GT(s().scanArea.right - s().scanArea.left, 4800);
}

TEST_F(PreviewTest, ZoomingInKeepsTheBedPointUnderThePointerOnTheGlassAndInTheFeeder) {
    for (LONG source : {0L, 2L}) {
        SCOPED_TRACE(source);
        s().scanSource = source;
        s().previewZoom = 100;
        s().previewTool = 1;
        SetScrollPos(preview, SB_HORZ, 0, TRUE);
        SetScrollPos(preview, SB_VERT, 0, TRUE);
        const POINT p = client(5000, 6000);
        const POINT under = bed(p);
        ASSERT_TRUE(ui::clickAt(preview, p.x, p.y));
        EXPECT_EQ(s().previewZoom, 200);
        const POINT now = client(under.x, under.y);
        EXPECT_NEAR(now.x, p.x, 1);
        EXPECT_NEAR(now.y, p.y, 1);
    }
}

TEST_F(PreviewTest, ZoomingInUpTo800PercentHandsBackTheSelectionTool) {
    s().previewTool = 1;
    const POINT p = client(3000, 3000);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s().previewTool, 1);
        ASSERT_TRUE(ui::clickAt(preview, 40, 40));
    }
    (void)p;
    EXPECT_EQ(s().previewZoom, 800);
    EXPECT_EQ(s().previewTool, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1153)));
}

// A preview block at 50 dpi of `area`, 24-bit top-down, each pixel (x, y, 7).
HGLOBAL previewBlock(const RECT& area, LONG& width, LONG& height) {
    width = (area.right - area.left) * 50 / 1200;
    height = (area.bottom - area.top) * 50 / 1200;
    const DWORD stride = DWORD(width * 3 + 3) / 4 * 4;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * DWORD(height));
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    *h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, stride * DWORD(height), 0, 0, 0, 0};
    BYTE* rows = reinterpret_cast<BYTE*>(h + 1);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            BYTE* p = rows + size_t(y) * stride + size_t(x) * 3;
            p[0] = BYTE(x), p[1] = BYTE(y), p[2] = 7;
        }
    GlobalUnlock(block);
    return block;
}

TEST_F(PreviewTest, ScanReceivesThePreviewOfTheLeftHalfWhenOnlyThatWasPreviewed) {
    const RECT leftHalf{0, 0, 5100, 14030};
    s().previewArea = leftHalf;
    s().scanArea = RECT{0, 0, 10199, 14030};
    LONG width = 0, height = 0;
    HGLOBAL block = previewBlock(leftHalf, width, height);
    SendMessageW(preview, SCM_PREVIEW_AREA, 0, reinterpret_cast<LPARAM>(&leftHalf));
    PreviewBand band{block, leftHalf.left, leftHalf.top, leftHalf.right, leftHalf.bottom, DWORD(GlobalSize(block)), DWORD(height)};
    SendMessageW(preview, SCM_PREVIEW_BAND, 0, reinterpret_cast<LPARAM>(&band));
    EXPECT_NE(s().previewImage, nullptr);
    HGLOBAL cut = reinterpret_cast<HGLOBAL>(SendMessageW(preview, SCM_PREVIEW_CROP_RAW, 0, 0));
    ASSERT_NE(cut, nullptr);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(cut));
    EXPECT_EQ(h->biWidth, 5100 / 48 * 2);
    EXPECT_EQ(h->biHeight, -(14030 / 48 * 2));
    const BYTE* rows = reinterpret_cast<const BYTE*>(h + 1);
    const DWORD stride = DWORD(h->biWidth * 3 + 3) / 4 * 4;
    EXPECT_EQ(rows[stride * 9 + 3 * 100], 100);
    EXPECT_EQ(rows[stride * 9 + 3 * 100 + 1], 9);
    GlobalUnlock(cut);
    GlobalFree(cut);
    SendMessageW(preview, SCM_PREVIEW_DISCARD, 0, 0);
    EXPECT_EQ(s().previewImage, nullptr);
    EXPECT_EQ(SendMessageW(preview, SCM_PREVIEW_CROP_RAW, 0, 0), 0) << "no preview, nothing to cut";
}

// The cursor over the preview while nothing is dragged: the size cursors over the selection's
// corners and edges and over the preview area's, the move cursor inside the selection, the
// dialog's own elsewhere, and the zoom tools' own whatever the place.
TEST_F(PreviewTest, ThePointersCursorSaysWhatAPressThereWouldDo) {
    s().scanArea = RECT{1200, 1200, 4800, 4800};
    s().previewArea = RECT{0, 0, 9600, 12000};
    HMODULE own = Session().instance;
    const struct {
        const char* where;
        POINT bed;
        SHORT tool;
        HCURSOR cursor;
    } cases[] = {
        {"bottom-right corner", {4800, 4800}, 0, LoadCursorW(nullptr, IDC_SIZENWSE)},
        {"top-left corner", {1200, 1200}, 0, LoadCursorW(nullptr, IDC_SIZENWSE)},
        {"top-right corner", {4800, 1200}, 0, LoadCursorW(nullptr, IDC_SIZENESW)},
        {"left edge", {1200, 3000}, 0, LoadCursorW(nullptr, IDC_SIZEWE)},
        {"bottom edge", {3000, 4800}, 0, LoadCursorW(nullptr, IDC_SIZENS)},
        {"inside", {3000, 3000}, 0, LoadCursorW(nullptr, IDC_SIZEALL)},
        {"the preview area's right edge", {9600, 8000}, 0, LoadCursorW(nullptr, IDC_SIZEWE)},
        {"elsewhere on the bed", {7000, 8000}, 0, LoadCursorW(own, MAKEINTRESOURCEW(IDC_CURSOR_DIALOG))},
        {"inside, zooming in", {3000, 3000}, 1, LoadCursorW(own, MAKEINTRESOURCEW(IDC_CURSOR_ZOOM_IN))},
        {"elsewhere, zooming out", {7000, 8000}, 2, LoadCursorW(own, MAKEINTRESOURCEW(IDC_CURSOR_ZOOM_OUT))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_NE(c.cursor, nullptr);
        s().previewTool = c.tool;
        (void)SetCursor(nullptr);
        const POINT p = client(c.bed.x, c.bed.y);
        ASSERT_TRUE(ui::moveMouse(preview, p.x, p.y));
        EXPECT_EQ(GetCursor(), c.cursor);
    }
}

// The rulers show where the pointer is: one line across each ruler, XOR in the preview area's
// colour, at the pointer's column and row; moved, the old lines are gone. The picture of the
// control is read where the rulers show their plain face: the top ruler's third row, the left
// ruler's fifth column, away from the ticks and numbers.
TEST_F(PreviewTest, ThePointersPositionShowsAsALineAcrossEachRuler) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF line = RGB(GetRValue(face) ^ 75, GetGValue(face) ^ 255, GetBValue(face) ^ 255);
    auto pixel = [&](int x, int y) {
        const plat::ui::WindowPicture picture = plat::ui::renderWindow(preview);
        const uint32_t v = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    const POINT first = client(3100, 3100), second = client(6100, 7100);
    ASSERT_TRUE(ui::moveMouse(preview, first.x, first.y));
    EXPECT_EQ(pixel(first.x, 2), line) << "the top ruler at the pointer's column";
    EXPECT_EQ(pixel(4, first.y), line) << "the left ruler at the pointer's row";
    ASSERT_TRUE(ui::moveMouse(preview, second.x, second.y));
    EXPECT_EQ(pixel(second.x, 2), line);
    EXPECT_EQ(pixel(4, second.y), line);
    EXPECT_EQ(pixel(first.x, 2), face) << "the old line is gone";
    EXPECT_EQ(pixel(4, first.y), face);
}

TEST_F(PreviewTest, ItsClassGoesWithItSoThatAnUnloadedModuleLeavesNoneBehind) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    EXPECT_TRUE(GetClassInfoExW(Session().instance, WTEXT("PrevCtl"), &c));
    DestroyScanDialog(Session());
    EXPECT_EQ(DialogSettings().previewWindow, nullptr);
    EXPECT_FALSE(GetClassInfoExW(Session().instance, WTEXT("PrevCtl"), &c));
}

// ---- The frame animation on the clock ----

TEST_F(PreviewTest, StopThenStartTicksAfter100MsWithCounterZeroThenEvery500) {
    ASSERT_TRUE(StopFrameAnimation());
    ASSERT_TRUE(StartFrameAnimation(preview, s()));
    EXPECT_EQ(FrameAnimationCounter(), 0);
    advance(99);
    EXPECT_EQ(FrameAnimationCounter(), 0);
    advance(1);
    ASSERT_TRUE(counterReaches(1)) << "the first tick drew with counter 0";
    for (LONG n = 2; n <= 4; ++n) {
        advance(499);
        EXPECT_EQ(FrameAnimationCounter(), n - 1);
        advance(1);
        ASSERT_TRUE(counterReaches(n));
    }
    // A second Start while a timer is pending changes nothing: the next tick keeps its time.
    EXPECT_FALSE(StartFrameAnimation(preview, s()));
    EXPECT_EQ(FrameAnimationCounter(), 4);
    advance(500);
    ASSERT_TRUE(counterReaches(5));
    // Stop after a tick cancels the timer the tick set: no tick comes any more.
    ASSERT_TRUE(StopFrameAnimation());
    clock->advance(5000);
    ::usleep(20000);
    EXPECT_EQ(FrameAnimationCounter(), 5);
}

// The animation's semaphore held by the test as a drawing tick holds it.
struct HeldSemaphore {
    HeldSemaphore() { held = WaitForSingleObject(AnimationSemaphore(), 0) == WAIT_OBJECT_0; }
    ~HeldSemaphore() { release(); }
    void release() {
        if (held) ReleaseSemaphore(AnimationSemaphore(), 1, nullptr);
        held = false;
    }
    bool held = false;
};

// Lets the timer thread run on into the tick it was woken for.
void letTheTickRun() { ::usleep(50000); }

TEST_F(PreviewTest, StopDuringATickWaitsForItAndLeavesNoTimer) {
    // Whichever of the two gets the semaphore first, once Stop has returned no tick draws again:
    // after the tick Stop cancels the timer it set; before it, the tick finds its timer forgotten.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(StopFrameAnimation());
        ASSERT_TRUE(StartFrameAnimation(preview, s()));
        bool stopped = false;
        {
            HeldSemaphore tick;
            ASSERT_TRUE(tick.held);
            advance(kFirstTickMs);
            letTheTickRun();
            std::thread stop([&] { stopped = StopFrameAnimation(); });
            ASSERT_TRUE(plat::waitForBlockedTimedWaits(2)) << "the tick and Stop both wait";
            EXPECT_FALSE(stopped);
            tick.release();
            stop.join();
        }
        EXPECT_TRUE(stopped);
        const LONG drawn = FrameAnimationCounter();
        EXPECT_GE(drawn, 0);
        EXPECT_LE(drawn, 1);
        for (int i = 0; i < 4; ++i) clock->advance(kTickMs);
        letTheTickRun();
        EXPECT_EQ(FrameAnimationCounter(), drawn) << "no timer left to draw";
        EXPECT_TRUE(StartFrameAnimation(preview, s())) << "nothing pending any more";
    }
}

TEST_F(PreviewTest, ATickThatWaitsTenSecondsForTheSemaphoreDrawsNothingAndSetsNoTimer) {
    ASSERT_TRUE(StopFrameAnimation());
    ASSERT_TRUE(StartFrameAnimation(preview, s()));
    {
        HeldSemaphore held;
        ASSERT_TRUE(held.held);
        advance(kFirstTickMs);
        letTheTickRun();
        ASSERT_TRUE(plat::waitForBlockedTimedWaits(1)) << "the tick waits for the semaphore";
        clock->advance(kAnimationWaitMs);
        letTheTickRun();
    }
    EXPECT_EQ(FrameAnimationCounter(), 0);
    for (int i = 0; i < 4; ++i) clock->advance(kTickMs);
    letTheTickRun();
    EXPECT_EQ(FrameAnimationCounter(), 0) << "no next tick was set";
    // Stop forgets the fired timer, and the animation starts again.
    ASSERT_TRUE(StopFrameAnimation());
    ASSERT_TRUE(StartFrameAnimation(preview, s()));
    advance(kFirstTickMs);
    ASSERT_TRUE(counterReaches(1));
}

// The dashes of one edge as the rule gives them: with p = n mod 5 + 1, a first dash of p pixels
// at the start when n mod 10 is 5 or more, else of 5 pixels from p on; then 5 on, 5 off.
std::vector<bool> modelEdge(int length, int n) {
    std::vector<bool> on(size_t(length), false);
    const int p = n % 5 + 1;
    int first = 0, l = 5;
    if (n % 10 >= 5) l = p;
    else first = p;
    for (int a = first; a < length; a += l + 5, l = 5)
        for (int i = a; i < a + l && i < length; ++i) on[size_t(i)] = true;
    return on;
}

TEST(DashedFrame, EachCounterDrawsTheDashesOfTheRule) {
    constexpr int kW = 37, kH = 23;
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW + 4, -(kH + 4), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        std::memset(bits, 0xFF, size_t(kW + 4) * (kH + 4) * 4);
        const RECT frame{2, 2, 2 + kW, 2 + kH};
        ASSERT_TRUE(DrawDashedFrame(dc, frame, n));
        auto at = [&](int x, int y) { return static_cast<const uint32_t*>(bits)[size_t(y) * (kW + 4) + size_t(x)] & 0xFFFFFF; };
        constexpr uint32_t kYellow = 0xFFFF00, kBlue = 0x0000FF;
        const std::vector<bool> across = modelEdge(kW, n), down = modelEdge(kH, n);
        // A corner belongs to both its edges.
        const bool corners[4] = {across[0] || down[0], across[kW - 1] || down[0], across[0] || down[kH - 1],
                                 across[kW - 1] || down[kH - 1]};
        const POINT cornerAt[4] = {{2, 2}, {1 + kW, 2}, {2, 1 + kH}, {1 + kW, 1 + kH}};
        for (int c = 0; c < 4; ++c) EXPECT_EQ(at(cornerAt[c].x, cornerAt[c].y), corners[c] ? kYellow : kBlue) << "corner " << c;
        for (int i = 1; i < kW - 1; ++i) {
            EXPECT_EQ(at(2 + i, 2), across[size_t(i)] ? kYellow : kBlue) << "top " << i;
            EXPECT_EQ(at(2 + i, 1 + kH), across[size_t(i)] ? kYellow : kBlue) << "bottom " << i;
        }
        for (int i = 1; i < kH - 1; ++i) {
            EXPECT_EQ(at(2, 2 + i), down[size_t(i)] ? kYellow : kBlue) << "left " << i;
            EXPECT_EQ(at(1 + kW, 2 + i), down[size_t(i)] ? kYellow : kBlue) << "right " << i;
        }
        // Nothing inside or outside the frame.
        EXPECT_EQ(at(10, 10), 0xFFFFFFu);
        EXPECT_EQ(at(0, 0), 0xFFFFFFu);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

}  // namespace
}  // namespace m714e::test
