// The stamp preview over a sheet of the M714e: the palette and the font the settings give, and
// the control's paint read back from its window: the page alone, frames, tiled rotated text kept
// inside the page, images sized by their resolution and placed by their position, both
// orientations and grey for black-and-white printing.
#include "devopts_fixture.h"

#include <prsht.h>
#include <wingdi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ctl_event.h"
#include "ctl_items.h"
#include "drvdma.h"
#include "module_paths.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "solid_bmp.h"
#include "stamp_page_sheet.h"
#include "stamp_preview.h"
#include "test_python.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

namespace fs = std::filesystem;

constexpr int kControlSize = 170;
constexpr WORD kColourMode = 270;  // 1 black and white
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Picture {
    int width = 0, height = 0;
    std::vector<BYTE> bits;  // 24-bit rows, top row first
    COLORREF at(int x, int y) const {
        const size_t stride = size_t((width * 3 + 3) / 4 * 4);
        const BYTE* p = bits.data() + stride * size_t(y) + size_t(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
    // The pixels inside r that are not white, and their bounding box.
    int ink(const RECT& r, RECT* box = nullptr) const {
        int n = 0;
        RECT b{r.right, r.bottom, r.left, r.top};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (at(x, y) != kWhite) {
                    ++n;
                    b = RECT{std::min(b.left, LONG(x)), std::min(b.top, LONG(y)), std::max(b.right, LONG(x + 1)),
                             std::max(b.bottom, LONG(y + 1))};
                }
        if (box) *box = b;
        return n;
    }
    bool operator==(const Picture& o) const = default;
};

class StampPreview : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Dlg_GetDevmodePair(dialog, &devmode, &settings), 1);
        // The screen's one TrueType face, which the stamp's face falls back to.
        const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
        fs::create_directories(fonts);
        fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        // A plain text stamp in the middle of a portrait page.
        setText(stamp_id::kName, WTEXT("Draft"));
        setText(stamp_id::kText, WTEXT(""));
        setText(stamp_id::kImagePath, WTEXT(""));
        setNumber(stamp_id::kOrientation, 1);
        setNumber(stamp_id::kResolution, 600);
        setNumber(stamp_id::kFrame, kFrameNone);
        setNumber(stamp_id::kPosition, 0x202);
        setNumber(stamp_id::kSize, 36);
        setNumber(stamp_id::kAngle, 0);
        setNumber(stamp_id::kRepeat, 0);
        setNumber(stamp_id::kPale, 0);
        setNumber(stamp_id::kColour, RGB(200, 40, 20));
        setNumber(stamp_id::kScale, 1000);
        setNumber(kColourMode, 2);
    }
    void TearDown() override {
        for (const fs::path& f : files) fs::remove(f);
        SheetOverPrinter::TearDown();
    }
    void setNumber(WORD id, LONG v) { stamp_sheet::setNumber(devmode, settings, id, v); }
    void setText(WORD id, LPCWSTR text) { stamp_sheet::setText(devmode, settings, id, text); }
    fs::path image(const char* name, int width, int height, COLORREF colour, LONG perMetre) {
        const fs::path path = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c" / name;
        writeBmp(path, width, height, colour, perMetre);
        files.push_back(path);
        return path;
    }
    void setImage(const fs::path& path) {
        WString windows = WTEXT("C:\\");
        for (char c : path.filename().string()) windows.push_back(WCHAR(c));
        setText(stamp_id::kImagePath, windows.c_str());
    }
    // The preview control of `id` in the dialog, subclassed by its item handler.
    HWND open(int id = kPreviewList) {
        (void)SetWindowPos(dialog, nullptr, 0, 0, kControlSize + 20, kControlSize + 20, SWP_NOZORDER | SWP_NOMOVE);
        HWND control = CreateWindowExW(0, WTEXT("STATIC"), WTEXT(""), WS_CHILD | WS_VISIBLE, 10, 10, kControlSize,
                                       kControlSize, dialog, HMENU(INT_PTR(id)), nullptr, nullptr);
        EXPECT_NE(control, nullptr);
        CtlEvent event{};
        event.dialog = dialog;
        CtlItem item{};
        item.controlId = id;
        EXPECT_EQ(StampPreview_OnItem(&event, WM_INITDIALOG, 0, 0, &item, nullptr), 0);
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)), StampPreview_WndProc);
        (void)ShowWindow(dialog, SW_SHOW);
        return control;
    }
    // The control as the test API pictures it: painted by its own WM_PAINT.
    static Picture paint(HWND control) {
        const plat::ui::WindowPicture w = plat::ui::renderWindow(control);
        Picture p;
        p.width = w.width, p.height = w.height;
        const size_t stride = size_t((w.width * 3 + 3) / 4 * 4);
        p.bits.assign(stride * size_t(w.height), 0);
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x) {
                const uint32_t c = w.pixels[size_t(y) * size_t(w.width) + size_t(x)];
                BYTE* d = p.bits.data() + stride * size_t(y) + size_t(x) * 3;
                d[0] = BYTE(c), d[1] = BYTE(c >> 8), d[2] = BYTE(c >> 16);
            }
        return p;
    }
    // The page inside the centred page picture of the control.
    static RECT page(bool portrait = true) {
        const int w = portrait ? 110 : 155, h = portrait ? 155 : 110;
        const int x = (kControlSize - w) / 2 + kPageInset, y = (kControlSize - h) / 2 + kPageInset;
        return RECT{x, y, x + w - 2 * kPageInset, y + h - 2 * kPageInset};
    }

    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    std::vector<fs::path> files;
};

