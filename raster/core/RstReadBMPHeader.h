// RstReadDIBHeader and RstReadBMPHeader: the BMP record read back from a storage (info header
// and colour table, and for a BMP the file header before them), and the stage header that
// describes the stored image. Only headers are read: no stage decodes BMP rows.
#pragma once

#include <string>

#include "RstBMPHeader.h"
#include "RstHeader.h"

class InputStorage;

class RstReadDIBHeader : public RstBMPHeader {
public:
    RstReadDIBHeader() = default;

    // Reads the info header and the colour table from the storage's position. The bytes
    // consumed, or 0 once the status is no longer positive.
    int read_info(InputStorage* storage);
    // Reads colors_used table entries into a new colour map (red, green, blue).
    void read_colormap(InputStorage* storage);
    // Fills the stage header member from the record and returns it.
    const RstHeader& rst_header();

    // A table larger than any bit count up to 8 can index is a damaged header, refused before
    // anything is allocated for it.
    static constexpr uint32_t kMaxColors = 256;

    // What made the status negative, for the report that refuses the file; none while it is
    // usable and for a file that is no BMP.
    std::string reason;

private:
    // Sets the status and the reason; 0, the bytes read_info consumes then.
    int refuse(int code, const std::string& what);

    RstHeader stage_header_;
};

class RstReadBMPHeader : public RstReadDIBHeader {
public:
    // Reads the file header, then the info header, from the storage's position. Never fails
    // outright: `status` tells whether the data were a usable BMP.
    explicit RstReadBMPHeader(InputStorage* storage);
};
