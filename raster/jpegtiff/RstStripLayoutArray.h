// RstStripLayoutArray: a page's strips in order (byte count, width, rows, file offset), shared by
// reference count between the header that builds it and the strip writer or reader that follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RstStripLayout {
    uint32_t byte_count = 0;  // 0 while not yet known
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t offset = 0;      // 0 when writing
};

class RstStripLayoutArray {
public:
    // The strips are those of rows (one entry per strip); a shorter byte-count or offset list
    // leaves the remaining strips at 0 rather than reading past it. -1
    // "RstTileSpecArray::RstTileSpecArray()" when the list cannot be sized.
    RstStripLayoutArray(const std::vector<uint32_t>& byte_counts, uint32_t width, const std::vector<uint32_t>& rows);
    // One strip per byte count, all of the same rows (the single strip of a JPEG page).
    RstStripLayoutArray(const std::vector<uint32_t>& byte_counts, uint32_t width, uint32_t rows);
    // The reading side's form, with the strips' offsets.
    RstStripLayoutArray(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& byte_counts, uint32_t width,
                     const std::vector<uint32_t>& rows);
    virtual ~RstStripLayoutArray() = default;

    size_t size() const { return layouts_.size(); }
    const RstStripLayout& operator[](size_t i) const { return layouts_[i]; }
    RstStripLayout& operator[](size_t i) { return layouts_[i]; }

private:
    void size_to(size_t n);

    std::vector<RstStripLayout> layouts_;
};
