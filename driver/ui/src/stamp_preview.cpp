// The stamp preview: one paint builds the whole picture in a memory context (page picture, then
// the text copies with their frames or the image copies, all clipped to the page) and copies it
// to the control only when every step worked, so a failed paint leaves the last picture shown.
#include "stamp_preview.h"

#include <commctrl.h>
#include <prsht.h>

#include <cmath>
#include <cstring>

#include "ctl_event.h"
#include "ctl_items.h"
#include "ctl_walk.h"
#include "dib_file.h"
#include "drv_results.h"
#include "drvdma.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "sheet_state.h"
#include "stamp_layout.h"
#include "ui_bitmap.h"
#include "ui_face_list.h"
#include "ui_fonts.h"
#include "ui_session.h"
#include "ui_settings.h"
#include "wtext.h"

namespace {

constexpr WORD kTypeText = 6;
constexpr int kPortrait = 1;
constexpr int kFixedColours = 7;
constexpr int kMinTextHeight = 4, kMinPen = 1;
constexpr LONG kDefaultPixelsPerMetre = 3780;  // 96 dots per inch
constexpr float kTan15 = 0.2679492f;           // the slant an italic face adds to a line's width
constexpr WORD kPaletteVersion = 0x300;

// A number setting of any numeric type; false when the read fails or gives a text.
bool readNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, LONG* out) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, devmode, settings, &kind, &size, &value) != kDmaOk) return false;
    switch (kind) {
        case 1: case 2: case 3: case 4: case 5: case 8: case 10: *out = Value_ReadLong(&value, kind); return true;
        default: return false;
    }
}

// A text setting in place; false when the read fails or gives another type.
bool readText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, LPCWSTR* out) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, devmode, settings, &kind, &size, &value) != kDmaOk || kind != kTypeText) return false;
    *out = value ? reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(value)) : WTEXT("");
    return true;
}

BYTE halfTint(BYTE c) { return BYTE(128 + c / 2); }

// What one paint made; release() frees whatever there is, in the reverse order of making.
struct Paint {
    HWND window = nullptr;
    PAINTSTRUCT ps{};
    HDC windowDc = nullptr, memory = nullptr;
    HPALETTE palette = nullptr, oldWindowPalette = nullptr, oldMemoryPalette = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HRGN clip = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    HGLOBAL dib = nullptr;

