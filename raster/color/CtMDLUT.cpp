// The axis reordering of multi-dimensional tables.
#include "CtMDLUT.h"

#include <cstring>

std::unique_ptr<unsigned char[]> rst_mdlut_reorder(uint32_t bits, uint32_t m, uint32_t g, uint32_t n,
                                                   const void* table) {
    if ((n != 3 && n != 4) || !table || g == 0) return nullptr;
    const uint64_t entry = (static_cast<uint64_t>(bits) * m + 7) / 8;
    uint64_t entries = 1;
    for (uint32_t a = 0; a < n; ++a) entries *= g;
    const uint64_t size = (static_cast<uint64_t>(bits) * entries * m + 7) / 8;
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[size ? size : 1]);
    if (!out) return nullptr;
    const auto* in = static_cast<const unsigned char*>(table);
    const uint64_t g2 = static_cast<uint64_t>(g) * g, g3 = g2 * g;
    uint64_t position = 0;
    if (n == 3) {
        for (uint64_t i = 0; i < g; ++i)
            for (uint64_t j = 0; j < g; ++j)
                for (uint64_t k = 0; k < g; ++k, ++position)
                    std::memcpy(out.get() + (k * g2 + j * g + i) * entry, in + position * entry, entry);
    } else {
        for (uint64_t i = 0; i < g; ++i)
            for (uint64_t j = 0; j < g; ++j)
                for (uint64_t k = 0; k < g; ++k)
                    for (uint64_t l = 0; l < g; ++l, ++position)
                        std::memcpy(out.get() + (l * g3 + k * g2 + j * g + i) * entry, in + position * entry, entry);
    }
    return out;
}
