// RstMatrix: the small dense matrix of the colour code, over double or FixedReal<LONG,12>. Sums
// of products are added from the smallest magnitude up, and an inverted matrix remembers what
// it came from so that inverting it again gives those exact values back.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ColorTransformer.h"

template <class T>
class RstMatrix {
public:
    // values: rows × columns elements row-major, or none for all zero.
    RstMatrix(uint32_t rows, uint32_t columns, const T* values, bool affine);
    RstMatrix(uint32_t rows, uint32_t columns, bool affine = false)
        : RstMatrix(rows, columns, nullptr, affine) {}
    RstMatrix(const RstMatrix&) = default;
    RstMatrix& operator=(const RstMatrix&) = default;

    T& at(uint32_t i, uint32_t j) { return values[static_cast<size_t>(i) * columns + j]; }
    const T& at(uint32_t i, uint32_t j) const { return values[static_cast<size_t>(i) * columns + j]; }

    // this = this × other (other's row count must equal this's column count); other may be
    // this matrix. Drops the remembered inverse.
    RstMatrix& operator*=(const RstMatrix& other);
    RstMatrix operator*(const RstMatrix& other) const {
        RstMatrix r(*this);
        r *= other;
        return r;
    }
    void scale(T factor);
    bool is_identity() const;
    // 3 × 3, or the upper-left 3 × 3 block of a 4 × 4 affine matrix; 0 for other sizes.
    T determinant() const;
    // In place; the caller has checked the determinant. 3 × 3 and affine 4 × 4 only.
    void invert();
    // None when not square, of an unsupported size, or singular.
    std::unique_ptr<RstMatrix> inverse() const;
    RstMatrix homogeneous() const;
    RstMatrix linear_part() const;
    bool has_remembered_inverse() const { return has_inverse_; }

    std::vector<T> values;
    uint32_t rows;
    uint32_t columns;
    std::vector<T> inverse_values;  // meaningful when has_remembered_inverse()
    bool affine;

private:
    bool has_inverse_ = false;
};

using RstMatrixD = RstMatrix<double>;
using RstMatrixF = RstMatrix<Fixed12>;

// The fixed-point form of a double matrix: every element × 4096 truncated toward zero.
RstMatrixF rst_matrix_to_fixed(const RstMatrixD& m);
