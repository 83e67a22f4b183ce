// RstWriteKestrinHeader: the writer-side header of the function-style encoders: a copy of the
// image header and the KestrinWriteParams block built from it, with the planar colour table the
// block points to.
#pragma once

#include <cstdint>
#include <memory>

#include "RstCodecEncodeStream.h"
#include "RstHeader.h"

class RstWriteKestrinHeader : public RstHeader {
public:
    // value: the block's option value. -1 "RstWriteKestrinHeader::init()" without memory for
    // the table, the block then stays without one.
    RstWriteKestrinHeader(const RstHeader& header, int32_t value);
    const KestrinWriteParams& data() const { return data_; }

private:
    KestrinWriteParams data_{};
    std::unique_ptr<unsigned char[]> table_;
};

// The codec record of a stage header: layout 66048, bits per pixel and colour code, and the
// header's 8-bit, three-component colour map as a planar table written into table (3 × 256
// bytes, 0 past the map's entries), when table is given.
RstCodecHeaderRecord rst_codec_record_of(const RstHeader& header, unsigned char* table);
