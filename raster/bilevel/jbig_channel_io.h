// What the T.85 and T.43 channels share: the codec's byte sink over a byte stream record, its
// source over an input storage, and the statuses of the channels' own checks.
#pragma once

#include <cstdint>

#include "InputStorage.h"
#include "RstByteStream.h"
#include "jbig_codec.h"

constexpr int kJbigStatusBitDepth = -203;    // the bit depth does not fit the colour code
constexpr int kJbigStatusColourCode = -204;  // a colour code or T.43 type the channels do not handle

inline void jbig_stream_sink(JbigCodec* codec, int byte, void* user) {
    RstByteStream* out = static_cast<RstByteStream*>(user);
    if (out->put_byte(byte, out->storage) == -1) jbig_fail(codec, JBIG_ERR_IO);
}

inline int jbig_storage_source(JbigCodec* codec, void* user) {
    const int b = static_cast<InputStorage*>(user)->get();
    if (b >= 0) return b;
    jbig_fail(codec, JBIG_ERR_IO);
    return 0;
}

// The lines a decoder delivers for a BIH height: an unknown height (0xFFFFFFFF) counts as
// 2^31 - 1, to be ended by NEWLEN.
inline uint32_t jbig_lines_to_deliver(uint32_t yd) { return yd == 0xFFFFFFFFu ? 0x7FFFFFFFu : yd; }
