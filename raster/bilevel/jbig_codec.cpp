// The JBIG codec's parameters, header checks, accessors and line sequencing, shared by both
// directions.
#include <cstring>

#include "jbig_codec_internal.h"

const JbigQe kJbigQe[113] = {
    {0x5a1d, 1, 1, 1},    {0x2586, 2, 14, 0},    {0x1114, 3, 16, 0},    {0x080b, 4, 18, 0},
    {0x03d8, 5, 20, 0},    {0x01da, 6, 23, 0},    {0x00e5, 7, 25, 0},    {0x006f, 8, 28, 0},
    {0x0036, 9, 30, 0},    {0x001a, 10, 33, 0},    {0x000d, 11, 35, 0},    {0x0006, 12, 9, 0},
    {0x0003, 13, 10, 0},    {0x0001, 13, 12, 0},    {0x5a7f, 15, 15, 1},    {0x3f25, 16, 36, 0},
    {0x2cf2, 17, 38, 0},    {0x207c, 18, 39, 0},    {0x17b9, 19, 40, 0},    {0x1182, 20, 42, 0},
    {0x0cef, 21, 43, 0},    {0x09a1, 22, 45, 0},    {0x072f, 23, 46, 0},    {0x055c, 24, 48, 0},
    {0x0406, 25, 49, 0},    {0x0303, 26, 51, 0},    {0x0240, 27, 52, 0},    {0x01b1, 28, 54, 0},
    {0x0144, 29, 56, 0},    {0x00f5, 30, 57, 0},    {0x00b7, 31, 59, 0},    {0x008a, 32, 60, 0},
    {0x0068, 33, 62, 0},    {0x004e, 34, 63, 0},    {0x003b, 35, 32, 0},    {0x002c, 9, 33, 0},
    {0x5ae1, 37, 37, 1},    {0x484c, 38, 64, 0},    {0x3a0d, 39, 65, 0},    {0x2ef1, 40, 67, 0},
    {0x261f, 41, 68, 0},    {0x1f33, 42, 69, 0},    {0x19a8, 43, 70, 0},    {0x1518, 44, 72, 0},
    {0x1177, 45, 73, 0},    {0x0e74, 46, 74, 0},    {0x0bfb, 47, 75, 0},    {0x09f8, 48, 77, 0},
    {0x0861, 49, 78, 0},    {0x0706, 50, 79, 0},    {0x05cd, 51, 48, 0},    {0x04de, 52, 50, 0},
    {0x040f, 53, 50, 0},    {0x0363, 54, 51, 0},    {0x02d4, 55, 52, 0},    {0x025c, 56, 53, 0},
    {0x01f8, 57, 54, 0},    {0x01a4, 58, 55, 0},    {0x0160, 59, 56, 0},    {0x0125, 60, 57, 0},
    {0x00f6, 61, 58, 0},    {0x00cb, 62, 59, 0},    {0x00ab, 63, 61, 0},    {0x008f, 32, 61, 0},
    {0x5b12, 65, 65, 1},    {0x4d04, 66, 80, 0},    {0x412c, 67, 81, 0},    {0x37d8, 68, 82, 0},
    {0x2fe8, 69, 83, 0},    {0x293c, 70, 84, 0},    {0x2379, 71, 86, 0},    {0x1edf, 72, 87, 0},
    {0x1aa9, 73, 87, 0},    {0x174e, 74, 72, 0},    {0x1424, 75, 72, 0},    {0x119c, 76, 74, 0},
    {0x0f6b, 77, 74, 0},    {0x0d51, 78, 75, 0},    {0x0bb6, 79, 77, 0},    {0x0a40, 48, 77, 0},
    {0x5832, 81, 80, 1},    {0x4d1c, 82, 88, 0},    {0x438e, 83, 89, 0},    {0x3bdd, 84, 90, 0},
    {0x34ee, 85, 91, 0},    {0x2eae, 86, 92, 0},    {0x299a, 87, 93, 0},    {0x2516, 71, 86, 0},
    {0x5570, 89, 88, 1},    {0x4ca9, 90, 95, 0},    {0x44d9, 91, 96, 0},    {0x3e22, 92, 97, 0},
    {0x3824, 93, 99, 0},    {0x32b4, 94, 99, 0},    {0x2e17, 86, 93, 0},    {0x56a8, 96, 95, 1},
    {0x4f46, 97, 101, 0},    {0x47e5, 98, 102, 0},    {0x41cf, 99, 103, 0},    {0x3c3d, 100, 104, 0},
    {0x375e, 93, 99, 0},    {0x5231, 102, 105, 0},    {0x4c0f, 103, 106, 0},    {0x4639, 104, 107, 0},
    {0x415e, 99, 103, 0},    {0x5627, 106, 105, 1},    {0x50e7, 107, 108, 0},    {0x4b85, 103, 109, 0},
    {0x5597, 109, 110, 0},    {0x504f, 107, 111, 0},    {0x5a10, 111, 110, 1},    {0x5522, 109, 112, 0},
    {0x59eb, 111, 112, 1},
};

