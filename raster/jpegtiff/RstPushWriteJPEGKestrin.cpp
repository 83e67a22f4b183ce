// The JPEG codec-stream push writer base.
#include "RstPushWriteJPEGKestrin.h"

namespace {

RstHeader jpeg_coded(const RstHeader& header) {
    RstHeader h(header);
    h.encode_type = RST_ENCODE_JPEG;
    return h;
}

}  // namespace

RstPushWriteJPEGKestrin::RstPushWriteJPEGKestrin(OutputStorage* storage, const RstHeader& header,
                                                 const RstWriteJPEGOption& option, int bit_reverse)
    : RstPushWriteKestrin(storage, jpeg_coded(header), bit_reverse),
      source_header_(header),
      option_(option),
      jpeg_header_(header, option) {}

int RstPushWriteJPEGKestrin::describe(CodecStream* stream) {
    JpegEncodeParams* params = const_cast<RstWriteJPEGKestrinHeader&>(jpeg_header_).data();
    if (!params) return -1;
    return stream->describe(stream, params);
}
