// RstTileSpecArray: a page's strips in order (byte count, width, rows, file offset), shared by
// reference count between the header that builds it and the strip writer or reader that follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RstTileSpec {
    uint32_t byte_count = 0;  // 0 while not yet known
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t offset = 0;      // 0 when writing
};

class RstTileSpecArray {
public:
    // The strips are those of rows (one entry per strip); a shorter byte-count or offset list
    // leaves the remaining strips at 0 rather than reading past it. -1
    // "RstTileSpecArray::RstTileSpecArray()" when the list cannot be sized.
    RstTileSpecArray(const std::vector<uint32_t>& byte_counts, uint32_t width, const std::vector<uint32_t>& rows);
    // One strip per byte count, all of the same rows (the single strip of a JPEG page).
    RstTileSpecArray(const std::vector<uint32_t>& byte_counts, uint32_t width, uint32_t rows);
    // The reading side's form, with the strips' offsets.
    RstTileSpecArray(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& byte_counts, uint32_t width,
                     const std::vector<uint32_t>& rows);
    virtual ~RstTileSpecArray() = default;

    size_t size() const { return specs_.size(); }
    const RstTileSpec& operator[](size_t i) const { return specs_[i]; }
    RstTileSpec& operator[](size_t i) { return specs_[i]; }

private:
    void size_to(size_t n);

    std::vector<RstTileSpec> specs_;
};
