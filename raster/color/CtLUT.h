// CtLUT: transformers that map every component through a per-channel table, and the curves
// (power, CIE lightness both ways) that the factories tabulate into such tables.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "ColorTransformer.h"

// The finishing step of every curve: y × max(Out), clamped, plus one half, truncated.
template <class Out>
typename CtTraits<Out>::storage ct_curve_output(double y) {
    double v = y * CtTraits<Out>::max;
    if (v < 0.0) v = 0.0;
    if (v > CtTraits<Out>::max) v = CtTraits<Out>::max;
    return static_cast<typename CtTraits<Out>::storage>(v + 0.5);
}
// 1/255 and 1/65535 as the curves use them.
template <class In>
constexpr double ct_curve_scale() {
    return CtTraits<In>::bits == 8 ? 0.00392156862745098 : 1.5259021896696422e-05;
}

template <class In, class Out>
class CtUpperBoundLUT : public CtColorTransformer1To1xM<In, Out> {
public:
    using OutS = typename CtTraits<Out>::storage;
    static constexpr uint32_t kIndexes = 1u << CtTraits<In>::bits;
    // table: channels × upper_bound entries, or none to leave them to a derived class. A table
    // shorter than the input range is continued with its last entry per channel, so every
    // input value indexes inside it.
    CtUpperBoundLUT(uint32_t upper_bound, uint32_t channels, const OutS* table)
        : CtColorTransformer1To1xM<In, Out>(channels),
          table_(static_cast<size_t>(channels) * (upper_bound < kIndexes ? kIndexes : upper_bound)),
          upper_bound_(upper_bound < kIndexes ? kIndexes : upper_bound) {
        if (!table || upper_bound == 0) return;
        for (uint32_t c = 0; c < channels; ++c) {
            const OutS* from = table + static_cast<size_t>(c) * upper_bound;
            OutS* to = table_.data() + static_cast<size_t>(c) * upper_bound_;
            std::copy(from, from + upper_bound, to);
            std::fill(to + upper_bound, to + upper_bound_, from[upper_bound - 1]);
        }
    }
    void transform(typename CtColorTransformer<In, Out>::InPtr in, typename CtColorTransformer<In, Out>::OutPtr out,
                   uint32_t count) const override {
        const uint32_t m = this->channels_;
        // Indexes are whole In values and the table has an entry for each, so no check is needed.
        using InPtr = typename CtColorTransformer<In, Out>::InPtr;
        using OutPtr = typename CtColorTransformer<In, Out>::OutPtr;
        if constexpr (std::is_pointer_v<InPtr> && std::is_pointer_v<OutPtr>) {
            if (m == 3) {
                // Three channels, the colour pages' case, in one pass over the pixels.
                const OutS* t0 = table_.data();
                const OutS* t1 = t0 + upper_bound_;
                const OutS* t2 = t1 + upper_bound_;
                for (uint32_t p = 0; p < count; ++p, in += 3, out += 3) {
                    const auto a = t0[in[0]], b = t1[in[1]], c = t2[in[2]];
                    out[0] = a;
                    out[1] = b;
                    out[2] = c;
                }
                return;
            }
        }
        for (uint32_t c = 0; c < m; ++c) {
            const OutS* t = table_.data() + static_cast<size_t>(c) * upper_bound_;
            for (uint32_t p = 0; p < count; ++p) out[p * m + c] = t[in[p * m + c]];
        }
    }
    ColorTransformerInverse inverse() const override { return {nullptr, kCtInverseBareTable}; }
    ColorTransformer* clone() const override { return new CtUpperBoundLUT(*this); }
    const std::vector<OutS>& table() const { return table_; }
    uint32_t upper_bound() const { return upper_bound_; }

protected:
    std::vector<OutS> table_;
    uint32_t upper_bound_;
};

template <class In, class Out>
class CtLUT : public CtUpperBoundLUT<In, Out> {
public:
    using CtUpperBoundLUT<In, Out>::CtUpperBoundLUT;
    ColorTransformer* clone() const override { return new CtLUT(*this); }
};

