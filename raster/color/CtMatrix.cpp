// CtMatrix: construction, kernels, inverses and the factories of the matrix transformers.
#include "CtMatrix.h"

#include <cmath>
#include <new>

#include "RstContext.h"
#include "RstSimd.h"
#include "RstStatus.h"

namespace {

template <class Real>
Real scale_factor(uint32_t out_max, uint32_t in_max) {
    if constexpr (std::is_same_v<Real, Fixed12>) {
        (void)out_max;
        (void)in_max;
        return Fixed12::from_int(1);  // 8 → 8 only: the weights stay as they are
    } else {
        return static_cast<double>(out_max) / static_cast<double>(in_max);
    }
}

template <class Real>
Real offset_of(Real element, uint32_t out_max) {
    if constexpr (std::is_same_v<Real, Fixed12>)
        return Fixed12::from_raw(static_cast<LONG>(static_cast<uint32_t>(element.raw) * out_max));
    else
        return element * static_cast<double>(out_max);
}

}  // namespace

template <class In, class Out>
CtMatrix<In, Out>::CtMatrix(const RstMatrix<Real>& weights)
    : CtColorTransformerMToN<In, Out>(weights.columns, weights.rows), matrix_(weights),
      accumulator_(weights.rows) {
    matrix_.affine = false;
    matrix_.scale(scale_factor<Real>(CtTraits<Out>::max, CtTraits<In>::max));
    if constexpr (std::is_same_v<Real, Fixed12> && std::is_same_v<InS, uint8_t> && std::is_same_v<OutS, uint8_t>) {
        if (rst_simd_level() >= kRstSimdAvx2 && weights.columns == 3) {
            if (weights.rows == 3) vector_ = rst_matrix_3to3_u8_avx2;
            else if (weights.rows == 1) vector_ = rst_matrix_3to1_u8_avx2;
        }
    } else if constexpr (std::is_same_v<Real, double> && std::is_same_v<InS, uint16_t>) {
        if (rst_simd_level() >= kRstSimdAvx2 && weights.columns == 3 && weights.rows == 3) {
            if constexpr (std::is_same_v<OutS, uint16_t>) vector_double_ = rst_matrix_3to3_u16_to_u16_avx2;
            else if constexpr (std::is_same_v<OutS, uint8_t>) vector_double_ = rst_matrix_3to3_u16_to_u8_avx2;
        }
    }
}

template <class In, class Out>
CtMatrixAffine<In, Out>::CtMatrixAffine(const RstMatrix<Real>& whole)
    : CtMatrix<In, Out>(whole.linear_part()), source_(whole) {
    const uint32_t n = whole.rows ? whole.rows - 1 : 0, m = whole.columns ? whole.columns - 1 : 0;
    offsets_.resize(n);
    for (uint32_t j = 0; j < n; ++j) offsets_[j] = offset_of<Real>(whole.at(j, m), CtTraits<Out>::max);
}

template <class In, class Out>
void CtMatrixAffine<In, Out>::transform(typename CtColorTransformer<In, Out>::InPtr in,
                                         typename CtColorTransformer<In, Out>::OutPtr out, uint32_t count) const {
    this->template run<0, 0>(in, out, count, offsets_.data());
}

// The inverse of a matrix transformer: class C (with In and Out exchanged) built from the
// inverted source; reason 2 when the source has none.
template <class C, class Real>
ColorTransformerInverse matrix_inverse(const RstMatrix<Real>& source) {
    std::unique_ptr<RstMatrix<Real>> g = source.inverse();
    if (!g) return {nullptr, kCtInverseNone};
    return {new (std::nothrow) C(*g), kCtInverseBuilt};
}

template <class In, class Out>
ColorTransformerInverse CtMatrixAffine<In, Out>::inverse() const {
    return matrix_inverse<CtMatrixAffine<Out, In>>(source_);
}
template <class In, class Out, uint32_t M, uint32_t N>
ColorTransformerInverse CtMatrixAffineMToN<In, Out, M, N>::inverse() const {
    return matrix_inverse<CtMatrixAffineMToN<Out, In, N, M>>(this->source_);
}
template <class In, class Out>
ColorTransformerInverse CtMatrixLinear<In, Out>::inverse() const {
    return matrix_inverse<CtMatrixLinear<Out, In>>(source_);
}
template <class In, class Out, uint32_t M, uint32_t N>
ColorTransformerInverse CtMatrixLinearMToN<In, Out, M, N>::inverse() const {
    return matrix_inverse<CtMatrixLinearMToN<Out, In, N, M>>(this->source_);
}

