// RstGenerateConstantColorRaster: rasters of one colour, for backgrounds, colour layers and the
// margins the scalers put around an image. The raw stage prepares one row at initiate and
// copies it on every read; the run-list form is the raw stage behind the run-list encoder.
// Neither has a source: a stage is pulled row by row up to the header's height.
#pragma once

#include <memory>

#include "RstHeader.h"
#include "RstRead.h"

// By the header's encode type: raw lines or one-bit run lists (with the first colour byte),
// initiated. -2 "RstGenerateConstantColorRaster::RstGenerateConstantColorRaster()" for run
// lists of more than 1 bit or 1 sample; none without a report for any other encode type.
RstRead* RstGenerateConstantColorRaster(const RstHeader& header, const unsigned char* color);

class RstGenerateConstantColorRasterRaw final : public RstRead {
public:
    // color: one byte per sample, or the colour index when the header has a map. -2 for no
    // colour, a fifth header value or an encode type other than 0, no colour type, or an index
    // not below the map's entries; -3 for bit depths other than 1 and 8.
    static RstGenerateConstantColorRasterRaw* create(const RstHeader& header, const unsigned char* color);

    void header(RstHeader& out) override { out = header_; }
    // -1 "RstGenerateConstantColorRasterRaw::initiate()" without memory for the row.
    bool initiate() override;
    int read(unsigned char* buffer) override;
    // At most the rows left; returns how many.
    int skip(int count) override;
    void reset() override { row_ = 0; }
    int read_size() override { return row_bytes_; }

private:
    RstGenerateConstantColorRasterRaw(const RstHeader& header, const unsigned char* color);

    RstHeader header_;
    std::unique_ptr<unsigned char[]> color_;  // one byte per sample
    std::unique_ptr<unsigned char[]> row_line_;
    int row_bytes_;
    uint32_t row_ = 0;
};

struct RstGenerateConstantColorRasterRLE {
    // -2 "RstGenerateConstantColorRasterRLE::create()" unless the header has fifth value 0,
    // 1 bit, 1 sample, encode type 15 and no colour map. Only color's first byte counts.
    static RstRead* create(const RstHeader& header, const unsigned char* color);
};
