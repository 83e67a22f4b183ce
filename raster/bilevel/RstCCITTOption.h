// RstCCITTBWOption and its three forms: the options of the T.4 one-dimensional (MH),
// two-dimensional (MR) and T.6 (MMR) coders.
#pragma once

#include <cstdint>

#include "RstCodingOption.h"

class RstCCITTBWOption : public RstCodingOption {
public:
    RstCCITTBWOption(bool end_marker, bool uncompressed, bool fill)
        : end_marker(end_marker), uncompressed(uncompressed), fill(fill) {}
    bool end_marker;    // RTC (MH, MR) or EOFB (MMR) after the last line
    bool uncompressed;  // carried for the TIFF options; never produced
    bool fill;          // byte alignment of EOLs (MH, MR) or of lines (MH without EOLs)
};

class RstMHOption : public RstCCITTBWOption {
public:
    RstMHOption(bool end_marker, bool uncompressed, bool eol, bool spare, bool fill)
        : RstCCITTBWOption(end_marker, uncompressed, fill), eol(eol), spare(spare) {}
    int encode_type() const override { return 1; }
    // A copy owned by the caller; none (after -1) without memory.
    RstCodingOption* clone() const override;
    bool eol;    // an EOL before every line
    bool spare;  // carried, read by nobody
};

class RstMROption : public RstMHOption {
public:
    // Two-dimensional T.4 always has EOLs: they carry the tag bit.
    RstMROption(bool end_marker, bool uncompressed, bool spare, bool fill, int32_t k)
        : RstMHOption(end_marker, uncompressed, true, spare, fill), k(k) {}
    int encode_type() const override { return 2; }
    RstCodingOption* clone() const override;
    int32_t k;  // every K-th line one-dimensional
};

class RstMMROption : public RstCCITTBWOption {
public:
    RstMMROption(bool end_marker, bool uncompressed, bool fill)
        : RstCCITTBWOption(end_marker, uncompressed, fill) {}
    int encode_type() const override { return 3; }
    RstCodingOption* clone() const override;
};
