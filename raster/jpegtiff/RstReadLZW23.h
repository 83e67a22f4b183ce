// RstReadLZW23: reads the LZW-coded data at a storage's position (a TIFF strip, compression 5)
// through the library's LZW decoder and delivers it as raw lines, one per read. The storage
// stays the caller's; reset goes back to where the data began.
#pragma once

#include <cstdint>

#include "CodecStream.h"
#include "RstByteStream.h"
#include "RstHeader.h"
#include "RstRead.h"

class InputStorage;

class RstReadLZW23 : public RstRead {
public:
    // header: what the data holds (encode type 11 or 12); bytes_per_row at least its line
    // size; code_size 1..8; lsb_first 0 or 1; tiff_kind non-zero for the TIFF code form (early
    // change of the code width), 0 for GIF's. -2 "RstReadLZW23::create()" for a missing or
    // closed storage or a parameter out of range, -3 for a header the decoder cannot deliver.
    static RstReadLZW23* create(InputStorage* storage, const RstHeader& header, int bytes_per_row, int code_size,
                                int lsb_first, int tiff_kind);
    ~RstReadLZW23() override;

    void header(RstHeader& out) override { out = header_; }
    bool initiate() override;
    // The line size after one decoded line; 0 after the last line. A decoder failure is
    // reported with "RstReadLZW23::read()".
    int read(unsigned char* buffer) override;
    void reset() override;
    int read_size() override { return bytes_per_row_; }

private:
    RstReadLZW23(InputStorage* storage, const RstHeader& header, int bytes_per_row, int code_size, int lsb_first,
                 int tiff_kind);
    bool open();
    void close();

    InputStorage* storage_;
    RstHeader header_;
    int bytes_per_row_;
    int code_size_;
    int lsb_first_;
    int tiff_kind_;
    int start_;
    uint32_t lines_ = 0;
    RstByteStream* stream_ = nullptr;
    CodecStream* codec_ = nullptr;
};
