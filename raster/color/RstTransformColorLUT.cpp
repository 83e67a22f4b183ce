// RstTransformColorLUT: the create's checks and the table transformer of each depth.
#include "RstTransformColorLUT.h"

#include <memory>
#include <new>
#include <vector>

#include "CtLUT.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr uint32_t kEntries8 = 256;
constexpr uint32_t kEntries16 = 65536;

ColorTransformer* table_transformer(int bits, uint32_t channels, const void* table) try {
    if (bits == 8) {
        using T = UIntNBit<8>;
        return new (std::nothrow) CtLUT<T, T>(kEntries8, channels, static_cast<const unsigned char*>(table));
    }
    // The entries are little-endian bytes at any alignment: gathered before the transformer
    // copies them.
    using T = UIntNBit<16>;
    const size_t n = size_t(channels) * kEntries16;
    std::vector<uint16_t> entries(n);
    const auto* b = static_cast<const unsigned char*>(table);
    for (size_t i = 0; i < n; ++i) entries[i] = static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8);
    return new (std::nothrow) CtLUT<T, T>(kEntries16, channels, entries.data());
} catch (const std::bad_alloc&) {
    // The transformer's own table could not be had.
    return nullptr;
}

}  // namespace

RstTransformColorLUT* RstTransformColorLUT::create(RstRead* source, const void* table,
                                                   const RstColorType* color_type) {
    static const char kText[] = "RstTransformColorLUT::create()";
    RstCreateGuard guard(source);
    if (!source || !table) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (h.component_kind != RST_COMPONENT_UINT) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (h.bits_per_sample != 8 && h.bits_per_sample != 16) {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    const uint32_t channels = h.samples_per_pixel > 0 ? uint32_t(h.samples_per_pixel) : 0;
    std::unique_ptr<ColorTransformer> transformer(table_transformer(h.bits_per_sample, channels, table));
    if (!transformer) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    auto* stage = new (std::nothrow) RstTransformColorLUT(source, transformer.get(), color_type);
    if (stage) transformer.release();
    return rst_create_end(stage, guard);
}
