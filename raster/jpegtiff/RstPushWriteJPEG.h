// RstPushWriteJPEG: the push writer that codes the lines pushed into it as one baseline JPEG
// stream on an output storage. The whole JPEG header is on the storage when create returns;
// one MCU row of entropy data follows whenever enough lines have come; release completes a
// stream that received fewer lines than announced.
#pragma once

#include "RstPushWriteJPEGKestrin.h"

class RstPushWriteJPEG : public RstPushWriteJPEGKestrin {
public:
    // -2 "RstPushWriteJPEG::create()" without a usable storage; -3 for a header with a colour
    // map, already coded, or not 8 bits with 1 or 3 samples per pixel. Without an option:
    // 200 × 200 dpi, quality 75, 4:4:4, marker on, no target.
    static RstPushWriteJPEG* create(OutputStorage* storage, const RstHeader& header, const RstWriteJPEGOption* option,
                                    int bit_reverse);

protected:
    CodecStream* open_codec_stream() override;

private:
    using RstPushWriteJPEGKestrin::RstPushWriteJPEGKestrin;
};
