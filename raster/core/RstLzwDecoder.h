// LzwDecoder_Open: the LZW decoder codec stream. Turns variable-width LZW codes read from a
// byte stream into lines of bytes: GIF data (kind 7: sub-blocks, least significant bit
// first) or TIFF data (kind 1: plain bytes, either bit order, early change of code width).
#pragma once

#include "RstByteStream.h"
#include "CodecStream.h"

enum : int { kLzwKindTiff = 1, kLzwKindGif = 7 };

// A codec stream delivering lines first_line, first_line + 1, ... (at most line_count) of
// line_size bytes. `parameters` is copied (its height replaced by the number of lines
// delivered). Fails as an error stream: -2 for a negative first line or a count of 0 or
// less, -3 for a minimum code size outside 1..11, -1 without memory.
CodecStream* LzwDecoder_Open(RstByteStream* stream, int first_line, int line_count,
                                const KestrinParams* parameters, int line_size, int min_code_size, int kind,
                                int lsb_first);
