// Channel reversal and channel append: CtReverseChannel(N) puts every pixel's components in
// the opposite order, CtAppendChannelOperation adds the pixel's largest component as a last
// channel; RstReverseChannel, RstReverseChannel3UInt8 (in place, three bytes) and
// RstAppendChannelMaxValue are the stages that run them on each pulled line.
#pragma once
#include <functional>
#include <new>

#include "CtChannelAccess.h"
#include "RstSelectChannel.h"
#include "RstTransformColor.h"
#include "RstSwap3Kernels.h"

template <class T>
class CtReverseChannel : public CtColorTransformerMToN<T, T> {
public:
    explicit CtReverseChannel(uint32_t n) : CtColorTransformerMToN<T, T>(n, n) {}
    // in and out must be different buffers.
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override {
        const size_t n = this->input_channels_;
        for (size_t p = 0; p < count; ++p, in += n, out += n)
            for (size_t j = 0; j < n; ++j) out[j] = in[n - 1 - j];
    }
    ColorTransformerInverse inverse() const override { return {clone_nothrow(), kCtInverseBuilt}; }
    ColorTransformer* clone() const override { return new CtReverseChannel(*this); }

protected:
    virtual ColorTransformer* clone_nothrow() const { return new (std::nothrow) CtReverseChannel(*this); }
};

template <class T, uint32_t N>
class CtReverseChannelN : public CtReverseChannel<T> {
public:
    CtReverseChannelN() : CtReverseChannel<T>(N) {}
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override {
        for (size_t p = 0; p < count; ++p, in += N, out += N)
            for (size_t j = 0; j < N; ++j) out[j] = in[N - 1 - j];
    }
    ColorTransformer* clone() const override { return new CtReverseChannelN(*this); }

protected:
    ColorTransformer* clone_nothrow() const override { return new (std::nothrow) CtReverseChannelN(*this); }
};

template <class T, class C = std::greater<typename CtTraits<T>::storage>>
class CtAppendChannelOperation : public CtColorTransformerMToN<T, T> {
public:
    explicit CtAppendChannelOperation(uint32_t n) : CtColorTransformerMToN<T, T>(n, n + 1) {}
    void transform(typename CtColorTransformer<T, T>::InPtr in, typename CtColorTransformer<T, T>::OutPtr out,
                   uint32_t count) const override {
        using S = typename CtTraits<T>::storage;
        const size_t n = this->input_channels_;
        const C order{};
        if (n == 0) return;
        for (size_t p = 0; p < count; ++p) {
            S best = static_cast<S>(ct_get(in, p * n));
            for (size_t j = 0; j < n; ++j) {
                const S v = static_cast<S>(ct_get(in, p * n + j));
                if (order(v, best)) best = v;
                ct_set(out, p * (n + 1) + j, v);
            }
            ct_set(out, p * (n + 1) + n, best);
        }
    }
    ColorTransformerInverse inverse() const override {
        const uint32_t n = this->input_channels_;
        return {new (std::nothrow) CtSelectChannel<T>(n + 1, n, 0), kCtInverseBuilt};
    }
    ColorTransformer* clone() const override { return new CtAppendChannelOperation(*this); }
};

class RstReverseChannel : public RstTransformColor {
public:
    // The source itself for one sample per pixel, RstReverseChannel3UInt8 for three 8-bit
    // samples, else a transform stage; none after reporting -2 or -50.
    static RstRead* create(RstRead* source, const RstColorType* color_type);

private:
    using RstTransformColor::RstTransformColor;
};

class RstReverseChannel3UInt8 : public RstProcess {
public:
    static RstReverseChannel3UInt8* create(RstRead* source);
    void header(RstHeader& out) override { source_header(out); }
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }

private:
    using RstProcess::RstProcess;
    const RstSwap3Kernel swap_ = rst_swap3_kernel();
};

class RstAppendChannelMaxValue : public RstTransformColor {
public:
    static RstAppendChannelMaxValue* create(RstRead* source, const RstColorType* color_type);

private:
    using RstTransformColor::RstTransformColor;
};
