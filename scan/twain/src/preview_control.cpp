// The preview control keeps its state beside the shared settings: the two preview images, the
// last preview area asked for, the drag under way and which frames are shown. Stored frames are
// bed units; hit tests and drawing are client pixels.
#include "preview_control.h"

#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dialog_helpers.h"
#include "frame_animation.h"
#include "scan_dialog.h"
#include "source_session.h"
#include "tone_curves.h"
#include "twainsource_ids.h"
#include "wtext.h"

namespace twainsource {

namespace {

constexpr const WCHAR* kClass = WTEXT("PrevCtl");
constexpr SHORT kMinZoom = 100, kMaxZoom = 800, kZoomStep = 100;
constexpr LONG kMinFrame = 480;  // 0.4 inch
constexpr LONG kGrid = 12;       // 1/100 inch
constexpr int kNear = 5;         // pixels of a corner or an edge
constexpr int kLongTick = 6, kShortTick = 3;
constexpr COLORREF kAreaColour = RGB(75, 255, 255);
// The bed drawing's height for its width: the glass's and the feeder's length over 215.9 mm.
constexpr double kGlassAspect = 293.18, kFeederAspect = 351.0428239486814, kAspectScale = 9.8 * 0.00047262999688064196;

struct PreviewImage {
    HGLOBAL block = nullptr;
    RECT area{0, 0, kBedWidth, kGlassHeight};
    DWORD size = 0, rows = 0;
};

enum DragMode { kNone, kMoving, kDrawing, kResizing, kResizingArea };

struct PreviewState {
    ScanSettings* s = nullptr;
    SIZE ruler{};
    PreviewImage raw, shown;
    RECT lastArea{0, 0, kBedWidth, kGlassHeight};
    DragMode mode = kNone;
    LONG *left = nullptr, *top = nullptr, *right = nullptr, *bottom = nullptr;
    POINT anchor{};
    RECT before{};
    bool cornerPressed = false;
    bool rubberBand = false, areaFrame = true;
};

PreviewState* stateOf(HWND w) {
    WCHAR name[16] = {};
    if (!GetClassNameW(w, name, 16) || lstrcmpiW(name, kClass) != 0) return nullptr;
    return reinterpret_cast<PreviewState*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

RECT clientOf(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return r;
}

RECT imageArea(HWND w, const PreviewState& st) {
    const RECT c = clientOf(w);
    return RECT{st.ruler.cx, st.ruler.cy, c.right, c.bottom};
}

POINT scrollOf(HWND w) { return POINT{GetScrollPos(w, SB_HORZ), GetScrollPos(w, SB_VERT)}; }

// Client pixels of a bed point, and back, at the current zoom and source.
POINT toClient(HWND w, const PreviewState& st, POINT bed, SHORT zoom, LONG source) {
    const RECT b = BedRectangle(clientOf(w), st.ruler, zoom, source);
    const POINT sc = scrollOf(w);
    return POINT{b.left + MulDiv(bed.x, b.right - b.left, kBedWidth) - sc.x,
                 b.top + MulDiv(bed.y, b.bottom - b.top, BedHeight(source)) - sc.y};
}

POINT toBed(HWND w, const PreviewState& st, POINT client) {
    const RECT b = BedRectangle(clientOf(w), st.ruler, st.s->previewZoom, st.s->scanSource);
    const POINT sc = scrollOf(w);
    const LONG bw = std::max<LONG>(1, b.right - b.left), bh = std::max<LONG>(1, b.bottom - b.top);
    return POINT{MulDiv(client.x + sc.x - b.left, kBedWidth, bw), MulDiv(client.y + sc.y - b.top, BedHeight(st.s->scanSource), bh)};
}

RECT frameToClient(HWND w, const PreviewState& st, const RECT& bed) {
    const POINT a = toClient(w, st, POINT{bed.left, bed.top}, st.s->previewZoom, st.s->scanSource);
    const POINT b = toClient(w, st, POINT{bed.right, bed.bottom}, st.s->previewZoom, st.s->scanSource);
    return RECT{a.x, a.y, b.x, b.y};
}

void setUpScrollBars(HWND w, const PreviewState& st) {
    const RECT c = clientOf(w);
    const RECT zoomed = BedRectangle(c, st.ruler, st.s->previewZoom, st.s->scanSource);
    const RECT plain = BedRectangle(c, st.ruler, kMinZoom, 0);
    SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE, 0, int(zoomed.right), UINT(plain.right), 0, 0};
    SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE, 0, int(zoomed.bottom), UINT(plain.bottom), 0, 0};
    SetScrollInfo(w, SB_HORZ, &h, TRUE);
    SetScrollInfo(w, SB_VERT, &v, TRUE);
}

void repaintImage(HWND w, const PreviewState& st) {
    const RECT area = imageArea(w, st);
    InvalidateRect(w, &area, TRUE);
}

// The inverting 1-pixel rectangle around the selection, or the preview area's 2-pixel XOR frame;
// drawn twice it is gone.
void drawRubberBand(HDC dc, const RECT& r) {
    const int old = SetROP2(dc, R2_NOT);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN)), brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    SetROP2(dc, old);
}

