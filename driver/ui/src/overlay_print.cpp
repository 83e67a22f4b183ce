// Overlays at a page's end. The renderer places what is drawn between its bracket escapes and
// moves its drawing origin for each tile (0x5004), so a tiled stamp is drawn where its first copy
// would be.
#include "overlay_print.h"

#include <wingdi.h>
#include <winuser.h>

#include <cmath>
#include <cstring>

#include "app_devmode.h"
#include "dib_file.h"
#include "drvdma.h"
#include "module_paths.h"
#include "private_escapes.h"
#include "setting_names.h"
#include "stamp_layout.h"
#include "text_format_args.h"
#include "wtext.h"

namespace {

constexpr UINT kStrPageSuffix = 5145;
constexpr DWORD kOn = 1, kOff = 0;
constexpr WORD kNotPrinted = 0xFFFF;
constexpr int kFrameNone = 0, kFrameRectangle = 1;
constexpr int kPointsPerInch = 72;
constexpr double kItalicSlant = 0.2679492, kBoxMargin = 1.2, kBoldPen = 0.07, kPlainPen = 0.06;
constexpr LONG kBold = 700;
constexpr int kItems = 6, kPageItem = 3, kUserHostItem = 1;
constexpr size_t kInfoOn = 0, kInfoCodes = 4, kInfoPage = 730;
constexpr size_t kItemAt[kItems] = {16, 144, 208, 0, 732, 754};
constexpr size_t kItemChars[kItems] = {64, 32, 261, 0, 11, 7};
constexpr int kSuffixChars = 19;

bool escape(HDC dc, ULONG code, DWORD inSize, const void* in, DWORD outSize, void* out) {
    return ExtEscape(dc, int(code), int(inSize), static_cast<LPCSTR>(in), int(outSize), static_cast<LPSTR>(out)) > 0;
}

bool moveOrigin(HDC dc, LONG x, LONG y) {
    const LONG at[2] = {x, y};
    return escape(dc, kEscOrigin, sizeof at, at, 0, nullptr);
}

const LOGFONTW* fontSetting(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &v) != 0 || !v) return nullptr;
    return reinterpret_cast<const LOGFONTW*>(UINT_PTR(v));
}

// The DC as the overlays want it: text mapping, origin (0, 0), no clip; restored by the caller.
void prepare(HDC dc) {
    (void)SetMapMode(dc, MM_TEXT);
    (void)SetViewportOrgEx(dc, 0, 0, nullptr);
    (void)SelectClipRgn(dc, nullptr);
}

// The frame of copy `index` about the text's box: four corners moved in by half the pen for a
// rectangle, the bounding box about the box's centre for a circle.
bool frameCorners(const StampLayout* layout, int frame, SIZE box, LONG pen, LONG index, POINT out[4]) {
    const LONG half = pen / 2;
    if (frame == kFrameCircle) {
        POINT centre{};
        if (Preview_TransformPoint(layout, POINT{box.cx / 2, box.cy / 2}, index, &centre) != 0) return false;
        out[0] = POINT{centre.x - box.cx / 2 + half, centre.y - box.cy / 2 + half};
        out[1] = POINT{centre.x + box.cx / 2 - half, centre.y + box.cy / 2 - half};
        return true;
    }
    const POINT corners[4] = {{half, half}, {box.cx - half, half}, {box.cx - half, box.cy - half}, {half, box.cy - half}};
    for (int i = 0; i < 4; ++i)
        if (Preview_TransformPoint(layout, corners[i], index, &out[i]) != 0) return false;
    return true;
}

}  // namespace

void Stamp_AreaSize(const OverlayPage* page, bool printable, LONG* width, LONG* height) {
    const float* r = printable ? page->printable : page->whole;
    *width = LONG(std::fabs(r[2] - r[0]));
    *height = LONG(std::fabs(r[3] - r[1]));
}

