// RstWriteKestrinHeader: the writer-side header of the function-style encoders: a copy of the
// image header and the KestrinWriteParams block built from it, with the planar colour table the
// block points to.
#pragma once

#include <cstdint>
#include <memory>

#include "CodecStream.h"
#include "RstHeader.h"

// The block RstWriteKestrinHeader builds for the function-style encoders.
struct KestrinWriteParams {
    KestrinParams params;   // table: planar 3 × 256, or none
    int32_t option_value;   // given by the writer (the T.43 resolution)
    int32_t coding_code;    // kestrin_coding_code of the encode type
    int32_t reserved[3];
};

// The code of an encode type in KestrinWriteParams (-1 for a type without one); bits: bits per
// sample, which tells the BMP writer's two codes apart.
int32_t kestrin_coding_code(int32_t encode_type, int32_t bits_per_sample);

class RstWriteKestrinHeader : public RstHeader {
public:
    // value: the block's option value. -1 "RstWriteKestrinHeader::init()" without memory for
    // the table, the block then stays without one.
    RstWriteKestrinHeader(const RstHeader& header, int32_t value);
    const KestrinWriteParams& data() const { return data_; }
    KestrinWriteParams& data() { return data_; }

private:
    KestrinWriteParams data_{};
    std::unique_ptr<unsigned char[]> table_;
};