void drawAreaFrame(HDC dc, const RECT& r) {
    const int old = SetROP2(dc, R2_XORPEN);
    OutlineRect(dc, r, 2, kAreaColour);
    SetROP2(dc, old);
}

// A frame drawn on the window now, clipped to the image area.
template <typename Draw>
void onWindow(HWND w, const PreviewState& st, Draw draw) {
    HDC dc = GetDC(w);
    if (!dc) return;
    const RECT area = imageArea(w, st);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    draw(dc);
    ReleaseDC(w, dc);
}

void paintRuler(HDC dc, const RECT& strip, bool horizontal, const PreviewState& st, HWND w) {
    FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    const RECT b = BedRectangle(clientOf(w), st.ruler, st.s->previewZoom, st.s->scanSource);
    const POINT sc = scrollOf(w);
    const LONG major = st.s->units == kUnitCentimetres || st.s->units == kUnitMillimetres ? 472 : kBedUnitsPerInch;
    const LONG bedLength = horizontal ? kBedWidth : BedHeight(st.s->scanSource);
    const LONG pixels = horizontal ? b.right - b.left : b.bottom - b.top;
    const LONG origin = horizontal ? b.left - sc.x : b.top - sc.y;
    HRGN clip = CreateRectRgn(strip.left, strip.top, strip.right, strip.bottom);
    const int saved = SaveDC(dc);
    SelectClipRgn(dc, clip);
    for (LONG at = 0, i = 0; at <= bedLength; at += major / 2, ++i) {
        const LONG p = origin + MulDiv(at, pixels, bedLength);
        const int length = i % 2 ? kShortTick : kLongTick;
        if (horizontal) DrawTick(dc, POINT{p, strip.bottom - 1}, length, TickDirection::Up);
        else DrawTick(dc, POINT{strip.right - 1, p}, length, TickDirection::Left);
    }
    RestoreDC(dc, saved);
    DeleteObject(clip);
    Frame3D(dc, strip);
}

void paint(HWND w, PreviewState& st) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    const RECT c = clientOf(w);
    const RECT corner{0, 0, st.ruler.cx, st.ruler.cy};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    Frame3D(dc, corner);
    paintRuler(dc, RECT{st.ruler.cx, 0, c.right, st.ruler.cy}, true, st, w);
    paintRuler(dc, RECT{0, st.ruler.cy, st.ruler.cx, c.bottom}, false, st, w);
    const RECT area = imageArea(w, st);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (st.shown.block) (void)DrawImage(dc, frameToClient(w, st, st.shown.area), st.shown.block);  // white stays where it fails
    if (st.rubberBand) drawRubberBand(dc, frameToClient(w, st, st.s->scanArea));
    if (st.areaFrame) drawAreaFrame(dc, frameToClient(w, st, st.s->previewArea));
    RestoreDC(dc, saved);
    EndPaint(w, &ps);
}