// The previews share the procedure they had before; becoming active or refreshed repaints them.
TEST_F(StampPreview, TheHandlerSubclassesAndInvalidates) {
    HWND list = open(kPreviewList);
    const WNDPROC before = state.stampPrevious;
    ASSERT_NE(before, nullptr);
    HWND text = CreateWindowExW(0, WTEXT("STATIC"), WTEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, dialog,
                                HMENU(INT_PTR(kPreviewText)), nullptr, nullptr);
    CtlEvent event{};
    event.dialog = dialog;
    CtlItem item{};
    item.controlId = kPreviewText;
    EXPECT_EQ(StampPreview_OnItem(&event, WM_INITDIALOG, 0, 0, &item, nullptr), 0);
    EXPECT_EQ(state.stampPrevious, before);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(text, GWLP_WNDPROC)), StampPreview_WndProc);
    item.controlId = kPreviewList;
    NMHDR active{dialog, 0, UINT(PSN_SETACTIVE)};
    const struct {
        const char* what;
        UINT message;
        LPARAM lParam;
    } cases[] = {{"page active", WM_NOTIFY, LPARAM(&active)}, {"refresh", 2524, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)ValidateRect(list, nullptr);
        EXPECT_FALSE(GetUpdateRect(list, nullptr, FALSE));
        EXPECT_EQ(StampPreview_OnItem(&event, c.message, 0, c.lParam, &item, nullptr), 0);
        EXPECT_TRUE(GetUpdateRect(list, nullptr, FALSE));
    }
    (void)ValidateRect(list, nullptr);
    EXPECT_EQ(StampPreview_OnItem(&event, WM_PAINT, 0, 0, &item, nullptr), 0);
    EXPECT_FALSE(GetUpdateRect(list, nullptr, FALSE)) << "the page's paint repaints only the image preview";
    // Without its sheet a preview answers nothing.
    HWND lone = CreateWindowExW(0, WTEXT("STATIC"), WTEXT(""), 0, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(StampPreview_WndProc(lone, WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(DestroyWindow(lone));
}

TEST_F(StampPreview, ThePaletteTintsTheColoursAndGoesGreyForBlackAndWhite) {
    for (bool gray : {false, true}) {
        SCOPED_TRACE(gray ? "grey" : "colour");
        for (LONG pale : {0, 1}) {
            setNumber(stamp_id::kPale, pale);
            COLORREF text = 0;
            HPALETTE palette = nullptr;
            ASSERT_TRUE(StampPreview_CreatePalette(devmode, settings, gray, &text, &palette));
            PALETTEENTRY e[kStampPaletteSize]{};
            ASSERT_EQ(GetPaletteEntries(palette, 0, kStampPaletteSize, e), UINT(kStampPaletteSize));
            EXPECT_TRUE(DeleteObject(palette));
            for (int i = 0; i < kStampPaletteSize; ++i) {
                EXPECT_EQ(e[i].peFlags, PC_NOCOLLAPSE);
                if (gray) {
                    EXPECT_EQ(e[i].peRed, e[i].peGreen) << i;
                    EXPECT_EQ(e[i].peRed, e[i].peBlue) << i;
                }
            }
            if (!gray) {
                EXPECT_EQ(RGB(e[7].peRed, e[7].peGreen, e[7].peBlue), RGB(200, 40, 20));
                EXPECT_EQ(RGB(e[15].peRed, e[15].peGreen, e[15].peBlue), RGB(228, 148, 138)) << "128 + c / 2";
                DWORD fixed = 0;
                ASSERT_EQ(ColorCode_ToRgb(0, &fixed, 0), 1);
                EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), fixed);
                EXPECT_EQ(e[8].peRed, 128 + GetRValue(fixed) / 2);
            } else {
                // g = ((R + B) x 85 + G x 86) >> 8 of the stamp colour.
                EXPECT_EQ(e[7].peRed, ((200 + 20) * 85 + 40 * 86) >> 8);
            }
            const PALETTEENTRY& ink = e[pale ? kStampTintEntry : kStampColourEntry];
            EXPECT_EQ(text, PALETTERGB(ink.peRed, ink.peGreen, ink.peBlue));
        }
    }
}