namespace {

void init_common(JbigCodec* codec, int32_t mode, uint32_t state) {
    std::memset(codec, 0, sizeof *codec);
    codec->mode = mode;
    codec->state = state;
    codec->p = 1;
    codec->xd = 1;
    codec->yd = 1;
    codec->l0 = 128;
    codec->order = mode == JBIG_MODE_T43 ? JBIG_ORDER_ILEAVE : 0;
    for (uint32_t i = 0; i < JBIG_MAX_PLANES; ++i) {
        JbigPlane& plane = codec->planes[i];
        plane.reset_pending = 1;
        plane.prev_lntp = 1;
        plane.above = static_cast<uint16_t>(1 + 2 * i);
        plane.above2 = static_cast<uint16_t>(2 + 2 * i);
    }
    codec->current = 0;
}

bool checks_hold(int32_t check1, int32_t check2, size_t check3) {
    return check1 == JBIG_CHECK_VERSION && check2 == JBIG_CHECK_KIND && check3 == sizeof(JbigCodec);
}

// The setters' state mask: before the header in either direction.
constexpr uint32_t kBeforeHeader = 0xC001;

}  // namespace

int jbig_init_encoder(JbigCodec* codec, int32_t mode, int32_t check1, int32_t check2, size_t check3) {
    if (!checks_hold(check1, check2, check3)) {
        codec->error = JBIG_ERR_CHECK;
        return codec->error;
    }
    init_common(codec, mode, JBIG_ENC_INIT);
    return 0;
}

int jbig_init_decoder(JbigCodec* codec, int32_t mode, int32_t check1, int32_t check2, size_t check3) {
    if (!checks_hold(check1, check2, check3)) {
        codec->error = JBIG_ERR_CHECK;
        return codec->error;
    }
    init_common(codec, mode, JBIG_DEC_INIT);
    return 0;
}

int jbig_fail(JbigCodec* codec, int32_t err) {
    if (codec->error == 0) codec->error = err;
    return codec->error;
}

bool jbig_accept(JbigCodec* codec, uint32_t mask) {
    if (codec->error) return false;
    if ((codec->state & mask) != codec->state) {
        jbig_fail(codec, JBIG_ERR_STATE);
        return false;
    }
    return true;
}

int jbig_set_size(JbigCodec* codec, uint32_t xd, uint32_t yd) {
    if (!jbig_accept(codec, kBeforeHeader)) return codec->error;
    codec->xd = xd;
    codec->yd = yd;
    return 0;
}

int jbig_set_l0(JbigCodec* codec, uint32_t l0) {
    if (!jbig_accept(codec, kBeforeHeader)) return codec->error;
    codec->l0 = l0;
    return 0;
}

