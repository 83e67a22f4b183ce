// CtGammaToLstar and CtLstarToGamma: the one-channel curves between gamma-encoded gray and L*
// (8 bits each side), meant to be tabulated because they take a power per sample.
#pragma once
#include <cmath>
#include <new>

#include "CtLUT.h"

class CtLstarToGamma;

class CtGammaToLstar : public CtColorTransformer1To1xM<UIntNBit<8>, UIntNBit<8>> {
public:
    CtGammaToLstar(uint32_t channels, double g)
        : CtColorTransformer1To1xM(channels), gamma(g), third(g / 3.0), threshold(std::pow(6.0 / 29.0, 3.0 / g)) {}
    void transform(const uint8_t* in, uint8_t* out, uint32_t count) const override {
        const size_t n = static_cast<size_t>(count) * channels_;
        for (size_t i = 0; i < n; ++i) {
            const double x = in[i] * 0.00392156862745098;
            const double y = x > threshold ? (std::pow(x, third) * 29.0 - 4.0) * 0.04
                                           : std::pow(x, gamma) * 24389.0 * 0.00037037037037037035;
            out[i] = ct_curve_output<UIntNBit<8>>(y);
        }
    }
    ColorTransformerInverse inverse() const override;
    ColorTransformer* clone() const override { return new CtGammaToLstar(channels_, gamma); }

    const double gamma;
    const double third;      // g / 3
    const double threshold;  // (6/29)^(3/g): x above it is past the linear toe of L*
};

class CtLstarToGamma : public CtColorTransformer1To1xM<UIntNBit<8>, UIntNBit<8>> {
public:
    CtLstarToGamma(uint32_t channels, double g)
        : CtColorTransformer1To1xM(channels), source_gamma(g), inverse_gamma(1.0 / g), three_over(3.0 / g),
          threshold(0.08) {}
    void transform(const uint8_t* in, uint8_t* out, uint32_t count) const override {
        const size_t n = static_cast<size_t>(count) * channels_;
        for (size_t i = 0; i < n; ++i) {
            const double x = in[i] * 0.00392156862745098;
            const double y = x > threshold
                                 ? std::pow(x * 25.0 * 0.034482758620689655 + 0.13793103448275862, three_over)
                                 : std::pow(x * 2700.0 * 0.000041002091106646436, inverse_gamma);
            out[i] = ct_curve_output<UIntNBit<8>>(y);
        }
    }
    ColorTransformerInverse inverse() const override {
        return {new (std::nothrow) CtGammaToLstar(channels_, source_gamma), kCtInverseBuilt};
    }
    ColorTransformer* clone() const override { return new CtLstarToGamma(channels_, source_gamma); }

    const double source_gamma;
    const double inverse_gamma;  // 1 / g
    const double three_over;     // 3 / g
    const double threshold;      // L*/100 of the linear toe
};

inline ColorTransformerInverse CtGammaToLstar::inverse() const {
    return {new (std::nothrow) CtLstarToGamma(channels_, gamma), kCtInverseBuilt};
}