// Sizes in points at the print resolution scaled to the preview: 106 pixels for 202 mm.
TEST_F(StampPreview, TheFontAndPenFollowTheScaleWithTheirLeastSizes) {
    const struct {
        LONG dpi, points, width;
        LONG height, fontWidth, pen;
    } cases[] = {
        {600, 36, 0, -6, 0, 1},      // 300 x 0.02221 = 6.66
        {600, 2, 0, -4, 0, 1},       // under 4 pixels: 4
        {300, 300, 0, -66, 0, 3},    // 1250 x 0.04443 = 55.5; pen 1250 x 0.06 x s = 3.3
        {600, 720, 100, -133, 18, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.points << " points");
        setNumber(stamp_id::kResolution, c.dpi);
        setNumber(stamp_id::kSize, c.points);
        setNumber(stamp_id::kCharWidth, c.width);
        setNumber(stamp_id::kAngle, 450);
        const float s = 106.0f / (float(c.dpi) * 202.0f / 25.4f);
        EXPECT_EQ(StampPreview_Scale(int(c.dpi)), s);
        const float h = float(MulDiv(int(c.points), int(c.dpi), 72));
        const LONG expectHeight = std::max(LONG(4), LONG(h * s));
        LOGFONTW face{};
        LOGFONTW font{};
        LOGPEN pen{};
        ASSERT_TRUE(StampPreview_MakeFont(devmode, settings, 0x2000FF, &face, &font, &pen));
        EXPECT_EQ(font.lfHeight, -expectHeight);
        EXPECT_EQ(font.lfWidth, LONG(float(MulDiv(int(c.width), int(c.dpi), 72)) * s));
        EXPECT_EQ(font.lfEscapement, 450);
        EXPECT_EQ(font.lfOrientation, 450);
        EXPECT_EQ(pen.lopnStyle, UINT(PS_SOLID));
        EXPECT_EQ(pen.lopnWidth.x, std::max(LONG(1), LONG(h * 0.06f * s)));
        EXPECT_EQ(pen.lopnColor, COLORREF(0x2000FF));
        if (c.dpi == 600 && c.points == 36) {
            EXPECT_EQ(font.lfHeight, -6);
        }
    }
}

TEST_F(StampPreview, AnEmptyTextShowsThePageAloneOrOnlyItsFrames) {
    HWND control = open();
    const Picture blank = paint(control);
    const RECT inside = page();
    EXPECT_EQ(blank.ink(inside), 0) << "the page alone";
    EXPECT_NE(blank.at(inside.left - 1, inside.top - 1), kWhite) << "the picture's edge";
    // No text: the frame's box is the pen's alone, drawn in the middle of the page; a circle
    // of a thick pen shows as a dot, a rectangle's corners fall together.
    setNumber(stamp_id::kSize, 720);
    for (int shape : {kFrameRectangle, kFrameRound}) {
        SCOPED_TRACE(shape);
        setNumber(stamp_id::kFrame, shape);
        const Picture framed = paint(control);
        RECT box{};
        const int n = framed.ink(inside, &box);
        if (shape == kFrameRound) { EXPECT_GT(n, 0) << "the frame"; }
        if (n) {
            EXPECT_LE(box.right - box.left, 12);
            EXPECT_LE(box.bottom - box.top, 12);
            EXPECT_NEAR((box.left + box.right) / 2, (inside.left + inside.right) / 2, 8);
            EXPECT_NEAR((box.top + box.bottom) / 2, (inside.top + inside.bottom) / 2, 8);
        }
    }
}