int Stamp_DrawText(HDC dc, const OverlayPage* page, int resolution, WORD position, const LOGFONTW* font, LPCWSTR text,
                   COLORREF colour, int frame, bool printable) {
    if (!dc || !page || !font || !text) return -1;
    const int saved = SaveDC(dc);
    prepare(dc);
    (void)SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    (void)SetBkMode(dc, TRANSPARENT);
    LOGFONTW scaled = *font;
    scaled.lfHeight = -MulDiv(font->lfHeight, resolution, kPointsPerInch);
    scaled.lfWidth = -MulDiv(font->lfWidth, resolution, kPointsPerInch);
    HFONT made = CreateFontIndirectW(&scaled);
    HGDIOBJ oldFont = made ? SelectObject(dc, made) : nullptr;
    RECT measured{0, 0, 0, 0};
    (void)DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_NOCLIP);
    LONG w = measured.right - measured.left;
    const LONG h = measured.bottom - measured.top;
    if (font->lfItalic) w += LONG(h * kItalicSlant);
    LONG areaW = 0, areaH = 0;
    Stamp_AreaSize(page, printable, &areaW, &areaH);
    HPEN pen = nullptr;
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
    LONG penWidth = 0;
    SIZE box{w, h};
    POINT textAt{0, 0};
    if (frame != kFrameNone) {
        penWidth = LONG(MulDiv(font->lfHeight, resolution, kPointsPerInch) *
                        (font->lfWeight == kBold ? kBoldPen : kPlainPen));
        pen = CreatePen(PS_SOLID, penWidth, colour);
        oldPen = pen ? SelectObject(dc, pen) : nullptr;
        oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (frame == kFrameRectangle) {
            box = SIZE{LONG(w * kBoxMargin) + penWidth, LONG(h * kBoxMargin) + penWidth};
        } else {
            const LONG side = LONG(std::sqrt(double(w) * w + double(h) * h)) + 2 * penWidth;
            box = SIZE{side, side};
        }
        textAt = POINT{(box.cx - w) / 2, (box.cy - h) / 2};
    }
    StampLayout layout{};
    const SIZE area{areaW, areaH};
    LONG copies = Preview_RotatePoints(&area, &box, font->lfEscapement / 10, frame, position, &layout);
    int result = copies < 0 ? -1 : 1;
    POINT window{0, 0};
    (void)GetWindowOrgEx(dc, &window);
    layout.offsetX += window.x;
    layout.offsetY += window.y;
    (void)SetROP2(dc, R2_COPYPEN);
    (void)SetTextColor(dc, colour);
    const int length = lstrlenW(text);
    POINT first{}, firstFrame[4] = {};
    if (result == 1 && (Preview_TransformPoint(&layout, textAt, 0, &first) != 0 ||
                        (frame != kFrameNone && !frameCorners(&layout, frame, box, penWidth, 0, firstFrame))))
        result = -1;
    for (LONG i = 0; result == 1 && i < copies; ++i) {
        POINT at{}, corners[4] = {};
        if (Preview_TransformPoint(&layout, textAt, i, &at) != 0 ||
            (frame != kFrameNone && !frameCorners(&layout, frame, box, penWidth, i, corners))) {
            result = -1;
            break;
        }
        // Where the text and frame go on the DC, and how far the renderer moves them.
        POINT shift{0, 0};
        if (position == 0) {
            if (!moveOrigin(dc, at.x - first.x, at.y - first.y)) result = -1;
            shift = POINT{first.x - at.x, first.y - at.y};
        } else if (!printable) {
            if (!moveOrigin(dc, first.x, first.y)) result = -1;
            shift = POINT{-first.x, -first.y};
        }
        if (result != 1) break;
        if (!TextOutW(dc, at.x + shift.x, at.y + shift.y, text, length)) result = -1;
        for (POINT& c : corners) c = POINT{c.x + shift.x, c.y + shift.y};
        if (result == 1 && frame == kFrameRectangle && !Polygon(dc, corners, 4)) result = -1;
        if (result == 1 && frame == kFrameCircle && !Ellipse(dc, corners[0].x, corners[0].y, corners[1].x, corners[1].y))
            result = -1;
    }
    if (oldBrush) (void)SelectObject(dc, oldBrush);
    if (oldPen) (void)SelectObject(dc, oldPen);
    if (oldFont) (void)SelectObject(dc, oldFont);
    (void)RestoreDC(dc, saved);
    if (pen) (void)DeleteObject(pen);
    if (made) (void)DeleteObject(made);
    return result;
}

