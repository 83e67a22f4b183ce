// The JBIG encoder: the BIH, typical prediction, the template loops and T.82's arithmetic
// encoder with its carry propagation, byte stuffing and the flush before SDNORM.
#include <cstring>

#include "jbig_codec_internal.h"

namespace {

constexpr int32_t kNoBuffer = 256;

// Coder registers held in locals while a line is coded.
struct Encoder {
    uint32_t a;
    uint32_t c;
    int32_t ct;
    uint32_t sc;
    int32_t buffer;
    uint32_t zeros;
    uint8_t* states;
    JbigCodec* codec;
};

// A coded byte: 0x00 waits until a later byte shows it is not trailing; 0xFF is stuffed.
inline void out_byte(Encoder& e, int32_t b) {
    if (b == 0) {
        ++e.zeros;
        return;
    }
    JbigCodec* codec = e.codec;
    for (; e.zeros; --e.zeros) codec->sink(codec, 0, codec->sink_user);
    codec->sink(codec, b, codec->sink_user);
    if (b == 0xFF) codec->sink(codec, 0, codec->sink_user);
}

inline void out_held(Encoder& e, int32_t b) {
    if (b < kNoBuffer) out_byte(e, b);
}

void byte_out(Encoder& e) {
    const uint32_t temp = e.c >> 19;
    if (temp > 0xFF) {
        out_held(e, e.buffer + 1);
        for (; e.sc; --e.sc) out_byte(e, 0);
        e.buffer = static_cast<int32_t>(temp & 0xFF);
    } else if (temp == 0xFF) {
        ++e.sc;
    } else {
        out_held(e, e.buffer);
        for (; e.sc; --e.sc) out_byte(e, 0xFF);
        e.buffer = static_cast<int32_t>(temp);
    }
    e.c &= 0x7FFFF;
    e.ct = 8;
}

inline void renorm(Encoder& e) {
    do {
        e.a <<= 1;
        e.c <<= 1;
        if (--e.ct == 0) byte_out(e);
    } while (e.a < 0x8000);
}

inline void encode(Encoder& e, uint32_t cx, uint32_t pix) {
    uint8_t& st = e.states[cx];
    const JbigQe& q = kJbigQe[st & 0x7F];
    e.a -= q.qe;
    if (pix == static_cast<uint32_t>(st >> 7)) {
        if (e.a >= 0x8000) return;
        if (e.a < q.qe) {
            e.c += e.a;
            e.a = q.qe;
        }
        st = static_cast<uint8_t>((st & 0x80) | q.nmps);
    } else {
        if (e.a >= q.qe) {
            e.c += e.a;
            e.a = q.qe;
        }
        st = static_cast<uint8_t>(((st & 0x80) ^ (q.swtch << 7)) | q.nlps);
    }
    renorm(e);
}

void flush(Encoder& e) {
    const uint32_t temp = (e.a - 1 + e.c) & 0xFFFF0000u;
    e.c = temp < e.c ? temp + 0x8000 : temp;
    e.c <<= e.ct;
    if (e.c > 0x7FFFFFF) {
        out_held(e, e.buffer + 1);
        for (; e.sc; --e.sc) out_byte(e, 0);
    } else {
        out_held(e, e.buffer);
        for (; e.sc; --e.sc) out_byte(e, 0xFF);
    }
    out_byte(e, static_cast<int32_t>((e.c >> 19) & 0xFF));
    out_byte(e, static_cast<int32_t>((e.c >> 11) & 0xFF));
}

// Codes the pixels of one line, 8 a pass from byte windows of the lines above. Bit 15 - k of
// a window is pixel 8j + k of the line it comes from.
template <bool TwoLine>
void code_pixels(Encoder& e, const uint8_t* cur, const uint8_t* up, const uint8_t* up2, uint32_t xd) {
    uint32_t hist = 0;  // pixels of this line left of x, x - 1 in bit 0
    const uint32_t bytes = (xd + 7) / 8;
    for (uint32_t j = 0; j < bytes; ++j) {
        const uint32_t u = uint32_t(up[int32_t(j) - 1]) << 16 | uint32_t(up[j]) << 8 | up[j + 1];
        const uint32_t v = TwoLine ? 0 : (uint32_t(up2[int32_t(j) - 1]) << 16 | uint32_t(up2[j]) << 8 | up2[j + 1]);
        const uint32_t byte = cur[j];
        const uint32_t n = j + 1 < bytes ? 8 : xd - 8 * j;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t cx;
            if (TwoLine)
                cx = ((u >> (9 - k)) & 0x3F0) | (hist & 0xF);
            else
                cx = ((v >> (7 - k)) & 0x380) | ((u >> (11 - k)) & 0x7C) | (hist & 3);
            const uint32_t pix = (byte >> (7 - k)) & 1;
            encode(e, cx, pix);
            hist = hist << 1 | pix;
        }
    }
}

}  // namespace