void freeImages(PreviewState& st) {
    for (PreviewImage* i : {&st.raw, &st.shown}) {
        if (i->block) {
            while (GlobalUnlock(i->block)) {
            }
            GlobalFree(i->block);
        }
        *i = PreviewImage{};
    }
    st.s->previewImage = nullptr;
}

// The processed preview as a plain copy of the raw one.
void copyRaw(PreviewState& st) {
    if (st.shown.block) GlobalFree(st.shown.block);
    st.shown = st.raw;
    st.shown.block = GlobalAlloc(GMEM_MOVEABLE, st.raw.size);
    void* to = st.shown.block ? GlobalLock(st.shown.block) : nullptr;
    const void* from = to ? GlobalLock(st.raw.block) : nullptr;
    if (to && from) std::memcpy(to, from, st.raw.size);
    if (from) GlobalUnlock(st.raw.block);
    if (to) GlobalUnlock(st.shown.block);
    if (!to && st.shown.block) GlobalFree(st.shown.block), st.shown.block = nullptr;
    st.s->previewImage = st.shown.block ? &st.shown : nullptr;
}

bool intersect(RECT& r, const RECT& with) {
    r = RECT{std::max(r.left, with.left), std::max(r.top, with.top), std::min(r.right, with.right), std::min(r.bottom, with.bottom)};
    return r.left < r.right && r.top < r.bottom;
}

// The raw preview cut to the selection, in a block of its own.
HGLOBAL cropRaw(const PreviewState& st) {
    if (!st.raw.block) return nullptr;
    RECT cut = st.s->scanArea;
    if (!intersect(cut, st.s->previewArea)) return nullptr;
    const RECT whole{0, 0, kBedWidth, BedHeight(st.s->scanSource)};
    if (std::memcmp(&st.lastArea, &whole, sizeof whole) != 0 && !intersect(cut, st.lastArea)) return nullptr;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(st.raw.block));
    if (!header) return nullptr;
    const LONG x = (cut.left - st.raw.area.left) / 48 * 2, y = (cut.top - st.raw.area.top) / 48 * 2;
    const LONG width = (cut.right - cut.left) / 48 * 2, height = (cut.bottom - cut.top) / 48 * 2;
    const LONG rawHeight = std::abs(header->biHeight), bytes = header->biBitCount / 8;
    const DWORD rawStride = AlignedLineBytes(DWORD(header->biWidth), header->biBitCount);
    const DWORD stride = AlignedLineBytes(DWORD(std::max<LONG>(width, 0)), header->biBitCount);
    HGLOBAL out = nullptr;
    if (width > 0 && height > 0 && x >= 0 && y >= 0 && x + width <= header->biWidth && y + height <= rawHeight) {
        out = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + size_t(stride) * size_t(height));
        auto* to = out ? static_cast<BITMAPINFOHEADER*>(GlobalLock(out)) : nullptr;
        if (to) {
            *to = *header;
            to->biWidth = width;
            to->biHeight = -height;
            to->biSizeImage = stride * DWORD(height);
            const BYTE* rows = reinterpret_cast<const BYTE*>(header) + header->biSize;
            BYTE* into = reinterpret_cast<BYTE*>(to + 1);
            for (LONG r = 0; r < height; ++r)
                std::memcpy(into + size_t(r) * stride, rows + size_t(y + r) * rawStride + size_t(x) * size_t(bytes),
                            size_t(width) * size_t(bytes));
            GlobalUnlock(out);
        }
    }
    GlobalUnlock(st.raw.block);
    return out;
}

bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool withinReach(LONG a, LONG b) { return std::abs(a - b) <= kNear; }

