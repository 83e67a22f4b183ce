// The preview control keeps its state beside the shared settings: the two preview images, the
// last preview area asked for, the drag under way and which frames are shown. Stored frames are
// bed units; hit tests and drawing are client pixels.
#include "preview_control.h"

#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_bitmaps.h"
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
// The system's size and move cursors.
constexpr WORD kCursorSizeNwse = 32642, kCursorSizeNesw = 32643, kCursorSizeWe = 32644, kCursorSizeNs = 32645,
               kCursorSizeAll = 32646;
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
    // The rulers' position lines now shown: x in the horizontal ruler, y in the vertical one.
    std::vector<LONG> lineXs, lineYs;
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

// The ruler's spacing for a unit at a zoom: the major step in bed units, a number at every
// `numberEvery` steps, counting up by `count`.
struct RulerScale {
    LONG step;
    int numberEvery;
    LONG count;
};
constexpr LONG kCentimetreStep = 472;

RulerScale rulerScale(SHORT units, SHORT zoom, SHORT resolutionX) {
    switch (units) {
    case kUnitCentimetres: return zoom == 100 ? RulerScale{kCentimetreStep, 5, 5} : RulerScale{kCentimetreStep, 1, 1};
    case kUnitMillimetres:
        return zoom == 100 ? RulerScale{kCentimetreStep, 5, 50}
               : zoom == 200 ? RulerScale{kCentimetreStep, 2, 20}
                             : RulerScale{kCentimetreStep, 1, 10};
    case kUnitPixels:
        return zoom == 100 ? RulerScale{kBedUnitsPerInch, 2, 2 * LONG(resolutionX)}
                           : RulerScale{kBedUnitsPerInch, 1, LONG(resolutionX)};
    case kUnitPicas: return RulerScale{kBedUnitsPerInch, 1, 6};
    case kUnitPoints: return zoom == 100 ? RulerScale{kBedUnitsPerInch, 2, 144} : RulerScale{kBedUnitsPerInch, 1, 72};
    default: return RulerScale{kBedUnitsPerInch, 1, 1};
    }
}

// The unit's picture in the ruler corner.
int unitPicture(SHORT units) {
    switch (units) {
    case kUnitCentimetres: return IDB_UNIT_CENTIMETRES;
    case kUnitMillimetres: return IDB_UNIT_MILLIMETRES;
    case kUnitPixels: return IDB_UNIT_PIXELS;
    case kUnitPicas: return IDB_UNIT_PICAS;
    case kUnitPoints: return IDB_UNIT_POINTS;
    default: return IDB_UNIT_INCHES;
    }
}

int digitPicture(int digit) { return digit == 0 ? IDB_DIGIT_0 : IDB_DIGIT_1 + digit - 1; }

// A resource bitmap's size; 0 x 0 when the module has none of that id.
SIZE pictureSize(int id) {
    HBITMAP picture = LoadBitmapW(Session().instance, MAKEINTRESOURCEW(id));
    BITMAP info{};
    if (picture && GetObjectW(picture, sizeof info, &info) != sizeof info) info = BITMAP{};
    if (picture) DeleteObject(picture);
    return SIZE{info.bmWidth, info.bmHeight};
}

// A number of the ruler in its digit pictures: along the strip on the horizontal ruler, stacked
// top to bottom on the vertical one, centred on `at` and ending the long ticks' length from the
// strip's inner edge.
void drawRulerNumber(HDC dc, const RECT& strip, bool horizontal, LONG at, LONG value) {
    const std::string digits = std::to_string(value);
    constexpr LONG kGap = 1;
    std::vector<SIZE> sizes;
    LONG along = 0;
    for (char d : digits) {
        sizes.push_back(pictureSize(digitPicture(d - '0')));
        along += (horizontal ? sizes.back().cx : sizes.back().cy) + (along ? kGap : 0);
    }
    LONG x = horizontal ? at - along / 2 : 0, y = horizontal ? 0 : at - along / 2;
    for (size_t i = 0; i < digits.size(); ++i) {
        const SIZE size = sizes[i];
        const LONG left = horizontal ? x : strip.right - 1 - kLongTick - size.cx;
        const LONG top = horizontal ? strip.bottom - 1 - kLongTick - size.cy : y;
        if (left + size.cx > strip.left && left < strip.right && top + size.cy > strip.top && top < strip.bottom)
            (void)DrawBitmap(dc, left, top, Session().instance, digitPicture(digits[i] - '0'));  // a missing picture leaves its place blank
        if (horizontal) x += size.cx + kGap;
        else y += size.cy + kGap;
    }
}