// A paint that fails copies nothing: the control keeps what was under it, not even the page.
TEST_F(StampPreview, AnUnsupportedFrameCopiesNothing) {
    HWND control = open(kPreviewText);
    setText(stamp_id::kText, WTEXT("DRAFT"));
    const Picture drawn = paint(control);
    EXPECT_GT(drawn.ink(page()), 0);
    setNumber(stamp_id::kFrame, 3);
    const Picture failed = paint(control);
    EXPECT_NE(failed, drawn);
    const COLORREF ground = failed.at(0, 0);
    for (int y = 0; y < failed.height; ++y)
        for (int x = 0; x < failed.width; ++x) ASSERT_EQ(failed.at(x, y), ground) << x << ", " << y;
}

// The PIL reader of the picture: stamp pixels in the page, none outside it, and rotated.
TEST_F(StampPreview, ATiledTextAt45DegreesStaysInsideThePage) {
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    HWND control = open();
    const Picture blank = paint(control);
    setText(stamp_id::kText, WTEXT("DRAFT"));
    setNumber(stamp_id::kSize, 72);
    setNumber(stamp_id::kAngle, 450);
    setNumber(stamp_id::kRepeat, 1);
    setNumber(stamp_id::kFrame, kFrameRectangle);
    const Picture tiled = paint(control);
    const RECT inside = page();
    RECT box{};
    EXPECT_GT(tiled.ink(inside, &box), 200);
    EXPECT_LT(box.left - inside.left, 20) << "tiles over the whole page";
    EXPECT_LT(inside.bottom - box.bottom, 20);
    auto write = [&](const Picture& p, const char* name) {
        const fs::path file = root / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(p.bits.data()), std::streamsize(p.bits.size()));
        files.push_back(file);
        return file.string();
    };
    const std::string command = std::string("/usr/bin/python3 ") + M714E_STAMP_CHECK + " " + write(blank, "blank.raw") +
                                " " + write(tiled, "tiled.raw") + " " + std::to_string(kControlSize) + " " +
                                std::to_string(inside.left) + " " + std::to_string(inside.top) + " " +
                                std::to_string(inside.right) + " " + std::to_string(inside.bottom);
    EXPECT_EQ(m714e::test::capture(command).out, "ok\n");
}

TEST_F(StampPreview, BlackAndWhitePrintingShowsTheStampInGrey) {
    HWND control = open();
    setText(stamp_id::kText, WTEXT("DRAFT"));
    setNumber(stamp_id::kSize, 200);
    for (LONG pale : {0, 1}) {
        SCOPED_TRACE(pale);
        setNumber(stamp_id::kPale, pale);
        setNumber(kColourMode, 2);
        const RECT inside = page();
        const Picture colour = paint(control);
        int coloured = 0;
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x) {
                const COLORREF c = colour.at(x, y);
                coloured += GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c);
            }
        EXPECT_GT(coloured, 0);
        setNumber(kColourMode, 1);
        const Picture grey = paint(control);
        EXPECT_GT(grey.ink(inside), 0);
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x) {
                const COLORREF c = grey.at(x, y);
                ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << x << ", " << y;
            }
    }
}