// A curve evaluated once per possible input value; keeps the curve for inverse and clone.
template <class In, class Out>
class CtTablizedLUT : public CtLUT<In, Out> {
public:
    explicit CtTablizedLUT(const ColorTransformer& curve)
        : CtLUT<In, Out>(1u << CtTraits<In>::bits, static_cast<uint32_t>(curve.input_channels()), nullptr),
          source_(curve.clone()) {
        tabulate();
    }
    CtTablizedLUT(const CtTablizedLUT& other) : CtLUT<In, Out>(other), source_(other.source_->clone()) {}
    ColorTransformerInverse inverse() const override {
        ColorTransformerInverse inv = source_->inverse();
        if (!inv.transformer) return {nullptr, inv.reason};
        std::unique_ptr<ColorTransformer> held(inv.transformer);
        return {new (std::nothrow) CtTablizedLUT<Out, In>(*held), kCtInverseBuilt};
    }
    ColorTransformer* clone() const override { return new CtTablizedLUT(*this); }
    const ColorTransformer* source() const { return source_.get(); }

private:
    void tabulate() {
        const uint32_t m = this->channels_, ub = this->upper_bound_;
        std::vector<typename CtTraits<In>::storage> input(static_cast<size_t>(m) * ub);
        for (uint32_t c = 0; c < m; ++c)
            for (uint32_t v = 0; v < ub; ++v)
                input[static_cast<size_t>(c) * ub + v] = static_cast<typename CtTraits<In>::storage>(v);
        // The curve maps every sample by itself, so block c of the output is channel c's curve.
        source_->transform_buffers(input.data(), this->table_.data(), ub);
    }
    std::unique_ptr<ColorTransformer> source_;
};

template <class In, class Out>
class CtGamma : public CtColorTransformer1To1xM<In, Out> {
public:
    CtGamma(uint32_t channels, double gamma) : CtColorTransformer1To1xM<In, Out>(channels), gamma_(gamma) {}
    void transform(typename CtColorTransformer<In, Out>::InPtr in, typename CtColorTransformer<In, Out>::OutPtr out,
                   uint32_t count) const override {
        const size_t n = static_cast<size_t>(count) * this->channels_;
        for (size_t i = 0; i < n; ++i) out[i] = ct_curve_output<Out>(std::pow(in[i] * ct_curve_scale<In>(), gamma_));
    }
    ColorTransformerInverse inverse() const override {
        return {new (std::nothrow) CtGamma<Out, In>(this->channels_, 1.0 / gamma_), kCtInverseBuilt};
    }
    ColorTransformer* clone() const override { return new CtGamma(*this); }
    double gamma() const { return gamma_; }

private:
    double gamma_;
};

template <class T>
class CtLightnessToBrightness;

// The CIE 1976 lightness function f, giving (L* + 16) / 116 for a relative luminance.
template <class T>
class CtBrightnessToLightness : public CtColorTransformer1To1xM<T, T> {
public:
    explicit CtBrightnessToLightness(uint32_t channels) : CtColorTransformer1To1xM<T, T>(channels) {}
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override {
        const size_t n = static_cast<size_t>(count) * this->channels_;
        for (size_t i = 0; i < n; ++i) {
            const double x = in[i] * ct_curve_scale<T>();
            const double y = x > 0.008856451679035631 ? std::pow(x, 0.3333333333333333)
                                                      : x * 7.787037037037037 + 0.13793103448275862;
            out[i] = ct_curve_output<T>(y);
        }
    }
    ColorTransformerInverse inverse() const override;
    ColorTransformer* clone() const override { return new CtBrightnessToLightness(*this); }
};

template <class T>
class CtLightnessToBrightness : public CtColorTransformer1To1xM<T, T> {
public:
    explicit CtLightnessToBrightness(uint32_t channels) : CtColorTransformer1To1xM<T, T>(channels) {}
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override {
        const size_t n = static_cast<size_t>(count) * this->channels_;
        for (size_t i = 0; i < n; ++i) {
            const double x = in[i] * ct_curve_scale<T>();
            const double y = x > 0.20689655172413793 ? x * x * x
                                                     : (x - 0.13793103448275862) * 0.12841854934601665;
            out[i] = ct_curve_output<T>(y);
        }
    }
    ColorTransformerInverse inverse() const override {
        return {new (std::nothrow) CtBrightnessToLightness<T>(this->channels_), kCtInverseBuilt};
    }
    ColorTransformer* clone() const override { return new CtLightnessToBrightness(*this); }
};

template <class T>
ColorTransformerInverse CtBrightnessToLightness<T>::inverse() const {
    return {new (std::nothrow) CtLightnessToBrightness<T>(this->channels_), kCtInverseBuilt};
}

class RstTransformColorGamma {
public:
    // x^gamma tabulated for data described by input: 8 → 16 bits for 8-bit data, 16 → 16 for
    // 16-bit; none after reporting -50 "RstTransformColorGamma::create()" for anything else.
    static ColorTransformer* create(const ColorOutputAttributes& input, double gamma);
};

class RstTransformColorLightness {
public:
    // f (to_brightness false) or its inverse, tabulated at the input's depth; none after
    // reporting -50 "RstTransformColorLightness::create()" for other than 8- or 16-bit unsigned.
    static ColorTransformer* create(const ColorOutputAttributes& input, bool to_brightness);
};