void paintRuler(HDC dc, const RECT& strip, bool horizontal, const PreviewState& st, HWND w) {
    FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    const RECT b = BedRectangle(clientOf(w), st.ruler, st.s->previewZoom, st.s->scanSource);
    const POINT sc = scrollOf(w);
    const RulerScale scale = rulerScale(st.s->units, st.s->previewZoom, st.s->resolutionX);
    const LONG bedLength = horizontal ? kBedWidth : BedHeight(st.s->scanSource);
    const LONG pixels = horizontal ? b.right - b.left : b.bottom - b.top;
    const LONG origin = horizontal ? b.left - sc.x : b.top - sc.y;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, strip.left, strip.top, strip.right, strip.bottom);
    for (LONG at = 0, i = 0; at <= bedLength; at += scale.step / 2, ++i) {
        const LONG p = origin + MulDiv(at, pixels, bedLength);
        const int length = i % 2 ? kShortTick : kLongTick;
        if (horizontal) DrawTick(dc, POINT{p, strip.bottom - 1}, length, TickDirection::Up);
        else DrawTick(dc, POINT{strip.right - 1, p}, length, TickDirection::Left);
    }
    for (LONG n = 1; LONG(n * scale.numberEvery) * scale.step <= bedLength; ++n)
        drawRulerNumber(dc, strip, horizontal, origin + MulDiv(n * scale.numberEvery * scale.step, pixels, bedLength),
                        n * scale.count);
    RestoreDC(dc, saved);
    Frame3D(dc, strip);
}

// The rulers' position lines (1 pixel, XOR in the preview area's colour across each strip):
// drawn twice they are gone.
void drawPositionLines(HDC dc, HWND w, const PreviewState& st) {
    if (st.lineXs.empty() && st.lineYs.empty()) return;
    const RECT c = clientOf(w);
    const int saved = SaveDC(dc);
    SetROP2(dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, kAreaColour);
    SelectObject(dc, pen);
    for (LONG x : st.lineXs)
        if (x >= st.ruler.cx && x < c.right) {
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, st.ruler.cy);
        }
    for (LONG y : st.lineYs)
        if (y >= st.ruler.cy && y < c.bottom) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, st.ruler.cx, y);
        }
    RestoreDC(dc, saved);
    DeleteObject(pen);
}

// The position lines at the pointer, or at the selection's corners while it is moved.
void followPointer(HWND w, PreviewState& st, POINT p) {
    std::vector<LONG> xs{p.x}, ys{p.y};
    if (st.mode == kMoving) {
        const RECT f = frameToClient(w, st, st.s->scanArea);
        xs = {f.left, f.right};
        ys = {f.top, f.bottom};
    }
    if (xs == st.lineXs && ys == st.lineYs) return;
    HDC dc = GetDC(w);
    if (!dc) return;
    drawPositionLines(dc, w, st);
    st.lineXs = xs;
    st.lineYs = ys;
    drawPositionLines(dc, w, st);
    ReleaseDC(w, dc);
}

void paint(HWND w, PreviewState& st) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    const RECT c = clientOf(w);
    const RECT corner{0, 0, st.ruler.cx, st.ruler.cy};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    Frame3D(dc, corner);
    const int unit = unitPicture(st.s->units);
    const SIZE unitSize = pictureSize(unit);
    (void)DrawBitmap(dc, 2, (st.ruler.cy - unitSize.cy) / 2, Session().instance, unit);  // a blank corner without it
    paintRuler(dc, RECT{st.ruler.cx, 0, c.right, st.ruler.cy}, true, st, w);
    paintRuler(dc, RECT{0, st.ruler.cy, st.ruler.cx, c.bottom}, false, st, w);
    // The rulers drawn again took the lines shown where they were drawn: those come back.
    drawPositionLines(dc, w, st);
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

