// CtHSL: the integer HSL formulas and the factories of the HSL stages.
#include "CtHSL.h"

#include <memory>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

template <class T>
void CtRGBToHSL<T>::transform(typename CtColorTransformer<T, T>::InPtr in,
                              typename CtColorTransformer<T, T>::OutPtr out, uint32_t count) const {
    using S = typename CtTraits<T>::storage;
    // 64-bit intermediates: the 16-bit products reach 2^48.
    const int64_t M = CtTraits<T>::max, Q = M + 1;
    for (uint32_t p = 0; p < count; ++p, in += 3, out += 3) {
        const int64_t r = in[0], g = in[1], b = in[2];
        int which = 0;
        int64_t max = r;
        if (g > max) {
            max = g;
            which = 1;
        }
        if (b > max) {
            max = b;
            which = 2;
        }
        const int64_t min = std::min(r, std::min(g, b));
        const int64_t delta = max - min, sum = max + min;
        int64_t h = 0, s = 0, l;
        if (delta == 0) {
            l = (max * M + (M - 1) / 2) / M;
        } else {
            if (which == 0)
                h = (g >= b) ? ((g - b) * Q + 3 * delta) / (6 * delta)
                             : ((g - b) * Q + (6 * Q + 3) * delta) / (6 * delta);
            else if (which == 1)
                h = ((b - r) * Q + (2 * Q + 3) * delta) / (6 * delta);
            else
                h = ((r - g) * Q + (4 * Q + 3) * delta) / (6 * delta);
            if (h > M) h = 0;
            if (sum < Q) {
                s = (sum / 2 + delta * M) / sum;
            } else {
                const int64_t rr = 2 * M - sum;
                s = (rr / 2 + delta * M) / rr;
            }
            l = ((sum + 1) * M) / (2 * M);
        }
        out[0] = static_cast<S>(h);
        out[1] = static_cast<S>(s);
        out[2] = static_cast<S>(l);
    }
}

template <class T>
void CtHSLToRGB<T>::transform(typename CtColorTransformer<T, T>::InPtr in,
                              typename CtColorTransformer<T, T>::OutPtr out, uint32_t count) const {
    using S = typename CtTraits<T>::storage;
    const int64_t M = CtTraits<T>::max, Q = M + 1, half = (M - 1) / 2;
    auto clamp = [=](int64_t v) { return static_cast<S>(v < 0 ? 0 : (v > M ? M : v)); };
    for (uint32_t p = 0; p < count; ++p, in += 3, out += 3) {
        const int64_t h = in[0], s = in[1], l = in[2];
        if (s == 0) {
            out[0] = out[1] = out[2] = static_cast<S>(l);
            continue;
        }
        int64_t m1, m2;
        if (l < Q / 2) {
            m1 = ((M - s) * l + half) / M;
            m2 = (l * (s + M) + half) / M;
        } else {
            m1 = (l * M - s * (M - l) + half) / M;
            m2 = (l * M + s * (M - l) + half) / M;
        }
        const int64_t d = l - m1;
        // m1 + 2D·t/Q rounded half up; the division is of a non-negative value for t ≥ 0, D ≥ 0.
        auto ramp = [&](int64_t t) { return m1 + (2 * d * M * t + Q * M / 2) / (Q * M); };
        const int64_t k = (h * 6) / Q;
        int64_t r, g, b;
        switch (k) {
        case 0: r = m2; g = ramp(6 * h); b = m1; break;
        case 1: r = ramp(2 * Q - 6 * h); g = m2; b = m1; break;
        case 2: r = m1; g = m2; b = ramp(6 * h - 2 * Q); break;
        case 3: r = m1; g = ramp(4 * Q - 6 * h); b = m2; break;
        case 4: r = ramp(6 * h - 4 * Q); g = m1; b = m2; break;
        default: r = m2; g = m1; b = ramp(6 * Q - 6 * h); break;
        }
        out[0] = clamp(r);
        out[1] = clamp(g);
        out[2] = clamp(b);
    }
}

template class CtRGBToHSL<UIntNBit<8>>;
template class CtRGBToHSL<UIntNBit<16>>;
template class CtHSLToRGB<UIntNBit<8>>;
template class CtHSLToRGB<UIntNBit<16>>;

namespace {
template <template <class> class C>
ColorTransformer* hsl_transformer(const ColorOutputAttributes& input, const char* text) {
    if (input.output_kind() == kCtKindUInt && input.output_bits() == 8) return new (std::nothrow) C<UIntNBit<8>>();
    if (input.output_kind() == kCtKindUInt && input.output_bits() == 16) return new (std::nothrow) C<UIntNBit<16>>();
    rst_report(RST_ERROR_COMBINATION, text);
    return nullptr;
}

template <class S>
S* create_stage(RstRead* source, ColorTransformer* (*factory)(const ColorOutputAttributes&),
                const RstColorType* color_type, const char* text) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    std::unique_ptr<ColorTransformer> t(factory(RstColorAttributes(source)));
    if (!t) return nullptr;
    auto* stage = new (std::nothrow) S(source, t.get(), color_type);
    if (stage) t.release();
    return rst_create_end(stage, guard);
}
}  // namespace

ColorTransformer* RstTransformColorRGBToHSL::create_color_transformer(const ColorOutputAttributes& input) {
    return hsl_transformer<CtRGBToHSL>(input, "RstTransformColorRGBToHSL::create_color_transformer()");
}
ColorTransformer* RstTransformColorHSLToRGB::create_color_transformer(const ColorOutputAttributes& input) {
    return hsl_transformer<CtHSLToRGB>(input, "RstTransformColorHSLToRGB::create_color_transformer()");
}
RstTransformColorRGBToHSL* RstTransformColorRGBToHSL::create(RstRead* source, const RstColorType* color_type) {
    return create_stage<RstTransformColorRGBToHSL>(source, &create_color_transformer, color_type,
                                                   "RstTransformColorRGBToHSL::create()");
}
RstTransformColorHSLToRGB* RstTransformColorHSLToRGB::create(RstRead* source, const RstColorType* color_type) {
    return create_stage<RstTransformColorHSLToRGB>(source, &create_color_transformer, color_type,
                                                   "RstTransformColorHSLToRGB::create()");
}