int Stamp_DrawImage(HDC dc, const OverlayPage* page, int resolution, WORD position, LPCWSTR path, bool pale, int scale,
                    bool printable) {
    if (!dc || !page) return -1;
    HGLOBAL packed = Dib_LoadFile(path);
    if (!packed) return 1;
    auto* info = static_cast<BITMAPINFO*>(GlobalLock(packed));
    int result = 1;
    if (info) {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        const BYTE* bits = reinterpret_cast<const BYTE*>(info) + h.biSize + Dib_ColorTableSize(&h);
        constexpr double kDefaultPerMetre = 3780, kMillimetresPerInch = 25.4;
        const double perMetreX = h.biXPelsPerMeter > 0 ? h.biXPelsPerMeter : kDefaultPerMetre;
        const double perMetreY = h.biYPelsPerMeter > 0 ? h.biYPelsPerMeter : kDefaultPerMetre;
        const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        // Metres of the bitmap at its own density times the scale in tenths of a percent are
        // millimetres of the stamp; the fraction of a pixel is dropped.
        const LONG targetW = LONG(h.biWidth / perMetreX * scale * resolution / kMillimetresPerInch);
        const LONG targetH = LONG(height / perMetreY * scale * resolution / kMillimetresPerInch);
        if (targetW > 0 && targetH > 0) {
            const int saved = SaveDC(dc);
            prepare(dc);
            LONG areaW = 0, areaH = 0;
            Stamp_AreaSize(page, printable, &areaW, &areaH);
            const DWORD rop = pale ? SRCAND : SRCCOPY;
            if (position) {
                const WORD across = WORD((position >> 8) & 0xF), down = WORD(position & 0xF);
                const LONG x = across == 2 ? (areaW - targetW) / 2 : across == 3 ? areaW - targetW : 0;
                const LONG y = down == 2 ? (areaH - targetH) / 2 : down == 3 ? areaH - targetH : 0;
                (void)StretchDIBits(dc, x, y, targetW, targetH, 0, 0, h.biWidth, height, bits, info, DIB_RGB_COLORS, rop);
            } else {
                const LONG columns = (areaW + targetW - 1) / targetW, rows = (areaH + targetH - 1) / targetH;
                for (LONG c = 0; c < columns && result == 1; ++c)
                    for (LONG r = 0; r < rows && result == 1; ++r) {
                        if (!moveOrigin(dc, c * targetW, r * targetH)) {
                            result = -1;
                            break;
                        }
                        (void)StretchDIBits(dc, 0, 0, targetW, targetH, 0, 0, h.biWidth, height, bits, info,
                                            DIB_RGB_COLORS, rop);
                    }
            }
            (void)RestoreDC(dc, saved);
        }
        GlobalUnlock(packed);
    }
    GlobalFree(packed);
    return result;
}