// Where a point (client pixels) lies on a frame (client pixels): a corner, within 5 pixels of
// it both ways; an edge, within 5 pixels of its line and strictly between the other two; the
// first match in this order.
enum class FrameHit { kNone, kBottomRight, kTopRight, kBottomLeft, kTopLeft, kRight, kBottom, kLeft, kTop };

FrameHit hitTest(POINT p, const RECT& f) {
    const struct {
        LONG x, y;
        FrameHit hit;
    } corners[] = {{f.right, f.bottom, FrameHit::kBottomRight},
                   {f.right, f.top, FrameHit::kTopRight},
                   {f.left, f.bottom, FrameHit::kBottomLeft},
                   {f.left, f.top, FrameHit::kTopLeft}};
    for (const auto& c : corners)
        if (withinReach(p.x, c.x) && withinReach(p.y, c.y)) return c.hit;
    const bool betweenY = p.y > f.top && p.y < f.bottom, betweenX = p.x > f.left && p.x < f.right;
    if (withinReach(p.x, f.right) && betweenY) return FrameHit::kRight;
    if (withinReach(p.y, f.bottom) && betweenX) return FrameHit::kBottom;
    if (withinReach(p.x, f.left) && betweenY) return FrameHit::kLeft;
    if (withinReach(p.y, f.top) && betweenX) return FrameHit::kTop;
    return FrameHit::kNone;
}

// The drag a press at `p` starts on the frame `f` (client pixels) whose edges are `bed` (bed
// units): the edges it moves, and `mode`; kNone when it is not on the frame.
DragMode hitFrame(PreviewState& st, POINT p, const RECT& f, RECT& bed, DragMode mode) {
    st.left = st.top = st.right = st.bottom = nullptr;
    switch (hitTest(p, f)) {
    case FrameHit::kBottomRight: st.right = &bed.right, st.bottom = &bed.bottom; return mode;
    case FrameHit::kTopRight: st.right = &bed.right, st.top = &bed.top; return mode;
    case FrameHit::kBottomLeft: st.left = &bed.left, st.bottom = &bed.bottom; return mode;
    case FrameHit::kTopLeft: st.left = &bed.left, st.top = &bed.top; return mode;
    case FrameHit::kRight: st.right = &bed.right; return mode;
    case FrameHit::kBottom: st.bottom = &bed.bottom; return mode;
    case FrameHit::kLeft: st.left = &bed.left; return mode;
    case FrameHit::kTop: st.top = &bed.top; return mode;
    default: return kNone;
    }
}

// The cursor over `p` while nothing is dragged: the zoom tools' own, the size cursors over the
// selection's and the preview area's corners and edges, the move cursor inside the selection,
// else the dialog's.
HCURSOR cursorAt(HWND w, const PreviewState& st, POINT p) {
    if (st.s->previewTool == 1) return LoadCursorW(Session().instance, MAKEINTRESOURCEW(IDC_CURSOR_ZOOM_IN));
    if (st.s->previewTool == 2) return LoadCursorW(Session().instance, MAKEINTRESOURCEW(IDC_CURSOR_ZOOM_OUT));
    const RECT selection = frameToClient(w, st, st.s->scanArea);
    FrameHit hit = hitTest(p, selection);
    if (hit == FrameHit::kNone) hit = hitTest(p, frameToClient(w, st, st.s->previewArea));
    switch (hit) {
    case FrameHit::kTopLeft:
    case FrameHit::kBottomRight: return LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursorSizeNwse));
    case FrameHit::kTopRight:
    case FrameHit::kBottomLeft: return LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursorSizeNesw));
    case FrameHit::kLeft:
    case FrameHit::kRight: return LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursorSizeWe));
    case FrameHit::kTop:
    case FrameHit::kBottom: return LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursorSizeNs));
    default: break;
    }
    if (inside(selection, p)) return LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursorSizeAll));
    return LoadCursorW(Session().instance, MAKEINTRESOURCEW(IDC_CURSOR_DIALOG));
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
    if (st.mode == kNone) (void)SetCursor(cursorAt(w, st, p));  // the one before is no matter
    if (st.mode == kNone || s.previewTool != 0) return followPointer(w, st, p);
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
    followPointer(w, st, p);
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
