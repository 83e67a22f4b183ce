// RstWhiteAdaptation: normalised primaries matrices and the adaptation between two whites.
#include "RstWhiteAdaptation.h"

#include <array>

namespace {
const RstPrimaries kAdaptationPrimaries = {0.7465, 0.2535, -5.9428, 6.914, 0.1748, 0.0044};

using Vec = std::array<double, 3>;
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec chroma_vector(double x, double y) { return {x, y, 1.0 - x - y}; }
}  // namespace

const RstPrimaries rst_srgb_primaries = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

std::pair<double, double> chromaticity(double X, double Y, double Z) {
    const double s = X + Y + Z;
    return {X / s, Y / s};
}

const RstPrimaries& RstWhiteAdaptation::default_primaries() { return kAdaptationPrimaries; }

RstMatrixD RstWhiteAdaptation::normalized_matrix(const RstXYZ& w, const RstPrimaries& p) {
    const Vec cr = chroma_vector(p.rx, p.ry), cg = chroma_vector(p.gx, p.gy), cb = chroma_vector(p.bx, p.by);
    const Vec rows[3] = {cross(cg, cb), cross(cb, cr), cross(cr, cg)};
    const auto [xw, yw] = chromaticity(w.X, w.Y, w.Z);
    const double s = w.X + w.Y + w.Z;
    const Vec wc = chroma_vector(xw, yw);
    RstMatrixD m(3, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        const double divisor = s * dot(rows[i], wc);
        for (uint32_t j = 0; j < 3; ++j) m.at(i, j) = rows[i][j] / divisor;
    }
    return m;
}

RstMatrixD RstWhiteAdaptation::matrix() const {
    Vec w1 = {source.white.X, source.white.Y, source.white.Z};
    Vec w2 = {target.white.X, target.white.Y, target.white.Z};
    const Vec b1 = {source.black.X, source.black.Y, source.black.Z};
    const Vec b2 = {target.black.X, target.black.Y, target.black.Z};
    bool affine = false;
    for (int i = 0; i < 3; ++i) affine = affine || b1[i] != 0.0 || b2[i] != 0.0;
    if (affine)
        for (int i = 0; i < 3; ++i) {
            w1[i] -= b1[i];
            w2[i] -= b2[i];
        }
    const RstMatrixD m1 = normalized_matrix({w1[0], w1[1], w1[2]}, primaries);
    const RstMatrixD m2 = normalized_matrix({w2[0], w2[1], w2[2]}, primaries);
    std::unique_ptr<RstMatrixD> n = m2.inverse();
    RstMatrixD a(3, 3);
    if (!n) return affine ? RstMatrixD(4, 4, true) : a;  // only for degenerate primaries
    double r[3];
    for (uint32_t k = 0; k < 3; ++k) {
        Vec row1 = {m1.at(k, 0), m1.at(k, 1), m1.at(k, 2)}, row2 = {m2.at(k, 0), m2.at(k, 1), m2.at(k, 2)};
        r[k] = dot(row2, w2) / dot(row1, w1);
    }
    for (uint32_t j = 0; j < 3; ++j)
        for (uint32_t i = 0; i < 3; ++i) {
            double s = 0;
            for (uint32_t k = 0; k < 3; ++k) s += n->at(j, k) * r[k] * m1.at(k, i);
            a.at(j, i) = s;
        }
    if (!affine) return a;
    RstMatrixD out(4, 4, true);
    for (uint32_t j = 0; j < 3; ++j) {
        double t = b2[j];
        for (uint32_t i = 0; i < 3; ++i) {
            out.at(j, i) = a.at(j, i);
            t -= a.at(j, i) * b1[i];
        }
        out.at(j, 3) = t;
    }
    return out;
}
