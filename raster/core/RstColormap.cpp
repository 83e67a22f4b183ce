// RstColormap: allocation and comparison of packed palettes.
#include "RstColormap.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstStatus.h"

RstColormap::RstColormap(uint32_t bits, uint32_t components, uint32_t entries) {
    init(bits, components, entries);
}

RstColormap::RstColormap(uint32_t bits, uint32_t components, uint32_t entries,
                         const unsigned char* source) {
    init(bits, components, entries);
    if (data && source) std::memcpy(data, source, static_cast<size_t>(byte_size()));
}

RstColormap::~RstColormap() { delete[] data; }

uint64_t RstColormap::byte_size() const {
    return (static_cast<uint64_t>(bits) * components * entries + 7) / 8;
}

void RstColormap::init(uint32_t b, uint32_t c, uint32_t e) {
    bits = b;
    components = c;
    entries = e;
    delete[] data;
    data = nullptr;
    // Counts come from file headers: a map larger than any storage can hold is refused as an
    // allocation failure rather than wrapping to a small buffer.
    uint64_t size = byte_size();
    if (size <= INT32_MAX) data = new (std::nothrow) unsigned char[size == 0 ? 1 : size];
    if (!data) rst_report(RST_ERROR_MEMORY, "RstColormap::init()");
}

bool RstColormap::operator==(const RstColormap& other) const {
    if (this == &other) return true;
    if (bits != other.bits || components != other.components || entries != other.entries)
        return false;
    if (!data || !other.data) return data == other.data;
    uint32_t n = bits * components * entries;  // 32-bit, as the stored maps were compared
    uint32_t whole = n / 8;
    if (n % 8 != 0) {
        unsigned mask = (0xFFu << (8 - n % 8)) & 0xFFu;
        if ((data[whole] & mask) != (other.data[whole] & mask)) return false;
    }
    return std::memcmp(data, other.data, whole) == 0;
}