int jbig_set_planes(JbigCodec* codec, uint32_t p) {
    if (!jbig_accept(codec, kBeforeHeader)) return codec->error;
    // Above 255 would wrap into an accepted count; 0 is refused by the check just the same.
    codec->p = static_cast<uint8_t>(p > 255 ? 0 : p);
    return 0;
}

int jbig_set_mx(JbigCodec* codec, uint32_t mx) {
    if (!jbig_accept(codec, kBeforeHeader)) return codec->error;
    codec->mx = static_cast<uint8_t>(mx);
    return 0;
}

int jbig_set_order(JbigCodec* codec, uint32_t order) {
    if (!jbig_accept(codec, kBeforeHeader)) return codec->error;
    codec->order = static_cast<uint8_t>(order);
    return 0;
}

int jbig_set_options(JbigCodec* codec, uint32_t options) {
    if (!jbig_accept(codec, kBeforeHeader)) return codec->error;
    codec->options = static_cast<uint8_t>(options);
    return 0;
}

int jbig_set_output(JbigCodec* codec, JbigSink sink, void* user) {
    if (!jbig_accept(codec, JBIG_ENC_INIT)) return codec->error;
    codec->sink = sink;
    codec->sink_user = user;
    return 0;
}

int jbig_set_input(JbigCodec* codec, JbigSource source, void* user) {
    if (!jbig_accept(codec, JBIG_DEC_INIT)) return codec->error;
    codec->source = source;
    codec->source_user = user;
    return 0;
}

int jbig_check_parameters(JbigCodec* codec) {
    int32_t err = 0;
    if (codec->dl != 0)
        err = JBIG_ERR_DL;
    else if (codec->d != 0)
        err = JBIG_ERR_D;
    else if (codec->mode == JBIG_MODE_T43 ? (codec->p == 0 || codec->p >= JBIG_MAX_PLANES) : codec->p != 1)
        err = JBIG_ERR_P;
    else if (codec->xd == 0 || codec->xd > JBIG_MAX_WIDTH)
        err = JBIG_ERR_XD;
    else if (codec->yd == 0)
        err = JBIG_ERR_YD;
    else if (codec->l0 == 0)
        err = JBIG_ERR_L0;
    else if (codec->mx > 127)
        err = JBIG_ERR_MX;
    else if (codec->my != 0)
        err = JBIG_ERR_MY;
    if (err) jbig_fail(codec, err);
    return codec->error;
}

void jbig_line_setup(JbigCodec* codec) {
    JbigPlane& plane = codec->planes[codec->plane];
    const bool start = jbig_stripe_start(codec);
    if (start && plane.reset_pending) {
        std::memset(jbig_line_buffer(codec, plane.above), 0, JBIG_LINE_BYTES);
        std::memset(jbig_line_buffer(codec, plane.above2), 0, JBIG_LINE_BYTES);
    }
    if (start) {
        plane.at = codec->pending;
        codec->pending.count = 0;
    }
    const uint32_t in_stripe = codec->y % codec->l0;
    uint32_t used = 0;
    while (used < plane.at.count && plane.at.moves[used].y == in_stripe) {
        plane.at_tx = plane.at.moves[used].tx;
        plane.at_ty = plane.at.moves[used].ty;
        ++used;
    }
    // Moves for lines already passed (a y below the line) can no longer apply; drop them too.
    while (used < plane.at.count && plane.at.moves[used].y < in_stripe) ++used;
    if (used) {
        std::memmove(plane.at.moves, plane.at.moves + used, (plane.at.count - used) * sizeof(JbigAtMove));
        plane.at.count -= used;
    }
}

bool jbig_last_stripe_entity(const JbigCodec* codec) {
    if (codec->yd == 0xFFFFFFFFu) return false;
    const uint64_t next = uint64_t(codec->y) - codec->y % codec->l0 + codec->l0;
    return next >= codec->yd && codec->plane + 1 >= codec->p;
}

