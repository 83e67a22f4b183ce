// RstWriteJPEGKestrinHeader: the writer-side header of the JPEG push writer. It holds a copy of
// the image header, the shared RstHeaderKestrin built from it and the JpegEncodeParams block
// the encoder glue reads, and it chooses the base quantisation tables the encoder scales.
#pragma once

#include <cstdint>
#include <memory>

#include "CodecStream.h"
#include "RstCountedPtr.h"
#include "RstHeader.h"
#include "RstHeaderKestrin.h"

class RstWriteJPEGOption;

struct JpegEncodeParams {
    KestrinParams params;
    int32_t x_density;
    int32_t y_density;
    int32_t quality;      // below 0: minus a quality in percent
    uint8_t sampling[6];  // horizontal ratios of components 0, 1, 2, then the vertical ones
    int32_t restart_interval;      // filled by the encoder glue
    int32_t table_positions[9];    // filled by the encoder glue
};

// The base quantisation tables an encoder is to scale: the option's tables 0 and 1 where it
// carries them, else the Annex K defaults.
struct JpegBaseTables {
    bool custom = false;
    bool has_luminance = false;
    bool has_chrominance = false;
    uint32_t luminance[64] = {};
    uint32_t chrominance[64] = {};
};

// Puts the tables into the codec's process-wide defaults. The caller holds JpegCodecGuard's
// mutex, so the encoder it creates next reads exactly these.
void jpeg_apply_base_tables(const JpegBaseTables& tables);

class RstWriteJPEGKestrinHeader : public RstHeader {
public:
    // The block from the header and option; the base tables go into the codec's defaults (under
    // the guard), as the next encoder creation reads them. -1 "RstWriteJPEGKestrinHeader::init()"
    // without memory.
    RstWriteJPEGKestrinHeader(const RstHeader& header, const RstWriteJPEGOption& option);

    JpegEncodeParams* data() { return data_.get(); }
    const JpegEncodeParams* data() const { return data_.get(); }
    const JpegBaseTables& base_tables() const { return tables_; }

private:
    void init(const RstWriteJPEGOption& option);

    RstCountedPtr<RstHeaderKestrin> kestrin_;
    std::unique_ptr<JpegEncodeParams> data_;
    JpegBaseTables tables_;
};

// The six ratios of a packed sampling word; all 0 for a word outside the four in use.
void jpeg_sampling_ratios(int32_t sampling, uint8_t ratios[6]);
