// RstReadCALSRasterHeader: the 2048-byte text header of a CALS type 1 raster file (sixteen
// records of 128 bytes) read and checked from an input storage; the T.6 image follows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RstHeader.h"
#include "RstPrivateHeader.h"

class InputStorage;

class RstCALSRasterTypes {
public:
    static constexpr int kRecordSize = 128;
    static constexpr int kHeaderSize = 16 * kRecordSize;
    enum BitOrder : int32_t { kDown = 0, kUp = 1, kNotStated = 2, kFromNotes = 3 };
};

class RstCALSRasterHeader : public RstCALSRasterTypes, public RstPrivateHeader {
public:
    RstCALSRasterHeader(int32_t density, int32_t bit_order, int32_t pel_path, int32_t line_progression)
        : pel_path(pel_path), line_progression(line_progression), density(density), bit_order(bit_order) {}

    // pels per line × lines, one bit, MMR coded (encode type 3), reversed gray.
    void header(RstHeader& out) const;

    int32_t rtype = 1;
    int32_t pel_path;
    int32_t line_progression;
    int32_t pels_per_line = 0;
    int32_t lines = 0;
    int32_t density;
    int32_t bit_order;
    std::string source_document_id;
    std::string destination_document_id;
    std::string text_file_id;
    std::vector<uint8_t> figure_id;
    std::vector<uint8_t> source_graphics;
    std::string document_class;
    std::string notes;
    int32_t status = 1;  // 1 valid, -12 not a CALS header, -13 invalid values
};

class RstReadCALSRasterHeader : public RstCALSRasterHeader {
public:
    // Reads from the storage's position. bit_order kFromNotes lets the notes record decide; any
    // other value is stored. Width, height and density must be positive and a line at most
    // 16 MiB, else -13.
    RstReadCALSRasterHeader(InputStorage* storage, int32_t bit_order);
    // 2048 when every record was read in full, else 0; the verdict is the status.
    int read(InputStorage* storage, int32_t bit_order);
};

// The probe entry: the header owned by the caller, or none (another format silently, a damaged
// header reported under "RstReadCALSRaster").
class RstReadCALSRaster {
public:
    static RstReadCALSRasterHeader* private_header(InputStorage* storage);
};

// Longest packed 1-bit line the bilevel header readers accept.
constexpr int64_t kRstBilevelMaxLineBytes = int64_t{1} << 24;
