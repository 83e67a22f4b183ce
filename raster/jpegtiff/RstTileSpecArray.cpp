// Building the strip lists.
#include "RstTileSpecArray.h"

#include <new>

#include "RstContext.h"
#include "RstStatus.h"

namespace {

uint32_t at_or_zero(const std::vector<uint32_t>& list, size_t i) { return i < list.size() ? list[i] : 0; }

}  // namespace

void RstTileSpecArray::size_to(size_t n) {
    try {
        specs_.resize(n);
    } catch (const std::bad_alloc&) {
        specs_.clear();
    }
    if (specs_.size() != n) rst_report(RST_ERROR_MEMORY, "RstTileSpecArray::RstTileSpecArray()", this);
}

RstTileSpecArray::RstTileSpecArray(const std::vector<uint32_t>& byte_counts, uint32_t width,
                                   const std::vector<uint32_t>& rows) {
    size_to(rows.size());
    for (size_t i = 0; i < specs_.size(); ++i) specs_[i] = {at_or_zero(byte_counts, i), width, rows[i], 0};
}

RstTileSpecArray::RstTileSpecArray(const std::vector<uint32_t>& byte_counts, uint32_t width, uint32_t rows) {
    size_to(byte_counts.size());
    for (size_t i = 0; i < specs_.size(); ++i) specs_[i] = {byte_counts[i], width, rows, 0};
}

RstTileSpecArray::RstTileSpecArray(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& byte_counts,
                                   uint32_t width, const std::vector<uint32_t>& rows) {
    size_to(rows.size());
    for (size_t i = 0; i < specs_.size(); ++i)
        specs_[i] = {at_or_zero(byte_counts, i), width, rows[i], at_or_zero(offsets, i)};
}
