// Band correction: the three final tables, then, for colour images, the saturation through
// the library's hue, saturation and lightness. The tables and the choice of path are settled
// once per band so that the per-pixel loops hold no decisions beyond the colour itself.
#include "clarix_correct.h"

#include "clarix_color.h"
#include "clarix_tables.h"

namespace {

void correct_tables(const ClarixHandle& h, const BYTE* src, BYTE* dst, size_t count) {
    const BYTE* tr = h.finalTables[kClarixRed];
    const BYTE* tg = h.finalTables[kClarixGreen];
    const BYTE* tb = h.finalTables[kClarixBlue];
    for (size_t i = 0; i < count; ++i, src += 3, dst += 3) {
        const BYTE b = tb[src[0]], g = tg[src[1]], r = tr[src[2]];
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
    }
}

// satOf(S', L) is the saturation step after the curve.
template <class SatOf>
void correct_colour(const ClarixHandle& h, const BYTE* src, BYTE* dst, size_t count, SatOf satOf) {
    const BYTE* tr = h.finalTables[kClarixRed];
    const BYTE* tg = h.finalTables[kClarixGreen];
    const BYTE* tb = h.finalTables[kClarixBlue];
    for (size_t i = 0; i < count; ++i, src += 3, dst += 3) {
        const ClarixHsl hsl = clarix_to_hsl(tr[src[2]], tg[src[1]], tb[src[0]]);
        const LONG s = satOf(h.satCurve[hsl.s], hsl.l);
        LONG r, g, b;
        clarix_from_hsl(hsl.h, s, hsl.l, &r, &g, &b);
        dst[0] = static_cast<BYTE>(b);
        dst[1] = static_cast<BYTE>(g);
        dst[2] = static_cast<BYTE>(r);
    }
}

}  // namespace

bool clarix_saturation_is_neutral(const ClarixHandle& h) {
    for (int i = 0; i < kClarixLevels; ++i)
        if (h.satCurve[i] != i) return false;
    if (h.colourFlag == kClarixPartialSaturation) return true;
    return h.satGain == 0.0f && h.satBase == 0.1f;
}

void clarix_correct(const ClarixHandle& h, const BYTE* source, BYTE* destination, size_t count) {
    // The way back from hue, saturation and lightness is not exact, so a saturation step that
    // changes nothing is left out: an image the finish did not correct stays as it was.
    if (h.colourFlag == kClarixNoSaturation || clarix_saturation_is_neutral(h)) {
        correct_tables(h, source, destination, count);
    } else if (h.colourFlag == kClarixPartialSaturation) {
        correct_colour(h, source, destination, count, [](LONG s, LONG) { return s; });
    } else if (h.satTable) {
        const BYTE* table = h.satTable;
        correct_colour(h, source, destination, count, [table](LONG s, LONG l) { return LONG{table[s * 256 + l]}; });
    } else {
        const float gain = h.satGain, base = h.satBase;
        correct_colour(h, source, destination, count, [gain, base](LONG s, LONG l) {
            return static_cast<LONG>(clarix_saturation(s, l, gain, base));
        });
    }
}
