// The series are evaluated in float throughout, each in one fixed order, and the file is built
// without contraction into fused multiply-adds: the same inputs give the same bits on every
// machine the driver runs on.
#include "float_math.h"

namespace {

constexpr int kSinLastPower = 19;
constexpr int kAtanSteps = 10;

float absf(float v) { return v < 0 ? -v : v; }

}  // namespace

float Math_Sin(float x) {
    bool negate = false;
    if (x > kMathPi) {
        // sin(x) = -sin(x - pi): the series then stays near its centre.
        x -= kMathPi;
        negate = true;
    }
    const float square = x * x;
    float term = x, sum = x;
    for (int n = 3; n <= kSinLastPower; n += 2) {
        term = -term * square / float((n - 1) * n);
        sum += term;
    }
    return negate ? -sum : sum;
}

float Math_Cos(float x) {
    if (x > kMathPi) x = kMathTwoPi - x;
    return Math_Sin(x + kMathHalfPi);
}

float Math_Sqrt(float x) {
    if (x <= 0) return 0;
    float r = x > 1 ? x : 1.0f;
    for (;;) {
        const float next = (x / r + r) / 2;
        if (!(next < r)) return r;
        r = next;
    }
}

float Math_Atan(float x) {
    if (x > 1) return kMathHalfPi - Math_Atan(1 / x);
    if (x < -1) return -kMathHalfPi - Math_Atan(1 / x);
    // atan x = x / (1 + x^2 / (3 + 4x^2 / (5 + 9x^2 / ...))), from its tenth step up.
    float tail = 0;
    for (int k = kAtanSteps; k >= 1; --k) {
        const float kx = float(k) * x;
        tail = kx * kx / (float(2 * k + 1) + tail);
    }
    return x / (1 + tail);
}

float Math_Asin(float x) {
    if (x == 1) return kMathHalfPi;
    if (x == -1) return -kMathHalfPi;
    return Math_Atan(x / Math_Sqrt(1 - x * x));
}

float Geom_FloatLength(float a, float b) {
    if (b == 0) return absf(a);
    if (a == 0) return absf(b);
    const float sum = a * a + b * b;
    return sum == 1 ? 1.0f : Math_Sqrt(sum);
}

int Geom_AngleDegrees(float x, float y) {
    if (y == 0) return x < 0 ? 180 : 0;
    if (x == 0) return y > 0 ? 90 : 270;
    int a = int(Math_Asin(y / Geom_FloatLength(x, y)) * 180 / kMathPi);
    if (x < 0) a = 180 - a;
    if (a < 0) a += 360;
    return a;
}

XformParts Xform_Decompose(float m11, float m12, float m21, float m22) {
    XformParts p{};
    p.xScale = Geom_FloatLength(m11, m12);
    const float f = Geom_FloatLength(m21, m22);
    // Device y grows downwards: the directions are those of the vectors turned upright.
    p.angle = Geom_AngleDegrees(m11, -m12);
    int d = (p.angle - Geom_AngleDegrees(m21, -m22)) % 360;
    if (d < 0) d += 360;
    if (d == 90) {
        p.yScale = f;
    } else if (d == 270) {
        p.yScale = -f;
    } else if (d != 0 && d != 180) {
        const float r = float(d) * kMathRadiansPerDegree;
        p.yScale = Math_Sin(r) * f;
        p.shearX = p.xScale != 0 ? -Math_Cos(r) * f / p.xScale : 0;
    }
    return p;
}
