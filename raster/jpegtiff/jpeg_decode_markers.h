// The JPEG decoder's input and marker segments: buffered reads bounded by the data length,
// segments whose every read is counted against their length, the table, frame, scan and
// application segments before and between scans, and the search for the next marker.
#pragma once

#include <cstdint>

#include "jpeg_decode_state.h"

namespace jpeg_decode {

// Input, bounded by the data length: the bytes now in the buffer, 0 at the end.
int refill(JpegCodecContext* c);

// The next byte, -1 at the end.
inline int next_byte(JpegCodecContext* c) {
    D& d = *c->decoder;
    if (d.pos >= d.fill && refill(c) <= 0) return -1;
    return d.buffer[d.pos++];
}

// Segment reading. Every read is counted against the segment's length.
struct Segment {
    JpegCodecContext* c;
    int32_t left;
    bool ok = true;
    int byte() {
        if (left <= 0) {
            ok = false;
            return 0;
        }
        --left;
        const int b = next_byte(c);
        if (b < 0) {
            ok = false;
            return 0;
        }
        return b;
    }
    int word() {
        const int h = byte();
        return h << 8 | byte();
    }
    void skip() {
        while (left > 0 && ok) byte();
    }
};

// Opens the segment whose length bytes are next: 1, -11 when they cannot be read, -3 for a
// length below 2.
int begin_segment(JpegCodecContext* c, Segment& s);
// Passes over the rest of the segment: result, or -11 when its bytes ran out.
int finish_segment(Segment& s, int result);

// A status for a feature the decoder does not have, with the words that name it.
int refuse(JpegCodecContext* c, int status, const char* text);
// The coding process of a frame marker other than SOF0 and SOF2, in words.
int refuse_frame(JpegCodecContext* c, int marker);

// Builds the decoding tables of a DHT table (or a table set's): 1, or -3 for values past 256,
// a DC value past 15 or counts that make no prefix code.
int build_huffman(HuffDecode& h, const uint8_t* counts, const uint8_t* values, int total, bool dc);
// Fills the skip table of an AC table built by build_huffman.
void build_ac_skip(HuffDecode& h);

// The segments, each read after its marker code: 1 (100 where an application segment found no
// resolution) or a failure.
int read_dqt(JpegCodecContext* c);
int read_dht(JpegCodecContext* c);
int read_dri(JpegCodecContext* c);
int read_app(JpegCodecContext* c, int marker);
int read_com(JpegCodecContext* c);
int read_sof(JpegCodecContext* c, int marker);
// Also resets the bit buffer, the predictions and the restart state for the scan.
int read_sos(JpegCodecContext* c);

// A marker starting at the current byte; fill bytes are skipped.
int read_marker_code(JpegCodecContext* c);
// The next marker after entropy data or between scans: pending first, else the stream is
// searched (bytes that are not markers are passed over).
int next_marker(JpegCodecContext* c);

}  // namespace jpeg_decode