// The drag a press at `p` (client pixels) starts on the frame `f` (client pixels), with the
// frame's edges in bed units; kNone when it is not on the frame.
DragMode hitFrame(PreviewState& st, POINT p, const RECT& f, RECT& bed, DragMode mode) {
    struct Corner {
        LONG x, y;
        LONG *ex, *ey;
    } corners[] = {{f.right, f.bottom, &bed.right, &bed.bottom},
                   {f.right, f.top, &bed.right, &bed.top},
                   {f.left, f.bottom, &bed.left, &bed.bottom},
                   {f.left, f.top, &bed.left, &bed.top}};
    st.left = st.top = st.right = st.bottom = nullptr;
    for (const Corner& c : corners)
        if (withinReach(p.x, c.x) && withinReach(p.y, c.y)) {
            (c.ex == &bed.right ? st.right : st.left) = c.ex;
            (c.ey == &bed.bottom ? st.bottom : st.top) = c.ey;
            return mode;
        }
    const bool betweenY = p.y > f.top && p.y < f.bottom, betweenX = p.x > f.left && p.x < f.right;
    if (withinReach(p.x, f.right) && betweenY) return st.right = &bed.right, mode;
    if (withinReach(p.y, f.bottom) && betweenX) return st.bottom = &bed.bottom, mode;
    if (withinReach(p.x, f.left) && betweenY) return st.left = &bed.left, mode;
    if (withinReach(p.y, f.top) && betweenX) return st.top = &bed.top, mode;
    return kNone;
}

void zoomAt(HWND w, PreviewState& st, POINT p) {
    ScanSettings& s = *st.s;
    const RECT area = imageArea(w, st);
    if (!inside(area, p)) return;
    const POINT bed = toBed(w, st, p);
    if (s.previewTool == 1 && s.previewZoom < kMaxZoom) s.previewZoom = SHORT(s.previewZoom + kZoomStep);
    else if (s.previewTool == 2 && s.previewZoom > kMinZoom) s.previewZoom = SHORT(s.previewZoom - kZoomStep);
    else return;
    HWND dialog = GetParent(w);
    setUpScrollBars(w, st);
    const RECT b = BedRectangle(clientOf(w), st.ruler, s.previewZoom, s.scanSource);
    const int h = MulDiv(b.right - b.left, bed.x, kBedWidth) + st.ruler.cx - p.x;
    const int v = MulDiv(b.bottom - b.top, bed.y, BedHeight(s.scanSource)) + st.ruler.cy - p.y;
    SetScrollPos(w, SB_HORZ, h, TRUE);
    SetScrollPos(w, SB_VERT, v, TRUE);
    if (s.previewZoom <= kMinZoom || s.previewZoom >= kMaxZoom) {
        s.previewTool = 0;
        HWND focus = GetFocus();
        const int id = focus ? GetDlgCtrlID(focus) : 0;
        if (!focus || id == IDC_TOOL_ZOOM_IN || id == IDC_TOOL_ZOOM_OUT) SetFocus(GetDlgItem(dialog, IDC_TOOL_SELECT));
    }
    SendMessageW(dialog, SCM_REFRESH, 0, 0);
    InvalidateRect(w, nullptr, TRUE);
}

