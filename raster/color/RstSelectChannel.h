// Channel selection and extension: CtSelectChannel keeps a run of consecutive channels,
// CtExtendChannel places the channels at an offset inside a wider pixel; RstSelectChannel and
// RstExtendChannel are the transform stages that run them on each pulled line.
#pragma once
#include <new>
#include <type_traits>

#include "CtChannelAccess.h"
#include "RstTransformColor.h"

template <class T>
class CtSelectChannel : public CtColorTransformerMToN<T, T> {
public:
    CtSelectChannel(uint32_t m, uint32_t n, uint32_t first) : CtColorTransformerMToN<T, T>(m, n), first_(first) {}
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override {
        const size_t m = this->input_channels_, n = this->output_channels_;
        using InPtr = typename CtColorTransformer<T, T>::InPtr;
        using OutPtr = typename CtColorTransformer<T, T>::OutPtr;
        if constexpr (std::is_pointer_v<InPtr> && std::is_pointer_v<OutPtr>) {
            if (n == 1 && m == 3) {
                // One channel of three (a page's lightness), the split's common case, in a loop
                // of its own: the generic one reloads its counts after each store.
                const auto* from = in + first_;
                for (size_t p = 0; p < count; ++p) out[p] = from[3 * p];
                return;
            }
        }
        for (size_t p = 0; p < count; ++p)
            for (size_t j = 0; j < n; ++j) ct_set(out, p * n + j, ct_get(in, p * m + first_ + j));
    }
    ColorTransformerInverse inverse() const override { return {nullptr, kCtInverseNone}; }
    ColorTransformer* clone() const override { return new CtSelectChannel(*this); }
    uint32_t first() const { return first_; }

private:
    uint32_t first_;
};

template <class T>
class CtExtendChannel : public CtColorTransformerMToN<T, T> {
public:
    using S = typename CtTraits<T>::storage;
    CtExtendChannel(uint32_t m, uint32_t offset, uint32_t n, S fill)
        : CtColorTransformerMToN<T, T>(m, n), offset_(offset), fill_(fill) {}
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override {
        const size_t m = this->input_channels_, n = this->output_channels_;
        for (size_t p = 0; p < count; ++p) {
            size_t j = 0;
            for (; j < offset_; ++j) ct_set(out, p * n + j, fill_);
            for (size_t k = 0; k < m; ++k, ++j) ct_set(out, p * n + j, ct_get(in, p * m + k));
            for (; j < n; ++j) ct_set(out, p * n + j, fill_);
        }
    }
    ColorTransformerInverse inverse() const override {
        return {new (std::nothrow) CtSelectChannel<T>(this->output_channels_, this->input_channels_, offset_),
                kCtInverseBuilt};
    }
    ColorTransformer* clone() const override { return new CtExtendChannel(*this); }

private:
    uint32_t offset_;
    S fill_;
};

class RstSelectChannel : public RstTransformColor {
public:
    // Keeps channel `channel`; the source itself when it has just that one channel; none after
    // reporting -2 (no source, channel outside the pixel) or -50 (components without an instance).
    static RstRead* create(RstRead* source, uint32_t channel, const RstColorType* color_type);

private:
    using RstTransformColor::RstTransformColor;
};

class RstExtendChannel : public RstTransformColor {
public:
    // A pixel of `channels` components with the source's at `offset` and 0 elsewhere; the
    // source itself when nothing moves; none after reporting -2 or -50.
    static RstRead* create(RstRead* source, uint32_t offset, uint32_t channels, const RstColorType* color_type);

private:
    using RstTransformColor::RstTransformColor;
};
