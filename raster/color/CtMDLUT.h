// CtMDLUT and CtMDLUTLinear: colour transformers that interpolate N input channels (1, 3 or 4)
// into M outputs in a table sampled on a regular grid of G points per axis, in floating point;
// and the reordering between the table's two axis orders.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "ColorTransformer.h"
#include "RstCountedPtr.h"

// Transformer order has input channel 0 varying fastest, codec order slowest; reordering
// reverses the axes, so it is its own inverse. Tables of bits-wide components, M per entry,
// G^N entries; only N = 3 and 4 are reordered (none for any other N, or without memory).
std::unique_ptr<unsigned char[]> rst_mdlut_reorder(uint32_t bits, uint32_t m, uint32_t g, uint32_t n,
                                                   const void* table);

template <class In, class Out>
class CtMDLUT : public CtColorTransformerMToN<In, Out> {
public:
    using S = typename CtTraits<Out>::storage;
    uint32_t grid_points() const { return grid_points_; }
    const S* table() const { return table_->data(); }
    ColorTransformerInverse inverse() const override { return {nullptr, kCtInverseNone}; }

protected:
    CtMDLUT(uint32_t n, uint32_t m, uint32_t g, const void* table)
        : CtColorTransformerMToN<In, Out>(n, m), grid_points_(g) {
        size_t entries = 1;
        for (uint32_t a = 0; a < n; ++a) entries *= g;
        auto* values = new std::vector<S>(entries * m, S{});
        if (table) {
            const S* t = static_cast<const S*>(table);
            std::copy(t, t + values->size(), values->begin());
        }
        table_ = RstCountedPtr<std::vector<S>>(values);
    }
    CtMDLUT(const CtMDLUT&) = default;

    uint32_t grid_points_;
    // Immutable once built: clones share it.
    RstCountedPtr<std::vector<S>> table_;
};

template <class In, class Out, int N>
class CtMDLUTLinear : public CtMDLUT<In, Out> {
    static_assert(N == 1 || N == 3 || N == 4, "one, three or four input channels");

public:
    using S = typename CtTraits<Out>::storage;
    CtMDLUTLinear(uint32_t m, uint32_t g, const void* table)
        : CtMDLUT<In, Out>(N, m, g, table), accumulators_(new double[m]) {}
    CtMDLUTLinear(const CtMDLUTLinear& other) : CtMDLUT<In, Out>(other), accumulators_(new double[other.output_channels_]) {}
    ColorTransformer* clone() const override { return new CtMDLUTLinear(*this); }
    // Half rounds up; the value lies between table values, so no clamping.
    static S round_output(double v) { return static_cast<S>(v + 0.5); }

    void transform(typename CtColorTransformer<In, Out>::InPtr in, typename CtColorTransformer<In, Out>::OutPtr out,
                   uint32_t count) const override {
        const uint32_t m = this->output_channels_, g = this->grid_points_;
        const double vmax = CtTraits<In>::max;
        const double s = vmax / (g - 1);
        const double r = 1.0 / s;
        const S* table = this->table_->data();
        double* acc = accumulators_.get();
        for (uint32_t p = 0; p < count; ++p, in += N, out += m) {
            double t[N];
            size_t step[N];
            size_t base = 0, stride = m;
            for (int a = 0; a < N; ++a, stride *= g) {
                const uint32_t v = in[a];
                const double x = v * r;
                uint32_t i = static_cast<uint32_t>(x);
                // x may round up to G - 1 for Vmax (G = 12, say): stay on the last grid point.
                if (i > g - 1) i = g - 1;
                if (v == i * s || i == g - 1) {
                    t[a] = 0.0;
                    step[a] = 0;
                } else {
                    t[a] = x - i;
                    step[a] = stride;
                }
                base += i * stride;
            }
            for (uint32_t k = 0; k < m; ++k) acc[k] = table[base + k];
            if constexpr (N == 1) {
                for (uint32_t k = 0; k < m; ++k)
                    acc[k] += t[0] * (static_cast<double>(table[base + step[0] + k]) - table[base + k]);
            } else {
                int order[N];
                for (int a = 0; a < N; ++a) order[a] = a;
                // Largest fraction first; a stable insertion keeps the lower channel first on ties.
                for (int a = 1; a < N; ++a)
                    for (int b = a; b > 0 && t[order[b]] > t[order[b - 1]]; --b) std::swap(order[b], order[b - 1]);
                size_t at = base;
                for (int j = 0; j < N; ++j) {
                    const int a = order[j];
                    for (uint32_t k = 0; k < m; ++k)
                        acc[k] += t[a] * (static_cast<double>(table[at + step[a] + k]) - table[at + k]);
                    at += step[a];
                }
            }
            for (uint32_t k = 0; k < m; ++k) out[k] = round_output(acc[k]);
        }
    }

private:
    std::unique_ptr<double[]> accumulators_;  // scratch of transform: one thread per object
};
