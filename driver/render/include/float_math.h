// The text output's own single-precision arithmetic: short series for sine, cosine, square
// root, arc tangent and arc sine, vector lengths and directions in whole degrees, and the
// decomposition of a font's transform into angle, scales and shear. Font names carry the bit
// patterns of these results, so every step is fixed here rather than left to the C library
// (whose results differ between systems by an ulp or two).
#pragma once

#include <windows.h>

inline constexpr float kMathPi = 3.141592f;
inline constexpr float kMathHalfPi = 1.570796f;
inline constexpr float kMathTwoPi = 6.283184f;
inline constexpr float kMathRadiansPerDegree = 0.017453289f;

[[nodiscard]] float Math_Sin(float x);
[[nodiscard]] float Math_Cos(float x);
// 0 for x <= 0.
[[nodiscard]] float Math_Sqrt(float x);
[[nodiscard]] float Math_Atan(float x);
// x in -1..1.
[[nodiscard]] float Math_Asin(float x);
[[nodiscard]] float Geom_FloatLength(float a, float b);
// The direction of (x, y) in whole degrees, 0..359, counter-clockwise from the x axis.
[[nodiscard]] int Geom_AngleDegrees(float x, float y);

// A font transform (notional to device) taken apart the way the text state sets it.
struct XformParts {
    int angle;     // of the baseline, whole degrees
    float xScale;  // the length of the baseline vector
    float yScale;  // signed: negative for a mirrored ascender direction, 0 when degenerate
    float shearX, shearY;
};
[[nodiscard]] XformParts Xform_Decompose(float m11, float m12, float m21, float m22);
