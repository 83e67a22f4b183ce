// RstSelectChannel and RstExtendChannel: argument checks and the choice of instance.
#include "RstSelectChannel.h"

#include <memory>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

namespace {
template <class S>
RstRead* finish(RstRead* source, ColorTransformer* transformer, const RstColorType* color_type,
                RstCreateGuard& guard) {
    std::unique_ptr<ColorTransformer> t(transformer);
    auto* stage = new (std::nothrow) S(source, t.get(), color_type);
    if (stage) t.release();
    return rst_create_end(stage, guard);
}
}  // namespace

RstRead* RstSelectChannel::create(RstRead* source, uint32_t channel, const RstColorType* color_type) {
    static const char kText[] = "RstSelectChannel::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstColorAttributes a(source);
    const int64_t c = a.output_channels(), n = 1;
    if (c == n && channel == 0) {
        guard.disarm();
        return source;
    }
    if (!(0 < n && n < c && c >= static_cast<int64_t>(channel) + n)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const uint32_t m = static_cast<uint32_t>(c);
    ColorTransformer* t = nullptr;
    if (a.output_kind() == kCtKindUInt && a.output_bits() == 1) t = new (std::nothrow) CtSelectChannel<UIntNBit<1>>(m, 1, channel);
    else if (a.output_kind() == kCtKindUInt && a.output_bits() == 8) t = new (std::nothrow) CtSelectChannel<UIntNBit<8>>(m, 1, channel);
    else if (a.output_kind() == kCtKindUInt && a.output_bits() == 16) t = new (std::nothrow) CtSelectChannel<UIntNBit<16>>(m, 1, channel);
    else {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    return finish<RstSelectChannel>(source, t, color_type, guard);
}

RstRead* RstExtendChannel::create(RstRead* source, uint32_t offset, uint32_t channels,
                                  const RstColorType* color_type) {
    static const char kText[] = "RstExtendChannel::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstColorAttributes a(source);
    const int64_t m = a.output_channels(), n = channels;
    if (n == m && offset == 0) {
        guard.disarm();
        return source;
    }
    if (!(m > 0 && m < n && n >= static_cast<int64_t>(offset) + m)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const uint32_t mm = static_cast<uint32_t>(m);
    ColorTransformer* t = nullptr;
    const int32_t kind = a.output_kind(), bits = a.output_bits();
    if (kind == kCtKindUInt && bits == 1) t = new (std::nothrow) CtExtendChannel<UIntNBit<1>>(mm, offset, channels, 0);
    else if (kind == kCtKindUInt && bits == 8) t = new (std::nothrow) CtExtendChannel<UIntNBit<8>>(mm, offset, channels, 0);
    else if (kind == kCtKindUInt && bits == 16) t = new (std::nothrow) CtExtendChannel<UIntNBit<16>>(mm, offset, channels, 0);
    else if (kind == kCtKindFixed && bits == 32) t = new (std::nothrow) CtExtendChannel<float>(mm, offset, channels, 0.0f);
    else if (kind == kCtKindFixed && bits == 64) t = new (std::nothrow) CtExtendChannel<double>(mm, offset, channels, 0.0);
    else {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    return finish<RstExtendChannel>(source, t, color_type, guard);
}