bool rst_matrix_is_reducing(const RstMatrixD& m) {
    if (m.affine) return false;
    for (uint32_t i = 0; i < m.rows; ++i) {
        long double sum = 0;
        for (uint32_t j = 0; j < m.columns; ++j) {
            const double e = m.at(i, j);
            if (!(e >= 0.0 && e <= 1.0)) return false;
            sum += e;
        }
        if (!(sum >= 0.0L && sum <= 1.0L)) return false;
    }
    return true;
}

namespace {

template <class In, class Out, class Real>
ColorTransformer* build_family(const RstMatrix<Real>& m) {
    if (m.affine) {
        const uint32_t mi = m.columns - 1, ni = m.rows - 1;
        if (mi == 3 && ni == 3) return new CtMatrixAffineMToN<In, Out, 3, 3>(m);
        if (mi == 3 && ni == 1) return new CtMatrixAffineMToN<In, Out, 3, 1>(m);
        if (mi == 1 && ni == 3) return new CtMatrixAffineMToN<In, Out, 1, 3>(m);
        return new CtMatrixAffine<In, Out>(m);
    }
    return nullptr;
}

template <class In, class Out, class Real>
ColorTransformer* build_linear(const RstMatrix<Real>& m, bool reducing) {
    const uint32_t mi = m.columns, ni = m.rows;
    if (reducing) {
        if (mi == 3 && ni == 3) return new CtReduceMatrixLinearMToN<In, Out, 3, 3>(m);
        if (mi == 3 && ni == 1) return new CtReduceMatrixLinearMToN<In, Out, 3, 1>(m);
        if (mi == 1 && ni == 3) return new CtReduceMatrixLinearMToN<In, Out, 1, 3>(m);
        return new CtReduceMatrixLinear<In, Out>(m);
    }
    if (mi == 3 && ni == 3) return new CtMatrixLinearMToN<In, Out, 3, 3>(m);
    if (mi == 3 && ni == 1) return new CtMatrixLinearMToN<In, Out, 3, 1>(m);
    if (mi == 1 && ni == 3) return new CtMatrixLinearMToN<In, Out, 1, 3>(m);
    return new CtMatrixLinear<In, Out>(m);
}

template <class In, class Out, class Real>
ColorTransformer* build(const RstMatrix<Real>& m, bool reducing) {
    // An affine matrix needs its homogeneous row and column; an empty one would have no block.
    if (m.affine && (m.rows < 2 || m.columns < 2)) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColorMatrix::create()");
        return nullptr;
    }
    if (m.affine) return build_family<In, Out>(m);
    return build_linear<In, Out>(m, reducing);
}

ColorTransformer* create_matrix(const ColorOutputAttributes& input, const RstMatrixD& m, bool to_8bit) {
    if (input.output_kind() != kCtKindUInt) {
        rst_report(RST_ERROR_COMBINATION, "RstTransformColorMatrix::create()");
        return nullptr;
    }
    const bool reducing = rst_matrix_is_reducing(m);
    switch (input.output_bits()) {
    case 8:
        return build<UIntNBit<8>, UIntNBit<8>>(rst_matrix_to_fixed(m), reducing);
    case 16:
        if (to_8bit) return build<UIntNBit<16>, UIntNBit<8>>(m, reducing);
        return build<UIntNBit<16>, UIntNBit<16>>(m, reducing);
    default:
        rst_report(RST_ERROR_COMBINATION, "RstTransformColorMatrix::create()");
        return nullptr;
    }
}

}  // namespace

ColorTransformer* rst_create_matrix_transformer(const ColorOutputAttributes& input, const RstMatrixD& m) {
    return create_matrix(input, m, false);
}

ColorTransformer* rst_create_matrix_transformer_to_8bit(const ColorOutputAttributes& input,
                                                       const RstMatrixD& m) {
    return create_matrix(input, m, true);
}
