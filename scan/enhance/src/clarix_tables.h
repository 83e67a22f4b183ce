// The correction built after a positive scene decision: levels tables, lightness and shadow
// curves, their composition into the three final tables, and the saturation curve, gain and
// table. Histograms are the handle's normalised ones (fractions of the sampled pixels).
#pragma once

#include "clarix_handle.h"

// The first level from 0 up at which the running sum of the bins exceeds x; 0 when none does.
int clarix_dark_point(const float* hist, double x);
// The first level from 253 down (254 and 255 are not counted) at which the running sum exceeds
// x; 255 when none does.
int clarix_light_point(const float* hist, double x);
// The sum of i x bin i.
double clarix_hist_mean(const float* hist);
// The sum of bins a .. b - 1.
double clarix_band_sum(const float* hist, int a, int b);
// The 8.8 fixed-point stretch of dark .. light to 0 .. 255; the identity when light <= dark.
void clarix_stretch_table(int dark, int light, BYTE* table);
// Moves bin i to bin table[i], in place.
void clarix_remap_hist(float* hist, const BYTE* table);
// The polynomial of lowest degree through n points (n <= 4), in Newton's divided-difference
// form in single precision, at 0..255, clamped to 0..255.
void clarix_curve(const float* xs, const float* ys, int n, float* values);
// The saturation of S at lightness L under gain g and base f, clamped to 0..255.
float clarix_saturation(int s, int l, float gain, float base);

// The mode's parameters, the adjustment steps added.
struct ClarixModeParams {
    int lightStrength;
    double shadowLift;
    double shadowCut;
    double satStrength;
    int rangeLimit;
};
ClarixModeParams clarix_mode_params(const ClarixHandle& h);

// The steps of the build, in the order the finish runs them.
void clarix_build_levels(ClarixHandle& h);
void clarix_build_light_curve(ClarixHandle& h);
void clarix_build_shadow_curve(ClarixHandle& h);
void clarix_compose(ClarixHandle& h);
// Fills the saturation table when the preview was large; when its allocation fails the
// correction computes the saturation per pixel instead.
void clarix_build_saturation(ClarixHandle& h);
// Frees the saturation table block, when there is one.
void clarix_free_saturation_table(ClarixHandle& h);