// Image stamps: sized by their resolution (96 dpi without one) and the scale, placed by the
// position code, tiled with repeat unless the scale is 0, on either orientation.
TEST_F(StampPreview, ImagesAreSizedPlacedAndTiled) {
    HWND control = open(kPreviewImage);
    const Picture blank[2] = {paint(control), (setNumber(stamp_id::kOrientation, 2), paint(control))};
    const COLORREF red = RGB(255, 0, 0);
    const struct {
        const char* what;
        LONG perMetre, scale, position, repeat, orientation;
        int width, height;  // of the one copy's ink; 0 for none
        int dx, dy;         // its offset in the page
        bool tiled;
    } cases[] = {
        // V = (1 / 3780) / (210 / 110) x (400 x 1000) = 55.4, centred at (106 - V) / 2 - 1 = 24.3
        {"no resolution: 96 dpi, centred", 0, 1000, 0x202, 0, 1, 55, 55, 24, 46, false},
        {"96 dpi given", 3780, 1000, 0x202, 0, 1, 55, 55, 24, 46, false},
        {"192 dpi at 50 %, right bottom", 7560, 500, 0x303, 0, 1, 13, 13, 90, 135, false},
        {"left top", 3780, 1000, 0x101, 0, 1, 55, 55, 0, 0, false},
        {"an unknown code: top left", 3780, 1000, 0x404, 0, 1, 55, 55, 0, 0, false},
        {"scale 0 with repeat: one copy of 0 x 0, no tiles", 3780, 0, 0x202, 1, 1, 0, 0, 0, 0, false},
        {"tiled", 3780, 500, 0x202, 1, 1, 0, 0, 0, 0, true},
        // Landscape: m = 297 / 155, V = 400 / 3780 x 1000 / (297 / 155) = 55.2.
        {"landscape", 3780, 1000, 0x202, 0, 2, 55, 55, 46, 24, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setImage(image("stamp.bmp", 400, 400, red, c.perMetre));
        setNumber(stamp_id::kScale, c.scale);
        setNumber(stamp_id::kPosition, c.position);
        setNumber(stamp_id::kRepeat, c.repeat);
        setNumber(stamp_id::kOrientation, c.orientation);
        const Picture p = paint(control);
        const RECT inside = page(c.orientation == 1);
        RECT box{};
        const int n = p.ink(inside, &box);
        const Picture& none = blank[c.orientation == 1 ? 0 : 1];
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (x < inside.left || x >= inside.right || y < inside.top || y >= inside.bottom) {
                    ASSERT_EQ(p.at(x, y), none.at(x, y)) << "outside the page at " << x << ", " << y; }
        if (c.tiled) {
            // Copies of V x Q truncated at multiples of V and Q: the page covered but for the
            // one-pixel seams the truncation leaves.
            EXPECT_GT(n, (inside.right - inside.left) * (inside.bottom - inside.top) * 9 / 10) << "the whole page";
            EXPECT_EQ(p.at(inside.left, inside.top), red);
            EXPECT_EQ(p.at(inside.right - 1, inside.bottom - 1), red) << "the last copy clipped";
            continue;
        }
        if (!c.width) {
            EXPECT_EQ(n, 0);
            continue;
        }
        EXPECT_EQ(n, c.width * c.height);
        EXPECT_EQ(box.right - box.left, c.width);
        EXPECT_EQ(box.left - inside.left, c.dx);
        EXPECT_EQ(box.top - inside.top, c.dy);
        EXPECT_EQ(p.at(box.left, box.top), red);
    }
}

TEST_F(StampPreview, LandscapeTurnsThePage) {
    HWND control = open();
    setNumber(stamp_id::kOrientation, 2);
    const Picture p = paint(control);
    const RECT inside = page(false);
    EXPECT_EQ(inside.right - inside.left, kPageLong);
    EXPECT_EQ(inside.bottom - inside.top, kPageShort);
    EXPECT_EQ(p.ink(inside), 0);
    EXPECT_NE(p.at(inside.left - 1, inside.top + 10), kWhite);
    EXPECT_NE(p.at(inside.right, inside.top + 10), kWhite);
}

// The whole dialog through the test API passes the picture check.
TEST_F(StampPreview, ThePicturePassesTheCheck) {
    HWND control = open();
    setText(stamp_id::kText, WTEXT("DRAFT"));
    setNumber(stamp_id::kAngle, 450);
    setNumber(stamp_id::kRepeat, 1);
    (void)paint(control);
    (void)plat::ui::testing::pump(dialog);
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    const std::string image = (root / "stamp.png").string(), manifest = (root / "stamp.json").string();
    ASSERT_TRUE(plat::ui::testing::writePictureManifest(dialog, image, manifest));
    files.push_back(image);
    files.push_back(manifest);
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out, "ok\n");
}

}  // namespace
