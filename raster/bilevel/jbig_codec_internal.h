// What the JBIG encoder and decoder share beyond the public functions: the probability
// estimation table, the state checks, the line buffers and the line sequencing.
#pragma once

#include <cstdint>

#include "jbig_codec.h"

struct JbigQe {
    uint16_t qe;
    uint8_t nmps;
    uint8_t nlps;
    uint8_t swtch;
};

// T.82 Table 24: the 113 states of the probability estimation.
extern const JbigQe kJbigQe[113];

// Context of the pseudo-pixel SLNTP, shared with ordinary pixels as T.82 requires.
constexpr uint32_t kJbigTpContextTwoLine = 0x195;
constexpr uint32_t kJbigTpContextThreeLine = 0x0E5;

// True when the codec accepts an operation in its state (records error 3 otherwise); false at
// once while an error is recorded.
bool jbig_accept(JbigCodec* codec, uint32_t mask);

// Start of the pixels of line buffer i.
inline uint8_t* jbig_line_buffer(JbigCodec* codec, uint16_t i) { return codec->lines[i] + JBIG_LINE_MARGIN; }

// Runs the parameter check (errors 10 to 17); returns the error.
int jbig_check_parameters(JbigCodec* codec);

// Per-line set-up of the current plane at its current line: clears the stored lines of a
// reset-pending plane at a stripe start, takes the pending AT moves at a stripe start and
// applies the moves due at this line.
void jbig_line_setup(JbigCodec* codec);

// After a line: the stored lines move up and the sequencing goes on to the next line, stripe
// or plane.
void jbig_advance(JbigCodec* codec);

// True when the current stripe is the last stripe entity of the image.
bool jbig_last_stripe_entity(const JbigCodec* codec);

inline bool jbig_stripe_start(const JbigCodec* codec) { return codec->y % codec->l0 == 0; }
// True when the current line is the last of its stripe or of the plane.
inline bool jbig_stripe_last_line(const JbigCodec* codec) {
    return codec->y % codec->l0 == codec->l0 - 1 || codec->y + 1 == codec->yd;
}

// The decoder's halves of jbig_start and jbig_finish.
int jbig_decoder_start(JbigCodec* codec);
int jbig_decoder_finish(JbigCodec* codec);
