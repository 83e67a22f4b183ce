// Building the strip lists.
#include "RstStripLayoutArray.h"

#include <new>

#include "RstContext.h"
#include "RstStatus.h"

namespace {

uint32_t at_or_zero(const std::vector<uint32_t>& list, size_t i) { return i < list.size() ? list[i] : 0; }

}  // namespace

void RstStripLayoutArray::size_to(size_t n) {
    try {
        layouts_.resize(n);
    } catch (const std::bad_alloc&) {
        layouts_.clear();
    }
    if (layouts_.size() != n) rst_report(RST_ERROR_MEMORY, "RstTileSpecArray::RstTileSpecArray()", this);
}

RstStripLayoutArray::RstStripLayoutArray(const std::vector<uint32_t>& byte_counts, uint32_t width,
                                   const std::vector<uint32_t>& rows) {
    size_to(rows.size());
    for (size_t i = 0; i < layouts_.size(); ++i) layouts_[i] = {at_or_zero(byte_counts, i), width, rows[i], 0};
}

RstStripLayoutArray::RstStripLayoutArray(const std::vector<uint32_t>& byte_counts, uint32_t width, uint32_t rows) {
    size_to(byte_counts.size());
    for (size_t i = 0; i < layouts_.size(); ++i) layouts_[i] = {byte_counts[i], width, rows, 0};
}

RstStripLayoutArray::RstStripLayoutArray(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& byte_counts,
                                   uint32_t width, const std::vector<uint32_t>& rows) {
    size_to(rows.size());
    for (size_t i = 0; i < layouts_.size(); ++i)
        layouts_[i] = {at_or_zero(byte_counts, i), width, rows[i], at_or_zero(offsets, i)};
}
