// The JBIG decoder: the BIH, the floating markers, the end of each stripe, typical prediction,
// the template loops (default, near and far AT pixel) and T.82's arithmetic decoder.
#include <cstring>

#include "jbig_codec_internal.h"

namespace {

constexpr uint8_t kMarkerEscape = 0xFF;
constexpr uint8_t kStuff = 0x00;
constexpr uint8_t kSdnorm = 0x02;
constexpr uint8_t kSdrst = 0x03;
constexpr uint8_t kAbort = 0x04;
constexpr uint8_t kNewlen = 0x05;
constexpr uint8_t kAtmove = 0x06;
constexpr uint8_t kComment = 0x07;

// The AT pixel's place while a line is decoded: the default place, the current line within
// the pixel history register, or further left, read back from the line being decoded.
enum AtMode { kAtDefault, kAtNear, kAtFar };
constexpr int32_t kAtNearLimit = 64;

int get_byte(JbigCodec* codec) {
    if (codec->pushed_count) return codec->pushed[--codec->pushed_count];
    return codec->source(codec, codec->source_user) & 0xFF;
}

void push_byte(JbigCodec* codec, int b) {
    if (codec->pushed_count < sizeof codec->pushed) codec->pushed[codec->pushed_count++] = static_cast<uint8_t>(b);
}

uint32_t get_u32(JbigCodec* codec) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint32_t>(get_byte(codec));
    return v;
}

void add_at_move(JbigCodec* codec, const JbigAtMove& move) {
    JbigAtList& list = codec->pending;
    if (list.count >= JBIG_MAX_AT_MOVES) {
        jbig_fail(codec, JBIG_ERR_AT_MOVES);
        return;
    }
    // Kept sorted by line, moves for one line in the order they came.
    uint32_t i = list.count;
    while (i > 0 && list.moves[i - 1].y > move.y) {
        list.moves[i] = list.moves[i - 1];
        --i;
    }
    list.moves[i] = move;
    ++list.count;
}

// The markers between stripes. done: lines of the current plane decoded so far, below which a
// new length cannot go.
void read_floating_markers(JbigCodec* codec, uint32_t done) {
    while (!codec->error) {
        const int b = get_byte(codec);
        if (codec->error) return;
        if (b != kMarkerEscape) {
            push_byte(codec, b);
            return;
        }
        const int m = get_byte(codec);
        if (codec->error) return;
        switch (m) {
        case kAbort: jbig_fail(codec, JBIG_ERR_ABORT); return;
        case kNewlen: {
            const uint32_t yd = get_u32(codec);
            if (codec->error) return;
            // Only a shorter image, and not shorter than what was delivered: plane buffers
            // sized from the header are never written past their rows.
            if (!(codec->options & JBIG_OPTION_VLENGTH) || yd == 0 || yd > codec->yd || yd < done) {
                jbig_fail(codec, JBIG_ERR_NEWLEN);
                return;
            }
            codec->yd = yd;
            // Nothing need follow the marker that ended the image.
            if (jbig_last_stripe_entity(codec)) return;
            break;
        }
        case kAtmove: {
            JbigAtMove move;
            move.y = get_u32(codec);
            move.tx = static_cast<int8_t>(get_byte(codec));
            move.ty = get_byte(codec);
            if (codec->error) return;
            const int32_t mx = codec->mx;
            const bool tx_ok = move.ty == 0 ? move.tx >= 0 && move.tx <= mx : move.tx >= -mx && move.tx <= mx;
            if (!tx_ok) {
                jbig_fail(codec, JBIG_ERR_AT_TX);
                move.tx = 0;
            }
            if (move.ty < 0 || move.ty > codec->my) {
                jbig_fail(codec, JBIG_ERR_AT_TY);
                move.ty = 0;
            }
            add_at_move(codec, move);
            break;
        }
        case kComment: {
            uint64_t length = get_u32(codec);
            for (; length && !codec->error; --length) get_byte(codec);
            break;
        }
        default:
            push_byte(codec, m);
            push_byte(codec, kMarkerEscape);
            return;
        }
    }
}

struct Decoder {
    uint32_t a;
    uint32_t c;
    int32_t ct;
    uint8_t* states;
    JbigCodec* codec;
};

void byte_in(Decoder& d) {
    d.ct = 8;
    JbigCodec* codec = d.codec;
    // After the stripe's end marker only zero bits enter.
    if (codec->state != JBIG_DEC_IN_STRIPE) return;
    const int b = get_byte(codec);
    if (b != kMarkerEscape) {
        d.c |= static_cast<uint32_t>(b) << 8;
        return;
    }
    const int m = get_byte(codec);
    switch (m) {
    case kStuff: d.c |= 0xFF00; break;
    case kSdnorm: codec->state = JBIG_DEC_SDNORM; break;
    case kSdrst: codec->state = JBIG_DEC_STARTED; break;
    case kAbort: jbig_fail(codec, JBIG_ERR_ABORT); break;
    default:
        d.c |= 0xFF00;
        push_byte(codec, m);
        break;
    }
}

