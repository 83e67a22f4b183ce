// RstMatrix: products, determinant and inverse with sorted sums, for double and fixed point.
#include "RstMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// Element arithmetic of the two element types.
struct DoubleOps {
    static double mul(double a, double b) { return a * b; }
    static double neg(double a) { return -a; }
    static double mag(double a) { return std::fabs(a); }
    static double zero() { return 0.0; }
    static double one() { return 1.0; }
    static double to_double(double a) { return a; }
    static double from_double(double a) { return a; }
};
struct FixedOps {
    // The 64-bit product shifted right by 12, low 32 bits kept (rounds toward minus infinity).
    static Fixed12 mul(Fixed12 a, Fixed12 b) {
        const int64_t p = static_cast<int64_t>(a.raw) * b.raw;
        return Fixed12::from_raw(static_cast<LONG>(static_cast<uint32_t>(static_cast<uint64_t>(p >> 12))));
    }
    static Fixed12 neg(Fixed12 a) { return -a; }
    static int64_t mag(Fixed12 a) { return a.raw < 0 ? -static_cast<int64_t>(a.raw) : a.raw; }
    static Fixed12 zero() { return Fixed12{}; }
    static Fixed12 one() { return Fixed12::from_int(1); }
    static double to_double(Fixed12 a) { return a.to_double(); }
    static Fixed12 from_double(double a) { return Fixed12::from_double(a); }
};
template <class T>
using Ops = std::conditional_t<std::is_same_v<T, double>, DoubleOps, FixedOps>;

// Adds the terms from the smallest magnitude up.
template <class T, size_t N>
T sorted_sum(T (&terms)[N], size_t n) {
    using O = Ops<T>;
    std::sort(terms, terms + n, [](const T& a, const T& b) { return O::mag(a) < O::mag(b); });
    T sum = O::zero();
    for (size_t i = 0; i < n; ++i) sum += terms[i];
    return sum;
}

template <class T>
T sorted_sum_vec(std::vector<T>& terms) {
    using O = Ops<T>;
    std::sort(terms.begin(), terms.end(), [](const T& a, const T& b) { return O::mag(a) < O::mag(b); });
    T sum = O::zero();
    for (const T& t : terms) sum += t;
    return sum;
}

// The adjugate rule for a 3 × 3 block of a double matrix with row stride `stride`.
void invert3(const double* m, size_t stride, double d, double* out, size_t out_stride) {
    auto e = [&](int i, int j) { return m[i * stride + j]; };
    const double r[9] = {
        (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) / d, (e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2)) / d,
        (e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1)) / d, (e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2)) / d,
        (e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0)) / d, (e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) / d,
        (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0)) / d, (e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1)) / d,
        (e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0)) / d,
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i * out_stride + j] = r[i * 3 + j];
}

}  // namespace

template <class T>
RstMatrix<T>::RstMatrix(uint32_t r, uint32_t c, const T* v, bool a)
    : values(static_cast<size_t>(r) * c, Ops<T>::zero()), rows(r), columns(c), affine(a) {
    if (v) std::copy(v, v + values.size(), values.begin());
}

template <class T>
RstMatrix<T>& RstMatrix<T>::operator*=(const RstMatrix& b) {
    using O = Ops<T>;
    const uint32_t n = columns;
    std::vector<T> result(static_cast<size_t>(rows) * b.columns);
    std::vector<T> terms(n);
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < b.columns; ++j) {
            for (uint32_t k = 0; k < n; ++k) terms[k] = O::mul(at(i, k), b.at(k, j));
            result[static_cast<size_t>(i) * b.columns + j] = sorted_sum_vec(terms);
        }
    values.swap(result);
    columns = b.columns;
    has_inverse_ = false;
    inverse_values.clear();
    return *this;
}

template <class T>
void RstMatrix<T>::scale(T factor) {
    for (T& v : values) v = Ops<T>::mul(v, factor);
    has_inverse_ = false;
    inverse_values.clear();
}

template <class T>
bool RstMatrix<T>::is_identity() const {
    if (rows != columns) return false;
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < columns; ++j)
            if (!(at(i, j) == (i == j ? Ops<T>::one() : Ops<T>::zero()))) return false;
    return true;
}

template <class T>
T RstMatrix<T>::determinant() const {
    using O = Ops<T>;
    if (!((rows == 3 && columns == 3) || (rows == 4 && columns == 4))) return O::zero();
    auto m = [&](int i, int j) { return at(i, j); };
    T terms[6] = {
        O::mul(O::mul(m(0, 0), m(1, 1)), m(2, 2)),
        O::mul(O::mul(m(0, 1), m(1, 2)), m(2, 0)),
        O::mul(O::mul(m(0, 2), m(1, 0)), m(2, 1)),
        O::neg(O::mul(O::mul(m(0, 0), m(1, 2)), m(2, 1))),
        O::neg(O::mul(O::mul(m(0, 1), m(1, 0)), m(2, 2))),
        O::neg(O::mul(O::mul(m(0, 2), m(1, 1)), m(2, 0))),
    };
    return sorted_sum(terms, 6);
}

template <class T>
void RstMatrix<T>::invert() {
    using O = Ops<T>;
    std::vector<double> m(values.size());
    for (size_t i = 0; i < values.size(); ++i) m[i] = O::to_double(values[i]);
    RstMatrixD dm(rows, columns, m.data(), affine);
    const double d = dm.determinant();
    std::vector<double> out(m);
    if (rows == 3) {
        invert3(m.data(), 3, d, out.data(), 3);
    } else if (rows == 4) {
        invert3(m.data(), 4, d, out.data(), 4);
        for (int i = 0; i < 3; ++i) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += out[i * 4 + k] * m[k * 4 + 3];
            out[i * 4 + 3] = -s;
        }
    }
    for (size_t i = 0; i < values.size(); ++i) values[i] = O::from_double(out[i]);
}

template <class T>
std::unique_ptr<RstMatrix<T>> RstMatrix<T>::inverse() const {
    if (has_inverse_) {
        auto r = std::make_unique<RstMatrix>(rows, columns, inverse_values.data(), affine);
        r->inverse_values = values;
        r->has_inverse_ = true;
        return r;
    }
    if (rows != columns || (rows != 3 && rows != 4)) return nullptr;
    if (determinant() == Ops<T>::zero()) return nullptr;
    auto r = std::make_unique<RstMatrix>(*this);
    r->invert();
    r->inverse_values = values;
    r->has_inverse_ = true;
    return r;
}

template <class T>
RstMatrix<T> RstMatrix<T>::homogeneous() const {
    RstMatrix r(rows + 1, columns + 1, nullptr, false);
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < columns; ++j) r.at(i, j) = at(i, j);
    r.at(rows, columns) = Ops<T>::one();
    return r;
}

template <class T>
RstMatrix<T> RstMatrix<T>::linear_part() const {
    const uint32_t r = rows ? rows - 1 : 0, c = columns ? columns - 1 : 0;
    RstMatrix out(r, c, nullptr, false);
    for (uint32_t i = 0; i < r; ++i)
        for (uint32_t j = 0; j < c; ++j) out.at(i, j) = at(i, j);
    return out;
}

RstMatrixF rst_matrix_to_fixed(const RstMatrixD& m) {
    RstMatrixF f(m.rows, m.columns, nullptr, m.affine);
    for (size_t i = 0; i < m.values.size(); ++i) f.values[i] = Fixed12::from_double(m.values[i]);
    return f;
}

template class RstMatrix<double>;
template class RstMatrix<Fixed12>;
