// The library's integer hue, saturation and lightness (all 0..255) and the way back. The
// arithmetic is 32-bit integer with C's truncating division, as the correction tables were
// tuned on it; the way back is not an exact inverse.
#pragma once

#include <windows.h>

struct ClarixHsl {
    LONG h, s, l;
};

inline LONG clarix_clamp(LONG v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

inline ClarixHsl clarix_to_hsl(LONG red, LONG green, LONG blue) {
    const LONG mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const LONG mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    ClarixHsl out{0, 0, (mx + mn) / 2};
    if (mx == mn) return out;
    const LONG d = mx - mn;
    LONG h;
    if (blue == mx)
        h = 171 + (red - green) * 43 / d;
    else if (green > red)
        h = 86 + (blue - red) * 43 / d;
    else
        h = 1 + (green - blue) * 43 / d;
    if (h < 0) h += 255;
    const LONG sum = mx + mn;
    const LONG s = sum > 257 ? d * 255 / (510 - sum) : d * 255 / sum;
    out.h = clarix_clamp(h);
    out.s = clarix_clamp(s);
    out.l = clarix_clamp(out.l);
    return out;
}

inline LONG clarix_hue_part(LONG h, LONG m1, LONG m2) {
    if (h < 0)
        h += 255;
    else if (h >= 256)
        h -= 255;
    LONG v;
    if (h <= 42)
        v = m1 + h * (m2 - m1) / 43;
    else if (h < 128)
        v = m2;
    else if (h < 170)
        v = m1 + 4 * (m2 - m1) - h * (m2 - m1) / 43;
    else
        v = m1;
    return clarix_clamp(v);
}

// Writes red, green and blue of (h, s, l).
inline void clarix_from_hsl(LONG h, LONG s, LONG l, LONG* red, LONG* green, LONG* blue) {
    if (s == 0) {
        *red = *green = *blue = l;
        return;
    }
    const LONG t = s * l / 255;
    const LONG m2 = l <= 128 ? l + t : l + s - t;
    const LONG m1 = 2 * l - m2;
    *red = clarix_hue_part(h + 85, m1, m2);
    *green = clarix_hue_part(h, m1, m2);
    *blue = clarix_hue_part(h - 85, m1, m2);
}
