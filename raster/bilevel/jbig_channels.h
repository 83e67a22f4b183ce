// The JBIG coding channels: T.85 (one bit-plane, the bi-level image entity as the whole
// stream) and T.43 (colour and gray images as Gray-coded or plain bit-planes of one JBIG image,
// inside the "G3FAX"/"G4FAX" marker segments), over JbigCodec. Encoders write to a byte stream
// record and take KestrinWriteParams at start; decoders read an input storage and deliver all
// lines from the first.
#pragma once

#include <cstdint>

#include "RstByteStream.h"
#include "RstWriteKestrinHeader.h"
#include "CodecStream.h"

class InputStorage;

// Option bits of the channels beyond the BIH's option bits (which are options AND 0x68).
enum : int32_t {
    JBIG_CHANNEL_PLANE_BY_PLANE = 0x01,  // T.43: ORDER without SMID
    JBIG_CHANNEL_OPTION_MASK = 0x68,     // TPBON, VLENGTH, LRLTWO
    JBIG_CHANNEL_G4FAX = 0x80,           // T.43: segments say "G4FAX"
};

// Largest plane buffer memory a channel sets aside (sizes from a stream's header are refused
// above it before anything is allocated).
constexpr uint64_t kJbigPlaneMemoryCap = uint64_t(1) << 28;

// A T.43 decoder decodes a stripe of every plane before it delivers the stripe's first line,
// and without stripe interleaving (ORDER without SMID) the whole image. The lines and the pixels
// a plane decodes ahead so are held to those of the largest page the device scans, A3 at 600
// dpi (7016 x 9922, the bound of the JPEG decoder and of the readers' white fill): a stream
// whose header asks for more is refused before anything is decoded, since a few bytes may
// declare millions of lines, and each line costs its own work however narrow it is.
constexpr uint32_t kJbigAheadLineBound = 9922;
constexpr uint64_t kJbigAheadPixelBound = uint64_t{7016} * kJbigAheadLineBound;
constexpr int JBIG_STATUS_TOO_LARGE = -17;

// Encoders: l0 0 keeps 128; mx and options keep their low 8 bits. A failed allocation moves the
// stream back where it was and gives a stream carrying -1 (none only when even that fails).
CodecStream* jbig_t85_open_encoder(RstByteStream* out, int32_t l0, int32_t mx, int32_t options);
CodecStream* jbig_t43_open_encoder(RstByteStream* out, int32_t l0, int32_t mx, int32_t options);

// Decoders over the storage's current position. On failure none, the storage back where it
// was, and *status (when given) the cause: -1 memory, -12 no T.43 start marker, -3 a bad
// segment, -11 data ending in the prologue, -50 a palette over 256 entries, -203 planes that do
// not fit the T.43 type, -204 an unknown T.43 type, -17 more lines or pixels decoded ahead than
// kJbigAheadLineBound or kJbigAheadPixelBound allow, or the codec's status for a bad BIH.
CodecStream* jbig_t85_open_decoder(InputStorage* storage, int* status = nullptr);
CodecStream* jbig_t43_open_decoder(InputStorage* storage, int* status = nullptr);
// The dots per inch of a T.43 decoder's version-and-resolution segment.
int32_t jbig_t43_resolution(const CodecStream* decoder);

// Image record colour codes the channels use.
enum : uint16_t {
    JBIG_COLOUR_RGB = 0x08,
    JBIG_COLOUR_ITU_LAB = 0x27,
    JBIG_COLOUR_LSTAR = 0x47,
    JBIG_COLOUR_GRAY = 0x48,
    JBIG_COLOUR_GRAY_REVERSE = 0x49,
    JBIG_COLOUR_CMYK = 0x60,
};
