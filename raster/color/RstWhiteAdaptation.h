// RstWhiteAdaptation: the von Kries matrix that carries XYZ values from one white (and black)
// to another by scaling in the space of a set of primaries.
#pragma once
#include <utility>

#include "RstMatrix.h"
#include "RstTransformColor.h"

// x, y of red, green and blue.
struct RstPrimaries {
    double rx, ry, gx, gy, bx, by;
};
extern const RstPrimaries rst_srgb_primaries;

struct RstWhitePoint {
    RstWhitePoint() = default;
    explicit RstWhitePoint(const RstXYZ& w) : white(w), black{0, 0, 0} {}
    RstWhitePoint(const RstXYZ& w, const RstXYZ& b) : white(w), black(b) {}
    RstXYZ white{0, 0, 0};
    RstXYZ black{0, 0, 0};
};

// (X / S, Y / S) with S = X + Y + Z.
std::pair<double, double> chromaticity(double X, double Y, double Z);

class RstWhiteAdaptation {
public:
    RstWhiteAdaptation(const RstWhitePoint& source, const RstWhitePoint& target, const RstPrimaries& primaries)
        : source(source), target(target), primaries(primaries) {}
    static const RstPrimaries& default_primaries();
    // XYZ to the primaries' space, each row scaled so that white maps to 1.
    static RstMatrixD normalized_matrix(const RstXYZ& white, const RstPrimaries& primaries);
    // 3 × 3, or 4 × 4 affine when a black is not zero.
    RstMatrixD matrix() const;

    RstWhitePoint source;
    RstWhitePoint target;
    RstPrimaries primaries;
};
