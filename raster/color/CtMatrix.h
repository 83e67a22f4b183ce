// CtMatrix: transformers that compute each output component as a weighted sum of the pixel's
// inputs (plus an offset for the affine forms), clipped and rounded; fixed point for 8 → 8
// bits, double otherwise. The written-out MToN forms serve the 3→3, 3→1 and 1→3 shapes.
#pragma once
#include <memory>
#include <type_traits>
#include <vector>

#include "ColorTransformer.h"
#include "RstColorKernels.h"
#include "RstMatrix.h"

template <class In, class Out>
using CtMatrixReal = std::conditional_t<CtTraits<In>::bits == 8 && CtTraits<Out>::bits == 8, Fixed12, double>;

template <class In, class Out>
class CtMatrix : public CtColorTransformerMToN<In, Out> {
public:
    using Real = CtMatrixReal<In, Out>;
    using Rounding = UnaryFunctionComposer2<Clipper<Real, Out>, NearestRounder<Real, Out>>;
    using InS = typename CtTraits<In>::storage;
    using OutS = typename CtTraits<Out>::storage;

    // The weights as used: the given ones × max(Out) / max(In).
    const RstMatrix<Real>& weights() const { return matrix_; }

protected:
    // weights: N × M, unscaled.
    explicit CtMatrix(const RstMatrix<Real>& weights);
    CtMatrix(const CtMatrix& other)
        : CtColorTransformerMToN<In, Out>(other), matrix_(other.matrix_), accumulator_(other.accumulator_.size()),
          vector_(other.vector_), vector_double_(other.vector_double_) {}

    // Sums for fixed (M, N) when both are non-zero, else for the counts of the object.
    template <uint32_t M, uint32_t N>
    void run(const InS* in, OutS* out, uint32_t count, const Real* offsets) const;
    void run_generic_linear(const InS* in, OutS* out, uint32_t count) const;

    RstMatrix<Real> matrix_;
    mutable std::vector<Real> accumulator_;
    // The vector kernel of an 8-bit 3 → 3 or 3 → 1 matrix, chosen when the transformer is made;
    // none where the portable loop below is all there is.
    RstMatrixU8Kernel vector_ = nullptr;
    // The same for a 16-bit 3 → 3 matrix in double precision.
    RstMatrixU16Kernel vector_double_ = nullptr;
};

// The kernels live here so that every unit that builds a matrix class can emit it.
template <class In, class Out>
template <uint32_t M, uint32_t N>
void CtMatrix<In, Out>::run(const InS* in, OutS* out, uint32_t count, const Real* offsets) const {
    const uint32_t m = M ? M : this->input_channels_;
    const uint32_t n = N ? N : this->output_channels_;
    const Real* w = matrix_.values.data();
    uint32_t p = 0;
    if constexpr (std::is_same_v<Real, Fixed12> && std::is_same_v<InS, uint8_t> && std::is_same_v<OutS, uint8_t>) {
        if (vector_ && m == 3 && (n == 3 || n == 1)) {
            int32_t raw[9], raw_offsets[3];
            for (uint32_t i = 0; i < 3 * n; ++i) raw[i] = w[i].raw;
            for (uint32_t j = 0; j < n; ++j) raw_offsets[j] = offsets ? offsets[j].raw : 0;
            p = vector_(in, out, count, raw, raw_offsets);
            in += static_cast<size_t>(p) * m;
            out += static_cast<size_t>(p) * n;
        }
    } else if constexpr (std::is_same_v<Real, double> && std::is_same_v<InS, uint16_t>) {
        if (vector_double_ && m == 3 && n == 3) {
            p = vector_double_(in, out, count, w, offsets);
            in += static_cast<size_t>(p) * m;
            out += static_cast<size_t>(p) * n;
        }
    }
    for (; p < count; ++p, in += m, out += n) {
        for (uint32_t j = 0; j < n; ++j) {
            if constexpr (std::is_same_v<Real, Fixed12>) {
                // 32-bit arithmetic as the fixed-point rule gives it; unsigned so a wrap is defined.
                uint32_t acc = offsets ? static_cast<uint32_t>(offsets[j].raw) : 0u;
                for (uint32_t k = 0; k < m; ++k)
                    acc += static_cast<uint32_t>(in[k]) * static_cast<uint32_t>(w[j * m + k].raw);
                out[j] = Rounding::apply(static_cast<LONG>(acc));
            } else {
                double acc = offsets ? offsets[j] : 0.0;
                for (uint32_t k = 0; k < m; ++k) acc += static_cast<double>(in[k]) * w[j * m + k];
                out[j] = Rounding::apply(acc);
            }
        }
    }
}

