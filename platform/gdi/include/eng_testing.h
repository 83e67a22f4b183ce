// Engine objects for a driver's own tests, made without a DC: a brush the driver realises, a
// pattern surface top-down or bottom-up, the translation of a format's colours to the 24-bit
// device, a path of chosen records, a clip of rectangles and a world transform. Everything an
// `EngineObjects` made lives until it is destroyed.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <memory>
#include <vector>

namespace engtest {

// The escapes printer DCs pass to their drivers while a tap is set, for tests of what a
// configuration module sends: each code with its input and answer. A code in `failing` answers
// -1 without reaching the driver; one in `canned` answers its answer with its bytes as output
// (as many as fit), also without reaching it. One tap for the process at a time; null removes it.
struct EscapeCall {
    int code;
    std::vector<BYTE> in;
    int answer;
};
struct CannedEscape {
    int code;
    int answer;
    std::vector<BYTE> out;
};
struct EscapeTap {
    std::vector<EscapeCall> calls;
    std::vector<int> failing;
    std::vector<CannedEscape> canned;
};
WINBASEAPI void tapEscapes(EscapeTap* tap);

// One path record as PATHOBJ_bEnum hands it out; the engine's own paths never hold some of
// these (a Bézier record of a point count that is no multiple of three).
struct Record {
    FLONG flags;
    std::vector<POINTFIX> points;
};

class WINBASEAPI EngineObjects {
public:
    EngineObjects();
    ~EngineObjects();
    EngineObjects(const EngineObjects&) = delete;
    EngineObjects& operator=(const EngineObjects&) = delete;

    // An engine brush of no solid colour (-1) and nothing realised.
    BRUSHOBJ* brush();
    // A bitmap with zeroed bits; `bottomUp` puts its first row last in memory, as DIBs are.
    SURFOBJ* bitmap(LONG width, LONG height, ULONG format, bool bottomUp);
    // The translation from `format` (with `palette`, or the format's default colours) to a
    // 24-bit device; indexed formats get a colour table, the others none.
    XLATEOBJ* xlate(ULONG format, const std::vector<COLORREF>& palette = {});
    // The translation from a direct-colour `format` whose colours are laid out as `mode` says
    // (PAL_RGB, PAL_BGR, or PAL_BITFIELDS with 5-5-5 masks) to the 24-bit device, computed colour
    // by colour even where the two layouts agree.
    XLATEOBJ* xlateFrom(ULONG format, ULONG mode);
    // A path of these records and PATHOBJ flags.
    PATHOBJ* path(const std::vector<Record>& records, FLONG flags = 0);
    // The closed rectangle Rectangle draws, and the four quarter arcs of Ellipse (PO_ELLIPSE).
    PATHOBJ* rectangle(LONG left, LONG top, LONG right, LONG bottom);
    PATHOBJ* ellipse(LONG left, LONG top, LONG right, LONG bottom);
    // A clip of these rectangles: DC_RECT for one, DC_COMPLEX for more.
    CLIPOBJ* clip(const std::vector<RECTL>& rects);
    XFORMOBJ* xform(const XFORML& m);
    // A font object of `type` whose TrueType file, as FONTOBJ_pvTrueTypeFontFile hands it out, is
    // `file`; like the one below it has no glyphs of its own.
    FONTOBJ* fontWithFile(FLONG type, const std::vector<BYTE>& file);
    // A font object of `type` (FO_TYPE_* with FO_SIM_* flags) and face index `face`, whose
    // IFIMETRICS are `ifi` (the record with its names) and whose notional-to-device transform is
    // `m`; it has no glyphs and no font file.
    FONTOBJ* font(FLONG type, const std::vector<BYTE>& ifi, const XFORML& m, ULONG face = 1);
    // The TrueType font the engine makes for a logical font at `logPixels` dots per inch (from
    // the machine's fonts, C:\Windows\Fonts of the host root), with its glyphs and file and the
    // FO_SIM_* flags of `simulations`; null when no font file is there.
    FONTOBJ* trueTypeFont(const LOGFONTW& lf, LONG logPixels, FLONG simulations = 0);
    // The string a text call of `count` characters at (x, y) hands a driver in that font,
    // advancing by the font's advances or by `dx`.
    STROBJ* string(FONTOBJ* font, LONG x, LONG y, const WCHAR* text, ULONG count, const INT* dx = nullptr);

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

}  // namespace engtest