void jbig_advance(JbigCodec* codec) {
    JbigPlane& plane = codec->planes[codec->plane];
    const uint16_t freed = plane.above2;
    plane.above2 = plane.above;
    plane.above = codec->current;
    codec->current = freed;
    ++codec->y;
    if (codec->y % codec->l0 != 0 && codec->y < codec->yd) return;
    plane.reset_pending = codec->state == JBIG_DEC_STARTED ? 1 : 0;
    if (codec->order & JBIG_ORDER_SMID) {
        if (++codec->plane >= codec->p) {
            codec->plane = 0;
            ++codec->stripe;
        }
    } else {
        ++codec->stripe;
        if (codec->y >= codec->yd) {
            codec->stripe = 0;
            ++codec->plane;
        }
    }
    const uint64_t y = uint64_t(codec->l0) * codec->stripe;
    if (y >= codec->yd || codec->plane >= codec->p) {
        codec->y = codec->yd;
        codec->stripe = (codec->yd - 1) / codec->l0 + 1;
        codec->plane = codec->p;
    } else {
        codec->y = static_cast<uint32_t>(y);
    }
}

uint32_t jbig_width(const JbigCodec* codec) { return codec->error ? 0 : codec->xd; }
uint32_t jbig_height(const JbigCodec* codec) { return codec->error ? 0 : codec->yd; }
uint32_t jbig_l0(const JbigCodec* codec) { return codec->error ? 0 : codec->l0; }
uint32_t jbig_planes(const JbigCodec* codec) { return codec->error ? 0 : codec->p; }
uint32_t jbig_order(const JbigCodec* codec) { return codec->error ? 0 : codec->order; }
int32_t jbig_error(const JbigCodec* codec) { return codec->error; }
uint32_t jbig_plane(const JbigCodec* codec) { return codec->error ? 0 : codec->plane; }

uint32_t jbig_line(const JbigCodec* codec) {
    if (codec->error) return 0;
    return codec->y < codec->yd && codec->plane < codec->p ? codec->y : codec->yd;
}

uint32_t jbig_line_in_stripe(const JbigCodec* codec) {
    if (codec->error) return 0;
    return codec->y < codec->yd ? codec->y % codec->l0 : codec->l0;
}

int jbig_status(int32_t err) {
    switch (err) {
    case JBIG_ERR_CHECK:
    case JBIG_ERR_STATE:
    case JBIG_ERR_NO_MARKER:
    case JBIG_ERR_AT_MOVES:
    case JBIG_ERR_NEWLEN: return -3;
    case JBIG_ERR_IO:
    case JBIG_ERR_ABORT: return -11;
    default: return err >= JBIG_ERR_DL && err <= JBIG_ERR_AT_TY ? -2 : 0;
    }
}

int jbig_open_status(int32_t err) {
    return err == JBIG_ERR_DL || err == JBIG_ERR_D ? JBIG_STATUS_LAYERS : jbig_status(err);
}

int jbig_start(JbigCodec* codec) {
    if (codec->error) return codec->error;
    if (!(codec->state & 0x8000)) return jbig_decoder_start(codec);
    if (codec->state == JBIG_ENC_INIT) {
        if (jbig_check_parameters(codec)) return codec->error;
        codec->state = JBIG_ENC_HEADER;
    }
    if (!jbig_accept(codec, JBIG_ENC_HEADER)) return codec->error;
    codec->state = JBIG_ENC_STARTED;
    return 0;
}

int jbig_finish(JbigCodec* codec) {
    if (codec->error) return codec->error;
    if (!(codec->state & 0x8000)) return jbig_decoder_finish(codec);
    if (!jbig_accept(codec, JBIG_ENC_STRIPE_END | JBIG_ENC_STARTED | JBIG_ENC_IN_STRIPE)) return codec->error;
    codec->state = JBIG_ENC_FINISHED;
    return 0;
}
