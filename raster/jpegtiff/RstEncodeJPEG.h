// RstEncodeJPEG: the in-memory JPEG encoder stage. Pulled, it runs a JPEG push writer into
// memory and hands out the complete JPEG stream (no application segment) as coded data, for
// the PDF, mixed-raster, TIFF and IMS writers.
#pragma once

#include <cstdint>

#include "RstEncodeByPushWriter.h"
#include "RstJPEGOption.h"

class RstEncodeJPEG : public RstEncodeByPushWriter {
public:
    // -2 "RstEncodeJPEG::create()" without a source or for a quality above 100; -3 for a source
    // that is not raw 8-bit with 1 or 3 samples and no colour map. Without an option: quality 75,
    // 4:2:2.
    static RstEncodeJPEG* create(RstRead* source, const RstEncodeJPEGOption* option);

    // The source's header, marked JPEG-coded.
    void header(RstHeader& out) override;

protected:
    RstPushWrite* make_push_writer() override;
    // The larger of the header bytes and 16 source lines.
    int block_size() override;

private:
    RstEncodeJPEG(RstRead* source, const RstEncodeJPEGOption& option);

    RstEncodeJPEGOption option_;
    int header_bytes_ = 0;
};