inline void renorm(Decoder& d) {
    do {
        if (d.ct == 0) byte_in(d);
        d.a <<= 1;
        d.c <<= 1;
        --d.ct;
    } while (d.a < 0x8000);
    if (d.ct == 0) byte_in(d);
}

inline uint32_t decode(Decoder& d, uint32_t cx) {
    uint8_t& st = d.states[cx];
    const JbigQe& q = kJbigQe[st & 0x7F];
    const uint32_t mps = st >> 7;
    const uint8_t to_mps = static_cast<uint8_t>((st & 0x80) | q.nmps);
    const uint8_t to_lps = static_cast<uint8_t>(((st & 0x80) ^ (q.swtch << 7)) | q.nlps);
    uint32_t pix;
    d.a -= q.qe;
    if ((d.c >> 16) < d.a) {
        if (d.a >= 0x8000) return mps;
        if (d.a < q.qe) {
            pix = mps ^ 1;
            st = to_lps;
        } else {
            pix = mps;
            st = to_mps;
        }
    } else {
        d.c -= d.a << 16;
        if (d.a < q.qe) {
            pix = mps;
            st = to_mps;
        } else {
            pix = mps ^ 1;
            st = to_lps;
        }
        d.a = q.qe;
    }
    renorm(d);
    return pix;
}

// Decodes one line into cur, 8 pixels a pass; windows as in the encoder. The far AT pixel is
// read from bytes of cur already finished (it lies at least kAtNearLimit pixels left).
template <bool TwoLine, AtMode At>
void decode_pixels(Decoder& d, uint8_t* cur, const uint8_t* up, const uint8_t* up2, uint32_t xd, int32_t tx) {
    constexpr uint32_t at_bit = TwoLine ? 0x10 : 0x04;
    uint64_t hist = 0;
    const uint32_t bytes = (xd + 7) / 8;
    for (uint32_t j = 0; j < bytes; ++j) {
        const uint32_t u = uint32_t(up[int32_t(j) - 1]) << 16 | uint32_t(up[j]) << 8 | up[j + 1];
        const uint32_t v = TwoLine ? 0 : (uint32_t(up2[int32_t(j) - 1]) << 16 | uint32_t(up2[j]) << 8 | up2[j + 1]);
        const uint32_t n = j + 1 < bytes ? 8 : xd - 8 * j;
        uint32_t byte = 0;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t cx;
            if (TwoLine)
                cx = ((u >> (9 - k)) & 0x3F0) | static_cast<uint32_t>(hist & 0xF);
            else
                cx = ((v >> (7 - k)) & 0x380) | ((u >> (11 - k)) & 0x7C) | static_cast<uint32_t>(hist & 3);
            if constexpr (At == kAtNear) {
                cx = (cx & ~at_bit) | (static_cast<uint32_t>(hist >> (tx - 1)) & 1) * at_bit;
            } else if constexpr (At == kAtFar) {
                const int32_t ax = int32_t(8 * j + k) - tx;
                cx = (cx & ~at_bit) | ((cur[ax >> 3] >> (7 - (ax & 7))) & 1) * at_bit;
            }
            const uint32_t pix = decode(d, cx);
            hist = hist << 1 | pix;
            byte |= pix << (7 - k);
        }
        cur[j] = static_cast<uint8_t>(byte);
    }
}

template <bool TwoLine>
void decode_line_pixels(Decoder& d, uint8_t* cur, const uint8_t* up, const uint8_t* up2, uint32_t xd, int32_t tx) {
    if (tx == 0)
        decode_pixels<TwoLine, kAtDefault>(d, cur, up, up2, xd, tx);
    else if (tx <= kAtNearLimit)
        decode_pixels<TwoLine, kAtNear>(d, cur, up, up2, xd, tx);
    else
        decode_pixels<TwoLine, kAtFar>(d, cur, up, up2, xd, tx);
}

// The end of the stripe after its last line, when the data did not show it already.
void read_stripe_end(JbigCodec* codec) {
    if (codec->state == JBIG_DEC_IN_STRIPE) {
        const int b = get_byte(codec);
        if (codec->error) return;
        if (b != kMarkerEscape) {
            jbig_fail(codec, JBIG_ERR_NO_MARKER);
            return;
        }
        const int m = get_byte(codec);
        if (codec->error) return;
        if (m == kSdnorm) {
            codec->state = JBIG_DEC_SDNORM;
        } else if (m == kSdrst) {
            codec->state = JBIG_DEC_STARTED;
        } else if (m == kAbort) {
            jbig_fail(codec, JBIG_ERR_ABORT);
            return;
        } else {
            push_byte(codec, m);
            push_byte(codec, kMarkerEscape);
        }
    }
    if (codec->state != JBIG_DEC_SDNORM && codec->state != JBIG_DEC_STARTED) jbig_fail(codec, JBIG_ERR_STATE);
}

}  // namespace

