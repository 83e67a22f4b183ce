// The encoder glue: output operations over the byte stream, the encoder's creation under the
// guard, and the application segments.
#include "JpegEncodeStream.h"

#include <new>

#include "JpegCodecGuard.h"
#include "jpeg_codec.h"

namespace {

constexpr uint16_t kColourYCbCr = 0x28;
constexpr uint16_t kColourItuLab = 0x27;
constexpr uint16_t kColourLstar = 0x47;

JpegEncodeStream* self_of(void* p) { return static_cast<JpegEncodeStream*>(p); }

int put_byte(void* user, int value) {
    RstByteStream* s = self_of(user)->output;
    return s->put_byte(value, s->storage) >= 0 ? 1 : 0;
}

int32_t write_block(void* user, const uint8_t* buffer, int32_t count) {
    RstByteStream* s = self_of(user)->output;
    return s->write(buffer, 1, count, s->storage) == count ? count : 0;
}

int64_t tell(void* user) {
    RstByteStream* s = self_of(user)->output;
    return s->tell(s->storage);
}

int seek(void* user, int64_t position) {
    RstByteStream* s = self_of(user)->output;
    return s->seek(static_cast<int>(position), 0, s->storage);
}

const JpegCodecOutputOps kOutputOps = {put_byte, write_block, tell, seek};

// Segment bytes in order; the first failed write makes the whole segment -11.
struct SegmentWriter {
    RstByteStream* s;
    bool ok = true;
    void byte(int v) { ok = ok && s->put_byte(v & 0xFF, s->storage) >= 0; }
    void word(int v) {
        byte(v >> 8);
        byte(v);
    }
    void text(const char* t, int n) {
        for (int i = 0; i < n; ++i) byte(static_cast<unsigned char>(t[i]));
    }
    int status() const { return ok ? 1 : -11; }
};

int kind_of(const uint8_t r[6]) {
    static const uint8_t kSets[4][6] = {{1, 1, 1, 1, 1, 1}, {1, 2, 2, 1, 1, 1}, {1, 2, 2, 1, 2, 2}, {1, 4, 4, 1, 1, 1}};
    for (int k = 0; k < 4; ++k) {
        bool same = true;
        for (int i = 0; i < 6; ++i) same = same && r[i] == kSets[k][i];
        if (same) return k;
    }
    return -1;
}

}  // namespace

CodecStream* JpegEncodeStream::create(RstByteStream* output, JpegUserApp1 callback, void* callback_data, int mode,
                                      int convert, const JpegBaseTables* tables, bool one_table_set) {
    auto* s = new (std::nothrow) JpegEncodeStream{};
    if (!s) return JpegCodec_ErrorStream(-1);
    s->head = {1, describe, row, close};
    s->output = output;
    s->mode = callback ? kModeByColour : mode;
    s->user_callback = callback;
    s->user_data = callback_data;
    s->convert = convert;
    s->one_table_set = one_table_set;
    if (tables) s->tables = *tables;
    return &s->head;
}

int JpegEncodeStream::describe(CodecStream* head, void* description) {
    JpegEncodeStream* s = self_of(head);
    auto* p = static_cast<JpegEncodeParams*>(description);
    if (!s || !p) return -2;
    if (p->params.width > 0xFFFF || p->params.height > 0xFFFF) return -3;
    const uint32_t bits = p->params.format >> 16;
    int kind = 0;
    if (bits == 24) {
        kind = kind_of(p->sampling);
        if (kind < 0) return -2;
    } else if (bits != 8) {
        return -3;
    }
    s->format = p->params.format;
    const int quality = p->quality <= 0 ? -p->quality : static_cast<int>((p->quality * 0.0625 + 0.5) * 100);
    s->x_density = p->x_density;
    s->y_density = p->y_density;

    int32_t positions[9] = {};
    int status = 0;
    {
        // Loading the base tables and creating the encoder are one step, so a writer created
        // on another thread meanwhile cannot slip its tables in between.
        RstLock lock(JpegCodecGuard::instance().mutex());
        jpeg_apply_base_tables(s->tables);
        s->encoder = JpegCodec_CreateEncoder(&kOutputOps, nullptr, write_markers, s, p->params.width, p->params.height,
                                             p->x_density, p->y_density, static_cast<int>(bits / 8), kind, quality,
                                             s->convert, positions, &p->restart_interval, &status);
    }
    if (!s->encoder) return JpegCodec_MapStatus(status);
    if (s->mode == kModeAdobeRGB) JpegCodec_SetRGBComponentIds(s->encoder);
    if (s->one_table_set) JpegCodec_SetOneTableSet(s->encoder);
    status = JpegCodec_StartEncoder(s->encoder);
    for (int i = 0; i < 9; ++i) p->table_positions[i] = positions[i];
    return JpegCodec_MapStatus(status);
}