void buttonDown(HWND w, PreviewState& st, POINT p) {
    ScanSettings& s = *st.s;
    st.cornerPressed = p.x < st.ruler.cx - kNear && p.y < st.ruler.cy - kNear;
    if (s.previewTool != 0) {
        zoomAt(w, st, p);
        return;
    }
    const RECT selection = frameToClient(w, st, s.scanArea), area = frameToClient(w, st, s.previewArea);
    DragMode mode = hitFrame(st, p, selection, s.scanArea, kResizing);
    if (mode == kNone) mode = hitFrame(st, p, area, s.previewArea, kResizingArea);
    const POINT bed = toBed(w, st, p);
    if (mode == kNone && inside(selection, p)) {
        mode = kMoving;
        st.anchor = bed;
        st.before = s.scanArea;
    } else if (mode == kNone && bed.x >= 0 && bed.x <= kBedWidth && bed.y >= 0 && bed.y <= BedHeight(s.scanSource)) {
        mode = kDrawing;
        st.before = s.scanArea;
        s.scanArea = RECT{bed.x, bed.y, bed.x, bed.y};
        st.left = st.top = nullptr;
        st.right = &s.scanArea.right;
        st.bottom = &s.scanArea.bottom;
    }
    if (mode >= kMoving && mode <= kResizing) {
        if (!StopFrameAnimation()) {
            if (mode == kDrawing) s.scanArea = st.before;
            return;
        }
        st.rubberBand = true;
        repaintImage(w, st);
    }
    st.mode = mode;
    if (mode != kNone) SetCapture(w);
}

LONG grid(LONG v) { return v / kGrid * kGrid; }

void buttonMove(HWND w, PreviewState& st, POINT p) {
    ScanSettings& s = *st.s;
    if (st.mode == kNone || s.previewTool != 0) return;
    const bool area = st.mode == kResizingArea;
    RECT& f = area ? s.previewArea : s.scanArea;
    auto erase = [&] {
        onWindow(w, st, [&](HDC dc) {
            if (area) drawAreaFrame(dc, frameToClient(w, st, f));
            else drawRubberBand(dc, frameToClient(w, st, f));
        });
    };
    erase();
    const POINT bed = toBed(w, st, p);
    const LONG bedHeight = BedHeight(s.scanSource);
    if (st.mode == kDrawing) {
        if (st.top && bed.y > f.bottom) st.bottom = &f.bottom, st.top = nullptr;
        else if (st.bottom && bed.y < f.top) st.top = &f.top, st.bottom = nullptr;
        if (st.left && bed.x > f.right) st.right = &f.right, st.left = nullptr;
        else if (st.right && bed.x < f.left) st.left = &f.left, st.right = nullptr;
    }
    if (st.mode == kMoving) {
        const LONG width = st.before.right - st.before.left, height = st.before.bottom - st.before.top;
        RECT moved{st.before.left + bed.x - st.anchor.x, st.before.top + bed.y - st.anchor.y, 0, 0};
        if (moved.top < 0) st.anchor.y -= moved.top, moved.top = 0;
        if (moved.top + height > bedHeight) st.anchor.y += moved.top + height - bedHeight, moved.top = bedHeight - height;
        if (moved.left < 0) st.anchor.x -= moved.left, moved.left = 0;
        if (moved.left + width > kBedWidth) st.anchor.x += moved.left + width - kBedWidth, moved.left = kBedWidth - width;
        moved.right = moved.left + width;
        moved.bottom = moved.top + height;
        f = moved;
    } else {
        const RECT was = f;
        if (st.left) *st.left = std::max<LONG>(0, std::min(bed.x, was.right - kMinFrame));
        if (st.right) *st.right = std::min(kBedWidth, std::max(bed.x, was.left + kMinFrame));
        if (st.top) *st.top = std::max<LONG>(0, std::min(bed.y, was.bottom - kMinFrame));
        if (st.bottom) *st.bottom = std::min(bedHeight, std::max(bed.y, was.top + kMinFrame));
    }
    for (RECT* r : {&s.scanArea, &s.previewArea}) *r = RECT{grid(r->left), grid(r->top), grid(r->right), grid(r->bottom)};
    erase();
    if (!area) SendMessageW(GetParent(w), SCM_UPDATE_SIZE, 0, 0);
}

