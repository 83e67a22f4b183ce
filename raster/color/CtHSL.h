// CtRGBToHSL and CtHSLToRGB: integer RGB ↔ HSL for 8- and 16-bit components (hue counts a full
// turn in 2^bits steps), and the two transform stages that run them.
#pragma once
#include <new>

#include "ColorTransformer.h"
#include "RstTransformColor.h"

template <class T>
class CtHSLToRGB;

template <class T>
class CtRGBToHSL : public CtColorTransformerMToN<T, T> {
public:
    CtRGBToHSL() : CtColorTransformerMToN<T, T>(3, 3) {}
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override;
    ColorTransformerInverse inverse() const override {
        return {new (std::nothrow) CtHSLToRGB<T>(), kCtInverseBuilt};
    }
    ColorTransformer* clone() const override { return new CtRGBToHSL(); }
};

template <class T>
class CtHSLToRGB : public CtColorTransformerMToN<T, T> {
public:
    CtHSLToRGB() : CtColorTransformerMToN<T, T>(3, 3) {}
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override;
    ColorTransformerInverse inverse() const override {
        return {new (std::nothrow) CtRGBToHSL<T>(), kCtInverseBuilt};
    }
    ColorTransformer* clone() const override { return new CtHSLToRGB(); }
};

class RstTransformColorRGBToHSL : public RstTransformColor {
public:
    static RstTransformColorRGBToHSL* create(RstRead* source, const RstColorType* color_type);
    // 8- or 16-bit unsigned; none after reporting -50 otherwise.
    static ColorTransformer* create_color_transformer(const ColorOutputAttributes& input);

private:
    using RstTransformColor::RstTransformColor;
};

class RstTransformColorHSLToRGB : public RstTransformColor {
public:
    static RstTransformColorHSLToRGB* create(RstRead* source, const RstColorType* color_type);
    static ColorTransformer* create_color_transformer(const ColorOutputAttributes& input);

private:
    using RstTransformColor::RstTransformColor;
};