    void release() {
        if (dib) (void)GlobalFree(dib);
        if (clip) (void)DeleteObject(clip);
        if (memory && oldFont) (void)SelectObject(memory, oldFont);
        if (font) (void)DeleteObject(font);
        if (memory && oldBitmap) (void)SelectObject(memory, oldBitmap);
        if (bitmap) (void)DeleteObject(bitmap);
        if (oldWindowPalette) (void)SelectPalette(windowDc, oldWindowPalette, FALSE);
        if (memory && oldMemoryPalette) (void)SelectPalette(memory, oldMemoryPalette, FALSE);
        if (palette) (void)DeleteObject(palette);
        if (memory) (void)DeleteDC(memory);
        (void)EndPaint(window, &ps);
    }
    void copyOut(const RECT& client) {
        (void)BitBlt(windowDc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    }
};

// The page picture of the orientation, or null.
HBITMAP loadPage(HINSTANCE resources, int orientation) {
    return LoadBitmapW(resources, MAKEINTRESOURCEW(orientation == kPortrait ? kPagePortrait : kPageLandscape));
}

SIZE bitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// The background, then the page picture centred in the client; the page's size and its corner.
bool drawPage(HINSTANCE resources, HWND window, HDC memory, const RECT& client, int orientation, SIZE* page,
              POINT* origin, COLORREF background, HPALETTE palette) {
    HBITMAP picture = loadPage(resources, orientation);
    if (!picture) return false;
    const SIZE size = bitmapSize(picture);
    const int x = (client.right - size.cx) / 2, y = (client.bottom - size.cy) / 2;
    *page = orientation == kPortrait ? SIZE{kPageShort, kPageLong} : SIZE{kPageLong, kPageShort};
    *origin = POINT{x + kPageInset, y + kPageInset};
    const BitmapSetEntry entry{picture, x, y};
    const bool ok = Ctl_FillBackground(resources, window, memory, &client, background, palette) != 0 &&
                    Bitmap_DrawEntry(memory, &entry, false);
    (void)DeleteObject(picture);
    return ok;
}

HRGN clipToPage(HDC memory, POINT origin, SIZE page) {
    HRGN region = CreateRectRgn(origin.x, origin.y, origin.x + page.cx, origin.y + page.cy);
    if (region) (void)SelectClipRgn(memory, region);
    return region;
}

// The face the face setting names, as the face table of the screen's TrueType fonts resolves
// it; a description's or the fallback face takes the character set and pitch the look-up gives.
LOGFONTW stampFace(HWND dialog, SheetState* sheet) {
    LOGFONTW face{};
    drvui::FontLists* lists = drvui::FontLists_Build(sheet->description);
    if (!lists) return face;
    LOGFONTW* fonts = lists->faceCount ? new (std::nothrow) LOGFONTW[lists->faceCount] : nullptr;
    DWORD count = 0;
    if (fonts)
        for (const drvui::FaceNode* node = lists->faces; node && count < lists->faceCount; node = node->next)
            fonts[count++] = *node->font;
    const FontFaceTable table{count, fonts};
    int how = kFaceNone;
    BYTE charset = 0, pitchFamily = 0;
    if (const LOGFONTW* found = Font_ResolveFace(dialog, &table, stamp_id::kFace, &how, &charset, &pitchFamily)) {
        face = *found;
        if (how == kFaceSubstitute) {
            face.lfCharSet = charset;
            face.lfPitchAndFamily = pitchFamily;
        }
    }
    delete[] fonts;
    drvui::FontList_Free(lists);
    return face;
}

// The outline of copy `index`'s frame, in page-picture coordinates: four corners for a
// rectangle, the bounding box's two corners for a circle.
bool frameOutline(const StampLayout& layout, int shape, SIZE box, int pen, LONG index, POINT origin,
                  POINT points[4]) {
    const int half = pen / 2;
    if (shape == kFrameRectangle) {
        const POINT corners[4] = {{half, half},
                                  {half + box.cx - pen, half},
                                  {half + box.cx - pen, half + box.cy - pen},
                                  {half, half + box.cy - pen}};
        for (int i = 0; i < 4; ++i) {
            if (Preview_TransformPoint(&layout, corners[i], index, &points[i]) != 0) return false;
            points[i].x += origin.x;
            points[i].y += origin.y;
        }
        return true;
    }
    POINT centre{};
    if (Preview_TransformPoint(&layout, POINT{box.cx / 2, box.cx / 2}, index, &centre) != 0) return false;
    const int rx = (box.cx - pen) / 2, ry = (box.cy - pen) / 2;
    points[0] = POINT{origin.x + centre.x - rx, origin.y + centre.y - ry};
    points[1] = POINT{origin.x + centre.x + rx, origin.y + centre.y + ry};
    return true;
}

bool drawFrame(HDC dc, int shape, const LOGPEN& logPen, const POINT points[4]) {
    HPEN pen = CreatePenIndirect(&logPen);
    LOGBRUSH hollow{BS_NULL, 0, 0};
    HBRUSH brush = CreateBrushIndirect(&hollow);
    bool ok = false;
    if (pen && brush) {
        HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
        ok = shape == kFrameRectangle ? Polygon(dc, points, 4) != FALSE
                                      : Ellipse(dc, points[0].x, points[0].y, points[1].x, points[1].y) != FALSE;
        (void)SelectObject(dc, oldBrush);
        (void)SelectObject(dc, oldPen);
    }
    if (brush) (void)DeleteObject(brush);
    if (pen) (void)DeleteObject(pen);
    return ok;
}

// Steps 7-14 of a text stamp over the page; false ends the paint without copying.
bool drawText(Paint& p, HWND dialog, SheetState* sheet, DrvDevmode* devmode, PrinterDataBlock* settings,
              COLORREF colour, SIZE page, POINT origin, LPCWSTR text) {
    LONG shape = 0;
    if (!readNumber(devmode, settings, stamp_id::kFrame, &shape)) return false;
    // Nothing to lay out: the page alone (an empty box has no layout).
    if (text[0] == 0 && shape == kFrameNone) return true;
    const LOGFONTW face = stampFace(dialog, sheet);
    LOGFONTW font{};
    LOGPEN pen{};
    if (!StampPreview_MakeFont(devmode, settings, colour, &face, &font, &pen)) return false;
    (void)SetTextAlign(p.memory, TA_LEFT);
    (void)SetTextColor(p.memory, colour);
    (void)SetBkMode(p.memory, TRANSPARENT);
    p.font = CreateFontIndirectW(&font);
    if (!p.font) return false;
    p.oldFont = SelectObject(p.memory, p.font);
    LONG italic = 0, position = 0, angle = 0, repeat = 0;
    if (!readNumber(devmode, settings, stamp_id::kItalic, &italic) ||
        !readNumber(devmode, settings, stamp_id::kPosition, &position) ||
        !readNumber(devmode, settings, stamp_id::kAngle, &angle) ||
        !readNumber(devmode, settings, stamp_id::kRepeat, &repeat))
        return false;
    RECT measured{0, 0, 0, 0};
    const int length = lstrlenW(text);
    if (length) (void)DrawTextW(p.memory, text, length, &measured, DT_CALCRECT | DT_NOCLIP);
    float w = float(measured.right - measured.left), h = float(measured.bottom - measured.top);
    if (italic) w += h * kTan15;
    const WORD layoutPosition = repeat ? 0 : WORD(position);
    const int degrees = int(angle / 10);
    const float penWidth = float(pen.lopnWidth.x);
    float boxW = w, boxH = h;
    switch (shape) {
        case kFrameNone: break;
        case kFrameRectangle: boxW = w * 1.2f + penWidth, boxH = h * 1.2f + penWidth; break;
        case kFrameRound: boxW = boxH = std::sqrt(w * w + h * h) + 2 * penWidth; break;
        default: return false;
    }
    const POINT textOffset{LONG((boxW - w) / 2), LONG((boxH - h) / 2)};
    const SIZE box{LONG(boxW), LONG(boxH)};
    StampLayout layout{};
    const LONG copies = Preview_RotatePoints(&page, &box, degrees, int(shape), layoutPosition, &layout);
    if (copies < 0) return false;
    for (LONG i = 0; i < copies; ++i) {
        POINT at{};
        if (Preview_TransformPoint(&layout, textOffset, i, &at) != 0) break;
        if (length) (void)TextOutW(p.memory, origin.x + at.x, origin.y + at.y, text, length);
        if (shape == kFrameNone) continue;
        POINT outline[4]{};
        if (!frameOutline(layout, int(shape), box, pen.lopnWidth.x, i, origin, outline) ||
            !drawFrame(p.memory, int(shape), pen, outline))
            break;
    }
    return true;
}

// Steps 15-19 of an image stamp; false ends the paint without copying.
bool drawImage(Paint& p, HINSTANCE resources, DrvDevmode* devmode, PrinterDataBlock* settings, POINT origin,
               LPCWSTR path, bool gray) {
    LONG orientation = 0, repeat = 0, scale = 0, position = 0, shape = 0;
    if (!readNumber(devmode, settings, stamp_id::kOrientation, &orientation) ||
        !readNumber(devmode, settings, stamp_id::kRepeat, &repeat) ||
        !readNumber(devmode, settings, stamp_id::kScale, &scale) ||
        !readNumber(devmode, settings, stamp_id::kPosition, &position) ||
        !readNumber(devmode, settings, stamp_id::kFrame, &shape))
        return false;
    HBITMAP picture = loadPage(resources, int(orientation));
    const SIZE full = bitmapSize(picture);
    if (picture) (void)DeleteObject(picture);
    if (full.cx <= 0) return false;
    const float areaW = float(full.cx - 2 * kPageInset), areaH = float(full.cy - 2 * kPageInset);
    const float perPixel = (orientation == kPortrait ? 210.0f : 297.0f) / float(full.cx);
    Dib_SetGray(gray);
    p.dib = Dib_LoadFile(path, p.window);
    Dib_SetGray(FALSE);
    BITMAPINFOHEADER header{};
    if (!p.dib || !Dib_ReadHeader(p.dib, &header)) return true;  // the blank page
    const LONG ppx = header.biXPelsPerMeter > 0 ? header.biXPelsPerMeter : kDefaultPixelsPerMetre;
    const LONG ppy = header.biYPelsPerMeter > 0 ? header.biYPelsPerMeter : kDefaultPixelsPerMetre;
    const LONG imageW = header.biWidth, imageH = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const float v = (1.0f / float(ppx)) / perPixel * (float(imageW) * float(scale));
    const float q = (1.0f / float(ppy)) / perPixel * (float(imageH) * float(scale));
    if (repeat && scale != 0 && v > 0 && q > 0) {
        for (int n = 0; areaW / v + 1 > float(n); ++n)
            for (int k = 0; areaH / q + 1 > float(k); ++k)
                if (!Dib_StretchDraw(p.memory, origin.x + int(v * float(n)), origin.y + int(q * float(k)), int(v),
                                     int(q), p.dib, 0, 0, imageW, imageH, SRCCOPY))
                    return true;
        return true;
    }
    float dx = 0, dy = 0;
    const int across = (position >> 8) & 0xF, down = position & 0xF;
    const bool known = (position & ~0x0F0F) == 0 && across >= 1 && across <= 3 && down >= 1 && down <= 3;
    if (known) {
        dx = across == 2 ? (areaW - v) / 2 - 1 : across == 3 ? areaW - v - 2 : 0;
        dy = down == 2 ? (areaH - q) / 2 - 1 : down == 3 ? areaH - q - 2 : 0;
    }
    (void)Dib_StretchDraw(p.memory, origin.x + int(dx), origin.y + int(dy), int(v), int(q), p.dib, 0, 0, imageW,
                          imageH, SRCCOPY);
    return true;
}

// The paint of a preview control: false when a step failed and nothing is to be copied.
bool paint(Paint& p, HWND window, HWND dialog, SheetState* sheet, int id, const RECT& client) {
    HINSTANCE resources = ResModule_Instance();
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!resources || !Dlg_GetDevmodePair(dialog, &devmode, &settings)) return false;
    const COLORREF background = id == kPreviewList ? 0 : GetSysColor(COLOR_BTNFACE);
    p.memory = CreateCompatibleDC(p.windowDc);
    if (!p.memory) return false;
    const bool gray = Ui_GetColorKind(devmode, sheet->description) == 1;
    COLORREF colour = 0;
    if (!StampPreview_CreatePalette(devmode, settings, gray, &colour, &p.palette)) return false;
    p.oldWindowPalette = SelectPalette(p.windowDc, p.palette, FALSE);
    p.oldMemoryPalette = SelectPalette(p.memory, p.palette, FALSE);
    (void)RealizePalette(p.memory);
    p.bitmap = CreateCompatibleBitmap(p.windowDc, client.right, client.bottom);
    if (!p.bitmap) return false;
    p.oldBitmap = SelectObject(p.memory, p.bitmap);
    LONG orientation = 0;
    if (!readNumber(devmode, settings, stamp_id::kOrientation, &orientation)) return false;
    SIZE page{};
    POINT origin{};
    if (!drawPage(resources, window, p.memory, client, int(orientation), &page, &origin, background, p.palette))
        return false;
    LPCWSTR name = nullptr, text = nullptr, path = nullptr;
    LONG shape = 0;
    if (!readText(devmode, settings, stamp_id::kName, &name) || !readText(devmode, settings, stamp_id::kText, &text))
        return false;
    p.clip = clipToPage(p.memory, origin, page);
    if (!p.clip || !readNumber(devmode, settings, stamp_id::kFrame, &shape)) return false;
    // The path is copied, as the settings' text may move while the image loads.
    WCHAR image[kImagePathChars] = {};
    if (!readText(devmode, settings, stamp_id::kImagePath, &path)) return false;
    (void)lstrcpynW(image, path, kImagePathChars);
    if (image[0] == 0) return drawText(p, dialog, sheet, devmode, settings, colour, page, origin, text);
    return drawImage(p, resources, devmode, settings, origin, image, gray);
}

