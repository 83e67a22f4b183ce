// RstReverseChannel, RstReverseChannel3UInt8 and RstAppendChannelMaxValue: creation and the
// in-place three-byte swap.
#include "RstReverseChannel.h"

#include <memory>
#include <utility>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {
template <class T>
ColorTransformer* reverse_for(uint32_t n) {
    if (n == 3) return new (std::nothrow) CtReverseChannelN<T, 3>();
    if (n == 4) return new (std::nothrow) CtReverseChannelN<T, 4>();
    return new (std::nothrow) CtReverseChannel<T>(n);
}

template <class S>
S* finish(RstRead* source, ColorTransformer* transformer, const RstColorType* color_type, RstCreateGuard& guard) {
    std::unique_ptr<ColorTransformer> t(transformer);
    auto* stage = new (std::nothrow) S(source, t.get(), color_type);
    if (stage) t.release();
    return rst_create_end(stage, guard);
}
}  // namespace

RstRead* RstReverseChannel::create(RstRead* source, const RstColorType* color_type) {
    static const char kText[] = "RstReverseChannel::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.samples_per_pixel == 1) {
        guard.disarm();
        return source;
    }
    if (h.samples_per_pixel == 3 && h.bits_per_sample == 8 && h.component_kind == kCtKindUInt) {
        guard.disarm();  // the fast stage takes its own guard
        return RstReverseChannel3UInt8::create(source);
    }
    const uint32_t n = h.samples_per_pixel > 0 ? static_cast<uint32_t>(h.samples_per_pixel) : 0;
    ColorTransformer* t = nullptr;
    if (n > 0 && h.component_kind == kCtKindUInt && h.bits_per_sample == 8) t = reverse_for<UIntNBit<8>>(n);
    else if (n > 0 && h.component_kind == kCtKindUInt && h.bits_per_sample == 16) t = reverse_for<UIntNBit<16>>(n);
    // Real components move as whole words; the float instances carry them (and say kind 3).
    else if (n > 0 && h.component_kind == kCtKindFixed && h.bits_per_sample == 32) t = reverse_for<float>(n);
    else if (n > 0 && h.component_kind == kCtKindFixed && h.bits_per_sample == 64) t = reverse_for<double>(n);
    else {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    return finish<RstReverseChannel>(source, t, color_type, guard);
}

RstReverseChannel3UInt8* RstReverseChannel3UInt8::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstReverseChannel3UInt8::create()");
        return nullptr;
    }
    const RstHeader h(source);
    if (h.samples_per_pixel != 3 || h.bits_per_sample != 8 || h.component_kind != kCtKindUInt) {
        rst_report(RST_ERROR_ARGUMENT, "RstReverseChannel3UInt8::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstReverseChannel3UInt8(source), guard);
}

int RstReverseChannel3UInt8::read(unsigned char* line) {
    const int c = first_input()->read(line);
    if (c <= 0) return 0;
    const int pixels = c / 3;
    swap_(line, pixels);
    return pixels * 3;
}

RstAppendChannelMaxValue* RstAppendChannelMaxValue::create(RstRead* source, const RstColorType* color_type) {
    static const char kText[] = "RstAppendChannelMaxValue::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstColorAttributes a(source);
    const uint32_t n = a.output_channels() > 0 ? static_cast<uint32_t>(a.output_channels()) : 0;
    ColorTransformer* t = nullptr;
    if (a.output_kind() == kCtKindUInt && a.output_bits() == 1) t = new (std::nothrow) CtAppendChannelOperation<UIntNBit<1>>(n);
    else if (a.output_kind() == kCtKindUInt && a.output_bits() == 8) t = new (std::nothrow) CtAppendChannelOperation<UIntNBit<8>>(n);
    else if (a.output_kind() == kCtKindUInt && a.output_bits() == 16) t = new (std::nothrow) CtAppendChannelOperation<UIntNBit<16>>(n);
    else if (a.output_kind() == kCtKindFixed && a.output_bits() == 32) t = new (std::nothrow) CtAppendChannelOperation<Fixed12>(n);
    else {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    return finish<RstAppendChannelMaxValue>(source, t, color_type, guard);
}