int jbig_write_header(JbigCodec* codec) {
    if (!jbig_accept(codec, JBIG_ENC_INIT)) return codec->error;
    if (jbig_check_parameters(codec)) return codec->error;
    const uint8_t bih[20] = {codec->dl, codec->d, codec->p, 0,
                             uint8_t(codec->xd >> 24), uint8_t(codec->xd >> 16), uint8_t(codec->xd >> 8), uint8_t(codec->xd),
                             uint8_t(codec->yd >> 24), uint8_t(codec->yd >> 16), uint8_t(codec->yd >> 8), uint8_t(codec->yd),
                             uint8_t(codec->l0 >> 24), uint8_t(codec->l0 >> 16), uint8_t(codec->l0 >> 8), uint8_t(codec->l0),
                             codec->mx, codec->my, codec->order, codec->options};
    for (uint8_t b : bih) {
        if (codec->error) break;
        codec->sink(codec, b, codec->sink_user);
    }
    if (!codec->error) codec->state = JBIG_ENC_HEADER;
    return codec->error;
}

int jbig_encode_line(JbigCodec* codec, const uint8_t* line) {
    if (!jbig_accept(codec, JBIG_ENC_STRIPE_END | JBIG_ENC_STARTED | JBIG_ENC_IN_STRIPE)) return codec->error;
    if (codec->plane >= codec->p || codec->y >= codec->yd) return 0;
    JbigPlane& plane = codec->planes[codec->plane];
    if (codec->y == 0) codec->state = JBIG_ENC_STARTED;
    if (jbig_stripe_start(codec)) {
        if (plane.reset_pending) {
            plane.at_tx = plane.at_ty = 0;
            plane.prev_lntp = 1;
            std::memset(plane.states, 0, sizeof plane.states);
        }
        plane.a = 0x10000;
        plane.c = 0;
        plane.ct = 11;
        plane.sc = 0;
        plane.buffer = kNoBuffer;
        plane.zeros = 0;
        codec->state = JBIG_ENC_IN_STRIPE;
    }
    jbig_line_setup(codec);
    const uint32_t xd = codec->xd;
    const uint32_t bytes = (xd + 7) / 8;
    uint8_t* cur = jbig_line_buffer(codec, codec->current);
    std::memcpy(cur, line, bytes);
    if (xd % 8) cur[bytes - 1] &= uint8_t(0xFF << (8 - xd % 8));
    const uint8_t* up = jbig_line_buffer(codec, plane.above);
    const uint8_t* up2 = jbig_line_buffer(codec, plane.above2);
    const bool two_line = codec->options & JBIG_OPTION_LRLTWO;

    Encoder e{plane.a, plane.c, plane.ct, plane.sc, plane.buffer, plane.zeros, plane.states, codec};
    bool code = true;
    if (codec->options & JBIG_OPTION_TPBON) {
        const uint8_t lntp = std::memcmp(cur, up, bytes) != 0 ? 1 : 0;
        encode(e, two_line ? kJbigTpContextTwoLine : kJbigTpContextThreeLine, (lntp ^ plane.prev_lntp) ^ 1);
        plane.prev_lntp = lntp;
        code = lntp != 0;
    }
    if (code) {
        if (two_line)
            code_pixels<true>(e, cur, up, up2, xd);
        else
            code_pixels<false>(e, cur, up, up2, xd);
    }
    if (jbig_stripe_last_line(codec) && codec->state == JBIG_ENC_IN_STRIPE) {
        flush(e);
        // SDNORM goes straight out: the 0x00 bytes still held back are trailing, and T.82 lets
        // the decoder supply them.
        e.zeros = 0;
        codec->sink(codec, 0xFF, codec->sink_user);
        codec->sink(codec, 0x02, codec->sink_user);
        codec->state = JBIG_ENC_STRIPE_END;
    }
    plane.a = e.a;
    plane.c = e.c;
    plane.ct = e.ct;
    plane.sc = e.sc;
    plane.buffer = e.buffer;
    plane.zeros = e.zeros;
    jbig_advance(codec);
    return codec->error;
}