template <class In, class Out>
void CtMatrix<In, Out>::run_generic_linear(const InS* in, OutS* out, uint32_t count) const {
    const uint32_t m = this->input_channels_, n = this->output_channels_;
    const Real* w = matrix_.values.data();
    Real* acc = accumulator_.data();
    for (uint32_t p = 0; p < count; ++p, in += m, out += n) {
        if (m == 0) {
            for (uint32_t j = 0; j < n; ++j) out[j] = 0;
            continue;
        }
        if constexpr (std::is_same_v<Real, Fixed12>) {
            for (uint32_t j = 0; j < n; ++j)
                acc[j].raw = static_cast<LONG>(static_cast<uint32_t>(in[0]) * static_cast<uint32_t>(w[j * m].raw));
            for (uint32_t k = 1; k < m; ++k)
                for (uint32_t j = 0; j < n; ++j)
                    acc[j].raw = static_cast<LONG>(static_cast<uint32_t>(acc[j].raw) +
                                                   static_cast<uint32_t>(in[k]) * static_cast<uint32_t>(w[j * m + k].raw));
            for (uint32_t j = 0; j < n; ++j) out[j] = Rounding::apply(acc[j].raw);
        } else {
            for (uint32_t j = 0; j < n; ++j) acc[j] = static_cast<double>(in[0]) * w[j * m];
            for (uint32_t k = 1; k < m; ++k)
                for (uint32_t j = 0; j < n; ++j) acc[j] += static_cast<double>(in[k]) * w[j * m + k];
            for (uint32_t j = 0; j < n; ++j) out[j] = Rounding::apply(acc[j]);
        }
    }
}

template <class In, class Out>
class CtMatrixAffine : public CtMatrix<In, Out> {
public:
    using Real = typename CtMatrix<In, Out>::Real;
    // whole: (N + 1) × (M + 1), offsets in the last column as fractions of max(Out).
    explicit CtMatrixAffine(const RstMatrix<Real>& whole);
    void transform(typename CtColorTransformer<In, Out>::InPtr in, typename CtColorTransformer<In, Out>::OutPtr out,
                   uint32_t count) const override;
    ColorTransformerInverse inverse() const override;
    ColorTransformer* clone() const override { return new CtMatrixAffine(*this); }
    const std::vector<Real>& offsets() const { return offsets_; }
    const RstMatrix<Real>& source() const { return source_; }

protected:
    std::vector<Real> offsets_;
    RstMatrix<Real> source_;
};

template <class In, class Out, uint32_t M, uint32_t N>
class CtMatrixAffineMToN : public CtMatrixAffine<In, Out> {
public:
    using CtMatrixAffine<In, Out>::CtMatrixAffine;
    void transform(typename CtColorTransformer<In, Out>::InPtr in, typename CtColorTransformer<In, Out>::OutPtr out,
                   uint32_t count) const override {
        this->template run<M, N>(in, out, count, this->offsets_.data());
    }
    ColorTransformerInverse inverse() const override;
    ColorTransformer* clone() const override { return new CtMatrixAffineMToN(*this); }
};

template <class In, class Out>
class CtMatrixLinear : public CtMatrix<In, Out> {
public:
    using Real = typename CtMatrix<In, Out>::Real;
    explicit CtMatrixLinear(const RstMatrix<Real>& m) : CtMatrix<In, Out>(m), source_(m) {}
    void transform(typename CtColorTransformer<In, Out>::InPtr in, typename CtColorTransformer<In, Out>::OutPtr out,
                   uint32_t count) const override {
        this->run_generic_linear(in, out, count);
    }
    ColorTransformerInverse inverse() const override;
    ColorTransformer* clone() const override { return new CtMatrixLinear(*this); }
    const RstMatrix<Real>& source() const { return source_; }

protected:
    RstMatrix<Real> source_;
};

template <class In, class Out, uint32_t M, uint32_t N>
class CtMatrixLinearMToN : public CtMatrixLinear<In, Out> {
public:
    using CtMatrixLinear<In, Out>::CtMatrixLinear;
    void transform(typename CtColorTransformer<In, Out>::InPtr in, typename CtColorTransformer<In, Out>::OutPtr out,
                   uint32_t count) const override {
        this->template run<M, N>(in, out, count, nullptr);
    }
    ColorTransformerInverse inverse() const override;
    ColorTransformer* clone() const override { return new CtMatrixLinearMToN(*this); }
};

// Marks a matrix whose rows are weighted averages (rst_matrix_is_reducing); computes exactly as
// its base and inverts to the plain linear class.
template <class In, class Out>
class CtReduceMatrixLinear : public CtMatrixLinear<In, Out> {
public:
    using CtMatrixLinear<In, Out>::CtMatrixLinear;
    ColorTransformer* clone() const override { return new CtReduceMatrixLinear(*this); }
};
template <class In, class Out, uint32_t M, uint32_t N>
class CtReduceMatrixLinearMToN : public CtMatrixLinearMToN<In, Out, M, N> {
public:
    using CtMatrixLinearMToN<In, Out, M, N>::CtMatrixLinearMToN;
    ColorTransformer* clone() const override { return new CtReduceMatrixLinearMToN(*this); }
};

// True when every element and every row sum lies in [0, 1]; false for an affine matrix.
bool rst_matrix_is_reducing(const RstMatrixD& m);
// The transformer for data described by input, with its depth kept; none after reporting -50
// "RstTransformColorMatrix::create()" for a kind other than unsigned or bits other than 8 or 16.
ColorTransformer* rst_create_matrix_transformer(const ColorOutputAttributes& input, const RstMatrixD& m);
// The same with an 8-bit output whatever the input depth.
ColorTransformer* rst_create_matrix_transformer_to_8bit(const ColorOutputAttributes& input,
                                                       const RstMatrixD& m);