LRESULT previous(SheetState* sheet, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return sheet->stampPrevious ? CallWindowProcW(sheet->stampPrevious, window, message, wParam, lParam)
                                : DefWindowProcW(window, message, wParam, lParam);
}

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}

}  // namespace

float StampPreview_Scale(int dpi) { return 106.0f / (float(dpi) * 202.0f / 25.4f); }

bool StampPreview_CreatePalette(DrvDevmode* devmode, PrinterDataBlock* settings, bool gray, COLORREF* textColour,
                                HPALETTE* palette) {
    LONG stamp = 0, pale = 0;
    if (!textColour || !palette || !readNumber(devmode, settings, stamp_id::kColour, &stamp) ||
        !readNumber(devmode, settings, stamp_id::kPale, &pale))
        return false;
    struct {
        WORD version, count;
        PALETTEENTRY entries[kStampPaletteSize];
    } table{kPaletteVersion, kStampPaletteSize, {}};
    for (int i = 0; i <= kStampColourEntry; ++i) {
        DWORD rgb = DWORD(stamp);
        if (i < kFixedColours && !ColorCode_ToRgb(0, &rgb, i)) return false;
        PALETTEENTRY& e = table.entries[i];
        e = PALETTEENTRY{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), PC_NOCOLLAPSE};
        PALETTEENTRY& tint = table.entries[i + kStampColourEntry + 1];
        tint = PALETTEENTRY{halfTint(e.peRed), halfTint(e.peGreen), halfTint(e.peBlue), PC_NOCOLLAPSE};
    }
    if (gray)
        for (PALETTEENTRY& e : table.entries) {
            const BYTE g = BYTE(((e.peRed + e.peBlue) * 85 + e.peGreen * 86) >> 8);
            e.peRed = e.peGreen = e.peBlue = g;
        }
    *palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&table));
    if (!*palette) return false;
    const PALETTEENTRY& ink = table.entries[pale ? kStampTintEntry : kStampColourEntry];
    *textColour = PALETTERGB(ink.peRed, ink.peGreen, ink.peBlue);
    return true;
}

