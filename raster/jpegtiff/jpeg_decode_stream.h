// The JPEG decoder's codec stream over a byte stream (JpegCodec_OpenStream), and input ops
// over a byte stream for decoders of the codec's own that read one.
#pragma once

#include "jpeg_codec.h"

namespace jpeg_decode {

// Input ops whose user data is an RstByteStream, read from its position.
extern const JpegCodecInputOps kByteStreamInput;

}  // namespace jpeg_decode