int jbig_read_header(JbigCodec* codec) {
    if (!jbig_accept(codec, JBIG_DEC_INIT)) return codec->error;
    uint8_t bih[20];
    for (uint8_t& b : bih) b = static_cast<uint8_t>(get_byte(codec));
    if (codec->error) return codec->error;
    auto u32 = [&](int i) { return uint32_t(bih[i]) << 24 | uint32_t(bih[i + 1]) << 16 | uint32_t(bih[i + 2]) << 8 | bih[i + 3]; };
    codec->dl = bih[0];
    codec->d = bih[1];
    codec->p = bih[2];
    codec->xd = u32(4);
    codec->yd = u32(8);
    codec->l0 = u32(12);
    codec->mx = bih[16];
    codec->my = bih[17];
    codec->order = bih[18];
    codec->options = bih[19];
    if (jbig_check_parameters(codec)) return codec->error;
    codec->state = JBIG_DEC_HEADER;
    return 0;
}

int jbig_decoder_start(JbigCodec* codec) {
    if (codec->state == JBIG_DEC_INIT) {
        if (jbig_check_parameters(codec)) return codec->error;
        codec->state = JBIG_DEC_HEADER;
    }
    if (!jbig_accept(codec, JBIG_DEC_HEADER)) return codec->error;
    codec->state = JBIG_DEC_STARTED;
    read_floating_markers(codec, 0);
    return codec->error;
}

int jbig_decoder_finish(JbigCodec* codec) {
    if (!jbig_accept(codec, JBIG_DEC_SDNORM | JBIG_DEC_STARTED | JBIG_DEC_IN_STRIPE)) return codec->error;
    if (codec->state == JBIG_DEC_IN_STRIPE) read_stripe_end(codec);
    if (codec->error) return codec->error;
    codec->state = JBIG_DEC_FINISHED;
    return codec->error;
}

int jbig_decode_line(JbigCodec* codec, uint8_t* line) {
    if (!jbig_accept(codec, JBIG_DEC_SDNORM | JBIG_DEC_STARTED | JBIG_DEC_IN_STRIPE)) return codec->error;
    if (codec->plane >= codec->p || codec->y >= codec->yd) return 0;
    JbigPlane& plane = codec->planes[codec->plane];
    if (codec->y == 0) codec->state = JBIG_DEC_STARTED;
    Decoder d{plane.a, plane.c, plane.ct, plane.states, codec};
    if (jbig_stripe_start(codec)) {
        if (plane.reset_pending) {
            plane.at_tx = plane.at_ty = 0;
            plane.prev_lntp = 1;
            std::memset(plane.states, 0, sizeof plane.states);
        }
        codec->state = JBIG_DEC_IN_STRIPE;
        d.c = 0;
        byte_in(d);
        d.c <<= 8;
        byte_in(d);
        d.c <<= 8;
        byte_in(d);
        d.a = 0x10000;
    }
    jbig_line_setup(codec);
    const uint32_t xd = codec->xd;
    const uint32_t bytes = (xd + 7) / 8;
    uint8_t* cur = jbig_line_buffer(codec, codec->current);
    const uint8_t* up = jbig_line_buffer(codec, plane.above);
    const uint8_t* up2 = jbig_line_buffer(codec, plane.above2);
    const bool two_line = codec->options & JBIG_OPTION_LRLTWO;
    bool typical = false;
    if (codec->options & JBIG_OPTION_TPBON) {
        const uint32_t slntp = decode(d, two_line ? kJbigTpContextTwoLine : kJbigTpContextThreeLine);
        plane.prev_lntp = static_cast<uint8_t>((slntp ^ plane.prev_lntp) ^ 1);
        typical = plane.prev_lntp == 0;
    }
    if (typical)
        std::memcpy(cur, up, bytes);
    else if (two_line)
        decode_line_pixels<true>(d, cur, up, up2, xd, plane.at_tx);
    else
        decode_line_pixels<false>(d, cur, up, up2, xd, plane.at_tx);
    plane.a = d.a;
    plane.c = d.c;
    plane.ct = d.ct;
    if (codec->error) return codec->error;
    std::memcpy(line, cur, bytes);

    if (codec->state == JBIG_DEC_IN_STRIPE) {
        const int b = get_byte(codec);
        if (b == kMarkerEscape) {
            const int m = get_byte(codec);
            if (m == kSdnorm)
                codec->state = JBIG_DEC_SDNORM;
            else if (m == kSdrst)
                codec->state = JBIG_DEC_STARTED;
            else {
                push_byte(codec, m);
                push_byte(codec, b);
            }
        } else {
            push_byte(codec, b);
        }
    }
    const bool more = !jbig_last_stripe_entity(codec);
    if ((codec->state == JBIG_DEC_SDNORM || codec->state == JBIG_DEC_STARTED) && more)
        read_floating_markers(codec, codec->y + 1);
    if (jbig_stripe_last_line(codec)) {
        read_stripe_end(codec);
        if (!jbig_last_stripe_entity(codec)) read_floating_markers(codec, codec->y + 1);
    }
    jbig_advance(codec);
    return codec->error;
}
