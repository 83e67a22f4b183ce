// RstPushWriteJPEGKestrin: the JPEG branch of the codec-stream push writers. It keeps a copy
// of the writer option and the JPEG writer header whose parameter block it describes the
// codec stream with; opening the stream is left to the JPEG push writer.
#pragma once

#include "RstJPEGOption.h"
#include "RstPushWriteKestrin.h"
#include "RstWriteJPEGKestrinHeader.h"

class RstPushWriteJPEGKestrin : public RstPushWriteKestrin {
protected:
    // The writer's own header copy is marked JPEG-coded.
    RstPushWriteJPEGKestrin(OutputStorage* storage, const RstHeader& header, const RstWriteJPEGOption& option,
                            int bit_reverse);

    // The stream's describe with the JpegEncodeParams block; -1 when the block could not be
    // made.
    int describe(CodecStream* stream) override;

    const RstWriteJPEGOption& option() const { return option_; }
    const RstWriteJPEGKestrinHeader& jpeg_header() const { return jpeg_header_; }
    const RstHeader& source_header() const { return source_header_; }

private:
    RstHeader source_header_;
    RstWriteJPEGOption option_;
    RstWriteJPEGKestrinHeader jpeg_header_;
};