bool StampPreview_MakeFont(DrvDevmode* devmode, PrinterDataBlock* settings, COLORREF colour, const LOGFONTW* face,
                           LOGFONTW* font, LOGPEN* pen) {
    LONG dpi = 0, size = 0, width = 0, angle = 0, weight = 0, italic = 0;
    if (!face || !font || !pen || !readNumber(devmode, settings, stamp_id::kResolution, &dpi) ||
        !readNumber(devmode, settings, stamp_id::kSize, &size) ||
        !readNumber(devmode, settings, stamp_id::kCharWidth, &width) ||
        !readNumber(devmode, settings, stamp_id::kAngle, &angle) ||
        !readNumber(devmode, settings, stamp_id::kWeight, &weight) ||
        !readNumber(devmode, settings, stamp_id::kItalic, &italic))
        return false;
    *font = *face;
    const float s = StampPreview_Scale(int(dpi));
    const float h = float(MulDiv(int(size), int(dpi), 72));
    const LONG height = LONG(h * s);
    font->lfHeight = -(height > kMinTextHeight ? height : kMinTextHeight);
    font->lfWidth = LONG(float(MulDiv(int(width), int(dpi), 72)) * s);
    font->lfEscapement = font->lfOrientation = angle;
    font->lfWeight = weight;
    font->lfItalic = BYTE(italic);
    const LONG penWidth = LONG(h * 0.06f * s);
    *pen = LOGPEN{PS_SOLID, POINT{penWidth > kMinPen ? penWidth : kMinPen, 0}, colour};
    return true;
}