void buttonUp(HWND w, PreviewState& st, POINT p) {
    ScanSettings& s = *st.s;
    const bool corner = p.x < st.ruler.cx - kNear && p.y < st.ruler.cy - kNear;
    if (st.cornerPressed && corner) {
        st.cornerPressed = false;
        PostMessageW(GetParent(w), WM_COMMAND, IDC_PREVIEW_RULER, 0);
        return;
    }
    st.cornerPressed = false;
    if (s.previewTool != 0) return;
    if (st.mode >= kMoving && st.mode <= kResizing) {
        st.rubberBand = false;
        if (st.mode == kDrawing && s.scanArea.right - s.scanArea.left < kMinFrame &&
            s.scanArea.bottom - s.scanArea.top < kMinFrame)
            s.scanArea = st.before;
        (void)StartFrameAnimation(w, s);  // the frame stays still if no timer can be had
        repaintImage(w, st);
        SendMessageW(GetParent(w), SCM_UPDATE_SIZE, 0, 0);
    }
    st.mode = kNone;
    if (GetCapture() == w) ReleaseCapture();
}

void scroll(HWND w, int bar, WPARAM wParam) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(w, bar, &info);
    const int page = int(info.nPage), max = info.nMax - page + 1;
    int pos = info.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= page / 3; break;
    case SB_LINEDOWN: pos += page / 3; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = HIWORD(wParam); break;
    case SB_ENDSCROLL: InvalidateRect(w, nullptr, TRUE); return;
    default: return;
    }
    SetScrollPos(w, bar, std::max(0, std::min(pos, max)), TRUE);
    InvalidateRect(w, nullptr, TRUE);
}

LRESULT CALLBACK previewProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    PreviewState* st = reinterpret_cast<PreviewState*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    if (!st) return DefWindowProcW(w, msg, wParam, lParam);
    const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
    switch (msg) {
    case WM_PAINT: paint(w, *st); return 0;
    case WM_LBUTTONDOWN: buttonDown(w, *st, at); return 0;
    case WM_MOUSEMOVE: buttonMove(w, *st, at); return 0;
    case WM_LBUTTONUP: buttonUp(w, *st, at); return 0;
    case WM_HSCROLL: scroll(w, SB_HORZ, wParam); return 0;
    case WM_VSCROLL: scroll(w, SB_VERT, wParam); return 0;
    case SCM_PREVIEW_BAND: {
        const auto* band = reinterpret_cast<const PreviewBand*>(lParam);
        if (!band) return 0;
        if (st->raw.block && st->raw.block != band->image) GlobalFree(st->raw.block);
        st->raw = PreviewImage{band->image, RECT{band->left, band->top, band->right, band->bottom}, band->size, band->rows};
        copyRaw(*st);
        repaintImage(w, *st);
        return 0;
    }
    case SCM_PREVIEW_RENDER:
    case SCM_PREVIEW_END:
        if (st->raw.block) copyRaw(*st);
        if (msg == SCM_PREVIEW_END) {
            (void)StartFrameAnimation(w, *st->s);
            st->areaFrame = true;
        }
        repaintImage(w, *st);
        return 0;
    case SCM_PREVIEW_DISCARD: freeImages(*st); return 0;
    case SCM_PREVIEW_BEGIN:
        (void)StopFrameAnimation();
        if (st->mode != kNone) buttonUp(w, *st, POINT{-1, -1});
        st->areaFrame = false;
        repaintImage(w, *st);
        return 0;
    case SCM_PREVIEW_CROP_RAW: return reinterpret_cast<LRESULT>(cropRaw(*st));
    case SCM_PREVIEW_REDRAW: InvalidateRect(w, nullptr, TRUE); return 0;
    case SCM_PREVIEW_AREA:
        if (lParam) st->lastArea = *reinterpret_cast<const RECT*>(lParam);
        return 0;
    case SCM_ANIMATION_PAUSE:
        (void)StopFrameAnimation();
        repaintImage(w, *st);
        return 0;
    case SCM_ANIMATION_RESUME: (void)StartFrameAnimation(w, *st->s); return 0;
    case WM_NCDESTROY:
        freeImages(*st);
        delete st;
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        return DefWindowProcW(w, msg, wParam, lParam);
    default: return DefWindowProcW(w, msg, wParam, lParam);
    }
}