int Stamp_DrawOnPage(HDC dc, DrvDevmode* devmode, PrinterDataBlock* printerData, const OverlayPage* page) {
    const WCHAR* text = JobSetting_Text(devmode, printerData, kFidStampText);
    const WCHAR* image = JobSetting_Text(devmode, printerData, kFidStampImage);
    const bool hasText = text && *text, hasImage = image && *image;
    if (!hasText && !hasImage) return 1;
    DWORD active = 0;
    if (!escape(dc, kEscStampBracket, sizeof kOn, &kOn, sizeof active, &active)) return -1;
    const bool repeat = JobSetting_Number(devmode, printerData, kFidStampRepeat, 0) != 0;
    const WORD position = repeat ? 0 : WORD(JobSetting_Number(devmode, printerData, kFidStampPosition, 0));
    const int resolution = int(JobSetting_Number(devmode, printerData, kFidPrintQuality, 600));
    int result;
    if (!hasText) {
        result = Stamp_DrawImage(dc, page, resolution, position, image,
                                 JobSetting_Number(devmode, printerData, kFidStampPale, 0) != 0,
                                 int(JobSetting_Number(devmode, printerData, kFidStampScale, 1000)), !repeat);
    } else {
        result = Stamp_DrawText(dc, page, resolution, position, fontSetting(devmode, printerData, kFidStampFontChoice),
                                text, COLORREF(JobSetting_Number(devmode, printerData, kFidStampColour, 0)),
                                int(JobSetting_Number(devmode, printerData, kFidStampFrame, 0)), !repeat);
    }
    (void)escape(dc, kEscStampBracket, sizeof kOff, &kOff, sizeof active, &active);
    return result;
}

int PrintInfo_DrawOnPage(HDC dc, DrvDevmode* devmode, PrinterDataBlock* printerData, const OverlayPage* page) {
    BYTE record[kPrintInfoSize] = {};
    if (!escape(dc, kEscReadJobData, 0, nullptr, sizeof record, record)) return -1;
    DWORD on = 0;
    std::memcpy(&on, record + kInfoOn, sizeof on);
    if (!on) return 1;
    DWORD active = 0;
    if (!escape(dc, kEscInfoBracket, sizeof kOn, &kOn, sizeof active, &active)) return -1;
    const COLORREF colour = COLORREF(JobSetting_Number(devmode, printerData, kFidInfoColour, 0));
    const int resolution = int(JobSetting_Number(devmode, printerData, kFidPrintQuality, 600));
    const LOGFONTW* font = fontSetting(devmode, printerData, kFidStampFont);
    WCHAR suffix[kSuffixChars + 1] = {};
    if (HMODULE res = ResModule_Get()) (void)LoadStringW(res, kStrPageSuffix, suffix, kSuffixChars + 1);
    WORD codes[kItems] = {};
    std::memcpy(codes, record + kInfoCodes, sizeof codes);
    WORD pageNumber = 0;
    std::memcpy(&pageNumber, record + kInfoPage, sizeof pageNumber);
    // Each item's text, copied out of the record so that it ends within its field.
    WCHAR items[kItems][262] = {};
    for (int i = 0; i < kItems; ++i) {
        if (i == kPageItem) {
            (void)_snwprintf(items[i], 261, WTEXT("%d%s"), int(pageNumber), suffix);
            continue;
        }
        std::memcpy(items[i], record + kItemAt[i], (kItemChars[i] - 1) * sizeof(WCHAR));
    }
    bool done[kItems] = {};
    int result = 1;
    for (int i = 0; i < kItems && result == 1; ++i) {
        if (done[i] || codes[i] == kNotPrinted) continue;
        WCHAR line[1024] = {};
        lstrcpynW(line, items[i], 1024);
        for (int j = i + 1; j < kItems; ++j) {
            if (codes[j] != codes[i]) continue;
            done[j] = true;
            if (j == kUserHostItem && !items[j][0]) continue;
            const int used = lstrlenW(line);
            lstrcpynW(line + used, WTEXT(" : "), 1024 - used);
            const int after = lstrlenW(line);
            lstrcpynW(line + after, items[j], 1024 - after);
        }
        result = Stamp_DrawText(dc, page, resolution, codes[i], font, line, colour, kFrameNone, false);
    }
    (void)escape(dc, kEscInfoBracket, sizeof kOff, &kOff, sizeof active, &active);
    return result;
}
