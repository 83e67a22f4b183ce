// LUTMaker: the tables fgf_Run applies, from a band record: the level-and-gamma tone curves
// (master over each channel's curve) and the caller's own tables, composed the same way.
#pragma once

#include <windows.h>

#include "imgfilter.h"

enum LUTKind : int {
    kLUTToneCurves = 0,   // 768 bytes: master curve over the channel curves
    kLUTGrayCurve = 1,    // 256 bytes
    kLUTCallerTables = 2, // 768 bytes: table 0 over tables 1 to 3
    kLUTCallerGray = 3,   // 256 bytes: table 0
};

// Bytes a table of the kind holds; 0 for no kind.
int lut_kind_size(int kind);

// The tone curve of one level element: entries below the input shadow s are the output shadow
// a, above the input highlight h the output highlight b, and between them
// a + (b - a) x ((i - s) / (h - s))^(100 / g), truncated, low byte. g 0 is taken as 180 and
// kept within 10 to 999; at i = s = h the entry is a.
void lut_curve(BYTE* out, int g, int s, int h, int a, int b);

class LUTMaker {
public:
    explicit LUTMaker(const FgfParams* params) : params_(params) {}
    virtual ~LUTMaker() = default;

    // Fills table (lut_kind_size(kind) bytes) and returns true; false for a kind other than 0
    // to 3, the table untouched.
    bool build(BYTE* table, int kind);

private:
    // Element e of the four level arrays with the gamma element g.
    void curve(BYTE* out, int levelElement, int gammaElement) const;
    void compose(BYTE* table) const;

    BYTE master_[768] = {};
    BYTE channel_[768] = {};  // blue (pixel byte 0), green, red
    const FgfParams* params_;
};