RECT placeOf(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

LONG BedHeight(LONG source) { return source >= 1 ? kFeederHeight : kGlassHeight; }

bool LayOutPreview(HWND preview) {
    PreviewState* st = stateOf(preview);
    if (!st) return false;
    setUpScrollBars(preview, *st);
    InvalidateRect(preview, nullptr, TRUE);
    return true;
}

bool CountShownHistograms(ScanSettings& s) {
    const auto* shown = static_cast<const PreviewImage*>(s.previewImage);
    return shown && shown->block && FillHistograms(shown->block, shown->rows, s);
}

RECT BedRectangle(const RECT& client, SIZE ruler, SHORT zoom, LONG source) {
    const LONG width = client.right - ruler.cx - 6, height = client.bottom - ruler.cy - 6;
    (void)height;
    const double x = 0.98 * width;
    const double y = x * (source >= 1 ? kFeederAspect : kGlassAspect) * kAspectScale;
    return RECT{ruler.cx, ruler.cy, ruler.cx + LONG(x) * zoom / 100, ruler.cy + LONG(y) * zoom / 100};
}

bool MapBedPoint(HWND preview, POINT& p, bool client) {
    PreviewState* st = stateOf(preview);
    if (!st) return false;
    p = client ? toClient(preview, *st, p, st->s->previewZoom, st->s->scanSource) : toBed(preview, *st, p);
    return true;
}

bool PreviewFrameRect(HWND preview, const RECT& bed, SHORT zoom, LONG source, RECT& frame, RECT& area) {
    PreviewState* st = stateOf(preview);
    if (!st) return false;
    const POINT a = toClient(preview, *st, POINT{bed.left, bed.top}, zoom, source);
    const POINT b = toClient(preview, *st, POINT{bed.right, bed.bottom}, zoom, source);
    frame = RECT{a.x, a.y, b.x, b.y};
    area = imageArea(preview, *st);
    return true;
}

HWND CreatePreviewControl(HWND dialog, ScanSettings& s) {
    // Registered with the control and gone with its dialog (ReleasePreviewClass), so that a
    // module unloaded after its dialog leaves no class pointing into it.
    RegisterWhiteClass(kClass, previewProc);
    const RECT left = placeOf(dialog, IDC_PREVIEW_PLACE_LEFT), top = placeOf(dialog, IDC_PREVIEW_PLACE_TOP);
    RECT ruler{};
    GetClientRect(GetDlgItem(dialog, IDC_PREVIEW_RULER), &ruler);
    auto* st = new PreviewState;
    st->s = &s;
    st->ruler = SIZE{ruler.right, ruler.bottom};
    HWND w = CreateWindowExW(0, kClass, WTEXT(""), WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL, left.left, top.top,
                             top.right - left.left, left.bottom - top.top, dialog, nullptr, Session().instance, st);
    if (!w) {
        delete st;
        s.previewWindow = nullptr;
        (void)UnregisterClassW(kClass, Session().instance);
        return nullptr;
    }
    s.previewWindow = w;
    AnimationSemaphore() = CreateSemaphoreA(nullptr, 1, 0x7FFFFFFF, nullptr);
    if (!AnimationSemaphore()) {
        ClosePreviewControl(s);
        return nullptr;
    }
    ShowWindow(w, SW_SHOWNA);
    setUpScrollBars(w, *st);
    (void)StartFrameAnimation(w, s);  // the frame stays still if no timer can be had
    return w;
}

void ClosePreviewControl(ScanSettings& s) {
    (void)StopFrameAnimation();
    if (AnimationSemaphore()) CloseHandle(AnimationSemaphore());
    AnimationSemaphore() = nullptr;
    if (s.previewWindow) DestroyWindow(s.previewWindow);
    s.previewWindow = nullptr;
}

void ReleasePreviewClass() { (void)UnregisterClassW(kClass, Session().instance); }  // nothing else uses it

}  // namespace twainsource
