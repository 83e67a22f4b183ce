// Engine objects for a driver's tests, built from the same records the engine's DC calls use.
#include "eng_testing.h"

#include <algorithm>
#include <cmath>

#include "eng_font.h"
#include "eng_objects.h"

namespace engtest {

using namespace eng;

struct EngineObjects::Held {
    std::vector<std::unique_ptr<Brush>> brushes;
    std::vector<std::unique_ptr<Surface>> surfaces;
    std::vector<std::unique_ptr<Xlate>> xlates;
    std::vector<std::unique_ptr<Path>> paths;
    std::vector<std::unique_ptr<Clip>> clips;
    std::vector<std::unique_ptr<Xform>> xforms;
    std::vector<std::unique_ptr<Font>> fonts;
    std::vector<std::unique_ptr<Str>> strings;
    Palette device;
};

EngineObjects::EngineObjects() : held_(std::make_unique<Held>()) { held_->device.mode = PAL_BGR; }
EngineObjects::~EngineObjects() = default;

BRUSHOBJ* EngineObjects::brush() {
    auto b = std::make_unique<Brush>();
    BRUSHOBJ& bo = *b;
    bo = BRUSHOBJ{0xFFFFFFFF, nullptr, 0};
    held_->brushes.push_back(std::move(b));
    return held_->brushes.back().get();
}

SURFOBJ* EngineObjects::bitmap(LONG width, LONG height, ULONG format, bool bottomUp) {
    auto s = makeBitmap(width, height, format);
    if (bottomUp && height > 0) {
        s->pvScan0 = s->owned.data() + size_t(s->lDelta) * size_t(height - 1);
        s->lDelta = -s->lDelta;
        s->fjBitmap = 0;
    }
    held_->surfaces.push_back(std::move(s));
    return held_->surfaces.back().get();
}

XLATEOBJ* EngineObjects::xlate(ULONG format, const std::vector<COLORREF>& palette) {
    Palette src;
    if (!palette.empty()) {
        src.mode = PAL_INDEXED;
        src.colors.assign(palette.begin(), palette.end());
    }
    held_->xlates.push_back(makeXlate(format, palette.empty() ? nullptr : &src, held_->device));
    return held_->xlates.back().get();
}

XLATEOBJ* EngineObjects::xlateFrom(ULONG format, ULONG mode) {
    Palette src;
    src.mode = mode;
    if (mode == PAL_BITFIELDS) src.red = 0x7C00, src.green = 0x03E0, src.blue = 0x001F;
    held_->xlates.push_back(makeXlate(format, &src, held_->device));
    held_->xlates.back()->flXlate &= ~FLONG(XO_TRIVIAL);
    return held_->xlates.back().get();
}

PATHOBJ* EngineObjects::path(const std::vector<Record>& records, FLONG flags) {
    auto p = std::make_unique<Path>();
    PATHOBJ& po = *p;
    po = PATHOBJ{flags, 0};
    for (const Record& r : records) {
        p->records.push_back(Path::Record{r.flags, r.points});
        p->cCurves += ULONG(r.points.size());
    }
    p->cursor = 0;
    held_->paths.push_back(std::move(p));
    return held_->paths.back().get();
}

PATHOBJ* EngineObjects::rectangle(LONG left, LONG top, LONG right, LONG bottom) {
    const FLONG f = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
    return path({{f, {toFix(left, top), toFix(right, top), toFix(right, bottom), toFix(left, bottom)}}},
                PO_ALL_INTEGERS);
}

PATHOBJ* EngineObjects::ellipse(LONG left, LONG top, LONG right, LONG bottom) {
    const double kappa = 0.5522847498;
    const double cx = (left + right) * 8.0, cy = (top + bottom) * 8.0, rx = (right - left) * 8.0,
                 ry = (bottom - top) * 8.0;
    auto pt = [](double x, double y) { return POINTFIX{FIX(std::lround(x)), FIX(std::lround(y))}; };
    auto p = std::make_unique<Path>();
    PATHOBJ& po = *p;
    po = PATHOBJ{};
    p->moveTo(pt(cx + rx, cy));
    const POINTFIX arcs[] = {pt(cx + rx, cy - kappa * ry), pt(cx + kappa * rx, cy - ry), pt(cx, cy - ry),
                             pt(cx - kappa * rx, cy - ry), pt(cx - rx, cy - kappa * ry), pt(cx - rx, cy),
                             pt(cx - rx, cy + kappa * ry), pt(cx - kappa * rx, cy + ry), pt(cx, cy + ry),
                             pt(cx + kappa * rx, cy + ry), pt(cx + rx, cy + kappa * ry), pt(cx + rx, cy)};
    p->bezierTo(arcs, 12);
    p->closeFigure();
    p->finish();
    p->fl |= PO_ELLIPSE;
    held_->paths.push_back(std::move(p));
    return held_->paths.back().get();
}

CLIPOBJ* EngineObjects::clip(const std::vector<RECTL>& rects) {
    auto c = std::make_unique<Clip>();
    CLIPOBJ& co = *c;
    co = CLIPOBJ{};
    c->rects = rects;
    if (!rects.empty()) {
        RECTL b = rects.front();
        for (const RECTL& r : rects)
            b = RECTL{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                      std::max(b.bottom, r.bottom)};
        co.rclBounds = b;
    }
    co.iDComplexity = rects.size() > 1 ? DC_COMPLEX : DC_RECT;
    co.iFComplexity = rects.size() > 1 ? FC_COMPLEX : FC_RECT;
    held_->clips.push_back(std::move(c));
    return held_->clips.back().get();
}

XFORMOBJ* EngineObjects::xform(const XFORML& m) {
    auto x = std::make_unique<Xform>();
    x->m = m;
    held_->xforms.push_back(std::move(x));
    return held_->xforms.back().get();
}

FONTOBJ* EngineObjects::fontWithFile(FLONG type, const std::vector<BYTE>& file) {
    FONTOBJ* fo = font(type, {}, XFORML{1, 0, 0, 1, 0, 0});
    static_cast<Font*>(fo)->file = std::make_shared<const std::vector<BYTE>>(file);
    return fo;
}

FONTOBJ* EngineObjects::font(FLONG type, const std::vector<BYTE>& ifi, const XFORML& m, ULONG face) {
    auto f = std::make_unique<Font>();
    FONTOBJ& fo = *f;
    fo = FONTOBJ{};
    fo.iUniq = ULONG(held_->fonts.size() + 1);
    fo.iFace = face;
    fo.flFontType = type;
    f->ifi = ifi;
    // The record is read in place, so it keeps at least its own size.
    if (f->ifi.size() < sizeof(IFIMETRICS)) f->ifi.resize(sizeof(IFIMETRICS), 0);
    f->xform.m = m;
    held_->fonts.push_back(std::move(f));
    return held_->fonts.back().get();
}

FONTOBJ* EngineObjects::trueTypeFont(const LOGFONTW& lf, LONG logPixels, FLONG simulations) {
    std::unique_ptr<Font> f = createFont(lf, logPixels);
    if (!f) return nullptr;
    f->flFontType |= simulations;
    held_->fonts.push_back(std::move(f));
    return held_->fonts.back().get();
}

STROBJ* EngineObjects::string(FONTOBJ* font, LONG x, LONG y, const WCHAR* text, ULONG count, const INT* dx) {
    if (!font || (!text && count)) return nullptr;
    auto s = std::make_unique<Str>();
    layoutString(*s, static_cast<Font*>(font), x, y, text, count, dx);
    held_->strings.push_back(std::move(s));
    return held_->strings.back().get();
}

}  // namespace engtest
