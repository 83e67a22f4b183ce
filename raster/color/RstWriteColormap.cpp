// RstWriteColormap: checks, the map's layout and the memory writer over its bytes.
#include "RstWriteColormap.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"
#include "RstWriteRaw.h"

RstWrite* RstWriteColormap::create(RstRead* source, RstCountedPtr<RstColormap>& map) {
    static const char kText[] = "RstWriteColormap::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.colormap || h.height != 1 || h.bits_per_sample <= 0 || h.samples_per_pixel <= 0) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const uint32_t bits = static_cast<uint32_t>(h.bits_per_sample);
    const uint32_t components = static_cast<uint32_t>(h.samples_per_pixel);
    if (!map || map->bits != bits || map->components != components || map->entries != h.width)
        map = RstCountedPtr<RstColormap>(new (std::nothrow) RstColormap(bits, components, h.width));
    if (!map || !map->data) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    const uint64_t size = map->byte_size();
    if (size > 0x7FFFFFFF) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    guard.disarm();  // the memory writer guards the source itself
    return RstWriteMemory::create(source, map->data, static_cast<int>(size), static_cast<int>(size));
}
