// The EDMICS raster headers: the run-length (RLC) header in its two forms and the three
// records before the T.6 data of an EDMICS MMR file, read big-endian from an input storage.
#pragma once

#include <cstdint>

#include "RstHeader.h"
#include "RstPrivateHeader.h"

class InputStorage;

class RstEDMICSRLCTypes {
public:
    static constexpr uint32_t kSignatureSane = 0x53616E65;  // "Sane": 524-byte form
    static constexpr uint32_t kSignatureRLC = 0x524C4300;   // "RLC\0": 24 + 8n bytes
};

class RstEdmicsRLCHeader : public RstEDMICSRLCTypes, public RstPrivateHeader {
public:
    // pels per line × lines, one bit, EDMICS run-length data (encode type 21), reversed gray.
    void header(RstHeader& out) const;

    uint16_t lines = 0;
    uint16_t pels_per_line = 0;
    uint32_t resolution = 0;  // dots per inch, 16 bits kept
    int32_t entry_count = 0;
    int32_t trailing_value = 0;
    int32_t leading_value = 0;
    int32_t status = 1;  // 1 valid, -11 short data, -12 not an RLC header
};

class RstReadEdmicsRLCHeader : public RstEdmicsRLCHeader {
public:
    // A negative entry count, or entries past the data, is short data (-11).
    explicit RstReadEdmicsRLCHeader(InputStorage* storage);
    int consumed = 0;  // bytes of the header
};

class RstEDMICSMMRTypes {
public:
    static constexpr int kFileDescSize = 132, kDesc2Size = 476, kDesc3Size = 132;
};

// One record of the MMR header: its bytes as stored (numbers big-endian) and a status.
template <int Size, int Type>
class RstReadEdmicsMMRRecord {
public:
    RstReadEdmicsMMRRecord();
    // The record's bytes consumed, or 0: -11 short data, -12 another record.
    int read(InputStorage* storage);
    int32_t i16(int offset) const { return int16_t(uint16_t(bytes[offset] << 8 | bytes[offset + 1])); }
    int32_t i32(int offset) const {
        return int32_t(uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3]);
    }

    uint8_t bytes[Size];
    int32_t status = 1;
};

using RstReadEdmicsMMRFileDesc = RstReadEdmicsMMRRecord<RstEDMICSMMRTypes::kFileDescSize, -1>;
using RstReadEdmicsMMRDesc2 = RstReadEdmicsMMRRecord<RstEDMICSMMRTypes::kDesc2Size, -2>;
using RstReadEdmicsMMRDesc3 = RstReadEdmicsMMRRecord<RstEDMICSMMRTypes::kDesc3Size, -3>;

class RstReadEdmicsMMRHeader : public RstEDMICSMMRTypes, public RstPrivateHeader {
public:
    // Reads the three records; lines and pels of the last must be positive and a line at most
    // 16 MiB, else -13.
    explicit RstReadEdmicsMMRHeader(InputStorage* storage);
    // 740, or 0 with the first failing record's status as the header's.
    int read(InputStorage* storage);
    // pels per line × lines of the type -3 record, one bit, MMR (encode type 3), reversed gray.
    void make_header(RstHeader& out) const;
    // Dots per inch, else dots per centimetre × 2.54 + 0.5 truncated.
    int32_t resolution() const;
    int32_t lines() const { return desc3.i32(124); }
    int32_t pels_per_line() const { return desc3.i32(128); }

    RstReadEdmicsMMRFileDesc file_desc;
    RstReadEdmicsMMRDesc2 desc2;
    RstReadEdmicsMMRDesc3 desc3;
    int32_t status = 1;
};

class RstReadEdmicsMMR {
public:
    // The header owned by the caller, or none: -2 for a missing or closed storage, another
    // format silently, a damaged header reported; all under "RstReadEdmicsMMR".
    static RstReadEdmicsMMRHeader* create(InputStorage* storage);
};

class RstReadEdmicsRLC {
public:
    // The probe entry, reporting under "RstReadEdmicsRLC".
    static RstReadEdmicsRLCHeader* private_header(InputStorage* storage);
};
