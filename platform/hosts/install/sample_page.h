// The main job's sample page, as the host program draws it and the print-road benchmark draws
// it again: its three lines of text and its rules and shapes, on any DC in 600 dpi dots.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <string>

namespace m714e::hosts {

// The sample page's three lines of text, one for each way the driver prints a font: in the
// printer's resident Courier, in DejaVu Sans downloaded as outlines, and in its vertical face,
// downloaded as bitmaps. Every font made is deleted again.
inline void drawSampleText(HDC dc) {
    static constexpr struct {
        const char16_t* face;
        int y;
        const char16_t* text;
    } kLines[] = {{u"Courier", 960, u"M714e sample page: resident font"},
                  {u"DejaVu Sans", 1140, u"M714e sample page: TrueType outlines"},
                  {u"@DejaVu Sans", 1320, u"M714e sample page: glyph bitmaps"}};
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    for (const auto& line : kLines) {
        LOGFONTW lf{};
        lf.lfHeight = -80;
        lf.lfWeight = FW_NORMAL;
        std::copy_n(line.face, std::char_traits<char16_t>::length(line.face), lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        (void)TextOutW(dc, 600, line.y, line.text, int(std::char_traits<char16_t>::length(line.text)));
        (void)SelectObject(dc, old);
        DeleteObject(font);
    }
    (void)SetBkMode(dc, oldMode);
}

// The sample page's rules and shapes below its text: a thin and a thick rule, a dashed frame,
// rectangles and ellipses filled and stroked, a curve, a hatched and a pattern fill, and two
// ellipses under one clip of two squares. Every object made is deleted again.
inline void drawSampleShapes(HDC dc) {
    const POINT thin[] = {{600, 1500}, {4000, 1500}}, thick[] = {{600, 1700}, {4000, 1700}};
    (void)Polyline(dc, thin, 2);
    HPEN wide = CreatePen(PS_SOLID, 12, RGB(0, 0, 0)), dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, wide);
    (void)Polyline(dc, thick, 2);
    (void)SelectObject(dc, dashed);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    (void)Rectangle(dc, 500, 1900, 4200, 5600);
    (void)SelectObject(dc, GetStockObject(BLACK_PEN));
    (void)Rectangle(dc, 700, 2100, 1500, 2700);
    (void)Ellipse(dc, 1800, 2100, 2600, 2700);
    (void)SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128)), black = CreateSolidBrush(RGB(0, 0, 0));
    (void)SelectObject(dc, grey);
    (void)Rectangle(dc, 700, 2900, 1500, 3500);
    (void)Ellipse(dc, 1800, 2900, 2600, 3500);
    (void)SelectObject(dc, wide);
    const POINT curve[] = {{2900, 2400}, {3300, 2000}, {3500, 3200}, {3900, 2800}};
    (void)PolyBezier(dc, curve, 4);
    (void)SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
    (void)SelectObject(dc, hatch);
    (void)Rectangle(dc, 700, 3700, 1500, 4300);
    const BYTE checker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, checker);
    HBRUSH pattern = CreatePatternBrush(bits);
    (void)SelectObject(dc, pattern);
    (void)Rectangle(dc, 1800, 3700, 2600, 4300);
    HRGN clip = CreateRectRgn(2900, 3700, 3300, 4100), second = CreateRectRgn(3500, 4500, 3900, 4900);
    (void)CombineRgn(clip, clip, second, RGN_OR);
    (void)SelectClipRgn(dc, clip);
    (void)SelectObject(dc, black);
    (void)Ellipse(dc, 2800, 3600, 4000, 5000);
    (void)Ellipse(dc, 3000, 3800, 3800, 4800);
    (void)SelectClipRgn(dc, nullptr);
    (void)SelectObject(dc, oldBrush);
    (void)SelectObject(dc, oldPen);
    for (HGDIOBJ o : {HGDIOBJ(clip), HGDIOBJ(second), HGDIOBJ(pattern), HGDIOBJ(bits), HGDIOBJ(hatch), HGDIOBJ(black),
                      HGDIOBJ(grey), HGDIOBJ(dashed), HGDIOBJ(wide)})
        (void)DeleteObject(o);
}

}  // namespace m714e::hosts
