// CtLUT: the gamma and lightness factories.
#include "CtLUT.h"

#include "RstContext.h"
#include "RstStatus.h"

ColorTransformer* RstTransformColorGamma::create(const ColorOutputAttributes& input, double gamma) {
    const uint32_t channels = static_cast<uint32_t>(input.output_channels());
    if (input.output_kind() == kCtKindUInt && input.output_bits() == 8)
        return new (std::nothrow) CtTablizedLUT<UIntNBit<8>, UIntNBit<16>>(CtGamma<UIntNBit<8>, UIntNBit<16>>(channels, gamma));
    if (input.output_kind() == kCtKindUInt && input.output_bits() == 16)
        return new (std::nothrow)
            CtTablizedLUT<UIntNBit<16>, UIntNBit<16>>(CtGamma<UIntNBit<16>, UIntNBit<16>>(channels, gamma));
    rst_report(RST_ERROR_COMBINATION, "RstTransformColorGamma::create()");
    return nullptr;
}

ColorTransformer* RstTransformColorLightness::create(const ColorOutputAttributes& input, bool to_brightness) {
    const uint32_t channels = static_cast<uint32_t>(input.output_channels());
    if (input.output_kind() == kCtKindUInt && input.output_bits() == 8) {
        using T = UIntNBit<8>;
        if (to_brightness) return new (std::nothrow) CtTablizedLUT<T, T>(CtLightnessToBrightness<T>(channels));
        return new (std::nothrow) CtTablizedLUT<T, T>(CtBrightnessToLightness<T>(channels));
    }
    if (input.output_kind() == kCtKindUInt && input.output_bits() == 16) {
        using T = UIntNBit<16>;
        if (to_brightness) return new (std::nothrow) CtTablizedLUT<T, T>(CtLightnessToBrightness<T>(channels));
        return new (std::nothrow) CtTablizedLUT<T, T>(CtBrightnessToLightness<T>(channels));
    }
    rst_report(RST_ERROR_COMBINATION, "RstTransformColorLightness::create()");
    return nullptr;
}