int JpegEncodeStream::row(CodecStream* head, unsigned char* line) {
    JpegEncodeStream* s = self_of(head);
    if (!s || !s->encoder) return 0;
    return JpegCodec_MapStatus(JpegCodec_WriteRow(s->encoder, line));
}

int JpegEncodeStream::close(CodecStream* head) {
    JpegEncodeStream* s = self_of(head);
    if (!s) return 0;
    const int status = JpegCodec_MapStatus(JpegCodec_CloseEncoder(s->encoder));
    delete s;
    return status;
}

int JpegEncodeStream::write_markers(void* user, int) {
    JpegEncodeStream* s = self_of(user);
    if (s->user_callback) return write_user_app1(s);
    switch (s->mode) {
    case kModeJFIF: return write_jfif(s);
    case kModeG3Fax: return write_g3fax(s);
    case kModeAdobeRGB: return write_adobe(s);
    case kModeNone: return 1;
    default: break;
    }
    const uint16_t colour = static_cast<uint16_t>(s->format & 0xFFFF);
    if (colour == kColourItuLab || colour == kColourLstar) return write_g3fax(s);
    if (colour == kColourYCbCr) return write_jfif(s);
    return 1;
}

int JpegEncodeStream::write_jfif(JpegEncodeStream* s) {
    SegmentWriter w{s->output};
    w.byte(0xFF);
    w.byte(0xE0);
    w.word(16);
    w.text("JFIF", 5);
    w.byte(1);
    w.byte(2);
    w.byte(1);  // dots per inch
    w.word(s->x_density);
    w.word(s->y_density);
    w.byte(0);
    w.byte(0);
    return w.status();
}

int JpegEncodeStream::write_g3fax(JpegEncodeStream* s) {
    SegmentWriter w{s->output};
    w.byte(0xFF);
    w.byte(0xE1);
    w.word(12);
    w.text("G3FAX", 6);
    w.word(1994);
    w.word(s->x_density);
    return w.status();
}

int JpegEncodeStream::write_adobe(JpegEncodeStream* s) {
    SegmentWriter w{s->output};
    w.byte(0xFF);
    w.byte(0xEE);
    w.word(14);
    w.text("Adobe", 5);
    w.word(100);  // version
    w.word(0);    // flags 0
    w.word(0);    // flags 1
    w.byte(0);    // transform: none, the samples are RGB
    return w.status();
}

int JpegEncodeStream::write_user_app1(JpegEncodeStream* s) {
    RstByteStream* out = s->output;
    SegmentWriter w{out};
    w.byte(0xFF);
    w.byte(0xE1);
    const int p = out->tell(out->storage);
    w.word(0);
    if (!w.ok) return -11;
    if (s->user_callback(s->user_data, out, 1) < 1) return -11;
    const int q = out->tell(out->storage);
    if (q - p > 0xFFFE) return -3;
    if (out->seek(p, 0, out->storage) != 0) return -11;
    w.word(q - p);
    if (!w.ok || out->seek(q, 0, out->storage) != 0) return -11;
    return 1;
}
