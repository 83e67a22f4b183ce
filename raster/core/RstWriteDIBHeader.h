// RstWriteDIBHeader and RstWriteBMPHeader: BMP headers built and checked from a stage header
// and two resolutions, which write themselves (info header and colour table, and for a BMP
// the file header before them) at a storage's position.
#pragma once

#include <cstdint>

#include "RstBMPHeader.h"

class OutputStorage;
class RstHeader;

class RstWriteDIBHeader : public RstBMPHeader {
public:
    // Resolutions in dots per inch. A header the format cannot describe sets status -3.
    RstWriteDIBHeader(const RstHeader& header, uint32_t x_resolution, uint32_t y_resolution);
    // Bytes written at the storage's position, or 0 after moving back to where it started.
    virtual int write(OutputStorage* storage);

    // Bytes of one stored row: whole 32-bit words.
    int32_t row_bytes() const { return ((static_cast<int32_t>(bit_count) * width + 31) / 32) * 4; }
    // The gray table for a header without one; ascending runs black to white.
    void create_gray_cmap(bool ascending);

protected:
    int32_t encode_type_;
};

class RstWriteBMPHeader : public RstWriteDIBHeader {
public:
    RstWriteBMPHeader(const RstHeader& header, uint32_t x_resolution, uint32_t y_resolution);
    // The file header, then the DIB headers; 0 (back where it started) when any part failed.
    int write(OutputStorage* storage) override;
};