bool Dib_StretchDraw(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, DWORD rop) {
    if (!dib) return (void)PatBlt(dc, x, y, width, height, rop), true;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header) return false;
    const BYTE* bits = reinterpret_cast<const BYTE*>(header) + header->biSize + Dib_ColorTableSize(header);
    (void)StretchDIBits(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, bits,
                        reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, rop);
    (void)GlobalUnlock(dib);
    return true;
}

LRESULT CALLBACK StampPreview_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int id = GetDlgCtrlID(window);
    HWND dialog = GetParent(window);
    SheetState* sheet = dialog ? Dlg_GetSheetState(dialog) : nullptr;
    if (!id || !dialog || !sheet) return 0;
    if (message == WM_ERASEBKGND && id == kPreviewList) {
        (void)CtlBitmap_Remove(sheet, id);
        return CtlBitmap_Snapshot(window, reinterpret_cast<HDC>(wParam), 0, 0) == kPicOk ? 1 : 0;
    }
    if (message != WM_PAINT) return previous(sheet, window, message, wParam, lParam);
    Paint p;
    p.window = window;
    p.windowDc = BeginPaint(window, &p.ps);
    if (!p.windowDc) return 0;
    RECT client{};
    (void)GetClientRect(window, &client);
    if (paint(p, window, dialog, sheet, id, client)) p.copyOut(client);
    p.release();
    return 0;
}

int StampPreview_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    (void)wParam;
    (void)extra;
    if (!event || !item) return 0;
    const int id = item->controlId;
    if (id != kPreviewList && id != kPreviewText && id != kPreviewImage) return 0;
    HWND control = GetDlgItem(event->dialog, id);
    SheetState* sheet = Dlg_GetSheetState(event->dialog);
    if (!control || !sheet) return 0;
    const UINT code = notifyCode(message, lParam);
    if (message == WM_INITDIALOG) {
        if (!sheet->stampPrevious)
            sheet->stampPrevious = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
        if (!sheet->stampProcedure) sheet->stampProcedure = StampPreview_WndProc;
        (void)SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sheet->stampProcedure));
    } else if (code == UINT(PSN_SETACTIVE) || message == kMsgRefresh) {
        (void)CtlBitmap_Invalidate(event->dialog, id);
    } else if (message == WM_PAINT && id == kPreviewImage) {
        (void)CtlBitmap_Invalidate(event->dialog, id);
    }
    return 0;
}
