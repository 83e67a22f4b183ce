// Measures of bilevel images for the page segmentation: RstProjectionData (1-pixels per column
// and per row), the pass-through stage RstProjectionDistribution that fills it while it is
// initiated, and RstRectangleRange (the columns to visit in each row, and the rows).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

struct RstProjectionData {
    // Stores the sizes and resizes both vectors (new counts 0); false after -1
    // "RstProjectionData::set_dimension()".
    bool set_dimension(uint32_t w, uint32_t h);
    void zero();

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> columns;
    std::vector<uint32_t> rows;
};

class RstRectangleRange {
public:
    // The full range: every row from column 0 to width - 1, rows 0 to height - 1. When the
    // vectors cannot be had, -1 "RstRectangleRange::RstRectangleRange()" and the range is not
    // valid(); a stage handed such a range fails instead of visiting half of it.
    RstRectangleRange(uint32_t width, uint32_t height);
    RstRectangleRange(const RstRectangleRange&) = default;
    RstRectangleRange& operator=(const RstRectangleRange&) = default;

    bool valid() const { return row_start_.size() == height_ && row_end_.size() == height_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t row_start(uint32_t y) const { return row_start_[y]; }
    uint32_t row_end(uint32_t y) const { return row_end_[y]; }
    void set_row(uint32_t y, uint32_t start, uint32_t end) {
        row_start_[y] = start;
        row_end_[y] = end;
    }
    uint32_t first_row = 0;
    uint32_t last_row = 0;

private:
    uint32_t width_;
    uint32_t height_;
    std::vector<uint32_t> row_start_;
    std::vector<uint32_t> row_end_;
};

class RstProjectionDistribution final : public RstProcess {
public:
    // A one-bit single-sample source of packed lines or run lists; data is filled before the
    // create returns and must outlive it. None after -2 (no source or data) or -3 (not
    // accepted) "RstProjectionDistribution::create()", or -1 when data cannot be sized.
    static RstProjectionDistribution* create(RstRead* source, RstProjectionData* data);

    void header(RstHeader& out) override { source_header(out); }
    // The projection pass; a missing or short line zeroes data and fails with -3
    // "RstProjectionDistribution::initiate()".
    bool initiate() override;
    // The source's lines from the first again.
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override { source_reset(); }
    int read_size() override { return int(line_size_); }

private:
    RstProjectionDistribution(RstRead* source, RstProjectionData* data) : RstProcess(source), data_(data) {}
    void rewind_once();

    bool reset_pending_ = true;
    bool run_list_ = false;
    RstProjectionData* data_;
    uint32_t line_size_ = 0;
};
