// RstTransformColorMDLUTLinear and RstTransformColorByMDLUT: the path choice, the table copies
// each path keeps, and the sampling of the exact conversion.
#include "RstTransformColorMDLUTLinear.h"

#include <new>
#include <vector>

#include "CtMDLUT.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstReadColormap.h"
#include "RstStatus.h"
#include "RstWriteRaw.h"

namespace {

const char kText[] = "RstTransformColorMDLUTLinear::create()";
const char kByText[] = "RstTransformColorByMDLUT<T,MDLUT>::create()";

ColorTransformer* make_transformer(int32_t bits, int32_t n, uint32_t m, uint32_t g, const void* table) {
    using U8 = UIntNBit<8>;
    using U16 = UIntNBit<16>;
    if (bits == 8 && n == 1) return new CtMDLUTLinear<U8, U8, 1>(m, g, table);
    if (bits == 8 && n == 3) return new CtMDLUTLinear<U8, U8, 3>(m, g, table);
    if (bits == 8 && n == 4) return new CtMDLUTLinear<U8, U8, 4>(m, g, table);
    if (bits == 16 && n == 1) return new CtMDLUTLinear<U16, U16, 1>(m, g, table);
    if (bits == 16 && n == 3) return new CtMDLUTLinear<U16, U16, 3>(m, g, table);
    if (bits == 16 && n == 4) return new CtMDLUTLinear<U16, U16, 4>(m, g, table);
    return nullptr;
}

}  // namespace

bool RstTransformColorMDLUTLinear::fixed_point_path(uint32_t g, uint32_t n) {
    // The interpolation object keeps G in 8 bits, so G = 257 stays on the transformer path.
    return n >= 2 && g >= 2 && g <= 255 && ((g - 1) & (g - 2)) == 0;
}

RstRead* RstTransformColorMDLUTLinear::create(RstRead* source, uint32_t m, uint32_t g, const void* table,
                                              const RstColorType* color_type, bool codec_order) {
    RstCreateGuard guard(source);
    if (!source || m < 1 || g < 2 || !table) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample < 2 || h.component_kind != RST_COMPONENT_UINT) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const int32_t b = h.bits_per_sample, n = h.samples_per_pixel;
    if (fixed_point_path(g, static_cast<uint32_t>(n))) {
        // The parameter block carries its counts in 8 bits: larger ones cannot be served.
        if (m > 255 || n > 255 || b > 255) {
            rst_report(RST_ERROR_COMBINATION, kText);
            return nullptr;
        }
        MDLUTLinearArg_ arg;
        arg.parameters = {static_cast<uint8_t>(b), static_cast<uint8_t>(n), static_cast<uint8_t>(m),
                          static_cast<uint8_t>(g), table};
        if (!codec_order) {
            arg.owned_table = rst_mdlut_reorder(static_cast<uint32_t>(b), m, g, static_cast<uint32_t>(n), table);
            if (!arg.owned_table) {
                rst_report(RST_ERROR_MEMORY, kText);
                return nullptr;
            }
            arg.parameters.table = arg.owned_table.get();
        }
        arg.colour_code = kestrin_color_code(color_type ? color_type : h.color_type);
        using Reader = RstReadKestrinCreator<MDLUTLinearCreator_, MDLUTLinearArg_>;
        return rst_create_end(new (std::nothrow) Reader(source, MDLUTLinearCreator_{}, std::move(arg)), guard);
    }
    std::unique_ptr<unsigned char[]> reordered;
    const void* transformer_table = table;
    if (codec_order && n >= 2) {
        reordered = rst_mdlut_reorder(static_cast<uint32_t>(b), m, g, static_cast<uint32_t>(n), table);
        if (!reordered) {
            rst_report(RST_ERROR_MEMORY, kText);
            return nullptr;
        }
        transformer_table = reordered.get();
    }
    ColorTransformer* transformer = nullptr;
    try {
        transformer = make_transformer(b, n, m, g, transformer_table);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    if (!transformer) {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    auto* stage = new (std::nothrow) RstTransformColorMDLUTLinear(source, transformer, color_type);
    if (!stage) delete transformer;
    return rst_create_end(stage, guard);
}

RstColormap* RstTransformColorByMDLUT<RstTransformColorITULABToSRGB, RstTransformColorMDLUTLinear>::grid_colormap(
    uint32_t g) {
    const uint32_t entries = g * g * g;
    auto* map = new RstColormap(8, 3, entries);
    const auto c = [g](uint32_t k) { return static_cast<unsigned char>((255 * k + g - 2) / (g - 1)); };
    uint32_t e = 0;
    for (uint32_t k2 = 0; k2 < g; ++k2)
        for (uint32_t k1 = 0; k1 < g; ++k1)
            for (uint32_t k0 = 0; k0 < g; ++k0, ++e) {
                map->data[3 * e] = c(k0);
                map->data[3 * e + 1] = c(k1);
                map->data[3 * e + 2] = c(k2);
            }
    return map;
}

RstRead* RstTransformColorByMDLUT<RstTransformColorITULABToSRGB, RstTransformColorMDLUTLinear>::create(
    RstRead* source, const RstITULabToSRGBParameters* p, uint32_t g) {
    RstCreateGuard guard(source);
    // The grid is sampled as one line of G³ pixels: beyond 1290 points per axis it no longer fits.
    if (!source || g < 2 || !p || g > 1290) {
        rst_report(RST_ERROR_ARGUMENT, kByText);
        return nullptr;
    }
    RstHeader h(source);
    if (h.component_kind != RST_COMPONENT_UINT || h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, kByText);
        return nullptr;
    }
    if (h.bits_per_sample != 8 || h.samples_per_pixel != 3) {
        rst_report(RST_ERROR_COMBINATION, kByText);
        return nullptr;
    }
    if (h.colormap) {
        RstRead* exact = RstTransformColorITULABToSRGB::create(source, p->range, p->white, p->color_type);
        if (exact) guard.disarm();
        return exact;
    }
    RstHeader grid = h;
    grid.colormap = RstCountedPtr<RstColormap>(grid_colormap(g));
    RstRead* reader = RstReadColormap::create(grid);
    if (!reader) return nullptr;
    RstRead* exact = RstTransformColorITULABToSRGB::create(reader, p->range, p->white, p->color_type);
    if (!exact) {
        reader->release();
        return nullptr;
    }
    const RstHeader in(reader), out(exact);
    if (out.width != in.width || out.height != in.height || out.encode_type != in.encode_type || out.colormap ||
        out.bits_per_sample != 8) {
        exact->release();
        rst_report(RST_ERROR_ARGUMENT, kByText);
        return nullptr;
    }
    const int size = out.line_size();
    std::vector<unsigned char> table(static_cast<size_t>(size));
    RstWrite* writer = RstWriteMemory::create(exact, table.data(), size, size);
    if (!writer) {
        exact->release();
        return nullptr;
    }
    while (writer->write() > 0) {
    }
    writer->release();
    RstRead* result = RstTransformColorMDLUTLinear::create(source, static_cast<uint32_t>(out.samples_per_pixel), g,
                                                           table.data(), p->color_type, false);
    if (result) guard.disarm();
    return result;
}
